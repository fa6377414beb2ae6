// The virtual PC's host text: files read through the codec, the record of
// what this run wrote, and the way back from the program's text to the
// host's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/vpc/state.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;

// The whole of a host file from its start; nullopt when it cannot be read.
std::optional<std::string> ReadWhole(int fd) {
  std::string bytes;
  char buffer[4096];
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
}

// A line of text: [start, end) of its characters, without the line end.
struct LineSpan {
  size_t start, end;
};

// The lines of a text as the program's text files read them: each ends at
// a CR, with a LF right after it belonging to the line end; a Ctrl-Z ends
// the text. A last line without a line end counts when it holds anything.
std::vector<LineSpan> LinesOf(const std::string& text) {
  std::vector<LineSpan> lines;
  size_t size = std::min(text.find(CtrlZ), text.size());
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] != CarriageReturn) continue;
    lines.push_back({start, i});
    if (i + 1 < size && text[i + 1] == LineFeed) ++i;
    start = i + 1;
  }
  if (start < size) lines.push_back({start, size});
  return lines;
}

// The lines of a text the program wrote, each with the line end it had.
struct WrittenLine {
  std::string text;
  std::string ending;
};

std::vector<WrittenLine> SplitWritten(const std::string& text) {
  std::vector<WrittenLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(CarriageReturn, start);
    if (end == std::string::npos) {
      lines.push_back({text.substr(start), ""});
      break;
    }
    size_t after = end + 1 < text.size() && text[end + 1] == LineFeed ? end + 2 : end + 1;
    lines.push_back({text.substr(start, end - start), text.substr(end, after - end)});
    start = after;
  }
  return lines;
}

// One text the codec changed, line by line.
class DecodedLines {
 public:
  DecodedLines(const DecodedText& decoded, const std::string& source)
      : decoded_(decoded), source_(source), lines_(LinesOf(decoded.Text)) {}

  size_t Count() const { return lines_.size(); }

  // The host bytes behind `line` when the program's `text` is that line or
  // its start; exact tells which.
  std::optional<std::string> Source(size_t line, const std::string& text, bool& exact) const {
    const LineSpan& span = lines_[line];
    size_t length = span.end - span.start;
    if (text.size() > length || decoded_.Text.compare(span.start, text.size(), text) != 0)
      return std::nullopt;
    exact = text.size() == length;
    size_t from = decoded_.SourceStart[span.start];
    size_t to = decoded_.SourceStart[span.start + text.size()];
    return source_.substr(from, to - from);
  }

 private:
  const DecodedText& decoded_;
  const std::string& source_;
  std::vector<LineSpan> lines_;
};

}  // namespace

void DecodeForReading(VirtualPc::State& state, DosFile& file) {
  if (!state.codec) return;
  std::optional<std::string> bytes = ReadWhole(file.fd);
  if (!bytes) return;  // read as it is; the read itself reports the failure
  std::optional<DecodedText> decoded = state.codec->Decode(*bytes);
  if (!decoded) return;
  file.decoded = decoded->Text;
  file.decodedPos = 0;
  state.decodedReads.push_back(std::move(*decoded));
  state.decodedSources.push_back(std::move(*bytes));
}

void StartWriteRecord(VirtualPc::State& state, const DosFile& file, bool emptied) {
  std::optional<std::string> bytes;
  if (!emptied) bytes = ReadWhole(file.fd);
  state.written[file.dosPath] = bytes.value_or("");
}

void RecordWrite(VirtualPc::State& state, const DosFile& file, uint64_t offset, const char* bytes,
                 size_t count) {
  std::string& record = state.written[file.dosPath];
  if (record.size() < offset + count) record.resize(offset + count);
  record.replace(offset, count, bytes, count);
}

void RecordCut(VirtualPc::State& state, const DosFile& file, uint64_t size) {
  state.written[file.dosPath].resize(size);
}

void VirtualPc::SetTextCodec(const TextCodec* codec) { state_->codec = codec; }

std::optional<std::string> VirtualPc::WrittenThisRun(const std::string& dosPath) const {
  std::optional<std::string> key = FullDosPath(*state_, dosPath);
  if (!key) return std::nullopt;
  auto found = state_->written.find(*key);
  if (found == state_->written.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> VirtualPc::OriginalBytes(const std::string& text) const {
  std::vector<WrittenLine> written = SplitWritten(text);
  std::vector<DecodedLines> texts;
  for (size_t i = 0; i < state_->decodedReads.size(); ++i)
    texts.emplace_back(state_->decodedReads[i], state_->decodedSources[i]);

  // Every place where the written lines follow one another as read; the
  // places where each line is a whole line read win over the others.
  std::vector<std::vector<std::string>> exactRuns, otherRuns;
  for (const DecodedLines& lines : texts) {
    for (size_t first = 0; first + written.size() <= lines.Count(); ++first) {
      std::vector<std::string> run;
      bool allExact = true;
      for (size_t i = 0; i < written.size(); ++i) {
        bool exact = false;
        std::optional<std::string> source = lines.Source(first + i, written[i].text, exact);
        if (!source) break;
        allExact = allExact && exact;
        run.push_back(std::move(*source));
      }
      if (run.size() == written.size()) (allExact ? exactRuns : otherRuns).push_back(std::move(run));
    }
  }
  const auto& runs = exactRuns.empty() ? otherRuns : exactRuns;
  if (runs.empty() || written.empty()) return text;
  if (std::any_of(runs.begin(), runs.end(), [&](const auto& run) { return run != runs.front(); }))
    return std::nullopt;
  std::string original;
  for (size_t i = 0; i < written.size(); ++i) original += runs.front()[i] + written[i].ending;
  return original;
}

}  // namespace vpc
