// Code page 437 in Unicode, both ways.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/terminal/logic/cp437.h"

namespace {

TEST(TerminalGlyphs, ControlCharactersArePictures) {
  struct Case {
    uint8_t Code;
    char32_t Glyph;
  };
  const Case cases[] = {{0, U' '},        {1, U'☺'},   {2, U'☻'},   {3, U'♥'},   {7, U'•'},
                        {13, U'♪'},       {27, U'←'},  {31, U'▼'},  {127, U'⌂'}, {128, U'Ç'},
                        {176, U'░'},      {205, U'═'}, {219, U'█'}, {225, U'ß'}, {254, U'■'},
                        {255, U'\u00A0'}, {'A', U'A'}};
  for (const Case& c : cases) EXPECT_EQ(term::GlyphOf(c.Code), c.Glyph) << int{c.Code};
}

TEST(TerminalGlyphs, NoCharacterReachesTheTerminalAsAControl) {
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = term::GlyphOf(static_cast<uint8_t>(code));
    EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && (glyph < 0x80 || glyph >= 0xA0)) << code;
  }
}

TEST(TerminalGlyphs, EveryGlyphLeadsBackToItsCode) {
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(term::Cp437CodeOf(term::GlyphOf(static_cast<uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(term::Cp437CodeOf(U'€'), std::nullopt);
  EXPECT_EQ(term::Cp437CodeOf(U'ä'), 0x84);
}

TEST(TerminalGlyphs, Utf8) {
  std::string out;
  for (char32_t ch : {U'A', U'é', U'░', U'\U0001F600'}) term::AppendUtf8(out, ch);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x96\x91\xF0\x9F\x98\x80");
}

// What the command line becomes for the program: UTF-8 from the terminal
// in code page 437, "?" for what the PC has not got.
TEST(TerminalGlyphs, Utf8TextInCodePage437) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc /go", "abc /go"},
      {"\xC3\xA9", "\x82"},                  // é
      {"\xC2\xBD\xE2\x95\x94", "\xAB\xC9"},  // ½ ╔
      {"\xE2\x98\xBA", "\x01"},              // ☺
      {"\xC2\xA0", "\xFF"},                  // no-break space
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},    // 日本
      {"\xF0\x9F\x98\x80!", "?!"},           // an emoji
      {"\xFF", "?"},                         // not UTF-8
      {"\xC0\xAF", "??"},                    // an overlong "/"
      {"\xED\xA0\x80", "???"},               // a surrogate
      {"a\xC3", "a?"},                       // cut short
  };
  for (const auto& [utf8, cp437] : cases) EXPECT_EQ(term::Cp437FromUtf8(utf8), cp437) << utf8;
}

}  // namespace
