// The virtual PC's host text: files read through the codec line by line,
// the lines read while a file was being written, and the record of what
// this run wrote.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/vpc/state.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace {

constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;
constexpr int CtrlZ = 26;
constexpr const char* DosLineEnd = "\r\n";
constexpr char EndOfText = 26;

// The program keeps at most 255 characters of a line (its longest
// string); a line's first 4096 bytes hold more characters than that in any
// encoding, so no more of a line is held, however long it is.
constexpr size_t MaxHeldBytes = 4096;
constexpr size_t WindowBytes = 16384;
// A read's buffer, on the stack: a page of it, not a window's four, so that
// the first read of a menu file touches no fresh stack page.
constexpr size_t ReadBytes = 4096;

// A host file read through a window of its bytes.
class FileWindow {
 public:
  explicit FileWindow(int fd) : fd_(fd) {}

  static constexpr int End = -1;
  static constexpr int Failed = -2;

  // The byte at `offset`, End past the file's end, Failed when it cannot be read.
  int At(uint64_t offset) {
    if (offset < start_ || offset - start_ >= bytes_.size()) {
      std::optional<std::string> bytes = Range(offset, offset + WindowBytes);
      if (!bytes) return Failed;
      bytes_ = std::move(*bytes);
      start_ = offset;
      if (bytes_.empty()) return End;
    }
    return static_cast<unsigned char>(bytes_[offset - start_]);
  }

  // The bytes from `from` up to `to` or the file's end; nullopt on a failure.
  // Read through a buffer that only the bytes read touch: a short file
  // costs what it holds, not a window's worth of zeros.
  std::optional<std::string> Range(uint64_t from, uint64_t to) const {
    std::string bytes;
    char buffer[ReadBytes];
    while (from + bytes.size() < to) {
      const size_t want = std::min<uint64_t>(sizeof buffer, to - from - bytes.size());
      ssize_t now = ::pread(fd_, buffer, want, static_cast<off_t>(from + bytes.size()));
      if (now < 0 && errno == EINTR) continue;
      if (now < 0) return std::nullopt;
      if (now == 0) break;
      bytes.append(buffer, static_cast<size_t>(now));
    }
    return bytes;
  }

 private:
  int fd_;
  uint64_t start_ = 0;
  std::string bytes_;
};

}  // namespace

// A host text file as the program reads it: one line at a time, each ended
// by CR LF whatever ended it in the file (the program reads the same
// lines), its text in the codec's form; a Ctrl-Z ends the text. A read
// never gives bytes of two lines, so the line the program is on is the
// one a read gave last.
class HostText {
 public:
  HostText(int fd, const TextCodec& codec) : window_(fd), codec_(codec) {}

  // Up to `count` bytes of the text; none at its end. False when the file
  // cannot be read.
  bool Read(char* out, uint16_t count, uint16_t& done) {
    done = 0;
    if (count == 0) return true;
    if (piecePos_ == piece_.size() && !NextLine()) return false;
    size_t length = std::min<size_t>(count, piece_.size() - piecePos_);
    std::memcpy(out, piece_.data() + piecePos_, length);
    piecePos_ += length;
    done = static_cast<uint16_t>(length);
    return true;
  }

  // From now on, the line the program is on and every line it reads after
  // it go into `lines` (null: nowhere). False when a line cannot be read.
  bool RecordInto(std::vector<SourceLine>* lines) {
    record_ = lines;
    return !record_ || !onLine_ || RecordLine();
  }

 private:
  // Reads the next line of the file into the piece the program gets;
  // an empty piece at the end of the text, where the program stays on the
  // last line it read (it reads on to the end before it has done with a
  // last line that has no line end).
  bool NextLine() {
    piece_.clear();
    piecePos_ = 0;
    if (ended_) return true;
    const uint64_t start = next_;
    // Read into a buffer kept for it (a new one per line was some
    // allocations a line); held_ keeps the line before until this one is read.
    std::string& held = nextHeld_;
    held.clear();
    std::string lineEnd;
    uint64_t at = start;
    for (;; ++at) {
      const int byte = window_.At(at);
      if (byte == FileWindow::Failed) return false;
      if (byte == FileWindow::End || byte == CtrlZ) {
        ended_ = true;
        if (byte == CtrlZ) lineEnd = EndOfText;
        next_ = at;
        break;
      }
      if (byte == CarriageReturn || (byte == LineFeed && codec_.LineFeedEndsLine())) {
        lineEnd = DosLineEnd;
        next_ = at + 1;
        if (byte == CarriageReturn) {
          const int after = window_.At(at + 1);
          if (after == FileWindow::Failed) return false;
          if (after == LineFeed) ++next_;
        }
        break;
      }
      if (held.size() < MaxHeldBytes) held += static_cast<char>(byte);
    }
    if (held.empty() && lineEnd.empty()) return true;  // the end, right after a line end
    const bool cut = at - start > held.size();
    std::optional<std::string> text = codec_.DecodeLine(held, first_, cut);
    first_ = false;
    onLine_ = true;
    lineStart_ = start;
    lineEnd_ = at;
    lineText_ = text ? std::move(*text) : held;
    lineCut_ = cut;
    held_.swap(held);
    piece_.assign(lineText_).append(lineEnd);
    return !record_ || RecordLine();
  }

  // Adds the line the program is on to the record.
  bool RecordLine() {
    std::optional<std::string> bytes = lineCut_ ? window_.Range(lineStart_, lineEnd_) : held_;
    if (!bytes || bytes->size() != lineEnd_ - lineStart_) return false;
    record_->push_back({std::move(*bytes), lineText_});
    return true;
  }

  FileWindow window_;
  const TextCodec& codec_;
  uint64_t next_ = 0;  // where the next line starts in the file
  bool ended_ = false;
  bool first_ = true;
  // The line the program is on: where its text stands in the file, and
  // what the program reads of it, line end included.
  bool onLine_ = false;
  uint64_t lineStart_ = 0, lineEnd_ = 0;
  std::string lineText_;
  std::string held_;  // its first bytes, all of them unless it is cut
  std::string nextHeld_;  // where the next line's are read
  bool lineCut_ = false;
  std::string piece_;
  size_t piecePos_ = 0;
  std::vector<SourceLine>* record_ = nullptr;
};

void OpenHostText(VirtualPc::State& state, DosFile& file) {
  if (state.Codec) file.Text = std::make_shared<HostText>(file.Fd, *state.Codec);
}

uint16_t ReadHostText(DosFile& file, char* bytes, uint16_t count, uint16_t& done) {
  return file.Text->Read(bytes, count, done) ? 0 : pc::DosReadFault;
}

namespace {

// The whole of a host file from its start; nullopt when it cannot be read.
std::optional<std::string> ReadWhole(int fd) {
  std::string bytes;
  char buffer[ReadBytes];
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
}

}  // namespace

void StartWriteRecord(VirtualPc::State& state, const DosFile& file, bool emptied) {
  std::optional<std::string> bytes;
  if (!emptied) bytes = ReadWhole(file.Fd);
  state.Written[file.DosPath] = bytes.value_or("");

  // The lines read from here on belong to this file's making, when they
  // come from one text file.
  std::vector<HostText*> reading;
  for (const std::shared_ptr<DosFile>& open : state.Handles) {
    if (!open || !open->Text) continue;
    open->Text->RecordInto(nullptr);
    if (std::find(reading.begin(), reading.end(), open->Text.get()) == reading.end())
      reading.push_back(open->Text.get());
  }
  if (reading.size() != 1) {
    state.ReadWhileWriting.erase(file.DosPath);
    return;
  }
  std::vector<SourceLine>& lines = state.ReadWhileWriting[file.DosPath];
  lines.clear();
  if (!reading.front()->RecordInto(&lines)) lines.clear();
}

void RecordWrite(VirtualPc::State& state, const DosFile& file, uint64_t offset, const char* bytes,
                 size_t count) {
  std::string& record = state.Written[file.DosPath];
  if (record.size() < offset + count) record.resize(offset + count);
  record.replace(offset, count, bytes, count);
}

void RecordCut(VirtualPc::State& state, const DosFile& file, uint64_t size) {
  state.Written[file.DosPath].resize(size);
}

void VirtualPc::SetTextCodec(const TextCodec* codec) { state_->Codec = codec; }

std::optional<std::string> VirtualPc::WrittenThisRun(const std::string& dosPath) const {
  std::optional<std::string> key = FullDosPath(*state_, dosPath);
  if (!key) return std::nullopt;
  auto found = state_->Written.find(*key);
  if (found == state_->Written.end()) return std::nullopt;
  return found->second;
}

std::vector<SourceLine> VirtualPc::LinesReadWhileWriting(const std::string& dosPath) const {
  std::optional<std::string> key = FullDosPath(*state_, dosPath);
  if (!key) return {};
  auto found = state_->ReadWhileWriting.find(*key);
  if (found == state_->ReadWhileWriting.end()) return {};
  return found->second;
}

}  // namespace vpc
