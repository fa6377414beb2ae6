// How the terminal shows attributes, which display it shows, and what it
// keeps of the virtual screen after the program has ended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/terminal/logic/display_choice.h"
#include "host/terminal/logic/host_paths.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/style.h"
#include "host/vpc/virtual_pc.h"
#include "tests/fake_terminal_codes.h"

namespace {

using term::CellStyle;
using term::ColourDepth;
using term::StyleRules;

// Takes a snapshot: the shades are those at the time of the call, so a test that reprograms the
// DAC must call this again to see the change.
term::TextColourShades ShadesOf(const vpc::VirtualPc& machine) {
  term::TextColourShades shades{};
  for (int colour = 0; colour < 16; ++colour)
    shades[colour] = machine.TextColour(static_cast<uint8_t>(colour));
  return shades;
}

// The palette is built from the shades of a fresh machine, so no test's DAC writes reach these
// rules. Blinking decides what bit 7 of an attribute means: blink when true, bright background
// when false.
StyleRules ColourRules(ColourDepth depth, bool blinking) {
  StyleRules rules;
  rules.Depth = depth;
  rules.Palette = term::PaletteFor(depth, ShadesOf(vpc::VirtualPc()));
  rules.Blinking = blinking;
  return rules;
}

// Depth and Palette keep their defaults here, since the monochrome cases expect only flags such as
// bold and reverse and no colours.
StyleRules MonochromeRules(bool blinking) {
  StyleRules rules;
  rules.Monochrome = true;
  rules.Blinking = blinking;
  return rules;
}

// Builds an expected style from terminal colour numbers, not from the PC numbers in the attribute.
// The colours are indexed, so this suits the 8 and 16 colour depths and not the RGB values of true
// colour.
CellStyle Colours(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.Foreground = term::TerminalColour::Indexed(foreground);
  style.Background = term::TerminalColour::Indexed(background);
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

// The PC and the terminal swap the red and blue bits of a colour number, so PC blue 1 is terminal
// 4 and PC brown 6 is terminal 3. 0x9E has foreground 14, which becomes 11. With blinking, its
// background is 1, which becomes 4, plus blink; without, it is 9, which becomes 12. With 8 colours
// a bright foreground becomes bold, as 0x1F shows, but a bright background just loses its
// brightness, because bold affects only the text.
TEST(TerminalStyle, ColourAttributes) {
  const StyleRules sixteen = ColourRules(ColourDepth::Sixteen, true);
  const StyleRules sixteenBright = ColourRules(ColourDepth::Sixteen, false);
  const StyleRules eight = ColourRules(ColourDepth::Eight, true);
  const StyleRules eightBright = ColourRules(ColourDepth::Eight, false);
  // Terminal colour numbers: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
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

// 00h, 08h, 80h and 88h are all invisible whatever bits 3 and 7 say, and none of them expects bold
// or blink. For the others bit 3 adds bold, and bit 7 adds blink only when blinking is on: with it
// off, F0h is plain reverse and 87h is plain normal. An underline takes bold as well, which 09h
// checks at the end.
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
      {"00h", blink, 0x00, invisible},
      {"08h", blink, 0x08, invisible},
      {"80h", blink, 0x80, invisible},
      {"88h", bright, 0x88, invisible},
      {"07h", blink, 0x07, normal},
      {"70h", blink, 0x70, reverse},
      {"F0h", bright, 0xF0, reverse},
      {"78h", blink, 0x78, reverseBold},
      {"01h", blink, 0x01, underline},
      {"0Fh", blink, 0x0F, bold},
      {"87h blinking", blink, 0x87, blinking},
      {"87h bright", bright, 0x87, normal},
  };
  for (const StyleCase& c : cases) EXPECT_EQ(c.Rules.StyleOf(c.Attr), c.Expected) << c.Name;
  CellStyle underlineBold = underline;
  underlineBold.Bold = true;
  EXPECT_EQ(blink.StyleOf(0x09), underlineBold);
}

// On 256 colours and true colour every text colour shows its DAC shade, so a
// reprogrammed register recolours all that is drawn in it; with 8 or 16
// colours (an EGA: no DAC) the terminal's own colours stand in.
TEST(TerminalStyle, ColoursThroughTheDac) {
  using term::TerminalColour;
  vpc::VirtualPc machine;
  // Must be taken before the register is written, or both sets of shades would hold the new blue.
  const term::TextColourShades standard = ShadesOf(machine);
  // DAC levels run from 0 to 63 and scale to 255 with the fraction dropped: 63 gives 255 and 20
  // gives 80. Among 256 colours, 255, 80, 0 is nearest to cube levels 5, 1, 0, which is entry 16 +
  // 36 * 5 + 6 * 1 = 202.
  machine.WriteDacRegister(1, {63, 20, 0});
  const term::TextColourShades reprogrammed = ShadesOf(machine);
  struct Case {
    const char* Name;
    ColourDepth Depth;
    // A reference, so the shades have to outlive the table of cases; both sets are locals declared
    // before it.
    const term::TextColourShades& Shades;
    int Colour;
    TerminalColour Expected;
  };
  const std::vector<Case> cases = {
      {"true colour: black", ColourDepth::TrueColour, standard, 0, TerminalColour::Rgb(0, 0, 0)},
      {"true colour: blue", ColourDepth::TrueColour, standard, 1, TerminalColour::Rgb(0, 0, 170)},
      {"true colour: brown", ColourDepth::TrueColour, standard, 6, TerminalColour::Rgb(170, 85, 0)},
      {"true colour: dark grey", ColourDepth::TrueColour, standard, 8,
       TerminalColour::Rgb(85, 85, 85)},
      {"true colour: white", ColourDepth::TrueColour, standard, 15,
       TerminalColour::Rgb(255, 255, 255)},
      {"true colour: blue reprogrammed", ColourDepth::TrueColour, reprogrammed, 1,
       TerminalColour::Rgb(255, 80, 0)},
      {"256: black", ColourDepth::Full256, standard, 0, TerminalColour::Indexed(16)},
      {"256: blue", ColourDepth::Full256, standard, 1, TerminalColour::Indexed(19)},
      {"256: brown", ColourDepth::Full256, standard, 6, TerminalColour::Indexed(130)},
      {"256: light grey from the grey ramp", ColourDepth::Full256, standard, 7,
       TerminalColour::Indexed(248)},
      {"256: dark grey", ColourDepth::Full256, standard, 8, TerminalColour::Indexed(240)},
      {"256: white", ColourDepth::Full256, standard, 15, TerminalColour::Indexed(231)},
      {"256: blue reprogrammed", ColourDepth::Full256, reprogrammed, 1,
       TerminalColour::Indexed(202)},
      {"16: blue is the terminal's", ColourDepth::Sixteen, reprogrammed, 1,
       TerminalColour::Indexed(4)},
      {"16: bright white", ColourDepth::Sixteen, standard, 15, TerminalColour::Indexed(15)},
      {"8: bright white is white", ColourDepth::Eight, standard, 15, TerminalColour::Indexed(7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(term::PaletteFor(c.Depth, c.Shades)[c.Colour], c.Expected) << c.Name;
  }
  // 32 scales to 129. Grey 244 has level 8 + 10 * 12 = 128, off by 1 in each channel, while the
  // nearest cube level, 135, is off by 6.
  EXPECT_EQ(term::NearestOf256({32, 32, 32}), 244);  // the grey ramp beats the cube
}

// The nearest of the 256 colours, found by weighing each of the cube's
// nearest levels and every grey, for every DAC colour.
TEST(TerminalStyle, NearestOf256IsTheNearestEntry) {
  constexpr int cube[] = {0, 95, 135, 175, 215, 255};
  auto squared = [](int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
  };
  // Each channel can be settled on its own because the squared distance is a sum over the
  // channels: the nearest level in each gives the nearest cube entry, with no need to try all 216.
  auto nearestLevel = [&](int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(cube[i] - value) < std::abs(cube[best] - value)) best = i;
    return best;
  };
  for (int red = 0; red < 64; ++red) {
    for (int green = 0; green < 64; ++green) {
      for (int blue = 0; blue < 64; ++blue) {
        // Integer division drops the fraction, and the function under test has to agree with the
        // result for every colour.
        const int r8 = red * 255 / 63, g8 = green * 255 / 63, b8 = blue * 255 / 63;
        const int r = nearestLevel(r8), g = nearestLevel(g8), b = nearestLevel(b8);
        // The cube starts at entry 16, with red weighing most. Its best entry is the one a grey
        // has to beat.
        int expected = 16 + 36 * r + 6 * g + b;
        int least = squared(r8, g8, b8, cube[r], cube[g], cube[b]);
        for (int grey = 0; grey < 24; ++grey) {
          const int level = 8 + 10 * grey;
          const int distance = squared(r8, g8, b8, level, level, level);
          // Only a strictly nearer grey replaces the choice, so a tie goes to the cube, and
          // between two equally near greys to the darker one.
          if (distance < least) {
            least = distance;
            expected = 232 + grey;
          }
        }
        const pc::DacColour colour{static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                                   static_cast<uint8_t>(blue)};
        // ASSERT ends the test at the first wrong colour; the loops cover 262,144 of them, and a
        // general error would otherwise flood the output.
        ASSERT_EQ(term::NearestOf256(colour), expected) << red << "," << green << "," << blue;
      }
    }
  }
}

struct DisplayCase {
  const char* Name;
  term::ColourReport Report;
  vpc::Display Machine;
  ColourDepth Depth;
};

// The order of precedence matters. A NO_COLOR that isn't empty, or a terminal that can't set
// colours, gives monochrome even where COLORTERM says truecolor. Next, "truecolor", "24bit" or a
// direct-colour description gives true colour, even on a terminal that reports 8 colours; another
// value such as "yes" changes nothing. Otherwise the number of colours decides: 256 stays a VGA,
// while 16 and 8 become an EGA. Monochrome comes with depth Eight.
TEST(TerminalStyle, DisplayByWhatTheTerminalShows) {
  using vpc::Display;
  const std::vector<DisplayCase> cases = {
      {"xterm-256color",
       {256, true, false, nullptr, nullptr},
       Display::ColourVga,
       ColourDepth::Full256},
      {"COLORTERM=truecolor",
       {256, true, false, "truecolor", nullptr},
       Display::ColourVga,
       ColourDepth::TrueColour},
      {"COLORTERM=24bit on 8 colours",
       {8, true, false, "24bit", nullptr},
       Display::ColourVga,
       ColourDepth::TrueColour},
      {"COLORTERM=yes is no promise",
       {256, true, false, "yes", nullptr},
       Display::ColourVga,
       ColourDepth::Full256},
      {"a direct-colour description",
       {0x1000000, true, true, nullptr, nullptr},
       Display::ColourVga,
       ColourDepth::TrueColour},
      {"16 colours: an EGA",
       {16, true, false, nullptr, nullptr},
       Display::ColourEga,
       ColourDepth::Sixteen},
      {"8 colours: an EGA",
       {8, true, false, nullptr, nullptr},
       Display::ColourEga,
       ColourDepth::Eight},
      {"no colours",
       {-1, false, false, "truecolor", nullptr},
       Display::Monochrome,
       ColourDepth::Eight},
      {"colours it cannot set",
       {8, false, false, nullptr, nullptr},
       Display::Monochrome,
       ColourDepth::Eight},
      {"NO_COLOR", {256, true, false, "truecolor", "1"}, Display::Monochrome, ColourDepth::Eight},
      {"NO_COLOR empty means nothing",
       {256, true, false, nullptr, ""},
       Display::ColourVga,
       ColourDepth::Full256},
  };
  for (const DisplayCase& c : cases) {
    term::DisplayChoice choice = term::ChooseDisplay(c.Report);
    EXPECT_EQ(choice.Machine, c.Machine) << c.Name;
    EXPECT_EQ(choice.Depth, c.Depth) << c.Name;
  }
}

// Columns and rows count from 1, and cells that no text covers keep the defaults of ScreenImage.
// Nothing stops a text at the right edge: it would run on into the next row, so callers must keep
// their texts within the screen.
term::ScreenImage Screen(std::initializer_list<std::tuple<int, int, std::string, uint8_t>> texts,
                         int cursorColumn, int cursorRow) {
  term::ScreenImage screen;
  for (const auto& [column, row, text, attr] : texts) {
    for (size_t i = 0; i < text.size(); ++i) {
      // A cell holds the attribute in its high byte and the character in its low byte: "!" in 0x1E
      // gives 0x1E21. The cast to uint8_t matters for characters such as 0xB0, which would be
      // negative as a signed char and overwrite the attribute with ones.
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

// Rows are written down to the last one with something to show, or to the cursor's row if that is
// lower. Then the cursor is moved relative to the last row written: with text in row 3 and the
// cursor at column 10 of row 1, that is up 2, a carriage return and right 9. With the cursor off
// the screen, at row 26, the output ends on a new line instead.
TEST(TerminalEndScreen, RowsColoursAndCursor) {
  const StyleRules colour = ColourRules(ColourDepth::Sixteen, true);
  // Writes codes as readable tags, so that the expected strings can spell out the whole output,
  // including the order of the codes.
  const testing_support::FakeTerminalCodes codes;
  const std::string reset = "{}", clearLine = "<el>", newLine = "<cr><lf>";
  // The style is reset before a line is cleared, so the rest of the row doesn't take on the last
  // background. A full row gets no clear: at 80 columns the terminal's cursor still stands on the
  // last cell and would erase it. Blanks on blue count as content, and an invisible character is
  // written as a space when something visible follows it. Normal text needs no colour code after
  // the reset, even in true colour.
  const std::vector<EndScreenCase> cases = {
      {"normal text, cursor on the next row", Screen({{1, 1, "Hi", 0x07}}, 3, 2), colour,
       reset + "Hi" + clearLine + newLine + reset + clearLine + "<cr><right2>"},
      {"colours, glyphs, trailing blanks on blue kept", Screen({{2, 1, "A\xB0  ", 0x1F}}, 1, 1),
       colour, reset + " {f15g4}A\xE2\x96\x91  " + reset + clearLine + "<cr>"},
      {"blank rows up to the cursor", Screen({{1, 1, "x", 0x07}}, 1, 3), colour,
       reset + "x" + clearLine + newLine + reset + clearLine + newLine + reset + clearLine +
           "<cr>"},
      {"cursor above the last row", Screen({{1, 3, "z", 0x07}}, 10, 1), colour,
       reset + clearLine + newLine + reset + clearLine + newLine + reset + "z" + clearLine +
           "<up2><cr><right9>"},
      {"cursor off the screen", Screen({{1, 1, "y", 0x07}}, 1, 26), colour,
       reset + "y" + clearLine + newLine},
      {"a full row is not cleared after its last cell",
       Screen({{1, 1, std::string(80, 'x'), 0x07}}, 1, 2), colour,
       reset + std::string(80, 'x') + newLine + reset + clearLine + "<cr>"},
      {"monochrome: invisible trimmed, reverse kept",
       Screen({{1, 1, "X", 0x00}, {3, 1, " ", 0x70}}, 1, 1), MonochromeRules(true),
       reset + "  {r} " + reset + clearLine + "<cr>"},
      {"true colour: grey on black is the terminal's own",
       Screen({{1, 1, "ok", 0x07}, {3, 1, "!", 0x1E}}, 1, 2),
       ColourRules(ColourDepth::TrueColour, true),
       reset + "ok{f#ffff55g#0000aa}!" + reset + clearLine + newLine + reset + clearLine + "<cr>"},
  };
  for (const EndScreenCase& c : cases)
    EXPECT_EQ(term::EndScreenText(c.Screen, c.Rules, codes), c.Expected) << c.Name;
}

TEST(TerminalEndScreen, CaptureTakesCellsAndCursor) {
  vpc::VirtualPc machine;
  const term::ScreenImage powerOn = term::CaptureScreen(machine);
  machine.SetCell(80, 25, 0x4F41);
  // The high byte is the row and the low byte the column, both from 0, so 0x0102 is captured as
  // column 3, row 2.
  machine.SetCursorPosition(0x0102);
  term::ScreenImage now = term::CaptureScreen(machine);
  EXPECT_EQ(now.At(80, 25), 0x4F41);
  EXPECT_EQ(now.CursorColumn, 3);
  EXPECT_EQ(now.CursorRow, 2);
  EXPECT_FALSE(now == powerOn);
  // Putting back both the cell and the cursor must make the images equal again, which also shows
  // that the first capture was not changed by the later writes.
  machine.SetCell(80, 25, powerOn.At(80, 25));
  machine.SetCursorPosition(0);
  EXPECT_TRUE(term::CaptureScreen(machine) == powerOn);
}

// Path letters become capitals, repeated slashes merge and a trailing one goes, except that the
// root stays "\". Names are not shortened to 8.3. The command tail joins the arguments with single
// spaces and adds none in front, yet an empty argument still leaves its separator, hence " x".
// UTF-8 turns into one PC character for each letter, so é becomes 0x82, and a letter with no PC
// equivalent becomes a single "?" however many bytes it had.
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
  EXPECT_EQ(term::CommandTailOf({"caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}), "caf\x82 ??");
}

// The start works out its host directories as text: every path gives what
// std::filesystem::path gives.
TEST(TerminalHostPaths, PathsAsTextAsTheLibraryTakesThemApart) {
  const char* const paths[] = {
      "", "/", "//", "///", "//a", "///a", "a", "/a", "a/", "/a/", "a/b", "/a/b", "/a//b", "a//b/", "/a/b/", "/a/b//",
      ".", "./", "..", "../", "/..", "/../a", "/./a", "a/.", "a/./", "a/./b", "a/..", "a/../",
      "a/../..", "../../a", "a/b/..", "a/b/../", "a/b/../c", "/a/b/../../..", "../a/../b",
      "/usr/bin/../share/tolkar", "//../share/tolkar", "/home/u/.config/tolkar", ".config/tolkar",
      "/a/.../b", "/a/..b/c", "/a/b../..", "x/./../y/", "/tmp/my menus/"};
  // The library works out the expected values as the test runs, so the table needs only inputs.
  // Trailing slashes and dots are the delicate ones: "a/b/" has the parent "a/b" and an empty file
  // name, and "a/.." normalises to ".".
  for (const char* path : paths) {
    const std::filesystem::path library(path);
    EXPECT_EQ(term::HostParentOf(path), library.parent_path().string()) << path;
    EXPECT_EQ(term::HostFileName(path), library.filename().string()) << path;
    EXPECT_EQ(term::LexicallyNormal(path), library.lexically_normal().string()) << path;
  }
  EXPECT_EQ(term::DosDirectoryOf("/work/main"), "C:\\WORK\\MAIN");
}

// The program directory must be one that DOS names as itself, with room
// for "\" and a name of 12 characters (or the program's own, if longer)
// in the program's strings of 255.
TEST(TerminalHostPaths, ProgramDirectoriesThatDosCannotName) {
  // That makes 239 letters: 2 for the drive, 1 for the root, 239, 1 for the separator and 12 for
  // the name add up to exactly 255.
  const std::string longest =
      "/" + std::string(255 - 2 - 1 - 1 - 12, 'd');  // "C:" + "\" + ... + "\" + name
  struct Case {
    std::string directory;
    std::string program;
    bool refused;
  };
  // A backslash is an ordinary character in a host name but a separator to DOS, so it is refused
  // in the directory and in the program's name. At the limit, one more letter in the directory
  // makes 256, and so does a program name of 13; "tolkar", with 6, still has 12 reserved.
  const Case cases[] = {
      {"/home/user/.config/tolkar", "tolkar", false},
      {"/tmp/a\\b", "tolkar", true},
      {"/tmp/ab", "tol\\kar", true},
      {longest, "tolkar", false},
      {longest + "d", "tolkar", true},
      {longest, std::string(13, 't'), true},
  };
  // An empty text means that the directory is accepted; the wording of a refusal is not checked.
  for (const Case& c : cases)
    EXPECT_EQ(!term::ProgramDirectoryProblem(c.directory, c.program).empty(), c.refused)
        << c.directory;
}

}  // namespace
