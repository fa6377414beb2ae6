// Code page 437 in Unicode, both ways.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/logic/cp437.h"

namespace {

TEST(TerminalGlyphs, ControlCharactersArePictures) {
  struct Case {
    uint8_t Code;
    char32_t Glyph;
  };
  const Case cases[] = {{0, U' '},     {1, U'☺'},    {2, U'☻'},    {3, U'♥'},  {7, U'•'},
                        {13, U'♪'},    {27, U'←'},   {31, U'▼'},   {127, U'⌂'}, {128, U'Ç'},
                        {176, U'░'},   {205, U'═'},  {219, U'█'},  {225, U'ß'}, {254, U'■'},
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

}  // namespace
