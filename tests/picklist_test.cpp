#include "picklist/picklist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "host/vpc/virtual_pc.h"
#include "screen/scrkit.h"
#include "tests/fixture.h"
#include "tests/key_wait_host.h"

namespace {

using console::Keyboard;
using picklist::PickList;
using testing_support::Click;
using testing_support::Input;
using testing_support::RightClick;
using testing_support::ScreenShot;
using testing_support::Wheel;
namespace keys = vpc::keys;

// The attributes the pick list starts with.
constexpr uint8_t Normal = 0x70, Selected = 0x07, NormalHot = 0x7F, SelectedHot = 0x0F,
                  Description = 0x8F, Chosen = 0x87, Fill = 0x07;
constexpr uint8_t LightShade = 176;

constexpr int ItemColumn = 10;
constexpr uint8_t DescRow = 20;
// A pattern under the description row, to see it given back.
constexpr uint16_t RowPattern = 0x1700 | 'x';

int RowOf(size_t item) { return static_cast<int>(2 + 2 * item); }  // item from 1

struct Item {
  std::string Text;
  std::string Description;
};

std::vector<Item> Plain(const std::vector<std::string>& texts) {
  std::vector<Item> items;
  for (const std::string& text : texts) items.push_back({text, ""});
  return items;
}

void AddItems(const std::vector<Item>& items, uint8_t descRow) {
  for (size_t i = 0; i < items.size(); ++i)
    picklist::AddPickItem(items[i].Text.c_str(), ItemColumn, static_cast<uint8_t>(RowOf(i + 1)),
                          items[i].Description.c_str(), descRow);
}

class PickListTest : public testing_support::ProgramTest {
 protected:
  struct Outcome {
    uint8_t Result = 255;
    console::KeyType Code = console::KeyNone;
  };

  // Runs `body` with `inputs` given one at a time as the program waits for
  // them; the first run's wait is already over unless firstRun. The machine
  // has a mouse when an input is a mouse's or `mouse` says so.
  void RunWithKeys(std::vector<Input> inputs, const std::function<void()>& body,
                   bool firstRun = false, bool mouse = false) {
    for (const Input& input : inputs) mouse = mouse || input.Mouse;
    if (mouse)
      machine.InstallMouse();
    else
      machine.RemoveMouse();
    host = std::make_unique<testing_support::KeyWaitHost>(
        testing_support::KeyWaitHost::Inputs{std::move(inputs)});
    machine.SetHost(host.get());
    std::optional<uint8_t> ended = Run([&] {
      PickList.FirstRun = firstRun;
      kit::ClearArea(1, DescRow, 80, DescRow, static_cast<uint8_t>(RowPattern),
                     static_cast<uint8_t>(RowPattern >> 8));
      body();
    });
    machine.SetHost(nullptr);
    EXPECT_FALSE(ended.has_value());
  }

  Outcome RunList(const std::vector<Item>& items, std::vector<Input> inputs, uint8_t descRow = 0,
                  bool mouse = false) {
    Outcome outcome;
    RunWithKeys(
        std::move(inputs),
        [&] {
          AddItems(items, descRow);
          outcome.Result = picklist::RunPickList();
          outcome.Code = Keyboard.KeyCode;
        },
        false, mouse);
    return outcome;
  }

  // Item `item` (from 1) on the screen: blank, text, blank in textAttr,
  // the hot letter at hotPos in hotAttr.
  template <typename Screen>
  void ExpectItem(const Screen& screen, size_t item, const std::string& text, int hotPos,
                  uint8_t textAttr, uint8_t hotAttr) {
    SCOPED_TRACE("item " + std::to_string(item));
    std::string shown = " " + text + " ";
    EXPECT_EQ(screen.Text(ItemColumn, RowOf(item), static_cast<int>(shown.size())), shown);
    for (int k = 1; k <= static_cast<int>(shown.size()); ++k)
      EXPECT_EQ(screen.AttrAt(ItemColumn + k - 1, RowOf(item)), k == hotPos ? hotAttr : textAttr)
          << "at index " << k;
  }

  // The description row as the run shows it for a description.
  std::vector<uint16_t> RowWithDescription(const std::string& description) {
    std::vector<uint16_t> row(80, RowPattern);
    if (description.empty()) return row;
    std::string shown = " " + description + " ";
    size_t start = 41 - shown.size() / 2;
    for (size_t i = 0; i < shown.size(); ++i)
      row[start - 1 + i] = static_cast<uint16_t>(Description << 8 | static_cast<uint8_t>(shown[i]));
    return row;
  }

  template <typename Screen>
  std::vector<uint16_t> DescriptionRow(const Screen& screen) {
    std::vector<uint16_t> row;
    for (int col = 1; col <= 80; ++col) row.push_back(screen.Cell(col, DescRow));
    return row;
  }

  std::unique_ptr<testing_support::KeyWaitHost> host;
};

struct HotLetterCase {
  const char* Name;
  std::vector<std::string> Texts;
  std::vector<int> HotPos;  // index into blank + text + blank
};

void PrintTo(const HotLetterCase& c, std::ostream* out) { *out << c.Name; }

class HotLetterTest : public PickListTest, public ::testing::WithParamInterface<HotLetterCase> {};

// After Esc the first item is under the bar and the others are drawn plain.
TEST_P(HotLetterTest, AssignedAndDrawn) {
  const HotLetterCase& c = GetParam();
  Outcome outcome = RunList(Plain(c.Texts), {keys::Esc});
  EXPECT_EQ(outcome.Result, 0);
  ExpectItem(machine, 1, c.Texts[0], c.HotPos[0], Selected, SelectedHot);
  for (size_t i = 1; i < c.Texts.size(); ++i)
    ExpectItem(machine, i + 1, c.Texts[i], c.HotPos[i], Normal, NormalHot);
}

INSTANTIATE_TEST_SUITE_P(
    PickList, HotLetterTest,
    ::testing::Values(
        HotLetterCase{"GamesGraphicsGoHome", {"Games", "Graphics", "Go home"}, {2, 3, 5}},
        HotLetterCase{"GamesGraphicsGrades", {"Games", "Graphics", "Grades"}, {2, 3, 4}},
        HotLetterCase{"GoldMineOneBlank", {"Games", "Gold Mine"}, {2, 7}},
        HotLetterCase{"GoldMineTwoBlanks", {"Games", "Gold  Mine"}, {2, 3}},
        HotLetterCase{"TakenInitialsAreSkipped", {"Games", "Help", "Go home now"}, {2, 2, 10}},
        HotLetterCase{"CapitalsAndSmallLettersAlike", {"games", "Gold", "apple"}, {2, 3, 2}},
        HotLetterCase{"LeadingDigit", {"Games", "3D Chess"}, {2, 2}},
        HotLetterCase{"CapitalZIsALetter", {"Games", "Zip"}, {2, 2}},
        HotLetterCase{"SmallZIsALetter", {"Games", "Go zoo"}, {2, 5}},
        HotLetterCase{"LeadingMinusOnTheFirstItem", {"-Remove", "Run"}, {2, 2}},
        HotLetterCase{"LeadingMinusOnALaterItem", {"Games", "-Remove"}, {2, 3}},
        HotLetterCase{"NoFreeLetterGivesTheTrailingBlank", {"AB", "BA", "AB"}, {2, 2, 4}},
        HotLetterCase{"EmptyTextGivesTheTrailingBlank", {"Games", ""}, {2, 2}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct ChoiceCase {
  const char* Name;
  std::vector<std::string> Texts;
  std::vector<Input> Keys;  // and mouse actions
  uint8_t Result;
  std::vector<int> HotPos;
};

const std::vector<std::string> Three = {"Alpha", "Beta", "Gamma"};
const std::vector<int> ThreeHot = {2, 2, 2};
const std::vector<std::string> GoHome = {"Games", "Graphics", "Go home"};
const std::vector<int> GoHomeHot = {2, 3, 5};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.Name; }

class ChoiceTest : public PickListTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The chosen item ends in the chosen attribute; every other item is plain.
// Keys choose alike with a mouse there and without one.
TEST_P(ChoiceTest, ChoosesTheItem) {
  const ChoiceCase& c = GetParam();
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse ? "with a mouse" : "without a mouse");
    Outcome outcome = RunList(Plain(c.Texts), c.Keys, 0, mouse);
    EXPECT_EQ(outcome.Result, c.Result);
    EXPECT_EQ(outcome.Code, console::KeyEnter);
    EXPECT_EQ(host->KeysTyped(), c.Keys.size());
    for (size_t i = 0; i < c.Texts.size(); ++i) {
      bool chosen = i + 1 == c.Result;
      ExpectItem(machine, i + 1, c.Texts[i], c.HotPos[i], chosen ? Chosen : Normal,
                 chosen ? Chosen : NormalHot);
    }
    EXPECT_EQ(PickList.ItemCount, 0);
    EXPECT_EQ(machine.PointerCellTouches(), 0u);
    EXPECT_FALSE(machine.MousePointerShown());
  }
}

const uint16_t F11 = keys::F(11);
const uint16_t CtrlA = keys::Char(1, 0x1E);

INSTANTIATE_TEST_SUITE_P(
    PickList, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"Enter", Three, {keys::Enter}, 1, ThreeHot},
        ChoiceCase{"Down", Three, {keys::Down, keys::Enter}, 2, ThreeHot},
        ChoiceCase{"DownFromTheLastWraps",
                   Three,
                   {keys::Down, keys::Down, keys::Down, keys::Enter},
                   1,
                   ThreeHot},
        ChoiceCase{"UpFromTheFirstWraps", Three, {keys::Up, keys::Enter}, 3, ThreeHot},
        ChoiceCase{"UpTwice", Three, {keys::Up, keys::Up, keys::Enter}, 2, ThreeHot},
        ChoiceCase{
            "UntranslatedKeyRepeatsDown", Three, {keys::Down, F11, keys::Enter}, 3, ThreeHot},
        ChoiceCase{"CtrlARepeatsDown", Three, {keys::Down, CtrlA, keys::Enter}, 3, ThreeHot},
        ChoiceCase{"OtherKeysDoNothing",
                   Three,
                   {keys::Right, keys::PgDn, keys::Space, keys::Enter},
                   1,
                   ThreeHot},
        ChoiceCase{"OneItemStays", {"Only"}, {keys::Down, keys::Up, keys::Enter}, 1, {2}},
        ChoiceCase{"HotLetter", GoHome, {keys::ForChar('h')}, 3, GoHomeHot},
        ChoiceCase{"HotLetterInCapitals", GoHome, {keys::ForChar('H')}, 3, GoHomeHot},
        ChoiceCase{"SmallLetterForCapitalHotLetter",
                   GoHome,
                   {keys::Down, keys::ForChar('g')},
                   1,
                   GoHomeHot},
        ChoiceCase{"OwnHotLetter", GoHome, {keys::ForChar('G')}, 1, GoHomeHot},
        ChoiceCase{
            "OwnHotLetterAfterMoving", GoHome, {keys::Down, keys::ForChar('R')}, 2, GoHomeHot},
        ChoiceCase{"UnknownLetterLeavesTheBar",
                   GoHome,
                   {keys::Down, keys::ForChar('x'), keys::Enter},
                   2,
                   GoHomeHot},
        ChoiceCase{"UnknownLetterThenUntranslatedKey",
                   GoHome,
                   {keys::ForChar('x'), F11, keys::Down, keys::Enter},
                   2,
                   GoHomeHot},
        ChoiceCase{"Digit", {"Games", "3D Chess"}, {keys::ForChar('3')}, 2, {2, 2}},
        ChoiceCase{"MinusCannotChoose",
                   {"-Remove", "Run"},
                   {keys::ForChar('-'), keys::Down, keys::Enter},
                   2,
                   {2, 2}},
        ChoiceCase{"LetterAfterAMinusItem", {"-Remove", "Run"}, {keys::ForChar('r')}, 2, {2, 2}},
        // " Alpha ", " Beta " and " Gamma " from column 10 on rows 4, 6 and 8.
        ChoiceCase{
            "ClickMovesTheBarASecondChooses", Three, {Click(12, 6), Click(13, 6)}, 2, ThreeHot},
        ChoiceCase{"ClickOnTheBarsBlanks", Three, {Click(10, 8), Click(16, 8)}, 3, ThreeHot},
        ChoiceCase{"ClickOnTheHighlightedItemChooses", Three, {Click(14, 4)}, 1, ThreeHot},
        ChoiceCase{"ClicksElsewhereDoNothing",
                   Three,
                   {Click(9, 6), Click(16, 6), Click(12, 5), Click(1, 1), keys::Enter},
                   1,
                   ThreeHot},
        ChoiceCase{
            "ClickBackAfterDown", Three, {keys::Down, Click(11, 4), keys::Enter}, 1, ThreeHot},
        ChoiceCase{"ClickLeavesTheLastKeysCode",
                   Three,
                   {keys::Down, Click(11, 4), CtrlA, keys::Enter},
                   2,
                   ThreeHot},
        ChoiceCase{"WheelTowardTheUserIsDown", Three, {Wheel(1), keys::Enter}, 2, ThreeHot},
        ChoiceCase{"WheelAwayIsUpAndWraps", Three, {Wheel(-1), keys::Enter}, 3, ThreeHot},
        ChoiceCase{"EachWheelStepMovesTheBar", Three, {Wheel(2), keys::Enter}, 3, ThreeHot},
        ChoiceCase{
            "WheelIsDownForAnUntranslatedKey", Three, {Wheel(1), CtrlA, keys::Enter}, 3, ThreeHot},
        ChoiceCase{"ClickOnAHotLetterItemAfterATypedMiss",
                   GoHome,
                   {keys::ForChar('x'), Click(12, 8), Click(12, 8)},
                   3,
                   GoHomeHot}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PickListTest, EscLeavesTheBarAndGivesTheDescriptionRowBack) {
  const std::vector<Item> items = {{"Alpha", "First"}, {"Beta", "Second"}};
  Outcome outcome = RunList(items, {keys::Down, keys::Esc}, DescRow);
  EXPECT_EQ(outcome.Result, 0);
  EXPECT_EQ(outcome.Code, console::KeyEsc);
  ExpectItem(machine, 1, "Alpha", 2, Normal, NormalHot);
  ExpectItem(machine, 2, "Beta", 2, Selected, SelectedHot);
  EXPECT_EQ(DescriptionRow(machine), RowWithDescription(""));
}

// Each item under the bar shows its own description centred on the row,
// over what the row held before the run; the run gives the row back.
TEST_F(PickListTest, DescriptionRowFollowsTheBar) {
  const std::vector<Item> items = {{"Word processor", "Edit letters and reports"},
                                   {"Spreadsheet", ""},
                                   {"Utilities", "More tools"}};
  Outcome outcome;
  RunWithKeys({keys::Down, keys::Down, keys::Up, keys::Enter}, [&] {
    kit::SetCursor(0x0604, 0x0607);  // row 7, column 5, visible
    AddItems(items, DescRow);
    outcome.Result = picklist::RunPickList();
  });
  EXPECT_EQ(outcome.Result, 2);
  const std::vector<std::string> shown = {"Edit letters and reports", "", "More tools", ""};
  ASSERT_EQ(host->Waits.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i + 1));
    EXPECT_EQ(DescriptionRow(host->Waits[i]), RowWithDescription(shown[i]));
    EXPECT_TRUE(host->Waits[i].CursorHidden);
  }
  ExpectItem(host->Waits[2], 3, "Utilities", 2, Selected, SelectedHot);
  ExpectItem(host->Waits[2], 1, "Word processor", 2, Normal, NormalHot);
  EXPECT_EQ(DescriptionRow(machine), RowWithDescription(""));
  ExpectItem(machine, 2, "Spreadsheet", 2, Chosen, Chosen);
  EXPECT_EQ(machine.CursorColumn(), 5);
  EXPECT_EQ(machine.CursorRow(), 7);
  EXPECT_FALSE(machine.CursorHidden());
}

// The first run waits five seconds, or until a key arrives, then repaints
// row 1; later runs do not wait.
TEST_F(PickListTest, FirstRunWaitsFiveSeconds) {
  uint64_t firstStart = 0, secondStart = 0;
  RunWithKeys(
      {keys::Esc, keys::Esc},
      [&] {
        kit::PutText("Tolkar 1.0", 1, 1, 0x07);
        AddItems(Plain(Three), 0);
        firstStart = machine.Now();
        picklist::RunPickList();
        kit::PutText("Banner", 1, 1, 0x07);
        AddItems(Plain(Three), 0);
        secondStart = machine.Now();
        picklist::RunPickList();
      },
      true);
  ASSERT_EQ(host->Waits.size(), 2u);
  EXPECT_EQ(host->Waits[0].AtMs - firstStart, 5000u);
  for (int col = 1; col <= 80; ++col)
    EXPECT_EQ(host->Waits[0].Cell(col, 1), Fill << 8 | LightShade) << "column " << col;
  EXPECT_EQ(host->Waits[1].AtMs, secondStart);
  EXPECT_EQ(host->Waits[1].Text(1, 1, 6), "Banner");
}

TEST_F(PickListTest, FirstRunWaitEndsAtAKeyThatIsThenHandled) {
  uint64_t start = 0;
  uint8_t result = 0;
  RunWithKeys(
      {keys::Enter},
      [&] {
        AddItems(Plain(Three), 0);
        start = machine.Now();
        machine.ScheduleKey(start + 1200, keys::Down);
        result = picklist::RunPickList();
      },
      true);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(host->Waits.size(), 1u);
  EXPECT_EQ(host->Waits[0].AtMs - start, 1200u);
  EXPECT_EQ(host->Waits[0].Text(1, 1, 80), std::string(80, static_cast<char>(LightShade)));
  ExpectItem(host->Waits[0], 2, "Beta", 2, Selected, SelectedHot);
}

TEST_F(PickListTest, EmptyListEndsOnlyOnEsc) {
  Outcome outcome = RunList({}, {keys::Enter, keys::Down, keys::ForChar('a'), keys::Esc});
  EXPECT_EQ(outcome.Result, 0);
  EXPECT_EQ(outcome.Code, console::KeyEsc);
  EXPECT_EQ(host->KeysTyped(), 4u);
}

// A code left in KeyCode by an earlier dialog does not end the run when the
// first keystroke has no code of its own.
TEST_F(PickListTest, LeftoverCodeDoesNotEndTheRun) {
  struct Case {
    const char* Name;
    console::KeyType Leftover;
    std::vector<std::string> Texts;
    std::vector<uint16_t> Keys;
    uint8_t Result;
  };
  const std::vector<Case> cases = {
      {"Enter left over", console::KeyEnter, Three, {F11, keys::Esc}, 0},
      {"Esc left over", console::KeyEsc, Three, {F11, keys::Down, keys::Enter}, 2},
      {"Esc left over, no items", console::KeyEsc, {}, {F11, keys::Esc}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    uint8_t result = 255;
    RunWithKeys({c.Keys.begin(), c.Keys.end()}, [&] {
      AddItems(Plain(c.Texts), 0);
      Keyboard.KeyCode = c.Leftover;
      result = picklist::RunPickList();
    });
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(host->KeysTyped(), c.Keys.size());
  }
}

// Without memory for the copy of the description row the run goes on; the
// row keeps the last description shown.
TEST_F(PickListTest, DescriptionRowCopyFailing) {
  const std::vector<Item> items = {{"Alpha", "First"}, {"Beta", "Second"}};
  uint8_t result = 255;
  RunWithKeys({keys::Down, keys::Esc}, [&] {
    AddItems(items, DescRow);
    machine.FailHeapAfter(0);
    result = picklist::RunPickList();
    machine.ClearFaults();
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(host->Waits.size(), 2u);
  EXPECT_EQ(DescriptionRow(host->Waits[0]), RowWithDescription("First"));
  EXPECT_EQ(DescriptionRow(machine), RowWithDescription("Second"));
}

// An item that cannot be allocated is left out; the others keep their
// numbers, and a list never holds more items than it has hot letters.
TEST_F(PickListTest, ItemsLeftOut) {
  uint8_t withoutSecond = 0, ofTwentyOne = 0;
  RunWithKeys({keys::Down, keys::Enter, keys::Up, keys::Enter}, [&] {
    picklist::AddPickItem("Alpha", ItemColumn, static_cast<uint8_t>(RowOf(1)), "", 0);
    machine.FailHeapAfter(0);
    picklist::AddPickItem("Beta", ItemColumn, static_cast<uint8_t>(RowOf(2)), "", 0);
    machine.ClearFaults();
    picklist::AddPickItem("Gamma", ItemColumn, static_cast<uint8_t>(RowOf(3)), "", 0);
    withoutSecond = picklist::RunPickList();
    EXPECT_EQ(machine.Text(ItemColumn, RowOf(2), 6), std::string(6, ' '));

    for (uint8_t i = 1; i <= 21; ++i) picklist::AddPickItem("Item", 50, i, "", 0);
    ofTwentyOne = picklist::RunPickList();
    EXPECT_EQ(machine.Text(50, 21, 6), std::string(6, ' '));
  });
  EXPECT_EQ(withoutSecond, 3);
  EXPECT_EQ(ofTwentyOne, 20);
}

// A caller's text too long for an item is cut so that the trailing blank
// stays: it is the hot letter of an item that has no free letter, which
// can then not be chosen by a letter another item holds.
TEST_F(PickListTest, LongTextsKeepTheTrailingBlankForTheirHotLetter) {
  for (size_t length : {61u, 62u, 63u, 64u, 100u}) {
    SCOPED_TRACE("length " + std::to_string(length));
    const std::string shown = std::string(std::min<size_t>(length, picklist::MaxPickText), 'i');
    const int trailingBlank = static_cast<int>(shown.size()) + 2;
    Outcome outcome =
        RunList(Plain({"I", std::string(length, 'i')}), {keys::Down, keys::ForChar('i')});
    EXPECT_EQ(outcome.Result, 1);  // from item 2 the letter finds item 1
    ASSERT_EQ(host->Waits.size(), 2u);
    ExpectItem(host->Waits[1], 2, shown, trailingBlank, Selected, SelectedHot);
  }
}

// A hot letter past the right edge of the screen is not drawn (it used to
// wrap round to the left edge).
TEST_F(PickListTest, HotLettersPastTheRightEdgeAreClipped) {
  struct Case {
    uint8_t Column;
    int HotPos;  // of the second item, "Apple"
  };
  for (const Case& c : {Case{255, 3}, Case{254, 3}, Case{78, 3}}) {
    SCOPED_TRACE("column " + std::to_string(c.Column));
    RunWithKeys({keys::Esc}, [&] {
      picklist::AddPickItem("Alpha", ItemColumn, 4, "", 0);
      picklist::AddPickItem("Apple", c.Column, 6, "", 0);
      picklist::RunPickList();
    });
    const int hotColumn = c.Column + c.HotPos - 1;
    for (int col = 1; col <= 80; ++col) {
      uint16_t expected = 0x0720;
      if (col >= c.Column) {
        uint8_t ch = static_cast<uint8_t>(std::string(" Apple ")[col - c.Column]);
        expected = static_cast<uint16_t>((col == hotColumn ? NormalHot : Normal) << 8 | ch);
      }
      EXPECT_EQ(machine.Cell(col, 6), expected) << "column " << col;
    }
  }
}

// The mouse: a right click is Esc, the description follows a click, and the
// pointer shows at each wait without ever touching what the list draws.
TEST_F(PickListTest, RightClickIsEsc) {
  const std::vector<Item> items = {{"Alpha", "First"}, {"Beta", "Second"}};
  Outcome outcome = RunList(items, {Click(12, 6), RightClick(40, 20)}, DescRow);
  EXPECT_EQ(outcome.Result, 0);
  EXPECT_EQ(outcome.Code, console::KeyEsc);
  ExpectItem(machine, 2, "Beta", 2, Selected, SelectedHot);
  EXPECT_EQ(DescriptionRow(machine), RowWithDescription(""));
}

TEST_F(PickListTest, TheDescriptionFollowsAClickAndThePointerShowsAtEachWait) {
  const std::vector<Item> items = {{"Alpha", "First"}, {"Beta", "Second"}, {"Gamma", "Third"}};
  // The pointer stands on the bar of the item drawn next, and then on the
  // description row.
  machine.InstallMouse();
  machine.MoveMouse(12, 4);
  Outcome outcome =
      RunList(items, {Click(12, 8), Wheel(-1), Click(41, DescRow), keys::Enter}, DescRow, true);
  EXPECT_EQ(outcome.Result, 2);
  ASSERT_EQ(host->Waits.size(), 4u);
  const std::vector<std::string> shown = {"First", "Third", "Second", "Second"};
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i + 1));
    EXPECT_TRUE(host->Waits[i].PointerShown);
    // The pointer's own cell shows inverted colours; the rest is the row.
    std::vector<uint16_t> row = DescriptionRow(host->Waits[i]);
    std::vector<uint16_t> expected = RowWithDescription(shown[i]);
    if (i == 3) expected[40] = static_cast<uint16_t>((expected[40] & 0x77FF) ^ 0x7700);
    EXPECT_EQ(row, expected);
  }
  // The pointer stands on the a of " Gamma " under the bar.
  EXPECT_EQ(host->Waits[1].AttrAt(11, 8), SelectedHot);
  EXPECT_EQ(host->Waits[1].AttrAt(12, 8), (Selected & 0x77) ^ 0x77);
  EXPECT_EQ(machine.PointerCellTouches(), 0u);
  EXPECT_FALSE(machine.MousePointerShown());
  EXPECT_EQ(DescriptionRow(machine), RowWithDescription(""));
}

TEST_F(PickListTest, FirstRunWaitEndsAtAClickThatIsThenHandled) {
  uint64_t start = 0;
  uint8_t result = 0;
  machine.InstallMouse();
  RunWithKeys(
      {keys::Enter},
      [&] {
        AddItems(Plain(Three), 0);
        start = machine.Now();
        host->OnPoll = [&, clicked = false](vpc::VirtualPc& pc, size_t) mutable {
          if (clicked || pc.Now() != start + 1200) return;
          pc.ClickMouse(11, 8);
          clicked = true;
        };
        result = picklist::RunPickList();
      },
      true, true);
  EXPECT_EQ(result, 3);
  ASSERT_EQ(host->Waits.size(), 1u);
  EXPECT_EQ(host->Waits[0].AtMs - start, 1200u);
  EXPECT_EQ(host->Waits[0].Text(1, 1, 80), std::string(80, static_cast<char>(LightShade)));
  // The bar is on Gamma, with the pointer on its G.
  EXPECT_EQ(host->Waits[0].Text(10, 8, 7), " Gamma ");
  EXPECT_EQ(host->Waits[0].AttrAt(13, 8), Selected);
}

TEST_F(PickListTest, EmptyListEndsOnARightClick) {
  Outcome outcome = RunList({}, {Click(10, 4), Wheel(1), keys::Down, RightClick(1, 1)});
  EXPECT_EQ(outcome.Result, 0);
  EXPECT_EQ(outcome.Code, console::KeyEsc);
  EXPECT_EQ(host->KeysTyped(), 4u);
}

}  // namespace
