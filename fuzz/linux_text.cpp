// The Linux program's reading of menu files and manuals on the virtual PC:
// every line end (CR LF, LF, CR) read as a DOS one, UTF-8 lines read as
// code page 437, and the lines read while the batch file is made kept in
// their own bytes.
//
// Input: byte 0's low bit chooses how the rest is read:
// - 0, any bytes: byte 1 is the size of the program's reads (1 to 256) and
//   the line at which the batch file is made; the rest is a file, read
//   through the machine. Each read gives bytes of one line only; the text
//   read is each line (split independently at CR LF, LF or CR, up to a
//   Ctrl-Z) with a CR LF after it, the line in code page 437 when it is
//   UTF-8 beyond ASCII (checked against an independent UTF-8 reader), else
//   as it is; the lines read from the batch file's making on are kept,
//   each in the file's own bytes with the text the program read.
// - 1, code page 437 text: written out in UTF-8 with its glyphs (and, by
//   bit 1 of byte 0, with Unix line ends; by bit 2, every other line with
//   the other kind), it must read back as exactly that text with DOS line
//   ends (unless a line is longer than the machine gives of one).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/support.h"
#include "host/terminal/logic/cp437.h"
#include "host/terminal/logic/linux_text.h"

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;
constexpr size_t HeldBytes = 4096;  // the most the machine gives of a line

// Well-formed UTF-8 (RFC 3629): the characters' codes, or nullopt.
std::optional<std::u32string> Utf8Characters(const std::string& bytes) {
  std::u32string characters;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80       ? 1
                       : lead >> 5 == 6  ? 2
                       : lead >> 4 == 14 ? 3
                       : lead >> 3 == 30 ? 4
                                         : 0;
    if (length == 0 || i + length > bytes.size()) return std::nullopt;
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next >> 6 != 2) return std::nullopt;
      ch = ch << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < least[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
    characters += ch;
    i += length;
  }
  return characters;
}

// A character as the program reads it: the line end and text end codes as
// well as the characters code page 437 lacks are "?".
char ReadableCode(char32_t ch) {
  std::optional<uint8_t> code = term::Cp437CodeOf(ch);
  return !code || *code == CarriageReturn || *code == LineFeed || *code == CtrlZ
             ? '?'
             : static_cast<char>(*code);
}

// A line's text as the program should read it.
std::string ExpectedText(const std::string& line, bool first) {
  const bool ascii =
      std::all_of(line.begin(), line.end(), [](char ch) { return (ch & 0x80) == 0; });
  std::optional<std::u32string> characters = Utf8Characters(line);
  if (ascii || !characters) return line;
  std::string text;
  for (size_t i = first && !characters->empty() && (*characters)[0] == 0xFEFF ? 1 : 0;
       i < characters->size(); ++i)
    text += ReadableCode((*characters)[i]);
  return text;
}

struct ModelLine {
  std::string Bytes;
  bool Ended;  // by a line end or a Ctrl-Z, not by the end of the file
};

std::vector<ModelLine> LinesOf(const std::string& bytes) {
  std::vector<ModelLine> lines;
  std::string line;
  size_t i = 0;
  for (; i < bytes.size() && bytes[i] != CtrlZ; ++i) {
    if (bytes[i] == CarriageReturn || bytes[i] == LineFeed) {
      if (bytes[i] == CarriageReturn && i + 1 < bytes.size() && bytes[i + 1] == LineFeed) ++i;
      lines.push_back({line, true});
      line.clear();
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty() || i < bytes.size()) lines.push_back({line, i < bytes.size()});
  return lines;
}

void AnyBytes(uint8_t control, const std::string& bytes) {
  fuzzing::Machine machine(vpc::Display::ColourVga);
  const term::LinuxTextCodec codec;
  machine.pc.SetTextCodec(&codec);
  machine.WriteProgramFile("MENU.TXT", bytes);
  const uint16_t readSize = static_cast<uint16_t>(control % 64 * 4 + 1);
  const size_t batchLine = control / 64;

  const std::vector<ModelLine> lines = LinesOf(bytes);
  uint16_t handle = 0, done = 0;
  FUZZ_CHECK(machine.pc.OpenFile("C:\\TOLKAR\\MENU.TXT", pc::OpenForReading, handle) == 0);
  std::vector<char> buffer(readSize);
  for (size_t n = 0; n < lines.size(); ++n) {
    const ModelLine& line = lines[n];
    const bool cut = line.Bytes.size() > HeldBytes;
    std::string read;
    bool ended = false;
    // A line with an end is read up to it; the last one without an end, to the end.
    while (!ended) {
      FUZZ_CHECK(machine.pc.ReadFile(handle, buffer.data(), readSize, done) == 0);
      if (!line.Ended && done == 0) break;
      FUZZ_CHECK(done > 0);
      read.append(buffer.data(), done);
      ended = line.Ended && (read.back() == LineFeed || read.back() == CtrlZ);
    }
    if (line.Ended && read.back() == LineFeed) {
      FUZZ_CHECK(read.size() >= 2 && read[read.size() - 2] == CarriageReturn);
      read.resize(read.size() - 2);
    } else if (line.Ended) {
      read.pop_back();
    }
    if (cut)
      FUZZ_CHECK(read.size() <= HeldBytes);
    else
      FUZZ_CHECK(read == ExpectedText(line.Bytes, n == 0));
    if (n == batchLine) {
      uint16_t batch = 0;
      FUZZ_CHECK(machine.pc.CreateFile("C:\\TOLKAR\\TOLKAR$$.BAT", batch) == 0);
      machine.pc.CloseFile(batch);
    }
  }
  FUZZ_CHECK(machine.pc.ReadFile(handle, buffer.data(), readSize, done) == 0);
  FUZZ_CHECK(done == 0);
  machine.pc.CloseFile(handle);

  const std::vector<vpc::SourceLine> kept =
      machine.pc.LinesReadWhileWriting("C:\\TOLKAR\\TOLKAR$$.BAT");
  FUZZ_CHECK(kept.size() == (batchLine < lines.size() ? lines.size() - batchLine : 0));
  for (size_t k = 0; k < kept.size(); ++k) {
    const ModelLine& line = lines[batchLine + k];
    FUZZ_CHECK(kept[k].Bytes == line.Bytes);
    if (line.Bytes.size() <= HeldBytes)
      FUZZ_CHECK(kept[k].Text == ExpectedText(line.Bytes, batchLine + k == 0));
  }
}

void Cp437Text(const std::string& cp437, bool unixLineEnds, bool mixed) {
  std::string file, expected;
  bool unixLine = unixLineEnds;
  size_t lineStart = 0;
  for (char ch : cp437) {
    auto code = static_cast<uint8_t>(ch);
    if (file.size() - lineStart > HeldBytes)
      return;  // a long line: read in part (AnyBytes covers it)
    if (code == CarriageReturn || code == LineFeed) {
      lineStart = file.size();
      file += unixLine ? "\n" : "\r\n";
      expected += "\r\n";
      if (mixed) unixLine = !unixLine;
      continue;
    }
    if (code < 0x80 && code != CtrlZ) {
      file += ch;
      expected += ch;
    } else {
      term::AppendUtf8(file, term::GlyphOf(code));
      expected += code == CtrlZ ? '?' : ch;
    }
  }
  if (file.size() - lineStart > HeldBytes) return;
  fuzzing::Machine machine(vpc::Display::ColourVga);
  const term::LinuxTextCodec codec;
  machine.pc.SetTextCodec(&codec);
  machine.WriteProgramFile("MENU.TXT", file);
  std::optional<fuzzing::Machine::FileBytes> read = machine.ReadThroughDos("C:\\TOLKAR\\MENU.TXT");
  FUZZ_CHECK(read && !read->ReadFault);
  FUZZ_CHECK(read->Bytes == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (data[0] & 1)
    Cp437Text(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), data[0] & 2,
              data[0] & 4);
  else
    AnyBytes(data[1], rest);
  return 0;
}
