// The menu screen: the window's layout for every item count, the title on
// the frame, backdrop, footer and banner, the cascade of parent frames and
// the way back, type-ahead after Esc, and the short-memory rows.
#include "menus/menuscreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"
#include "tests/fixture.h"
#include "tests/key_wait_host.h"

namespace {

using testing_support::Lines;
using testing_support::ScreenShot;
namespace keys = vpc::keys;

constexpr uint8_t LightShade = 176;
// The start frame set: double horizontal, single vertical lines.
constexpr uint8_t TopLeft = 213, BottomLeft = 212, TopRight = 184, BottomRight = 190;
constexpr uint8_t TopEdge = 205, LeftEdge = 179;
// The colour state without parameters.
constexpr uint8_t Backdrop = 0x07, Footer = 0x07, Frame = 0x70, Window = 0x77, Normal = 0x71,
                  Selected = 0x47, Description = 0x0F, Chosen = 0x17;

// A menu file: title, items ("text,description") and one block per item.
std::string MenuFile(const std::string& title, const std::vector<std::string>& items,
                     const std::vector<std::vector<std::string>>& blocks = {}) {
  std::vector<std::string> lines = {title};
  lines.insert(lines.end(), items.begin(), items.end());
  for (const auto& block : blocks) {
    lines.push_back("");
    lines.insert(lines.end(), block.begin(), block.end());
  }
  return Lines(lines);
}

// Answers each wait with the next key, after calling `before` with the
// wait's number (from 0), so a test can act at a given moment.
class ScriptedHost : public testing_support::KeyWaitHost {
 public:
  ScriptedHost(std::vector<uint16_t> keys, std::function<void(vpc::VirtualPc&, size_t)> before)
      : KeyWaitHost(std::move(keys)), before_(std::move(before)) {}
  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    if (before_) before_(pc, Waits.size());
    KeyWaitHost::WaitForKeystroke(pc);
  }
  // The screen at the first pause: the first menu during its banner wait.
  std::vector<ScreenShot> Pauses;
  void PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) override {
    if (Pauses.empty()) Pauses.push_back(testing_support::TakeScreenShot(pc));
    KeyWaitHost::PassTime(pc, milliseconds);
  }

 private:
  std::function<void(vpc::VirtualPc&, size_t)> before_;
};

class MenuScreenTest : public testing_support::ProgramTest {
 protected:
  // Runs "go" with keys answering the waits; returns the host for its shots.
  ScriptedHost& RunMenus(std::vector<uint16_t> keys,
                         std::function<void(vpc::VirtualPc&, size_t)> before = {}) {
    host_ = std::make_unique<ScriptedHost>(std::move(keys), std::move(before));
    machine.SetHost(host_.get());
    EXPECT_EQ(RunProgram("go"), 0);
    return *host_;
  }

 private:
  std::unique_ptr<ScriptedHost> host_;
};

struct LayoutRow {
  int Items, FirstRow, Step, FrameTop, FrameBottom, DescriptionRow;
};

const LayoutRow LayoutTable[] = {
    {0, 13, 0, 11, 15, 16}, {1, 12, 2, 10, 14, 17}, {2, 11, 2, 9, 15, 18}, {3, 10, 2, 8, 16, 19},
    {4, 9, 2, 7, 17, 20},   {5, 8, 2, 6, 18, 21},   {6, 7, 2, 5, 19, 22},  {7, 6, 2, 4, 20, 23},
    {8, 5, 2, 3, 21, 23},   {9, 8, 1, 6, 18, 20},   {10, 7, 1, 5, 18, 20}, {11, 7, 1, 5, 19, 21},
    {12, 6, 1, 4, 19, 21},  {13, 6, 1, 4, 20, 22},  {14, 5, 1, 3, 20, 22}, {15, 5, 1, 3, 21, 23},
    {16, 4, 1, 2, 21, 23},  {17, 4, 1, 3, 21, 23},  {18, 3, 1, 2, 21, 23},
};

TEST_F(MenuScreenTest, LayoutForEveryItemCount) {
  // Title and items of six characters: window columns 34 to 47, frame 35 to 46.
  for (const LayoutRow& row : LayoutTable) {
    SCOPED_TRACE(std::to_string(row.Items) + " items");
    std::vector<std::string> items;
    for (int i = 0; i < row.Items; ++i)
      items.push_back(std::string("Item ") + char('A' + i) + ",Desc " + char('A' + i));
    WriteProgramFile("TOLKAR.TXT", MenuFile("Choose", items));
    const ScreenShot menu = RunMenus({keys::Esc}).Waits.at(0);

    EXPECT_EQ(menu.CharAt(35, row.FrameTop), TopLeft);
    EXPECT_EQ(menu.CharAt(46, row.FrameTop), TopRight);
    EXPECT_EQ(menu.CharAt(35, row.FrameBottom), BottomLeft);
    EXPECT_EQ(menu.CharAt(46, row.FrameBottom), BottomRight);
    EXPECT_EQ(menu.Cell(34, row.FrameTop), Window << 8 | ' ');
    EXPECT_EQ(menu.Cell(47, row.FrameBottom), Window << 8 | ' ');
    EXPECT_EQ(menu.CharAt(35, row.FrameTop - 1), LightShade);
    EXPECT_EQ(menu.CharAt(35, row.FrameBottom + 1), LightShade);
    for (int i = 0; i < row.Items; ++i) {
      const int itemRow = row.FirstRow + i * row.Step;
      EXPECT_EQ(menu.Text(38, itemRow, 6), std::string("Item ") + char('A' + i)) << itemRow;
      if (row.Step == 2 && i + 1 < row.Items) {
        EXPECT_EQ(menu.Text(38, itemRow + 1, 6), "      ");
      }
    }
    if (row.Items > 0) {
      EXPECT_EQ(menu.Text(37, row.DescriptionRow, 8), " Desc A ");
      EXPECT_EQ(menu.AttrAt(37, row.DescriptionRow), Description);
    }
    // The frame touches the items only for 17 and 18 of them.
    const bool touches = row.Items >= 17;
    EXPECT_EQ(row.FirstRow - row.FrameTop == 1, touches);
  }
}

// An empty first line: no title and no items (count -1), shown as the
// window of a menu without items; only Esc leaves it.
TEST_F(MenuScreenTest, AnEmptyTitleLineShowsAnEmptyWindow) {
  WriteProgramFile("TOLKAR.TXT", Lines({"", "Item", "", "ECHO"}));
  const std::vector<ScreenShot> waits = RunMenus({keys::Enter, keys::Down, keys::Esc}).Waits;
  ASSERT_EQ(waits.size(), 3u);
  const ScreenShot& menu = waits[0];
  EXPECT_EQ(menu.CharAt(38, 11), TopLeft);  // W = 0: window columns 37 to 44
  EXPECT_EQ(menu.CharAt(43, 15), BottomRight);
  EXPECT_EQ(menu.Text(39, 13, 4), "    ");
  EXPECT_TRUE(waits[2].Cells == menu.Cells);
  EXPECT_TRUE(machine.KeyboardRing().empty());
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("TOLKAR$$.BAT")));
}

TEST_F(MenuScreenTest, TheWorkedWindowOfThreeItems) {
  WriteProgramFile("TOLKAR.TXT", MenuFile("Main Menu", {"Word processor,Edit letters and reports",
                                                        "Spreadsheet", "Utilities,More tools"}));
  const ScreenShot menu = RunMenus({keys::Esc}).Waits.at(0);

  // Window columns 30 to 51, rows 8 to 16; frame on columns 31 and 50.
  for (int row = 8; row <= 16; ++row) {
    EXPECT_EQ(menu.CharAt(29, row), LightShade) << row;
    EXPECT_EQ(menu.Cell(30, row), Window << 8 | ' ') << row;
    EXPECT_EQ(menu.Cell(51, row), Window << 8 | ' ') << row;
    EXPECT_EQ(menu.CharAt(52, row), LightShade) << row;
  }
  EXPECT_EQ(menu.Cell(31, 8), Frame << 8 | TopLeft);
  EXPECT_EQ(menu.Cell(50, 16), Frame << 8 | BottomRight);
  EXPECT_EQ(menu.Cell(31, 12), Frame << 8 | LeftEdge);
  EXPECT_EQ(menu.CharAt(30, 7), LightShade);
  EXPECT_EQ(menu.CharAt(30, 17), LightShade);
  // The title centred on the top edge, a blank either side.
  EXPECT_EQ(menu.Text(32, 8, 18), "\xCD\xCD\xCD Main Menu \xCD\xCD\xCD\xCD");
  EXPECT_EQ(menu.AttrAt(35, 8), Frame);
  // Items on rows 10, 12 and 14, their bars from column 33 to 48.
  EXPECT_EQ(menu.Text(33, 10, 16), " Word processor ");
  EXPECT_EQ(menu.Text(33, 12, 16), " Spreadsheet    ");
  EXPECT_EQ(menu.Text(33, 14, 16), " Utilities      ");
  EXPECT_EQ(menu.AttrAt(33, 10), Selected);
  EXPECT_EQ(menu.AttrAt(48, 10), Selected);
  EXPECT_EQ(menu.AttrAt(48, 12), Normal);
  EXPECT_EQ(menu.Cell(49, 12), Window << 8 | ' ');
  EXPECT_EQ(menu.Cell(32, 12), Window << 8 | ' ');
  for (int row : {9, 11, 13, 15}) EXPECT_EQ(menu.Text(32, row, 18), std::string(18, ' ')) << row;
  // The description on row 19.
  const std::string description = " Edit letters and reports ";
  EXPECT_EQ(menu.Text(41 - int(description.size()) / 2, 19, int(description.size())), description);
  // The footer on row 25, columns 6 to 75; the rest of the row blank.
  EXPECT_EQ(menu.Text(6, 25, 70), menus::MenuFooter);
  EXPECT_EQ(menu.Text(6, 25, 14), " Select with \x18");
  EXPECT_EQ(menu.Text(62, 25, 14), "<Esc> to exit ");
  EXPECT_EQ(menu.AttrAt(6, 25), Footer);
  EXPECT_EQ(menu.AttrAt(75, 25), Footer);
  for (int col : {1, 5, 76, 80}) EXPECT_EQ(menu.Cell(col, 25), Backdrop << 8 | ' ') << col;
  EXPECT_EQ(menu.Cell(1, 24), Backdrop << 8 | LightShade);
}

TEST_F(MenuScreenTest, ATitleWiderThanTheItemsWidensTheBars) {
  WriteProgramFile("TOLKAR.TXT", MenuFile("A much wider title", {"One,first", "Two"}));
  const ScreenShot menu = RunMenus({keys::Esc}).Waits.at(0);
  // W = 18: window columns 28 to 53, bars of 20 cells from column 31.
  EXPECT_EQ(menu.CharAt(29, 9), TopLeft);
  EXPECT_EQ(menu.CharAt(52, 9), TopRight);
  EXPECT_EQ(menu.Text(31, 9, 20), " A much wider title ");
  EXPECT_EQ(menu.Text(31, 13, 20), " Two" + std::string(16, ' '));
  EXPECT_EQ(menu.AttrAt(50, 13), Normal);
  EXPECT_EQ(menu.AttrAt(50, 11), Selected);
  EXPECT_EQ(menu.AttrAt(51, 13), Window);
}

TEST_F(MenuScreenTest, LongTitlesLoseTheirTrailingBlank) {
  // 59 characters: the blank behind is cut; 60: the last character too.
  struct Case {
    int Length, FrameLeft, FrameRight;
  };
  for (const Case& c : {Case{59, 9, 73}, Case{60, 8, 73}}) {
    SCOPED_TRACE(c.Length);
    WriteProgramFile("TOLKAR.TXT", MenuFile(std::string(c.Length, 'T'), {"x"}));
    const ScreenShot menu = RunMenus({keys::Esc}).Waits.at(0);
    EXPECT_EQ(menu.CharAt(c.FrameLeft, 10), TopLeft);
    EXPECT_EQ(menu.CharAt(c.FrameRight, 10), TopRight);
    EXPECT_EQ(menu.Text(11, 10, 60), " " + std::string(59, 'T'));
    EXPECT_EQ(menu.CharAt(10, 10), TopEdge);
    EXPECT_EQ(menu.CharAt(71, 10), TopEdge);
  }
}

TEST_F(MenuScreenTest, TheBannerShowsOnTheFirstMenuOnly) {
  WriteProgramFile("TOLKAR.TXT", MenuFile("Main", {"Sub"}, {{"^SUB.TXT"}}));
  WriteProgramFile("SUB.TXT", MenuFile("Sub", {"Leaf"}, {{"ECHO"}}));
  ScriptedHost& host = RunMenus({keys::Enter, keys::Esc, keys::Esc});
  ASSERT_EQ(host.Pauses.size(), 1u);
  const ScreenShot& banner = host.Pauses[0];
  EXPECT_EQ(banner.Row(1), "Tolkar 1.0" + std::string(70, ' '));
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(banner.AttrAt(col, 1), Backdrop) << col;
  EXPECT_EQ(banner.Cell(1, 2), Backdrop << 8 | LightShade);

  ASSERT_EQ(host.Waits.size(), 3u);
  const std::string shade(80, char(LightShade));
  EXPECT_EQ(host.Waits[0].Row(1), shade);                         // gone after the first wait
  EXPECT_EQ(host.Waits[1].Text(66, 1, 15), shade.substr(0, 15));  // the submenu
  EXPECT_EQ(host.Waits[2].Row(1), shade);                         // the top menu again
}

// The menu of level L (files TOLKAR.TXT, M2.TXT ... M12.TXT): a title of 14
// characters and one item that opens the next level; level 11's has 18
// items, so that its frame copy is cut at row 24 as well as at column 80.
std::string LevelTitle(int level) {
  char title[16];
  std::snprintf(title, sizeof title, "Level %02d menu.", level);
  return title;
}

std::string LevelFileName(int level) {
  return level == 1 ? "TOLKAR.TXT" : "M" + std::to_string(level) + ".TXT";
}

class CascadeTest : public MenuScreenTest {
 protected:
  void WriteLevels(int deepest) {
    for (int level = 1; level <= deepest; ++level) {
      std::vector<std::string> items = {"Deeper"};
      if (level == 11)
        for (int i = 2; i <= 18; ++i) items.push_back("Item " + std::to_string(i));
      WriteProgramFile(LevelFileName(level),
                       MenuFile(LevelTitle(level), items, {{"^" + LevelFileName(level + 1)}}));
    }
  }
  // The title on a one-item menu's frame (rows 10 to 14, frame from column 31).
  static std::string TitleShown(const ScreenShot& shot) { return shot.Text(33, 10, 16); }
};

TEST_F(CascadeTest, DownToLevelTwelveAndBackWithEveryScreenRestored) {
  WriteLevels(12);
  std::vector<uint16_t> keys(11, keys::Enter);
  keys.insert(keys.end(), 12, keys::Esc);
  const std::vector<ScreenShot> waits = RunMenus(keys).Waits;
  ASSERT_EQ(waits.size(), 23u);

  // On the way down each level's window is centred by its own layout.
  for (int level : {1, 2, 12})
    EXPECT_EQ(TitleShown(waits[level - 1]), " " + LevelTitle(level) + " ");

  // Twelve deep, level L's frame stands at column 7L - 6, row L, with the
  // chosen item in the chosen-item attribute.
  const ScreenShot& deepest = waits[11];
  for (int level = 1; level <= 11; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const int col = 7 * level - 6;
    EXPECT_EQ(deepest.CharAt(col, level), TopLeft);
    const std::string title = " " + LevelTitle(level) + " ";
    const int shown = std::min<int>(int(title.size()), 81 - (col + 2));
    EXPECT_EQ(deepest.Text(col + 2, level, shown), title.substr(0, shown));
    const int itemRow = level == 11 ? level + 1 : level + 2;
    EXPECT_EQ(deepest.Cell(col + 2, itemRow), Chosen << 8 | ' ');
    EXPECT_EQ(deepest.Text(col + 3, itemRow, 4), "Deep");  // the next frame covers the rest
  }
  // Level 11's copy: cut at column 80 (the title runs off) and at row 24.
  EXPECT_EQ(deepest.Text(73, 11, 8), " Level 1");
  for (int row = 12; row <= 24; ++row) EXPECT_EQ(deepest.CharAt(71, row), LeftEdge) << row;
  EXPECT_EQ(deepest.Row(25), waits[0].Row(25));  // the footer row stays free
  EXPECT_EQ(deepest.CharAt(80, 12), ' ');
  EXPECT_EQ(deepest.AttrAt(80, 12), Chosen);

  // On the way back every level is shown exactly as it was on the way down.
  for (int level = 1; level <= 11; ++level)
    EXPECT_TRUE(waits[23 - level].Cells == waits[level - 1].Cells) << "level " << level;
}

TEST_F(CascadeTest, EscFromTheFirstSubmenuDropsTypeAheadAndDeeperOnesKeepIt) {
  WriteLevels(4);
  struct Case {
    const char* Name;
    std::vector<uint16_t> TypedAhead;
    int LevelAtTheWait;  // 0: no wait, the program has ended
    std::vector<uint16_t> RingAfter;
  };
  const Case cases[] = {
      // The second Esc is typed ahead of the way back to the top: dropped.
      {"FirstSubmenu", {keys::Enter, keys::Esc, keys::Esc}, 1, {}},
      // From level 3 to 2 nothing is dropped; from 2 to 1 the third Esc is.
      {"DeeperSubmenu", {keys::Enter, keys::Enter, keys::Esc, keys::Esc, keys::Esc}, 1, {}},
      {"DeeperSubmenuOnly", {keys::Enter, keys::Enter, keys::Esc}, 2, {}},
      // Esc on the top menu discards nothing.
      {"TopMenu", {keys::Esc, keys::Enter, keys::Down}, 0, {keys::Enter, keys::Down}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (uint16_t key : c.TypedAhead) machine.TypeKey(key);
    ScriptedHost& host = RunMenus({keys::Esc, keys::Esc});
    if (c.LevelAtTheWait == 0) {
      EXPECT_TRUE(host.Waits.empty());
    } else {
      ASSERT_FALSE(host.Waits.empty());
      EXPECT_EQ(TitleShown(host.Waits[0]), " " + LevelTitle(c.LevelAtTheWait) + " ");
    }
    EXPECT_EQ(machine.KeyboardRing(), c.RingAfter);
    while (!machine.KeyboardRing().empty()) machine.ReadKeystroke();
  }
}

// Short memory: one copy fails, and the screen shows it as described; the
// same run with enough memory for comparison.
//   TOLKAR.TXT: window columns 30 to 51, rows 8 to 16; item 1 opens SUB.TXT.
//   SUB.TXT: frame columns 37 to 45, rows 10 to 14; its item opens SUB2.TXT.
//   SUB2.TXT: frame columns 36 to 45, rows 3 to 21.
struct CellWanted {
  size_t Wait;
  int Col, Row;
  uint8_t Short, Enough;  // the character there
};

struct ShortMemoryCase {
  const char* Name;
  std::vector<uint16_t> Keys;
  // The failing request is armed at this wait (NoWait: before the run), after
  // Successes more requests have succeeded.
  size_t ArmAtWait;
  uint64_t Successes;
  std::vector<CellWanted> Cells;
  std::pair<size_t, size_t> SameScreens;  // with short memory
};

constexpr size_t NoWait = SIZE_MAX;

const ShortMemoryCase ShortMemoryCases[] = {
    // Three pick items are made first, then the copy under the window: the
    // old window stays visible under the cascade.
    {"NoWindowUnder",
     {keys::Enter, keys::Esc, keys::Esc},
     NoWait,
     3,
     {{0, 34, 10, 'W', 'W'}, {1, 1, 1, TopLeft, TopLeft}, {1, 31, 8, TopLeft, LightShade}},
     {0, 2}},
    // The frame copy is the first request after the choice: no cascade, the
    // submenu over the parent's window, the parent redrawn over it.
    {"NoFrameCopy",
     {keys::Enter, keys::Esc, keys::Esc},
     0,
     0,
     {{1, 1, 1, LightShade, TopLeft},
      {1, 31, 8, TopLeft, LightShade},
      {1, 37, 10, TopLeft, TopLeft}},
     {0, 2}},
    // The frame copy (two requests) succeeds, the level screen fails: the
    // cascade is pasted, and the way back to SUB.TXT restores nothing.
    {"NoLevelScreen",
     {keys::Enter, keys::Enter, keys::Esc, keys::Esc, keys::Esc},
     1,
     2,
     {{2, 8, 2, TopLeft, TopLeft},
      {3, 8, 2, TopLeft, ' '},
      {3, 36, 3, TopLeft, LightShade},
      {3, 37, 10, TopLeft, TopLeft}},
     {0, 4}},
};

class ShortMemoryTest : public MenuScreenTest,
                        public ::testing::WithParamInterface<ShortMemoryCase> {};

TEST_P(ShortMemoryTest, TheScreenShowsWhichCopyFailed) {
  const ShortMemoryCase& c = GetParam();
  WriteProgramFile("TOLKAR.TXT",
                   MenuFile("Main Menu", {"Word processor,Edit", "Spreadsheet", "Utilities"},
                            {{"^SUB.TXT"}, {"CALC"}, {"ECHO"}}));
  WriteProgramFile("SUB.TXT", MenuFile("Sub", {"X,desc"}, {{"^SUB2.TXT"}}));
  WriteProgramFile("SUB2.TXT", MenuFile("Deep", {"A", "B", "C", "D", "E", "F", "G", "H"}));

  for (bool shortOfMemory : {false, true}) {
    SCOPED_TRACE(shortOfMemory ? "short of memory" : "enough memory");
    machine.ClearFaults();
    if (shortOfMemory && c.ArmAtWait == NoWait) machine.FailHeapAfter(c.Successes, 1);
    auto arm = [&](vpc::VirtualPc& pc, size_t wait) {
      if (shortOfMemory && wait == c.ArmAtWait) pc.FailHeapAfter(c.Successes, 1);
    };
    const std::vector<ScreenShot> waits = RunMenus(c.Keys, arm).Waits;
    ASSERT_EQ(waits.size(), c.Keys.size());
    for (const CellWanted& cell : c.Cells)
      EXPECT_EQ(waits[cell.Wait].CharAt(cell.Col, cell.Row),
                shortOfMemory ? cell.Short : cell.Enough)
          << "wait " << cell.Wait << " column " << cell.Col << " row " << cell.Row;
    if (shortOfMemory) {
      EXPECT_TRUE(waits[c.SameScreens.first].Cells == waits[c.SameScreens.second].Cells);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MenuScreen, ShortMemoryTest, ::testing::ValuesIn(ShortMemoryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
