// The virtual PC's DOS services: drives mapped onto host directories, DOS
// paths, file handles, the printer device and the injected disk faults.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "host/vpc/state.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace fs = std::filesystem;

// An empty directory leaves the relative path as it is, and a directory that ends in a slash gets
// no second one: "/" and "A" give "/A".
std::string HostJoin(const std::string& directory, const std::string& relative) {
  if (directory.empty()) return relative;
  return directory.back() == '/' ? directory + relative : directory + '/' + relative;
}

namespace {

// Handles run from 0 to 19. AllocateHandle grows the table up to this size and fills emptied slots
// first.
constexpr size_t MaxHandles = 20;
constexpr uint16_t DosTooManyOpenFiles = 4;
constexpr uint16_t DosInvalidAccess = 12;
// Counts the closing zero, so CurrentDirectory copies at most 63 characters.
constexpr size_t CurrentDirectoryCapacity = 64;

// Device information words (DOS function 4400h).
constexpr uint16_t IsDevice = 0x80;
constexpr uint16_t NotWrittenOrNotEof =
    0x40;  // disk file: not written yet; device: no end of input
// Comes to 0xD3.
constexpr uint16_t ConsoleInformation =
    IsDevice | NotWrittenOrNotEof | 0x13;  // stdin, stdout, fast
constexpr uint16_t CharacterDeviceInformation = IsDevice | NotWrittenOrNotEof;

// Changes a to z only, whatever the locale, so the bytes of UTF-8 letters in host names pass
// through unchanged.
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), Upper);
  return text;
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  });
  return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && SameIgnoringCase(text.substr(text.size() - end.size()), end);
}

std::optional<uint8_t> DriveIndex(char letter) {
  char upper = Upper(letter);
  if (upper < 'A' || upper > 'Z') return std::nullopt;
  return static_cast<uint8_t>(upper - 'A');
}

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// A name that DOS accepts for a file it makes. Host entries that exist are
// found whatever their names hold.
bool ValidName(const std::string& name) {
  // The separators need no place here, as SplitComponents has already cut the path at them.
  static const char refused[] = "\"*+,:;<=>?[]|";
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and be refused
    // as control characters.
    return static_cast<unsigned char>(ch) < 0x20 || std::strchr(refused, ch) != nullptr;
  });
}

// Empty parts are dropped, so leading, doubled and trailing separators leave no trace:
// "\GAMES\\X/" gives GAMES and X. Whether the path began or ended with a separator must be asked
// of the text itself, as Resolve and OpenHandle do.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : path) {
    if (IsSeparator(ch)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// There is no leading backslash, and the root gives an empty string. The current directories are
// kept in this form, and whoever shows one puts the backslash in front.
std::string JoinComponents(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\\") + part;
  return joined;
}

// The name's base (before the first full stop) names the printer device,
// in any directory, as DOS has it.
bool NamesPrinter(std::string path) {
  // This comes before the search for the last colon, which would otherwise leave an empty name
  // after "PRN:".
  if (!path.empty() && path.back() == ':') path.pop_back();  // "PRN:"
  size_t start = path.find_last_of("\\/:");
  std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
  std::string base = UpperCase(name.substr(0, name.find('.')));
  return base == "PRN" || base == "LPT1";
}

// A DOS path resolved against the current drive and directories.
struct DosPath {
  uint8_t Drive = 0;
  std::vector<std::string> Components;  // from the root
  std::string Text() const {
    return std::string(1, static_cast<char>('A' + Drive)) + ":\\" + JoinComponents(Components);
  }
};

// Path means something only while Error is 0.
struct Resolved {
  uint16_t Error = 0;
  DosPath Path;
};

// Works on the text, the drive map and the current directories alone, and never looks at the host,
// so the result may name nothing that exists. With GAMES\X current on C, "C:..\Y" gives the
// components GAMES and Y.
Resolved Resolve(const VirtualPc::State& state, const std::string& text) {
  Resolved result;
  std::string rest = text;
  result.Path.Drive = state.CurrentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    std::optional<uint8_t> drive = DriveIndex(rest[0]);
    if (!drive) return {pc::DosInvalidDrive, {}};
    result.Path.Drive = *drive;
    rest = rest.substr(2);
  }
  // Every path that comes out without an error is on a mapped drive, and StartOf relies on this
  // when it takes the drive's directory unasked.
  if (!state.Drives[result.Path.Drive]) return {pc::DosInvalidDrive, {}};
  std::vector<std::string> parts;
  // Each drive has its own current directory, and a drive letter without a separator still starts
  // from it: "C:A.TXT" is not in the root unless that is current on C.
  if (rest.empty() || !IsSeparator(rest[0]))
    parts = SplitComponents(state.CurrentDir[result.Path.Drive]);
  for (const std::string& part : SplitComponents(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      // Climbing above the root is an error; the path does not stay at the root.
      if (parts.empty()) return {pc::DosPathNotFound, {}};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  result.Path.Components = parts;
  return result;
}

// Whether the host entry is there (a symbolic link counts, wherever it leads).
bool EntryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of a host directory that a DOS name stands for: the exact name
// when there is one, else the name in small letters (the usual spelling,
// found without reading the directory), else the first that matches
// without regard to case.
std::optional<std::string> FindEntry(const std::string& directory, const std::string& name) {
  std::string exact = HostJoin(directory, name);
  if (EntryExists(exact)) return exact;
  const std::string small = LowerCase(name);
  if (small != name && EntryExists(HostJoin(directory, small))) return HostJoin(directory, small);
  // With the error code, a directory that is missing or can't be read counts as one without the
  // entry and throws nothing. The order of the entries is the host's, so where two names differ
  // only in case and neither earlier try met one, either may be found.
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    if (SameIgnoringCase(it->path().filename().string(), name)) return it->path().string();
  return std::nullopt;
}

// Follows symbolic links, so a link to a directory can be walked through like a directory.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where a walk down a path starts: the host directory of the longest
// mapped directory that holds the path (its drive's root at least), and
// how many of the path's components that directory stands for.
struct WalkStart {
  std::string Directory;
  size_t Components = 0;
};

// With C:\GAMES and C:\GAMES\X both mapped, C:\GAMES\X\A.DAT starts at the second one's host
// directory with 2 components done, and only A.DAT is left to find.
WalkStart StartOf(const VirtualPc::State& state, const DosPath& path) {
  WalkStart start{*state.Drives[path.Drive], 0};
  for (const MappedDirectory& mapped : state.MappedDirectories) {
    const std::vector<std::string>& names = mapped.Components;
    // The length test also keeps the comparison below within the path. A mapping as long as the
    // best so far is still taken, so of two for the same directory the later one holds.
    if (mapped.Drive != path.Drive || names.size() > path.Components.size() ||
        names.size() < start.Components)
      continue;
    if (std::equal(names.begin(), names.end(), path.Components.begin(), SameIgnoringCase))
      start = {mapped.HostDirectory, names.size()};
  }
  return start;
}

struct HostLookup {
  uint16_t Error = 0;
  std::string Path;  // the host entry, or where a new file of that name goes
  bool Exists = false;
};

// Walks the directories of a path; the last component may be missing.
HostLookup LookUp(const VirtualPc::State& state, const DosPath& path) {
  const WalkStart start = StartOf(state, path);
  HostLookup result{0, start.Directory, true};
  for (size_t i = start.Components; i < path.Components.size(); ++i) {
    const std::string& name = path.Components[i];
    bool last = i + 1 == path.Components.size();
    std::optional<std::string> entry = FindEntry(result.Path, name);
    if (last) {
      // A missing last component is no error here as long as a file of that name could be made;
      // OpenHandle decides what its absence means.
      if (!entry && !ValidName(name)) return {pc::DosFileNotFound, {}, false};
      result.Exists = entry.has_value();
      result.Path = entry ? std::move(*entry) : HostJoin(result.Path, name);
    } else if (!entry || !IsDirectory(*entry)) {
      return {pc::DosPathNotFound, {}, false};
    } else {
      result.Path = *entry;
    }
  }
  return result;
}

// Looks at the owner's write bit itself: a process run as root can open such a file for writing,
// so open alone would not refuse it. A file that can't be looked at counts as not protected, and
// open then reports why.
bool WriteProtected(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

// Only regular files are disk files: a FIFO or a device would keep the
// program waiting in open or read for good, or give it no end. A file is
// written in its own place only, never through a symbolic link.
bool DiskFile(const std::string& path, bool writing) {
  struct stat info;
  int found = writing ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
  return found != 0 || S_ISREG(info.st_mode);  // a missing one: open says why
}

uint16_t ErrorOfErrno(int error) {
  switch (error) {
    // OpenHandle has already answered for a file that is missing when none is to be made, so by
    // the time open gives this, it is mostly the directory that is not there.
    case ENOENT: return pc::DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    default: return pc::DosAccessDenied;
  }
}

}  // namespace

// Duplicated handles share one DosFile, so the descriptor is closed when the last of them lets go.
DosFile::~DosFile() {
  if (Fd >= 0) ::close(Fd);
}

std::shared_ptr<DosFile> MakeDevice(DosFile::Kind kind) {
  auto file = std::make_shared<DosFile>();
  file->Type = kind;
  // Read and write access gets a device past the access tests of ReadFile and WriteFile, which
  // then decide by its type.
  file->Access = pc::OpenForReadWrite;
  return file;
}

namespace {

// Gives the slot, not the file, so that CloseFile can empty it. The pointer holds only until
// AllocateHandle grows the table.
std::shared_ptr<DosFile>* FileOf(VirtualPc::State& state, uint16_t handle) {
  if (handle >= state.Handles.size() || !state.Handles[handle]) return nullptr;
  return &state.Handles[handle];
}

bool HandleFree(const VirtualPc::State& state) {
  return state.Handles.size() < MaxHandles ||
         std::find(state.Handles.begin(), state.Handles.end(), nullptr) != state.Handles.end();
}

uint16_t AllocateHandle(VirtualPc::State& state, std::shared_ptr<DosFile> file, uint16_t& handle) {
  auto& handles = state.Handles;
  // The lowest empty slot is taken, as DOS does: with 0 to 4 open, closing 1 makes 1 the next
  // handle. Programs redirect standard output this way.
  auto slot = std::find(handles.begin(), handles.end(), nullptr);
  if (slot == handles.end()) {
    if (handles.size() >= MaxHandles) return DosTooManyOpenFiles;
    // Growing the table can move it, so the place must come from insert and not from the old
    // iterator.
    slot = handles.insert(handles.end(), nullptr);
  }
  *slot = std::move(file);
  handle = static_cast<uint16_t>(slot - handles.begin());
  return 0;
}

// Opens (or creates) a disk file or device and gives it a handle.
uint16_t OpenHandle(VirtualPc::State& state, const char* text, bool create, uint8_t access,
                    uint16_t& handle) {
  if (!text) return pc::DosPathNotFound;
  // Asked before the path is resolved, so the printer opens even under a drive or directory that
  // does not exist.
  if (NamesPrinter(text)) return AllocateHandle(state, MakeDevice(DosFile::Kind::Printer), handle);
  Resolved resolved = Resolve(state, text);
  if (resolved.Error) return resolved.Error;
  std::string_view name(text);
  // Tested on the text as given, because resolving drops a trailing separator: "DATA\" would
  // otherwise open the file DATA, and "C:" would stand for the current directory.
  bool noName = name.empty() || IsSeparator(name.back()) || name.back() == ':';
  if (noName || resolved.Path.Components.empty())
    return create ? pc::DosPathNotFound : pc::DosFileNotFound;
  HostLookup found = LookUp(state, resolved.Path);
  if (found.Error) return found.Error;
  if (!found.Exists && !create) return pc::DosFileNotFound;
  bool writing = access != pc::OpenForReading;
  // A directory is no disk file either.
  if (found.Exists && !DiskFile(found.Path, writing)) return pc::DosAccessDenied;
  if (found.Exists && writing && WriteProtected(found.Path)) return pc::DosAccessDenied;
  if (!HandleFree(state)) return DosTooManyOpenFiles;  // before a create truncates anything

  int flags = access == pc::OpenForReading   ? O_RDONLY
              : access == pc::OpenForWriting ? O_WRONLY
                                             : O_RDWR;
  // Truncating needs write access, and CreateFile, the one caller that creates, asks for both
  // reading and writing.
  if (create) flags |= O_CREAT | O_TRUNC;
  // The earlier look refused links too, but one could have taken the file's place since; open
  // itself then fails and the caller gets access denied.
  if (writing) flags |= O_NOFOLLOW;
  // Not kept waiting by a FIFO put in the file's place since the look above.
  int fd = ::open(found.Path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorOfErrno(errno);
  struct stat opened;
  // Judges what was really opened, not what the name stood for a moment ago.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return pc::DosAccessDenied;
  }
  // Blocking again: the flags it was opened with but O_NONBLOCK (F_SETFL
  // leaves the access mode and the creation flags as they are).
  ::fcntl(fd, F_SETFL, flags);
  auto file = std::make_shared<DosFile>();
  file->Type = DosFile::Kind::Disk;
  // From here the DosFile owns the descriptor, and any return without a handle closes it.
  file->Fd = fd;
  file->Access = access;
  file->Drive = resolved.Path.Drive;
  file->DosPath = UpperCase(resolved.Path.Text());
  if (writing)
    StartWriteRecord(state, *file, create);
  else
    OpenHostText(state, *file);
  return AllocateHandle(state, std::move(file), handle);
}

}  // namespace

// Empty for a drive that is not mapped or a path that climbs above the root. The file itself need
// not exist.
std::optional<std::string> FullDosPath(const VirtualPc::State& state, const std::string& path) {
  Resolved resolved = Resolve(state, path);
  if (resolved.Error) return std::nullopt;
  return UpperCase(resolved.Path.Text());
}

// --- Drives and directories.

void VirtualPc::MapDrive(char letter, const std::string& hostDirectory) {
  std::optional<uint8_t> drive = DriveIndex(letter);
  if (!drive) return;
  state_->Drives[*drive] = hostDirectory;
  // The old current directory belonged to the host directory mapped before and may not exist in
  // this one.
  state_->CurrentDir[*drive].clear();
}

void VirtualPc::MapDirectory(const std::string& dosDirectory, const std::string& hostDirectory) {
  Resolved resolved = Resolve(*state_, dosDirectory);
  // The drive must be mapped first, else the call does nothing. A relative directory is resolved
  // now, so later changes of the current directory do not move the mapping.
  if (resolved.Error) return;
  state_->MappedDirectories.push_back(
      {resolved.Path.Drive, resolved.Path.Components, hostDirectory});
}

void VirtualPc::SetCurrentDrive(char letter) {
  // Unlike SelectDrive, this takes a drive that is not mapped; paths on it then give
  // DosInvalidDrive until MapDrive is called.
  if (std::optional<uint8_t> drive = DriveIndex(letter)) state_->CurrentDrive = *drive;
}

void VirtualPc::SetCurrentDirectory(char letter, const std::string& dosDirectory) {
  if (std::optional<uint8_t> drive = DriveIndex(letter))
    state_->CurrentDir[*drive] = UpperCase(JoinComponents(SplitComponents(dosDirectory)));
}

std::string VirtualPc::CurrentDirectoryOf(char letter) const {
  std::optional<uint8_t> drive = DriveIndex(letter);
  return drive ? "\\" + state_->CurrentDir[*drive] : std::string();
}

char VirtualPc::CurrentDriveLetter() const { return static_cast<char>('A' + state_->CurrentDrive); }

std::optional<fs::path> VirtualPc::HostPath(const std::string& dosPath) const {
  Resolved resolved = Resolve(*state_, dosPath);
  if (resolved.Error == pc::DosInvalidDrive) return std::nullopt;
  const WalkStart start = StartOf(*state_, resolved.Path);
  std::string path = start.Directory;
  // A component that is not found is joined as it was given, and so are those below it, so the
  // result can name a file that is yet to be made.
  for (size_t i = start.Components; i < resolved.Path.Components.size(); ++i) {
    const std::string& name = resolved.Path.Components[i];
    std::optional<std::string> entry = FindEntry(path, name);
    path = entry ? std::move(*entry) : HostJoin(path, name);
  }
  return fs::path(path);
}

void VirtualPc::SelectDrive(uint8_t drive) {
  // A drive out of range or not mapped changes nothing and gives no error; the caller can ask
  // CurrentDrive whether the choice took.
  if (drive < state_->Drives.size() && state_->Drives[drive]) state_->CurrentDrive = drive;
}

uint8_t VirtualPc::CurrentDrive() { return state_->CurrentDrive; }

uint16_t VirtualPc::ChangeDirectory(const char* path) {
  if (!path || !*path) return pc::DosPathNotFound;
  Resolved resolved = Resolve(*state_, path);
  if (resolved.Error) return resolved.Error;
  HostLookup found = LookUp(*state_, resolved.Path);
  if (found.Error || !found.Exists || !IsDirectory(found.Path)) return pc::DosPathNotFound;
  // Sets the directory of the path's own drive and leaves the current drive alone. Upper case does
  // no harm to later look-ups, as FindEntry also matches without regard to case.
  state_->CurrentDir[resolved.Path.Drive] = UpperCase(JoinComponents(resolved.Path.Components));
  return 0;
}

uint16_t VirtualPc::CurrentDirectory(uint8_t drive, char* buffer) {
  // Drive 0 means the current one and the letters count from 1, so 3 is C, index 2.
  uint8_t index = drive == 0 ? state_->CurrentDrive : static_cast<uint8_t>(drive - 1);
  if (index >= state_->Drives.size() || !state_->Drives[index]) return pc::DosInvalidDrive;
  const std::string& directory = state_->CurrentDir[index];
  // The buffer must have room for 64 bytes; a longer directory is cut to 63 characters and still
  // ends in a zero.
  size_t length = std::min(directory.size(), CurrentDirectoryCapacity - 1);
  std::memcpy(buffer, directory.data(), length);
  buffer[length] = '\0';
  return 0;
}

// --- File handles.

bool VirtualPc::State::FileOperationFails(uint16_t& error) {
  // Every operation is counted, the failing one too. After FailFileOperationAfter(2, error) two
  // operations pass and the third fails; the countdown is then dropped, so the fourth passes
  // again. The error is written only on failure.
  ++FileOperations;
  if (!FileOperationsLeft) return false;
  if (*FileOperationsLeft > 0) {
    --*FileOperationsLeft;
    return false;
  }
  FileOperationsLeft.reset();
  error = FileOperationError;
  return true;
}

uint16_t VirtualPc::CreateFile(const char* path, uint16_t& handle) {
  if (uint16_t error = 0; state_->FileOperationFails(error)) return error;
  return OpenHandle(*state_, path, true, pc::OpenForReadWrite, handle);
}

uint16_t VirtualPc::OpenFile(const char* path, uint8_t mode, uint16_t& handle) {
  if (uint16_t error = 0; state_->FileOperationFails(error)) return error;
  uint8_t access = mode & 0x07;  // the sharing bits do not matter on this machine
  if (access > pc::OpenForReadWrite) return DosInvalidAccess;
  return OpenHandle(*state_, path, false, access, handle);
}

uint16_t VirtualPc::CloseFile(uint16_t handle) {
  uint16_t error = 0;
  // The handle is released even when the operation is made to fail, so a failed close keeps no
  // slot. For a handle that is not open, the invalid handle is reported, though a fault that was
  // due is used up.
  bool fails = state_->FileOperationFails(error);
  auto* file = FileOf(*state_, handle);
  if (!file) return pc::DosInvalidHandle;
  // Drops this handle's share only; a duplicate keeps the file open.
  file->reset();
  return fails ? error : 0;
}

uint16_t VirtualPc::ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (uint16_t error = 0; state_->FileOperationFails(error)) return error;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  DosFile& file = **slot;
  if (file.Access == pc::OpenForWriting) return pc::DosAccessDenied;
  if (file.Type != DosFile::Kind::Disk) return 0;  // no input waiting on the devices
  // Compares the end of the full DOS path, so "A.DAT" also catches C:\DATA.DAT; a name with its
  // leading backslash is exact.
  if (state_->FailingReadName && EndsWithIgnoringCase(file.DosPath, *state_->FailingReadName))
    return pc::DosReadFault;
  auto* bytes = static_cast<char*>(buffer);
  if (file.Text) return ReadHostText(file, bytes, count, done);
  // The host may give less than was asked for, so reading goes on until the count is full or the
  // file ends. At the end the call succeeds with a short count, or 0, which is how DOS programs
  // see the end of a file.
  while (done < count) {
    ssize_t got = ::read(file.Fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return pc::DosReadFault;
    if (got == 0) break;
    done = static_cast<uint16_t>(done + got);
  }
  return 0;
}

uint16_t VirtualPc::WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (uint16_t error = 0; state_->FileOperationFails(error)) return error;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  DosFile& file = **slot;
  if (file.Access == pc::OpenForReading) return pc::DosAccessDenied;
  switch (file.Type) {
    case DosFile::Kind::Console:
    // Output to these goes nowhere, but counts as written in full.
    case DosFile::Kind::Aux: done = count; return 0;
    case DosFile::Kind::Printer:
      return state_->Printer().Print(static_cast<const char*>(buffer), count, done);
    case DosFile::Kind::Disk: break;
  }
  // Set even if nothing reaches the disk afterwards. Duplicates share the mark, and
  // DeviceInformation reports it for all of them.
  file.Written = true;
  if (count == 0) {  // DOS: a write of nothing cuts the file at the position
    off_t position = ::lseek(file.Fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file.Fd, position) != 0) return pc::DosAccessDenied;
    RecordCut(*state_, file, static_cast<uint64_t>(position));
    return 0;
  }
  // Taken before the write moves the position, since the record needs the place where these bytes
  // begin.
  off_t start = ::lseek(file.Fd, 0, SEEK_CUR);
  uint16_t room = count;
  // With a budget of 100, a first write of 60 goes through and leaves 40; a second one writes 40
  // and returns success with that short count, as on a full disk. The smaller value is picked in
  // 64 bits, because a budget of 65536 cut to 16 bits would be 0.
  if (state_->WriteBudget)
    room = static_cast<uint16_t>(std::min<uint64_t>(count, *state_->WriteBudget));
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < room) {
    ssize_t put = ::write(file.Fd, bytes + done, room - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;  // a full host disk: a short count, as DOS gives
    done = static_cast<uint16_t>(done + put);
  }
  // Only what the host took is charged and recorded, which can be less than the room allowed.
  if (state_->WriteBudget) *state_->WriteBudget -= done;
  if (start >= 0) RecordWrite(*state_, file, static_cast<uint64_t>(start), bytes, done);
  return 0;
}

uint16_t VirtualPc::DeviceInformation(uint16_t handle, uint16_t& info) {
  info = 0;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  const DosFile& file = **slot;
  switch (file.Type) {
    case DosFile::Kind::Console: info = ConsoleInformation; break;
    case DosFile::Kind::Aux:
    case DosFile::Kind::Printer: info = CharacterDeviceInformation; break;
    case DosFile::Kind::Disk:
      // The low bits hold the drive, counted from 0: a file on C gives 0x42 until it is first
      // written, then 0x02.
      info = static_cast<uint16_t>(file.Drive | (file.Written ? 0 : NotWrittenOrNotEof));
      break;
  }
  return 0;
}

uint16_t VirtualPc::OutputStatus(uint16_t handle, uint8_t& status) {
  status = 0;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  bool printer = (*slot)->Type == DosFile::Kind::Printer;
  // 0xFF says ready and 0 not ready; only the printer can be not ready.
  status = !printer || state_->Printer().Ready() ? 0xFF : 0x00;
  return 0;
}

uint16_t VirtualPc::DuplicateHandle(uint16_t handle, uint16_t& duplicate) {
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  // The pointer is copied for the call before the table can grow, so the slot may move meanwhile.
  // Both handles then share one descriptor, and with it the file position.
  return AllocateHandle(*state_, *slot, duplicate);
}

// --- Faults.

void VirtualPc::FailWritesAfter(uint64_t bytes) { state_->WriteBudget = bytes; }

void VirtualPc::FailReadsOf(const std::string& fileName) { state_->FailingReadName = fileName; }

// With 0 operations the very next one fails. A new call replaces a countdown still running.
void VirtualPc::FailFileOperationAfter(uint64_t operations, uint16_t error) {
  state_->FileOperationsLeft = operations;
  state_->FileOperationError = error;
}

// Counted with or without a fault set, so a run without faults shows which operations
// FailFileOperationAfter can aim at.
uint64_t VirtualPc::FileOperations() const { return state_->FileOperations; }

// The counts of file operations and heap requests go on from where they were. The error code may
// stay too, as it is read only when a countdown runs out.
void VirtualPc::ClearFaults() {
  state_->FileOperationsLeft.reset();
  state_->WriteBudget.reset();
  state_->FailingReadName.reset();
  state_->HeapWatch.Allowed.reset();
  state_->CellBlocksRefused = false;
}

void VirtualPc::RefuseCellBlocks() { state_->CellBlocksRefused = true; }

void VirtualPc::FailHeapAfter(uint64_t requests, uint64_t failures) {
  state_->HeapWatch.Allowed = requests;
  state_->HeapWatch.Failures = failures;
}

uint64_t VirtualPc::HeapRequests() const { return state_->HeapWatch.Requests; }

}  // namespace vpc
