// How the terminal shows attributes, and what it keeps of the virtual
// screen after the program has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/logic/host_paths.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/style.h"
#include "host/vpc/virtual_pc.h"

namespace {

using term::CellStyle;
using term::ColourDepth;
using term::StyleRules;

StyleRules ColourRules(ColourDepth depth, bool blinking) {
  StyleRules rules;
  rules.Depth = depth;
  rules.Palette = term::StandardPalette(depth);
  rules.Blinking = blinking;
  return rules;
}

StyleRules MonochromeRules(bool blinking) {
  StyleRules rules;
  rules.Monochrome = true;
  rules.Blinking = blinking;
  return rules;
}

CellStyle Colours(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.Foreground = foreground;
  style.Background = background;
  style.Bold = bold;
  style.Blink = blink;
  return style;
}

struct StyleCase {
  const char* Name;
  StyleRules Rules;
  uint8_t Attr;
  CellStyle Expected;
};

TEST(TerminalStyle, ColourAttributes) {
  const StyleRules sixteen = ColourRules(ColourDepth::Sixteen, true);
  const StyleRules sixteenBright = ColourRules(ColourDepth::Sixteen, false);
  const StyleRules eight = ColourRules(ColourDepth::Eight, true);
  const StyleRules eightBright = ColourRules(ColourDepth::Eight, false);
  // Curses numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  const std::vector<StyleCase> cases = {
      {"normal", sixteen, 0x07, Colours(7, 0)},
      {"white on red", sixteen, 0x4F, Colours(15, 1)},
      {"blue on grey", sixteen, 0x71, Colours(4, 7)},
      {"brown and cyan", sixteen, 0x36, Colours(3, 6)},
      {"bit 7 blinks", sixteen, 0x9E, Colours(11, 4, false, true)},
      {"bit 7 bright background", sixteenBright, 0x9E, Colours(11, 12)},
      {"white on bright white", sixteenBright, 0xFF, Colours(15, 15)},
      {"eight colours: bold for bright", eight, 0x1F, Colours(7, 4, true)},
      {"eight colours: plain bright background", eightBright, 0xF1, Colours(4, 7)},
      {"eight colours: blink", eight, 0x87, Colours(7, 0, false, true)},
  };
  for (const StyleCase& c : cases) EXPECT_EQ(c.Rules.StyleOf(c.Attr), c.Expected) << c.Name;
}

TEST(TerminalStyle, MonochromeAttributes) {
  CellStyle invisible, normal, reverse, underline, bold, reverseBold;
  invisible.Invisible = true;
  reverse.Reverse = true;
  underline.Underline = true;
  bold.Bold = true;
  reverseBold.Reverse = reverseBold.Bold = true;
  CellStyle blinking = normal;
  blinking.Blink = true;
  const StyleRules blink = MonochromeRules(true);
  const StyleRules bright = MonochromeRules(false);
  const std::vector<StyleCase> cases = {
      {"00h", blink, 0x00, invisible},     {"08h", blink, 0x08, invisible},
      {"80h", blink, 0x80, invisible},     {"88h", bright, 0x88, invisible},
      {"07h", blink, 0x07, normal},        {"70h", blink, 0x70, reverse},
      {"F0h", bright, 0xF0, reverse},      {"78h", blink, 0x78, reverseBold},
      {"01h", blink, 0x01, underline},     {"0Fh", blink, 0x0F, bold},
      {"87h blinking", blink, 0x87, blinking}, {"87h bright", bright, 0x87, normal},
  };
  for (const StyleCase& c : cases) EXPECT_EQ(c.Rules.StyleOf(c.Attr), c.Expected) << c.Name;
  CellStyle underlineBold = underline;
  underlineBold.Bold = true;
  EXPECT_EQ(blink.StyleOf(0x09), underlineBold);
}

TEST(TerminalStyle, ReprogrammedShadesOnlyOn256Colours) {
  term::TextColourShades powerOn{};
  for (int colour = 0; colour < 16; ++colour) powerOn[colour] = {0, 0, static_cast<uint8_t>(colour)};
  term::TextColourShades now = powerOn;
  now[1] = {63, 20, 0};
  now[7] = {46, 46, 38};
  term::TerminalPalette full = term::PaletteFor(ColourDepth::Full256, now, powerOn);
  EXPECT_EQ(full[1], 202);
  EXPECT_EQ(full[7], term::NearestOf256({46, 46, 38}));
  EXPECT_EQ(full[4], 1);   // unchanged shades keep the terminal's own colours
  EXPECT_EQ(full[12], 9);
  EXPECT_EQ(term::PaletteFor(ColourDepth::Sixteen, now, powerOn), term::StandardPalette(ColourDepth::Sixteen));
  EXPECT_EQ(term::NearestOf256({0, 0, 0}), 16);
  EXPECT_EQ(term::NearestOf256({63, 63, 63}), 231);
  EXPECT_EQ(term::NearestOf256({32, 32, 32}), 244);  // the grey ramp beats the cube
}

TEST(TerminalStyle, SgrSequences) {
  EXPECT_EQ(term::SgrFor(CellStyle{}), "\033[0m");
  EXPECT_EQ(term::SgrFor(Colours(15, 1)), "\033[0;97;41m");
  EXPECT_EQ(term::SgrFor(Colours(202, 4, true, true)), "\033[0;1;5;38;5;202;44m");
  CellStyle reverse;
  reverse.Reverse = reverse.Underline = true;
  EXPECT_EQ(term::SgrFor(reverse), "\033[0;4;7m");
}

term::ScreenImage Screen(std::initializer_list<std::tuple<int, int, std::string, uint8_t>> texts,
                         int cursorColumn, int cursorRow) {
  term::ScreenImage screen;
  for (const auto& [column, row, text, attr] : texts) {
    for (size_t i = 0; i < text.size(); ++i) {
      screen.Cells[(row - 1) * term::ScreenColumns + column - 1 + static_cast<int>(i)] =
          static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
    }
  }
  screen.CursorColumn = cursorColumn;
  screen.CursorRow = cursorRow;
  return screen;
}

struct EndScreenCase {
  const char* Name;
  term::ScreenImage Screen;
  StyleRules Rules;
  std::string Expected;
};

TEST(TerminalEndScreen, RowsColoursAndCursor) {
  const StyleRules colour = ColourRules(ColourDepth::Sixteen, true);
  const std::string reset = "\033[0m", clearLine = "\033[K";
  const std::vector<EndScreenCase> cases = {
      {"normal text, cursor on the next row", Screen({{1, 1, "Hi", 0x07}}, 3, 2), colour,
       reset + "Hi" + clearLine + "\r\n" + reset + clearLine + "\r\033[2C"},
      {"colours, glyphs, trailing blanks on blue kept", Screen({{2, 1, "A\xB0  ", 0x1F}}, 1, 1), colour,
       reset + " \033[0;97;44mA\xE2\x96\x91  " + reset + clearLine + "\r"},
      {"blank rows up to the cursor", Screen({{1, 1, "x", 0x07}}, 1, 3), colour,
       reset + "x" + clearLine + "\r\n" + reset + clearLine + "\r\n" + reset + clearLine + "\r"},
      {"cursor above the last row", Screen({{1, 3, "z", 0x07}}, 10, 1), colour,
       reset + clearLine + "\r\n" + reset + clearLine + "\r\n" + reset + "z" + clearLine +
           "\033[2A\r\033[9C"},
      {"cursor off the screen", Screen({{1, 1, "y", 0x07}}, 1, 26), colour,
       reset + "y" + clearLine + "\r\n"},
      {"a full row is not cleared after its last cell", Screen({{1, 1, std::string(80, 'x'), 0x07}}, 1, 2),
       colour, reset + std::string(80, 'x') + "\r\n" + reset + clearLine + "\r"},
      {"monochrome: invisible trimmed, reverse kept", Screen({{1, 1, "X", 0x00}, {3, 1, " ", 0x70}}, 1, 1),
       MonochromeRules(true), reset + "  \033[0;7m " + reset + clearLine + "\r"},
  };
  for (const EndScreenCase& c : cases) EXPECT_EQ(term::EndScreenText(c.Screen, c.Rules), c.Expected) << c.Name;
}

TEST(TerminalEndScreen, CaptureTakesCellsAndCursor) {
  vpc::VirtualPc machine;
  const term::ScreenImage powerOn = term::CaptureScreen(machine);
  machine.SetCell(80, 25, 0x4F41);
  machine.SetCursorPosition(0x0102);
  term::ScreenImage now = term::CaptureScreen(machine);
  EXPECT_EQ(now.At(80, 25), 0x4F41);
  EXPECT_EQ(now.CursorColumn, 3);
  EXPECT_EQ(now.CursorRow, 2);
  EXPECT_FALSE(now == powerOn);
  machine.SetCell(80, 25, powerOn.At(80, 25));
  machine.SetCursorPosition(0);
  EXPECT_TRUE(term::CaptureScreen(machine) == powerOn);
}

TEST(TerminalHostPaths, DosPathsAndCommandTail) {
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"/", "\\"},
      {"/work/main/build", "\\WORK\\MAIN\\BUILD"},
      {"/opt/tolkar/tolkar", "\\OPT\\TOLKAR\\TOLKAR"},
      {"//a//b/", "\\A\\B"},
      {"/Long Name.text/x1", "\\LONG NAME.TEXT\\X1"},
  };
  for (const auto& [host, dos] : paths) EXPECT_EQ(term::DosPathOf(host), dos) << host;
  EXPECT_EQ(term::CommandTailOf({}), "");
  EXPECT_EQ(term::CommandTailOf({"/go", "BL", "wh"}), "/go BL wh");
  EXPECT_EQ(term::CommandTailOf({"", "x"}), " x");
}

}  // namespace
