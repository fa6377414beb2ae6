// The bytes that bring the terminal up to date with the virtual screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/terminal/logic/screen_painter.h"
#include "host/vpc/virtual_pc.h"
#include "tests/fake_terminal_codes.h"

namespace {

using term::ScreenImage;
using testing_support::FakeTerminalCodes;

term::StyleRules SixteenColours() {
  term::StyleRules rules;
  rules.Depth = term::ColourDepth::Sixteen;
  rules.Palette = term::StandardPalette(term::ColourDepth::Sixteen);
  return rules;
}

ScreenImage WithText(ScreenImage screen, int column, int row, const std::string& text,
                     uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    screen.Cells[(row - 1) * term::ScreenColumns + column - 1 + static_cast<int>(i)] =
        static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
  }
  return screen;
}

ScreenImage CursorAt(ScreenImage screen, int column, int row) {
  screen.CursorColumn = column;
  screen.CursorRow = row;
  return screen;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// A painter that has drawn the blank screen once, cursor shown at (1, 1).
struct Painted {
  term::ScreenPainter Painter;
  FakeTerminalCodes Codes;
  term::StyleRules Rules = SixteenColours();
  explicit Painted(bool canHide = true) : Codes(canHide) {
    Painter.Paint(ScreenImage{}, false, Rules, Codes);
  }
  std::string Paint(const ScreenImage& screen, bool cursorHidden = false) {
    return Painter.Paint(screen, cursorHidden, Rules, Codes);
  }
};

TEST(TerminalPainter, TheFirstPaintClearsAndDrawsEveryCell) {
  term::ScreenPainter painter;
  FakeTerminalCodes codes;
  std::string out =
      painter.Paint(WithText(ScreenImage{}, 1, 1, "Hi", 0x1F), true, SixteenColours(), codes);
  EXPECT_EQ(out.substr(0, 25), "{}<clear>@1,1{f15g4}Hi{f7");
  EXPECT_EQ(Count(out, "@"), 1u + 24u);  // one move per row (each row is written in full)
  EXPECT_EQ(Count(out, " "), 2000u - 2u);
  EXPECT_EQ(out.substr(out.size() - 6), "<hide>");
}

struct ChangeCase {
  const char* Name;
  ScreenImage Screen;
  bool CursorHidden;
  std::string Expected;
};

TEST(TerminalPainter, LaterPaintsWriteWhatChanged) {
  const ScreenImage blank;
  const std::vector<ChangeCase> cases = {
      {"nothing changed", blank, false, ""},
      {"one cell, cursor back", WithText(blank, 10, 5, "A", 0x4F), false, "@10,5{f15g1}A@1,1"},
      {"a run of cells in one style", WithText(blank, 10, 5, "AB", 0x4F), false,
       "@10,5{f15g1}AB@1,1"},
      // A blank shows only its background: another blank on the same
      // background looks the same and is left alone.
      {"a blank that looks as before", WithText(blank, 10, 5, " ", 0x00), false, ""},
      {"text in the blanks' colours", WithText(blank, 10, 5, "A", 0x07), false, "@10,5{f7g0}A@1,1"},
      {"two places", WithText(WithText(blank, 1, 2, "x", 0x07), 5, 2, "y", 0x07), false,
       "@1,2{f7g0}x@5,2y@1,1"},
      {"the cursor moves", CursorAt(blank, 40, 12), false, "@40,12"},
      {"the cursor hides", blank, true, "<hide>"},
      {"a glyph in UTF-8", WithText(blank, 2, 1, "\xC9", 0x07), false,
       "@2,1{f7g0}\xE2\x95\x94@1,1"},
      {"the last column leaves the cursor unknown", WithText(blank, 80, 1, "z", 0x07), false,
       "@80,1{f7g0}z@1,1"},
  };
  for (const ChangeCase& c : cases) {
    Painted painted;
    EXPECT_EQ(painted.Paint(c.Screen, c.CursorHidden), c.Expected) << c.Name;
  }
}

TEST(TerminalPainter, TheCursor) {
  Painted painted;
  EXPECT_EQ(painted.Paint(ScreenImage{}, true), "<hide>");
  EXPECT_EQ(painted.Paint(ScreenImage{}, true), "");
  EXPECT_EQ(painted.Paint(CursorAt(ScreenImage{}, 3, 4), false), "@3,4<show>");
  EXPECT_EQ(painted.Paint(CursorAt(ScreenImage{}, 3, 26), false), "<hide>");  // off the screen

  // A terminal that cannot hide its cursor has it parked on the virtual
  // cursor's cell, kept on the screen.
  Painted vt100(false);
  EXPECT_EQ(vt100.Paint(CursorAt(ScreenImage{}, 30, 9), true), "@30,9");
  EXPECT_EQ(vt100.Paint(CursorAt(ScreenImage{}, 1, 26), true), "@1,25");
  EXPECT_EQ(vt100.Paint(WithText(CursorAt(ScreenImage{}, 1, 25), 5, 5, "x", 0x07), true),
            "@5,5{f7g0}x@1,25");
}

TEST(TerminalPainter, NewRulesRedrawEverythingWithoutClearing) {
  Painted painted;
  vpc::VirtualPc machine;
  machine.WriteDacRegister(0, {10, 20, 30});
  term::TextColourShades shades{};
  for (int colour = 0; colour < 16; ++colour)
    shades[colour] = machine.TextColour(static_cast<uint8_t>(colour));
  painted.Rules.Depth = term::ColourDepth::TrueColour;
  painted.Rules.Palette = term::PaletteFor(term::ColourDepth::TrueColour, shades);
  std::string out = painted.Paint(ScreenImage{});
  EXPECT_EQ(out.find("<clear>"), std::string::npos);
  // The cursor stood on (1, 1) already; blanks need their background only.
  EXPECT_EQ(out.substr(0, 12), "{g#285079}  ");
  EXPECT_EQ(Count(out, " "), 2000u);
}

TEST(TerminalPainter, ForgetClearsAndDrawsAgain) {
  Painted painted;
  painted.Painter.Forget();
  std::string out = painted.Paint(ScreenImage{});
  EXPECT_EQ(out.substr(0, 9), "{}<clear>");
  EXPECT_EQ(Count(out, " "), 2000u);
  EXPECT_EQ(out.substr(out.size() - 10), "@1,1<show>");
}

TEST(TerminalPainter, FewerBytesWhereTheTerminalAllowsThem) {
  struct Case {
    const char* Name;
    bool Wraps, ErasesRowEnds;
    ScreenImage Before, Screen;
    std::string Expected;
  };
  const ScreenImage blank;
  const ScreenImage fullRow = WithText(blank, 1, 3, std::string(80, 'x'), 0x07);
  const std::vector<Case> cases = {
      {"a run of one glyph repeated", false, false, blank, WithText(blank, 5, 2, "xxxx", 0x07),
       "@5,2{f7g0}x<rep3>"},
      {"a glyph of several bytes written out", false, false, blank,
       WithText(blank, 5, 2, "\xB0\xB0", 0x07), "@5,2{f7g0}\xE2\x96\x91\xE2\x96\x91"},
      {"unchanged cells inside a run go with it", false, false, blank,
       WithText(WithText(blank, 5, 2, "x", 0x07), 9, 2, "x", 0x07), "@5,2{f7g0}x@9,2x"},
      {"blanks to the end of the row cleared", false, true, fullRow,
       WithText(fullRow, 70, 3, std::string(11, ' '), 0x10), "@70,3{f0g4}<el>"},
      {"not where clearing does not fill the background", false, false, fullRow,
       WithText(fullRow, 70, 3, std::string(11, ' '), 0x10), "@70,3{f0g4} <rep10>"},
      {"a blank keeps the foreground the terminal has", false, false, blank,
       WithText(blank, 5, 2, "  ", 0x10), "@5,2{g4}  "},
      {"the next row goes on from a full one", true, false, fullRow,
       WithText(fullRow, 1, 4, "yy", 0x07), "yy"},
      {"unless the terminal stays in the last column", false, false, fullRow,
       WithText(fullRow, 1, 4, "yy", 0x07), "@1,4yy"},
  };
  for (const Case& c : cases) {
    term::ScreenPainter painter;
    FakeTerminalCodes codes(true, true);
    painter.SetWrapsToNextRow(c.Wraps);
    painter.SetErasesRowEnds(c.ErasesRowEnds);
    painter.Paint(ScreenImage{}, true, SixteenColours(), codes);
    painter.Paint(c.Before, true, SixteenColours(), codes);
    EXPECT_EQ(painter.Paint(c.Screen, true, SixteenColours(), codes), c.Expected) << c.Name;
  }
}

// Codes that change a style in part, as ECMA-48 terminals do: attributes
// on (reverse off too: "r"), colours to others; reverse on is "R".
class PartChangeCodes : public FakeTerminalCodes {
 public:
  std::string ChangeStyle(const term::CellStyle& from, const term::CellStyle& to) const override {
    const bool dropped =
        (from.Bold && !to.Bold) || (from.Blink && !to.Blink) || (from.Underline && !to.Underline);
    auto settable = [](const term::TerminalColour& was, const term::TerminalColour& now) {
      return was == now || now.Type != term::TerminalColour::Kind::Default;
    };
    if (dropped || !settable(from.Foreground, to.Foreground) ||
        !settable(from.Background, to.Background))
      return Style(to);
    std::string out = from.Reverse && !to.Reverse ? "r" : "";
    if (to.Reverse && !from.Reverse) out += "R";
    if (to.Bold && !from.Bold) out += "<bold>";
    if (!(to.Foreground == from.Foreground))
      out += "<fg" + std::to_string(to.Foreground.Index) + ">";
    if (!(to.Background == from.Background))
      out += "<bg" + std::to_string(to.Background.Index) + ">";
    return out;
  }
};

// Where reverse video shows the two colours swapped, a style may be given
// the other way round, reversed, in fewer bytes; never where it would show
// otherwise.
TEST(TerminalPainter, ColoursSwappedByReverseVideo) {
  struct Case {
    const char* Name;
    bool Swaps, Eight, ErasesRowEnds;
    ScreenImage Screen;
    std::string Expected;
  };
  const ScreenImage blank;
  // Brown on blue, then blue on brown (16 colours: 3 on 4, 4 on 3).
  const ScreenImage pair = WithText(WithText(blank, 5, 2, "x", 0x16), 6, 2, "y", 0x61);
  const std::vector<Case> cases = {
      {"the colours swapped: reverse on", true, false, false, pair, "@5,2<fg3><bg4>xRy"},
      {"and off again", true, false, false, WithText(pair, 7, 2, "z", 0x16), "@5,2<fg3><bg4>xRyrz"},
      {"a blank in the foreground's colour: reversed", true, false, false,
       WithText(WithText(blank, 5, 2, "x", 0x16), 6, 2, " ", 0x60), "@5,2<fg3><bg4>xR "},
      {"not where reverse video does not swap them", false, false, false, pair,
       "@5,2<fg3><bg4>x<fg4><bg3>y"},
      {"not with bold (bright yellow with 8 colours)", true, true, false,
       WithText(WithText(blank, 5, 2, "x", 0x61), 6, 2, "y", 0x1E),
       "@5,2<fg4><bg3>x<bold><fg3><bg4>y"},
      {"clearing to the end of the row fills the background as set", true, false, true,
       WithText(WithText(blank, 5, 2, "x", 0x16), 6, 2, std::string(75, ' '), 0x60),
       "@5,2<fg3><bg4>x<bg3><el>"},
  };
  for (const Case& c : cases) {
    term::ScreenPainter painter;
    PartChangeCodes codes;
    term::StyleRules rules = SixteenColours();
    if (c.Eight) {
      rules.Depth = term::ColourDepth::Eight;
      rules.Palette = term::StandardPalette(term::ColourDepth::Eight);
    }
    painter.SetReverseSwapsColours(c.Swaps);
    painter.SetErasesRowEnds(c.ErasesRowEnds);
    // The screen cleared and drawn once in the terminal's colours.
    painter.Paint(ScreenImage{}, true, rules, codes);
    std::string out = painter.Paint(c.Screen, true, rules, codes);
    EXPECT_EQ(out, c.Expected) << c.Name;
  }
}

// A change of style is worked out once for the two styles and what the
// style is for, then reused: met again for a glyph where it was for a
// blank, or after the colours changed, it is worked out anew.
TEST(TerminalPainter, AChangeOfStyleReusedOnlyForTheSameStylesAndUse) {
  const ScreenImage blank;
  // Brown on blue, then a blank on magenta: the brown may stay.
  const ScreenImage first = WithText(WithText(blank, 5, 2, "x", 0x16), 6, 2, " ", 0x50);
  // The same change again on the next row, then for a glyph: black on magenta.
  const ScreenImage second = WithText(WithText(first, 5, 3, "x", 0x16), 6, 3, "y", 0x50);
  term::ScreenPainter painter;
  PartChangeCodes codes;
  term::StyleRules rules = SixteenColours();
  painter.Paint(blank, true, rules, codes);
  EXPECT_EQ(painter.Paint(first, true, rules, codes), "@5,2<fg3><bg4>x<bg5> ");
  EXPECT_EQ(painter.Paint(second, true, rules, codes), "@5,3<bg4>x<fg0><bg5>y");
  // Brown shown as green: every cell drawn again, in the new colours (the
  // green kept for the blanks after the first x).
  rules.Palette[6] = term::TerminalColour::Indexed(2);
  const std::string recoloured = painter.Paint(second, true, rules, codes);
  EXPECT_NE(recoloured.find("<fg2><bg4>x<bg5> "), std::string::npos) << recoloured;
  EXPECT_NE(recoloured.find("<bg4>x<fg0><bg5>y"), std::string::npos) << recoloured;
  EXPECT_EQ(Count(recoloured, "<fg3>"), 0u) << recoloured;
}

// The numbers of the styles met (and the choices keyed by them) given up
// at every paint: never a byte otherwise, through recolours and changes.
TEST(TerminalPainter, StylesForgottenChangeNoByte) {
  ScreenImage screen;
  for (int attr = 0; attr < 256; ++attr)
    screen = WithText(screen, 1 + attr % 64, 2 + attr / 64, attr % 3 ? "x" : " ",
                      static_cast<uint8_t>(attr));
  term::ScreenPainter keeping, forgetting(2);
  PartChangeCodes codes;
  keeping.SetReverseSwapsColours(true);
  forgetting.SetReverseSwapsColours(true);
  term::StyleRules rules = SixteenColours();
  for (int paint = 0; paint < 12; ++paint) {
    if (paint % 3 == 2) {
      rules.Palette[paint % 16] = term::TerminalColour::Indexed(16 + paint);
      rules.Blinking = !rules.Blinking;
    }
    screen = WithText(screen, 1 + paint * 5, 10, "ab  ", static_cast<uint8_t>(0x17 + paint * 16));
    EXPECT_EQ(forgetting.Paint(screen, true, rules, codes),
              keeping.Paint(screen, true, rules, codes))
        << paint;
  }
}

TEST(TerminalPainter, TheFirstPaintClearsInTheCommonBackground) {
  struct Case {
    const char* Name;
    uint16_t Fill;
    std::string Expected;  // how the paint begins
  };
  const std::vector<Case> cases = {
      {"a blank on blue: cleared so, only the text written", 0x1720, "{f7g4}<clear>@1,1Hi<hide>"},
      {"a glyph that is not blank: cleared in the terminal's colours", 0x17B0,
       "{}<clear>@1,1{f7g4}Hi"},
  };
  for (const Case& c : cases) {
    term::ScreenPainter painter;
    FakeTerminalCodes codes;
    painter.SetClearsInBackground(true);
    ScreenImage screen;
    std::fill(screen.Cells.begin(), screen.Cells.end(), c.Fill);
    std::string out =
        painter.Paint(WithText(screen, 1, 1, "Hi", 0x17), true, SixteenColours(), codes);
    EXPECT_EQ(out.substr(0, c.Expected.size()), c.Expected) << c.Name;
  }
}

TEST(TerminalPainter, TheLastCellIsLeftWhereWritingItScrolls) {
  term::ScreenPainter painter;
  FakeTerminalCodes codes;
  painter.SetBottomRightScrolls(true);
  ScreenImage full;
  std::fill(full.Cells.begin(), full.Cells.end(), 0x0778);
  std::string out = painter.Paint(full, true, SixteenColours(), codes);
  EXPECT_EQ(Count(out, "x"), 1999u);
  EXPECT_EQ(out.find("@80,25"), std::string::npos);
}

TEST(TerminalPainter, AMessageInPlaceOfTheScreen) {
  Painted painted;
  EXPECT_EQ(painted.Painter.PaintMessage({"too", "small"}, painted.Codes),
            "{}<clear>@1,1too@1,2small<hide>");
  std::string out = painted.Paint(ScreenImage{});
  EXPECT_EQ(out.substr(0, 9), "{}<clear>");
  EXPECT_EQ(out.substr(out.size() - 10), "@1,1<show>");
}

TEST(TerminalPainter, MonochromeBlackOnBlackShowsNothing) {
  Painted painted;
  painted.Rules = term::StyleRules{};
  painted.Rules.Monochrome = true;
  painted.Painter.Forget();
  std::string out = painted.Paint(WithText(ScreenImage{}, 1, 1, "S", 0x00));
  EXPECT_EQ(out.substr(0, 14), "{}<clear>@1,1 ");
  EXPECT_EQ(out.find('S'), std::string::npos);
}

TEST(TerminalPainter, WrapAtBlanks) {
  struct Case {
    std::string Text;
    int Width;
    std::vector<std::string> Lines;
  };
  const std::vector<Case> cases = {
      {"a b c", 3, {"a b", "c"}},
      {"one  two", 20, {"one two"}},
      {"abcdefgh ij", 3, {"abc", "def", "gh", "ij"}},
      {"", 10, {}},
      {"x", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(term::WrapAtBlanks(c.Text, c.Width), c.Lines) << c.Text;
}

}  // namespace

// On a terminal larger than the screen, the screen's cells go to its place
// (centred), reached by moves from there: a carriage return or a line feed
// would leave the place's column, clearing to the line's end would reach
// into the margin, and the first clear leaves the margins in the terminal's
// own colours. On one of the screen's own size, 24 rows as 25, the terminal's
// traits count.
TEST(TerminalPainter, TheScreenIsDrawnInItsPlace) {
  ScreenImage full;
  std::fill(full.Cells.begin(), full.Cells.end(), 0x1720);
  ScreenImage shortScreen = full;
  shortScreen.Rows = term::ShortScreenRows;
  shortScreen.Cells.resize(term::ScreenColumns * term::ShortScreenRows);
  struct Case {
    const char* Name;
    term::ScreenPlace Place;
    ScreenImage Screen;
    std::vector<std::string> Wanted, Unwanted;
  };
  const std::vector<Case> cases = {
      {"120 x 40: centred, margins in the terminal's colours",
       term::PlaceScreen(120, 40, 25),
       full,
       {"{}<clear>@21,8{f15g4}Hi", "@21,9", "@21,32", "@100,32"},
       {"<cr>", "<lf>", "<el>", "@1,"}},
      {"81 x 26: the odd cell on the right and below",
       term::PlaceScreen(81, 26, 25),
       full,
       {"{}<clear>@1,1{f15g4}Hi", "@1,2", "@1,25"},
       {"<cr>", "<el>", "@2,"}},
      {"80 x 24, a screen of 24 rows: the whole terminal",
       term::PlaceScreen(80, 24, 24),
       shortScreen,
       {"{f7g4}<clear>@1,1{f15g4}Hi@80,24"},
       {"@1,25"}},
      {"80 x 30, a screen of 24 rows: three lines above",
       term::PlaceScreen(80, 30, 24),
       shortScreen,
       {"{}<clear>@1,4{f15g4}Hi", "@1,27"},
       {"@1,28", "@1,3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    term::ScreenPainter painter;
    FakeTerminalCodes codes(true, true);
    painter.SetPlace(c.Place);
    painter.SetClearsInBackground(true);
    painter.SetErasesRowEnds(true);
    painter.SetWrapsToNextRow(true);
    painter.SetBottomRightScrolls(true);
    ScreenImage screen = WithText(c.Screen, 1, 1, "Hi", 0x1F);
    screen.CursorColumn = 80;
    screen.CursorRow = screen.Rows;
    const std::string out = painter.Paint(screen, false, SixteenColours(), codes);
    for (const std::string& part : c.Wanted)
      EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
    for (const std::string& part : c.Unwanted)
      EXPECT_EQ(out.find(part), std::string::npos) << part << " in " << out;
    // A change, and the cursor on the screen's cell in the place.
    const std::string change =
        painter.Paint(WithText(screen, 40, 12, "x", 0x1F), false, SixteenColours(), codes);
    EXPECT_EQ(change.rfind(codes.MoveTo(c.Place.TerminalColumn(40), c.Place.TerminalLine(12)), 0),
              0u)
        << change;
    EXPECT_NE(
        change.find(codes.MoveTo(c.Place.TerminalColumn(80), c.Place.TerminalLine(screen.Rows))),
        std::string::npos);
  }
}

TEST(TerminalPainter, ANewPlaceIsDrawnAfresh) {
  term::ScreenPainter painter;
  FakeTerminalCodes codes;
  const ScreenImage screen = WithText(ScreenImage{}, 1, 1, "Hi", 0x1F);
  painter.Paint(screen, true, SixteenColours(), codes);
  EXPECT_EQ(painter.Paint(screen, true, SixteenColours(), codes), "");
  painter.SetPlace(term::PlaceScreen(80, 25, 25));  // the same place: nothing to do
  EXPECT_EQ(painter.Paint(screen, true, SixteenColours(), codes), "");
  painter.SetPlace(term::PlaceScreen(100, 25, 25));
  EXPECT_EQ(painter.Paint(screen, true, SixteenColours(), codes).substr(0, 19),
            "{}<clear>@11,1{f15g");
}
