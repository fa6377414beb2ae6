/*
 * Carries Unicode over to code page 437 by searching the glyph table. Cp437FromUtf8 walks the
 * text: DecodeUtf8 tells it the character and how far to step, Cp437CodeOf the byte to write.
 */
#include "host/terminal/logic/cp437.h"

#include <array>
#include <utility>

namespace term {
namespace {

// The character that starts at text[at] and its length in bytes; length 0
// when the bytes there are not UTF-8 (overlong forms and surrogates
// included).
std::pair<char32_t, size_t> DecodeUtf8(const std::string& text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0, 0};
  // Keeps the lead byte's share of the character: 0xE2 has length 3, 0x7F >> 3 is 0x0F, and 0x02
  // is left.
  char32_t ch = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    ch = ch << 6 | (byte(at + i) & 0x3F);
  }
  constexpr char32_t smallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < smallestOfLength[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
    return {0, 0};
  return {ch, length};
}

}  // namespace

std::optional<uint8_t> Cp437CodeOf(char32_t ch) {
  if (ch < 0x80) return static_cast<uint8_t>(ch);
  for (int code = 1; code < 256; ++code) {
    // These are ASCII, answered above; codes 1 to 0x1F and 0x7F are searched for their glyphs.
    if (code >= 0x20 && code < 0x7F) continue;
    if (Cp437Glyphs[code] == ch) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t ch) { out += Utf8Of(ch).View(); }

std::string Cp437FromUtf8(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    auto [ch, length] = DecodeUtf8(text, at);
    std::optional<uint8_t> code = length > 0 ? Cp437CodeOf(ch) : std::nullopt;
    out += code ? static_cast<char>(*code) : '?';
    // Stepping one byte over a bad one finds the next good character and keeps the loop moving.
    at += length > 0 ? length : 1;
  }
  return out;
}

}  // namespace term
