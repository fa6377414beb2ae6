#include "host/terminal/logic/linux_text.h"

#include <algorithm>

#include "host/terminal/logic/cp437.h"

namespace term {

namespace {

constexpr char Unknown = '?';

// The character that starts at `at` and its length in bytes; nullopt when
// the bytes there are not well-formed UTF-8 (overlong forms, surrogates and
// values past U+10FFFF included).
std::optional<char32_t> NextCharacter(const std::string& bytes, size_t at, size_t& length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  char32_t minimum = 0;
  char32_t ch = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > bytes.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    ch = ch << 6 | (byte(at + i) & 0x3F);
  }
  if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return ch;
}

// Whether the bytes from `at` to the end are a lead byte and continuation
// bytes that more continuation bytes could complete.
bool Utf8Prefix(const std::string& bytes, size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const size_t needed = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (needed == 0 || bytes.size() - at >= needed) return false;
  for (size_t i = at + 1; i < bytes.size(); ++i)
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
  return true;
}

// The code page 437 byte the program reads for a character: "?" for one
// the PC has not got, and for the glyphs of the codes that end a line or
// the text (♪, ◙, →), which would cut the line where the file shows them.
char ReadableCode(char32_t ch) {
  std::optional<uint8_t> code = Cp437CodeOf(ch);
  if (!code || *code == '\r' || *code == '\n' || *code == 26) return Unknown;
  return static_cast<char>(*code);
}

}  // namespace

std::optional<std::string> LinuxTextCodec::DecodeLine(const std::string& line, bool first,
                                                      bool cut) const {
  size_t at = first && line.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const bool ascii = std::all_of(line.begin(), line.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  if (ascii) return std::nullopt;
  std::string text;
  while (at < line.size()) {
    size_t length = 0;
    std::optional<char32_t> ch = NextCharacter(line, at, length);
    if (!ch) {
      // A character that the cut at the end of the given bytes left short.
      if (cut && line.size() - at < 4 && Utf8Prefix(line, at)) break;
      return std::nullopt;
    }
    text += ReadableCode(*ch);
    at += length;
  }
  return text;
}

}  // namespace term
