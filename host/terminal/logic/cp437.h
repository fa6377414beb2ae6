// Code page 437, the PC's character set, in Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace term {

// The Unicode character that shows code page 437 character `ch` as the PC
// draws it; never a control character.
char32_t GlyphOf(uint8_t ch);

// The code page 437 character for a Unicode character: ASCII as itself,
// anything else by the glyph table; nullopt when the PC has no such glyph.
std::optional<uint8_t> Cp437CodeOf(char32_t ch);

void AppendUtf8(std::string& out, char32_t ch);

// UTF-8 text as code page 437 bytes: each character that the PC has as
// itself, any other character, and each byte that is not UTF-8, as "?".
std::string Cp437FromUtf8(const std::string& text);

}  // namespace term
