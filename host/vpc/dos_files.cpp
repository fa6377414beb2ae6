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

namespace {

constexpr size_t MaxHandles = 20;
constexpr uint16_t DosTooManyOpenFiles = 4;
constexpr uint16_t DosInvalidAccess = 12;
constexpr size_t CurrentDirectoryCapacity = 64;

// Device information words (DOS function 4400h).
constexpr uint16_t IsDevice = 0x80;
constexpr uint16_t NotWrittenOrNotEof = 0x40;  // disk file: not written yet; device: no end of input
constexpr uint16_t ConsoleInformation = IsDevice | NotWrittenOrNotEof | 0x13;  // stdin, stdout, fast
constexpr uint16_t CharacterDeviceInformation = IsDevice | NotWrittenOrNotEof;

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), Upper);
  return text;
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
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
  static const char refused[] = "\"*+,:;<=>?[]|";
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    return static_cast<unsigned char>(ch) < 0x20 || std::strchr(refused, ch) != nullptr;
  });
}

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

std::string JoinComponents(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "\\") + part;
  return joined;
}

// The name's base (before the first full stop) names the printer device,
// in any directory, as DOS has it.
bool NamesPrinter(std::string path) {
  if (!path.empty() && path.back() == ':') path.pop_back();  // "PRN:"
  size_t start = path.find_last_of("\\/:");
  std::string name = path.substr(start == std::string::npos ? 0 : start + 1);
  std::string base = UpperCase(name.substr(0, name.find('.')));
  return base == "PRN" || base == "LPT1";
}

// A DOS path resolved against the current drive and directories.
struct DosPath {
  uint8_t drive = 0;
  std::vector<std::string> components;  // from the root
  std::string Text() const {
    return std::string(1, static_cast<char>('A' + drive)) + ":\\" + JoinComponents(components);
  }
};

struct Resolved {
  uint16_t error = 0;
  DosPath path;
};

Resolved Resolve(const VirtualPc::State& state, const std::string& text) {
  Resolved result;
  std::string rest = text;
  result.path.drive = state.currentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    std::optional<uint8_t> drive = DriveIndex(rest[0]);
    if (!drive) return {pc::DosInvalidDrive, {}};
    result.path.drive = *drive;
    rest = rest.substr(2);
  }
  if (!state.drives[result.path.drive]) return {pc::DosInvalidDrive, {}};
  std::vector<std::string> parts;
  if (rest.empty() || !IsSeparator(rest[0])) parts = SplitComponents(state.currentDir[result.path.drive]);
  for (const std::string& part : SplitComponents(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return {pc::DosPathNotFound, {}};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  result.path.components = parts;
  return result;
}

// Whether the host entry is there (a symbolic link counts, wherever it leads).
bool EntryExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The entry of a host directory that a DOS name stands for: the exact name
// when there is one, else the name in small letters (the usual spelling,
// found without reading the directory), else the first that matches
// without regard to case.
std::optional<fs::path> FindEntry(const fs::path& directory, const std::string& name) {
  std::error_code error;
  if (EntryExists(directory / name)) return directory / name;
  const std::string small = LowerCase(name);
  if (small != name && EntryExists(directory / small)) return directory / small;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    if (SameIgnoringCase(it->path().filename().string(), name)) return it->path();
  return std::nullopt;
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Where a walk down a path starts: the host directory of the longest
// mapped directory that holds the path (its drive's root at least), and
// how many of the path's components that directory stands for.
struct WalkStart {
  fs::path directory;
  size_t components = 0;
};

WalkStart StartOf(const VirtualPc::State& state, const DosPath& path) {
  WalkStart start{*state.drives[path.drive], 0};
  for (const MappedDirectory& mapped : state.mappedDirectories) {
    const std::vector<std::string>& names = mapped.components;
    if (mapped.drive != path.drive || names.size() > path.components.size() ||
        names.size() < start.components)
      continue;
    if (std::equal(names.begin(), names.end(), path.components.begin(), SameIgnoringCase))
      start = {mapped.host, names.size()};
  }
  return start;
}

struct HostLookup {
  uint16_t error = 0;
  fs::path path;        // the host entry, or where a new file of that name goes
  bool exists = false;
};

// Walks the directories of a path; the last component may be missing.
HostLookup LookUp(const VirtualPc::State& state, const DosPath& path) {
  const WalkStart start = StartOf(state, path);
  HostLookup result{0, start.directory, true};
  for (size_t i = start.components; i < path.components.size(); ++i) {
    const std::string& name = path.components[i];
    bool last = i + 1 == path.components.size();
    std::optional<fs::path> entry = FindEntry(result.path, name);
    if (last) {
      if (!entry && !ValidName(name)) return {pc::DosFileNotFound, {}, false};
      result.exists = entry.has_value();
      result.path = entry.value_or(result.path / name);
    } else if (!entry || !IsDirectory(*entry)) {
      return {pc::DosPathNotFound, {}, false};
    } else {
      result.path = *entry;
    }
  }
  return result;
}

bool WriteProtected(const fs::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

// Only regular files are disk files: a FIFO or a device would keep the
// program waiting in open or read for good, or give it no end. A file is
// written in its own place only, never through a symbolic link.
bool DiskFile(const fs::path& path, bool writing) {
  struct stat info;
  int found = writing ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
  return found != 0 || S_ISREG(info.st_mode);  // a missing one: open says why
}

uint16_t ErrorOfErrno(int error) {
  switch (error) {
    case ENOENT: return pc::DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    default: return pc::DosAccessDenied;
  }
}

}  // namespace

DosFile::~DosFile() {
  if (fd >= 0) ::close(fd);
}

std::shared_ptr<DosFile> MakeDevice(DosFile::Kind kind) {
  auto file = std::make_shared<DosFile>();
  file->kind = kind;
  file->access = pc::OpenForReadWrite;
  return file;
}

namespace {

std::shared_ptr<DosFile>* FileOf(VirtualPc::State& state, uint16_t handle) {
  if (handle >= state.handles.size() || !state.handles[handle]) return nullptr;
  return &state.handles[handle];
}

bool HandleFree(const VirtualPc::State& state) {
  return state.handles.size() < MaxHandles ||
         std::find(state.handles.begin(), state.handles.end(), nullptr) != state.handles.end();
}

uint16_t AllocateHandle(VirtualPc::State& state, std::shared_ptr<DosFile> file, uint16_t& handle) {
  auto& handles = state.handles;
  auto slot = std::find(handles.begin(), handles.end(), nullptr);
  if (slot == handles.end()) {
    if (handles.size() >= MaxHandles) return DosTooManyOpenFiles;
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
  if (NamesPrinter(text)) return AllocateHandle(state, MakeDevice(DosFile::Kind::Printer), handle);
  Resolved resolved = Resolve(state, text);
  if (resolved.error) return resolved.error;
  std::string_view name(text);
  bool noName = name.empty() || IsSeparator(name.back()) || name.back() == ':';
  if (noName || resolved.path.components.empty())
    return create ? pc::DosPathNotFound : pc::DosFileNotFound;
  HostLookup found = LookUp(state, resolved.path);
  if (found.error) return found.error;
  if (!found.exists && !create) return pc::DosFileNotFound;
  if (found.exists && IsDirectory(found.path)) return pc::DosAccessDenied;
  bool writing = access != pc::OpenForReading;
  if (found.exists && !DiskFile(found.path, writing)) return pc::DosAccessDenied;
  if (found.exists && writing && WriteProtected(found.path)) return pc::DosAccessDenied;
  if (!HandleFree(state)) return DosTooManyOpenFiles;  // before a create truncates anything

  int flags = access == pc::OpenForReading   ? O_RDONLY
              : access == pc::OpenForWriting ? O_WRONLY
                                             : O_RDWR;
  if (create) flags |= O_CREAT | O_TRUNC;
  if (writing) flags |= O_NOFOLLOW;
  // Not kept waiting by a FIFO put in the file's place since the look above.
  int fd = ::open(found.path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorOfErrno(errno);
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return pc::DosAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_shared<DosFile>();
  file->kind = DosFile::Kind::Disk;
  file->fd = fd;
  file->access = access;
  file->drive = resolved.path.drive;
  file->dosPath = UpperCase(resolved.path.Text());
  if (writing)
    StartWriteRecord(state, *file, create);
  else
    OpenHostText(state, *file);
  return AllocateHandle(state, std::move(file), handle);
}

}  // namespace

std::optional<std::string> FullDosPath(const VirtualPc::State& state, const std::string& path) {
  Resolved resolved = Resolve(state, path);
  if (resolved.error) return std::nullopt;
  return UpperCase(resolved.path.Text());
}

// --- Drives and directories.

void VirtualPc::MapDrive(char letter, const fs::path& hostDirectory) {
  std::optional<uint8_t> drive = DriveIndex(letter);
  if (!drive) return;
  state_->drives[*drive] = hostDirectory;
  state_->currentDir[*drive].clear();
}

void VirtualPc::MapDirectory(const std::string& dosDirectory, const fs::path& hostDirectory) {
  Resolved resolved = Resolve(*state_, dosDirectory);
  if (resolved.error) return;
  state_->mappedDirectories.push_back({resolved.path.drive, resolved.path.components, hostDirectory});
}

void VirtualPc::SetCurrentDrive(char letter) {
  if (std::optional<uint8_t> drive = DriveIndex(letter)) state_->currentDrive = *drive;
}

void VirtualPc::SetCurrentDirectory(char letter, const std::string& dosDirectory) {
  if (std::optional<uint8_t> drive = DriveIndex(letter))
    state_->currentDir[*drive] = UpperCase(JoinComponents(SplitComponents(dosDirectory)));
}

std::string VirtualPc::CurrentDirectoryOf(char letter) const {
  std::optional<uint8_t> drive = DriveIndex(letter);
  return drive ? "\\" + state_->currentDir[*drive] : std::string();
}

char VirtualPc::CurrentDriveLetter() const { return static_cast<char>('A' + state_->currentDrive); }

std::optional<fs::path> VirtualPc::HostPath(const std::string& dosPath) const {
  Resolved resolved = Resolve(*state_, dosPath);
  if (resolved.error == pc::DosInvalidDrive) return std::nullopt;
  const WalkStart start = StartOf(*state_, resolved.path);
  fs::path path = start.directory;
  for (size_t i = start.components; i < resolved.path.components.size(); ++i) {
    const std::string& name = resolved.path.components[i];
    path = FindEntry(path, name).value_or(path / name);
  }
  return path;
}

void VirtualPc::SelectDrive(uint8_t drive) {
  if (drive < state_->drives.size() && state_->drives[drive]) state_->currentDrive = drive;
}

uint8_t VirtualPc::CurrentDrive() { return state_->currentDrive; }

uint16_t VirtualPc::ChangeDirectory(const char* path) {
  if (!path || !*path) return pc::DosPathNotFound;
  Resolved resolved = Resolve(*state_, path);
  if (resolved.error) return resolved.error;
  HostLookup found = LookUp(*state_, resolved.path);
  if (found.error || !found.exists || !IsDirectory(found.path)) return pc::DosPathNotFound;
  state_->currentDir[resolved.path.drive] = UpperCase(JoinComponents(resolved.path.components));
  return 0;
}

uint16_t VirtualPc::CurrentDirectory(uint8_t drive, char* buffer) {
  uint8_t index = drive == 0 ? state_->currentDrive : static_cast<uint8_t>(drive - 1);
  if (index >= state_->drives.size() || !state_->drives[index]) return pc::DosInvalidDrive;
  const std::string& directory = state_->currentDir[index];
  size_t length = std::min(directory.size(), CurrentDirectoryCapacity - 1);
  std::memcpy(buffer, directory.data(), length);
  buffer[length] = '\0';
  return 0;
}

// --- File handles.

bool VirtualPc::State::FileOperationFails(uint16_t& error) {
  ++fileOperations;
  if (!fileOperationsLeft) return false;
  if (*fileOperationsLeft > 0) {
    --*fileOperationsLeft;
    return false;
  }
  fileOperationsLeft.reset();
  error = fileOperationError;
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
  bool fails = state_->FileOperationFails(error);
  auto* file = FileOf(*state_, handle);
  if (!file) return pc::DosInvalidHandle;
  file->reset();
  return fails ? error : 0;
}

uint16_t VirtualPc::ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (uint16_t error = 0; state_->FileOperationFails(error)) return error;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  DosFile& file = **slot;
  if (file.access == pc::OpenForWriting) return pc::DosAccessDenied;
  if (file.kind != DosFile::Kind::Disk) return 0;  // no input waiting on the devices
  if (state_->failingReadName && EndsWithIgnoringCase(file.dosPath, *state_->failingReadName))
    return pc::DosReadFault;
  auto* bytes = static_cast<char*>(buffer);
  if (file.text) return ReadHostText(file, bytes, count, done);
  while (done < count) {
    ssize_t got = ::read(file.fd, bytes + done, count - done);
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
  if (file.access == pc::OpenForReading) return pc::DosAccessDenied;
  switch (file.kind) {
    case DosFile::Kind::Console:
    case DosFile::Kind::Aux:
      done = count;
      return 0;
    case DosFile::Kind::Printer:
      return state_->Printer().Print(static_cast<const char*>(buffer), count, done);
    case DosFile::Kind::Disk:
      break;
  }
  file.written = true;
  if (count == 0) {  // DOS: a write of nothing cuts the file at the position
    off_t position = ::lseek(file.fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file.fd, position) != 0) return pc::DosAccessDenied;
    RecordCut(*state_, file, static_cast<uint64_t>(position));
    return 0;
  }
  off_t start = ::lseek(file.fd, 0, SEEK_CUR);
  uint16_t room = count;
  if (state_->writeBudget) room = static_cast<uint16_t>(std::min<uint64_t>(count, *state_->writeBudget));
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < room) {
    ssize_t put = ::write(file.fd, bytes + done, room - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;  // a full host disk: a short count, as DOS gives
    done = static_cast<uint16_t>(done + put);
  }
  if (state_->writeBudget) *state_->writeBudget -= done;
  if (start >= 0) RecordWrite(*state_, file, static_cast<uint64_t>(start), bytes, done);
  return 0;
}

uint16_t VirtualPc::DeviceInformation(uint16_t handle, uint16_t& info) {
  info = 0;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  const DosFile& file = **slot;
  switch (file.kind) {
    case DosFile::Kind::Console: info = ConsoleInformation; break;
    case DosFile::Kind::Aux:
    case DosFile::Kind::Printer: info = CharacterDeviceInformation; break;
    case DosFile::Kind::Disk: info = static_cast<uint16_t>(file.drive | (file.written ? 0 : NotWrittenOrNotEof)); break;
  }
  return 0;
}

uint16_t VirtualPc::OutputStatus(uint16_t handle, uint8_t& status) {
  status = 0;
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  bool printer = (*slot)->kind == DosFile::Kind::Printer;
  status = !printer || state_->Printer().Ready() ? 0xFF : 0x00;
  return 0;
}

uint16_t VirtualPc::DuplicateHandle(uint16_t handle, uint16_t& duplicate) {
  auto* slot = FileOf(*state_, handle);
  if (!slot) return pc::DosInvalidHandle;
  return AllocateHandle(*state_, *slot, duplicate);
}

// --- Faults.

void VirtualPc::FailWritesAfter(uint64_t bytes) { state_->writeBudget = bytes; }

void VirtualPc::FailReadsOf(const std::string& fileName) { state_->failingReadName = fileName; }

void VirtualPc::FailFileOperationAfter(uint64_t operations, uint16_t error) {
  state_->fileOperationsLeft = operations;
  state_->fileOperationError = error;
}

uint64_t VirtualPc::FileOperations() const { return state_->fileOperations; }

void VirtualPc::ClearFaults() {
  state_->fileOperationsLeft.reset();
  state_->writeBudget.reset();
  state_->failingReadName.reset();
  state_->heapWatch.allowed.reset();
  state_->cellBlocksRefused = false;
}

void VirtualPc::RefuseCellBlocks() { state_->cellBlocksRefused = true; }

void VirtualPc::FailHeapAfter(uint64_t requests, uint64_t failures) {
  state_->heapWatch.allowed = requests;
  state_->heapWatch.failures = failures;
}

uint64_t VirtualPc::HeapRequests() const { return state_->heapWatch.requests; }

}  // namespace vpc
