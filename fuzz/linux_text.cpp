// The Linux program's reading of menu files and manuals written on Linux:
// UTF-8 text read as code page 437, Unix line ends read as DOS ones.
//
// Input: byte 0's low bit chooses how the rest is read:
// - 0, any bytes: the decoded text maps each of its bytes back to the
//   file (a start for each, rising, within the file, the file's size
//   last); a file with line feeds and no carriage return gets one before
//   each line feed and nowhere else; a file that is not UTF-8 keeps its
//   bytes, a UTF-8 one reads as code page 437 character by character
//   (checked against an independent UTF-8 reader); one that needs nothing
//   reads unchanged.
// - 1, code page 437 text: written out in UTF-8 with its glyphs (and, by
//   bit 1 of byte 0, with Unix line ends), it must read back as exactly
//   that text.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/check.h"
#include "host/terminal/logic/cp437.h"
#include "host/terminal/logic/linux_text.h"

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;

// Well-formed UTF-8 (RFC 3629): the characters' codes, or nullopt.
std::optional<std::u32string> Utf8Characters(const std::string& bytes) {
  std::u32string characters;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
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

void CheckMapping(const vpc::DecodedText& text, size_t fileSize) {
  FUZZ_CHECK(text.SourceStart.size() == text.Text.size() + 1);
  FUZZ_CHECK(text.SourceStart.back() == fileSize);
  FUZZ_CHECK(std::is_sorted(text.SourceStart.begin(), text.SourceStart.end()));
  for (size_t i = 0; i < text.Text.size(); ++i) FUZZ_CHECK(text.SourceStart[i] < fileSize);
}

void AnyBytes(const std::string& bytes) {
  const term::LinuxTextCodec codec;
  std::optional<vpc::DecodedText> decoded = codec.Decode(bytes);
  const bool hasCr = bytes.find(CarriageReturn) != std::string::npos;
  const bool unixLineEnds = !hasCr && bytes.find(LineFeed) != std::string::npos;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char ch) { return (ch & 0x80) == 0; });
  if (ascii && !unixLineEnds) {
    FUZZ_CHECK(!decoded);
    return;
  }
  if (!decoded) {
    FUZZ_CHECK(!unixLineEnds);
    return;
  }
  CheckMapping(*decoded, bytes.size());
  const std::string& text = decoded->Text;
  const auto crs = std::count(text.begin(), text.end(), CarriageReturn);
  const auto lfs = std::count(text.begin(), text.end(), LineFeed);
  FUZZ_CHECK(lfs == std::count(bytes.begin(), bytes.end(), LineFeed));
  if (unixLineEnds) {
    FUZZ_CHECK(crs == lfs);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == CarriageReturn) FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == LineFeed);
  } else {
    FUZZ_CHECK(crs == std::count(bytes.begin(), bytes.end(), CarriageReturn));
  }
  // A file that is not UTF-8 keeps its bytes; a UTF-8 one reads each
  // character as its code page 437 byte, "?" where there is none, without
  // a byte order mark in front.
  std::string withoutInsertedCrs;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(unixLineEnds && text[i] == CarriageReturn)) withoutInsertedCrs += text[i];
  std::optional<std::u32string> characters = Utf8Characters(bytes);
  if (!characters) {
    FUZZ_CHECK(withoutInsertedCrs == bytes);
    return;
  }
  std::string expected;
  for (size_t i = characters->size() > 0 && (*characters)[0] == 0xFEFF ? 1 : 0; i < characters->size(); ++i)
    expected += static_cast<char>(term::Cp437CodeOf((*characters)[i]).value_or('?'));
  FUZZ_CHECK(withoutInsertedCrs == expected);
}

void Cp437Text(const std::string& cp437, bool unixLineEnds) {
  std::string file, expected;
  bool beyondAscii = false;
  for (char ch : cp437) {
    auto code = static_cast<uint8_t>(ch);
    if (code == CarriageReturn || (unixLineEnds && code == LineFeed)) {
      // Line ends as the file's kind has them.
      file += unixLineEnds ? "\n" : "\r\n";
      expected += "\r\n";
      continue;
    }
    if (code == LineFeed) continue;  // a line feed of its own would be a line end on Linux
    if (code < 0x80) {
      file += ch;
    } else {
      term::AppendUtf8(file, term::GlyphOf(code));
      beyondAscii = true;
    }
    expected += ch;
  }
  const term::LinuxTextCodec codec;
  std::optional<vpc::DecodedText> decoded = codec.Decode(file);
  const bool changes = beyondAscii || (unixLineEnds && file.find(LineFeed) != std::string::npos);
  FUZZ_CHECK(decoded.has_value() == changes);
  if (!decoded) return;
  CheckMapping(*decoded, file.size());
  FUZZ_CHECK(decoded->Text == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1)
    Cp437Text(rest, data[0] & 2);
  else
    AnyBytes(rest);
  return 0;
}
