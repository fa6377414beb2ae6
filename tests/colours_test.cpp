// Colour parameters and schemes: the colour state on every kind of display,
// the DAC registers that schemes set and give back, and the reports.
#include "menus/colours.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"
#include "picklist/picklist.h"
#include "tests/fixture.h"

namespace pc {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// DacColour. The casts make the bytes print as numbers, not as characters.
void PrintTo(const DacColour& c, std::ostream* out) {
  *out << int(c.Red) << "," << int(c.Green) << "," << int(c.Blue);
}
}  // namespace pc

namespace {

using menus::Colours;
using testing_support::Lines;
using vpc::Display;
namespace keys = vpc::keys;

const std::string OneItemMenu = Lines({"Main", "Item,Its description", "", "ECHO"});

struct Attrs {
  uint8_t Normal, Selected, NormalHot, SelectedHot, Description, Chosen, MenuFrame, Footer,
      Backdrop;
  bool operator==(const Attrs&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Attrs& a) {
  char text[80];
  // Nine pairs of hexadecimal digits with blanks between take 26 characters and the closing zero,
  // well within the 80; a failed comparison prints them in the order of the members.
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X %02X", a.Normal,
                a.Selected, a.NormalHot, a.SelectedHot, a.Description, a.Chosen, a.MenuFrame,
                a.Footer, a.Backdrop);
  return out << text;
}

// The attributes are spread over the pick list's state and the menus' colour state. The values
// fill Attrs by position, so their order here must follow its members, and so must each row of
// expected values.
Attrs CurrentAttrs() {
  const picklist::PickListState& list = picklist::PickList;
  return {list.NormalAttr,       list.SelectedAttr,    list.NormalHotAttr,
          list.SelectedHotAttr,  list.DescriptionAttr, list.ChosenAttr,
          Colours.MenuFrameAttr, Colours.FooterAttr,   Colours.BackdropAttr};
}

constexpr Attrs Defaults = {0x71, 0x47, 0x7F, 0x4F, 0x0F, 0x17, 0x70, 0x07, 0x07};
constexpr Attrs Monochrome = {0x70, 0x07, 0x7F, 0x0F, 0x8F, 0x87, 0x78, 0x87, 0x87};

struct StateCase {
  const char* Name;
  Display Kind;
  const char* Tail;
  Attrs Expected;
};

// Parameters count by position after "go". In FourCodes the first, BL (1), is the backdrop's
// foreground; WH (F) is the background of backdrop, footer and description; RD (4) colours the
// normal text and the chosen item's background; GR (2) is the selection bar's background. A scheme
// or a lone slash uses up a position too: in "SONTAE BL" the BL comes second, and gives the footer
// 17 instead of 07.
const StateCase StateCases[] = {
    {"NoParameters", Display::ColourVga, "go", Defaults},
    {"FourCodes",
     Display::ColourVga,
     "go BL WH RD GR",
     {0x74, 0x27, 0x7F, 0x2F, 0xFF, 0x47, 0x70, 0xF7, 0xF1}},
    {"MixedCaseAndSlashes",
     Display::ColourVga,
     "go bl /BL Bl /bL",
     {0x71, 0x17, 0x7F, 0x1F, 0x1F, 0x17, 0x70, 0x17, 0x11}},
    {"LoneSlashIsIgnored",
     Display::ColourVga,
     "go / RD",
     {0x71, 0x47, 0x7F, 0x4F, 0x4F, 0x17, 0x70, 0x47, 0x47}},
    {"SchemeKeepsItsPosition",
     Display::ColourVga,
     "go SONTAE BL",
     {0x71, 0x47, 0x7F, 0x4F, 0x1F, 0x17, 0x70, 0x17, 0x13}},
    {"SchemeBackdrop",
     Display::ColourVga,
     "go SONTAE",
     {0x71, 0x47, 0x7F, 0x4F, 0x0F, 0x17, 0x70, 0x07, 0x03}},
    {"EgaTakesCodes",
     Display::ColourEga,
     "go BL",
     {0x71, 0x47, 0x7F, 0x4F, 0x0F, 0x17, 0x70, 0x07, 0x01}},
    {"MonochromeWithoutParameters", Display::Monochrome, "go", Monochrome},
    {"MonochromeIgnoresCodes", Display::Monochrome, "go BL WH RD GR", Monochrome},
    {"MonochromeVga", Display::MonochromeVga, "go LR YW", Monochrome},
};

class ColourStateTest : public testing_support::ProgramTest,
                        public ::testing::WithParamInterface<StateCase> {
 protected:
  // The kind of display is settled when the virtual PC is built, so the parameter is read here, in
  // the constructor.
  ColourStateTest() : ProgramTest(std::make_unique<vpc::VirtualPc>(GetParam().Kind)) {}
};

TEST_P(ColourStateTest, AttributesOfTheMenuScreenAndPickList) {
  const StateCase& c = GetParam();
  WriteProgramFile("TOLKAR.TXT", OneItemMenu);
  // One Esc for the one wait of the menu. The count of waits checked below would show a report
  // that came up in between.
  AnswerWaits({keys::Esc});
  EXPECT_EQ(RunProgram(c.Tail), 0);
  EXPECT_EQ(CurrentAttrs(), c.Expected);
  EXPECT_EQ(picklist::PickList.FillChar, 176);
  EXPECT_EQ(picklist::PickList.FillAttr, c.Expected.Backdrop);
  // The menu is drawn in them: backdrop, footer, frame, bar and description.
  ASSERT_EQ(Waits().size(), 1u);
  // The screen as it stood at the menu's wait; by the time RunProgram returns, the menu is no
  // longer on the machine's own screen.
  const testing_support::ScreenShot& menu = Waits()[0];
  EXPECT_EQ(menu.AttrAt(1, 2), c.Expected.Backdrop);
  EXPECT_EQ(menu.AttrAt(6, 25), c.Expected.Footer);
  EXPECT_EQ(menu.AttrAt(1, 25), c.Expected.Backdrop);
  EXPECT_EQ(menu.AttrAt(36, 10), c.Expected.MenuFrame);  // the top-left corner
  EXPECT_EQ(menu.AttrAt(38, 12), c.Expected.Selected);
  EXPECT_EQ(menu.AttrAt(40, 17), c.Expected.Description);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourStateTest, ::testing::ValuesIn(StateCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class ColourSchemeTest : public testing_support::ProgramTest {
 protected:
  using Registers = std::map<uint8_t, pc::DacColour>;

  // Registers 0, 1, 3, 4 and 7, which every scheme sets.
  static Registers SchemeRegisters(const std::vector<pc::DacColour>& dac) {
    Registers registers;
    for (uint8_t reg : {0, 1, 3, 4, 7}) registers[reg] = dac[reg];
    return registers;
  }
  Registers MachineRegisters() const {
    std::vector<pc::DacColour> dac;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256.
    for (int reg = 0; reg < 256; ++reg) dac.push_back(machine.Dac(static_cast<uint8_t>(reg)));
    return SchemeRegisters(dac);
  }
  // Distinct values in the five registers, to see them given back.
  void MarkRegisters() {
    // Register 4 gets 5, 6, 7, for example. None of these triples occurs in SchemeValues, so a
    // register that kept its scheme colour cannot pass for one given back.
    for (uint8_t reg : {0, 1, 3, 4, 7})
      machine.WriteDacRegister(reg, {uint8_t(reg + 1), uint8_t(reg + 2), uint8_t(reg + 3)});
  }
};

// The five schemes by their words: register, red, green, blue.
const std::map<std::string, std::map<uint8_t, pc::DacColour>> SchemeValues = {
    {"SONTAE",
     {{7, {0, 15, 22}},
      {0, {15, 30, 37}},
      {4, {51, 31, 31}},
      {1, {63, 43, 43}},
      {3, {63, 43, 43}}}},
    {"NOUTISE",
     {{7, {0, 23, 24}},
      {0, {43, 45, 40}},
      {1, {11, 45, 40}},
      {4, {55, 27, 23}},
      {3, {63, 62, 51}}}},
    {"FOREST",
     {{7, {59, 46, 32}}, {0, {1, 21, 11}}, {1, {7, 34, 9}}, {3, {15, 34, 0}}, {4, {35, 20, 10}}}},
    {"REUBATELA",
     {{7, {46, 46, 38}}, {0, {0, 21, 21}}, {1, {0, 22, 24}}, {3, {0, 49, 42}}, {4, {38, 23, 13}}}},
    {"SOUTHWEST",
     {{0, {24, 4, 1}}, {1, {35, 17, 17}}, {4, {4, 36, 35}}, {3, {62, 18, 21}}, {7, {63, 41, 34}}}},
};

TEST_F(ColourSchemeTest, EachSchemeSetsItsRegistersForTheRunAndGivesThemBack) {
  WriteProgramFile("TOLKAR.TXT", OneItemMenu);
  // Marking once is enough for all the runs below, since each must leave the registers as it found
  // them.
  MarkRegisters();
  const Registers before = MachineRegisters();
  for (const auto& [word, values] : SchemeValues) {
    std::string mixed = word;
    // Every second letter goes to lower case: SONTAE is typed as SoNtAe.
    for (size_t i = 1; i < mixed.size(); i += 2) mixed[i] = char(std::tolower(mixed[i]));
    std::vector<std::string> typings = {word, "/" + word, mixed};
    // Ten characters are compared: a slash, a word of nine and whatever follows.
    if (word.size() == 9) typings.push_back("/" + word + "XYZ");
    for (const std::string& typed : typings) {
      SCOPED_TRACE(typed);
      AnswerWaits({keys::Esc});
      EXPECT_EQ(RunProgram("go " + typed), 0);
      ASSERT_EQ(Waits().size(), 1u);  // the menu, no report
      // The first check reads the registers saved with the menu's screen, the second the machine
      // after the program has ended: set during the run, given back at its end.
      EXPECT_EQ(SchemeRegisters(Waits()[0].Dac), values);
      EXPECT_EQ(MachineRegisters(), before);
    }
  }
}

// The second scheme must not save the registers anew: it would then keep SONTAE's colours, and the
// end of the run would give back those instead of the marks.
TEST_F(ColourSchemeTest, TwoSchemesGiveBackTheValuesFromBeforeTheFirst) {
  WriteProgramFile("TOLKAR.TXT", OneItemMenu);
  MarkRegisters();
  const Registers before = MachineRegisters();
  AnswerWaits({keys::Esc});
  EXPECT_EQ(RunProgram("go SONTAE FOREST"), 0);
  ASSERT_EQ(Waits().size(), 1u);
  EXPECT_EQ(SchemeRegisters(Waits()[0].Dac), SchemeValues.at("FOREST"));
  EXPECT_EQ(Colours.CurrentScheme, 3);
  EXPECT_EQ(MachineRegisters(), before);
}

TEST_F(ColourSchemeTest, AutocolorDrawsEachOfTheFiveSchemes) {
  std::set<int> drawn;
  // The draw depends on the time of day, so sixty different seconds give it the chance to reach
  // each scheme.
  for (uint8_t second = 0; second < 60; ++second) {
    machine.SetTimeOfDay({9, 30, second, 0});
    // Run calls the one function without the main line and its shutdown, so the scheme is still in
    // the registers afterwards.
    Run([] { menus::ApplyRandomScheme(); });
    drawn.insert(Colours.CurrentScheme);
    const std::string word = menus::SchemeTable[Colours.CurrentScheme - 1].Word;
    EXPECT_EQ(MachineRegisters(), SchemeValues.at(word));
  }
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));

  // The word in any case, cut at ten characters.
  WriteProgramFile("TOLKAR.TXT", OneItemMenu);
  for (const char* typed : {"AUTOCOLOR", "/autocolorXYZ", "AutoColor"}) {
    SCOPED_TRACE(typed);
    AnswerWaits({keys::Esc});
    EXPECT_EQ(RunProgram(std::string("go ") + typed), 0);
    ASSERT_EQ(Waits().size(), 1u);
    EXPECT_GE(Colours.CurrentScheme, 1);
    EXPECT_LE(Colours.CurrentScheme, 5);
  }

  // The same time of day draws the same scheme.
  machine.SetTimeOfDay({9, 30, 7, 0});
  Run([] { menus::ApplyRandomScheme(); });
  const int first = Colours.CurrentScheme;
  // The clock is set again so that both draws start from the same moment, however far it moved in
  // between.
  machine.SetTimeOfDay({9, 30, 7, 0});
  Run([] { menus::ApplyRandomScheme(); });
  EXPECT_EQ(Colours.CurrentScheme, first);
}

// Without a scheme in force nothing is written back.
TEST_F(ColourSchemeTest, RestorePaletteWithoutASchemeLeavesTheRegisters) {
  // The marks make a stray write visible, such as one of saved values that were never filled in.
  MarkRegisters();
  const Registers before = MachineRegisters();
  Run([] { menus::RestorePalette(); });
  EXPECT_EQ(MachineRegisters(), before);
}

// What the reports say and what the run does afterwards.
struct ReportCase {
  const char* Name;
  Display Kind;
  const char* Tail;
  std::vector<std::string> Boxes;  // the first line of each box, in order
  bool MenuShown;
  const char* SchemeInForceAtTheBoxes;  // null: the registers untouched
};

const std::string NoVga = "Tolkar's custom colors are available";
const std::string Unknown = "Tolkar received an unknown command parameter:  ";

// The "go" counts as a parameter, so six words are one too many, refused before SONTAE touches the
// registers. Otherwise parameters are taken from left to right: SONTAE is already in force when xX
// is reported. AUTOCOLORXY fails because its first ten characters, AUTOCOLORX, are not the word,
// while "/autocolorXYZ" is cut to the word itself. A scheme refused for want of a colour VGA does
// not end the run: the menu still comes up.
const ReportCase ReportCases[] = {
    {"SixParameters",
     Display::ColourVga,
     "go SONTAE BL BL BL XX",
     {"Tolkar accepts only five parameters"},
     false,
     nullptr},
    {"UnknownCodeAfterAScheme",
     Display::ColourVga,
     "go SONTAE xX",
     {Unknown + "xX"},
     false,
     "SONTAE"},
    {"TenCharactersCompared",
     Display::ColourVga,
     "go AUTOCOLORXY",
     {Unknown + "AUTOCOLORXY"},
     false,
     nullptr},
    {"TenCharactersOfAWord",
     Display::ColourVga,
     "go SOUTHWESTX",
     {Unknown + "SOUTHWESTX"},
     false,
     nullptr},
    {"EgaRefusesEachWordOnce",
     Display::ColourEga,
     "go SONTAE AUTOCOLOR BL",
     {NoVga, NoVga},
     true,
     nullptr},
    {"MonochromeVgaRefusesASchemeButHasADac",
     Display::MonochromeVga,
     "go FOREST",
     {NoVga},
     true,
     nullptr},
    {"MonochromeRefusesAScheme", Display::Monochrome, "go NOUTISE BL", {NoVga}, true, nullptr},
};

class ColourReportOnDisplayTest : public testing_support::ProgramTest,
                                  public ::testing::WithParamInterface<ReportCase> {
 protected:
  ColourReportOnDisplayTest() : ProgramTest(std::make_unique<vpc::VirtualPc>(GetParam().Kind)) {}
};

TEST_P(ColourReportOnDisplayTest, ReportsAndWhatFollows) {
  const ReportCase& c = GetParam();
  WriteProgramFile("TOLKAR.TXT", OneItemMenu);
  std::vector<pc::DacColour> before;
  for (int reg = 0; reg < 256; ++reg) before.push_back(machine.Dac(static_cast<uint8_t>(reg)));
  // More keys than a case needs: at most two boxes and the menu wait.
  AnswerWaits({keys::Esc, keys::Esc, keys::Esc, keys::Esc});
  EXPECT_EQ(RunProgram(c.Tail), 0);

  ASSERT_EQ(Waits().size(), c.Boxes.size() + (c.MenuShown ? 1 : 0));
  for (size_t i = 0; i < c.Boxes.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i + 1));
    const testing_support::ScreenShot& box = Waits()[i];
    const std::string& line1 = c.Boxes[i];
    // The line is centred: the 35 characters of "Tolkar accepts only five parameters" start at
    // column 41 - 17 = 24.
    EXPECT_EQ(box.Text(41 - int(line1.size()) / 2, 11, int(line1.size())), line1);
    if (line1 == NoVga) {
      EXPECT_TRUE(box.Shows("only with color VGA monitors and adapters"));
    }
    EXPECT_EQ(box.AttrAt(41, 11), vpc::IsMonochrome(c.Kind) ? 0x70 : 0x4F);
    std::vector<pc::DacColour> expected = before;
    // The scheme replaces five entries; the other 251 must still match.
    if (c.SchemeInForceAtTheBoxes)
      for (const auto& [reg, colour] : SchemeValues.at(c.SchemeInForceAtTheBoxes))
        expected[reg] = colour;
    EXPECT_EQ(box.Dac, expected);
  }
  // Each beep makes two tones, so two boxes make four.
  EXPECT_EQ(machine.Tones().size(), 2 * c.Boxes.size());  // a beep before each box
  if (c.MenuShown) {
    const testing_support::ScreenShot& menu = Waits().back();
    EXPECT_EQ(menu.Dac, before);
    EXPECT_EQ(menu.CharAt(36, 10), 201);  // a message box was shown: double lines
  }
  // The menus' shutdown ran: registers back, screen cleared, blinking on.
  for (int reg = 0; reg < 256; ++reg) EXPECT_EQ(machine.Dac(uint8_t(reg)), before[reg]) << reg;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(machine.RowText(row), std::string(80, ' '));
  EXPECT_TRUE(machine.Blinking());
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourReportOnDisplayTest, ::testing::ValuesIn(ReportCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
