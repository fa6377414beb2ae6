/*
 * Checks how a menu file's text becomes the shared Menu state: title, item texts and descriptions,
 * then one command block per item. The tests write small files into the program directory and
 * drive the loader inside Run in the order it needs: StartMenuState, LoadMenu, then SkipToBlock
 * and ReadBlockLine, with the file closed before another load. A table covers odd line endings,
 * cuts and missing parts; further tests follow caret lines into submenu files. The last tests
 * expect the program to end from within a load or a block read, after a box that waits for one
 * key.
 */
#include "menus/menufile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/identity.h"
#include "host/vpc/virtual_pc.h"
#include "screen/textfile.h"
#include "tests/fixture.h"
#include "tests/key_wait_host.h"

namespace {

using menus::Menu;
using testing_support::Lines;
using Block = std::vector<std::string>;

std::vector<std::string> NumberedItems(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Item " + std::to_string(i));
  return lines;
}

// Title, `count` items and then `after` exactly as given. An `after` that opens with an empty line
// ends the item list; an empty one makes the file stop right behind the last item.
std::string MenuWithItems(int count, const std::string& after) {
  std::vector<std::string> lines = {"Title"};
  for (const std::string& item : NumberedItems(count)) lines.push_back(item);
  return Lines(lines) + after;
}

// An item line split at its first comma: "Games, play a game, or two" gives the text "Games" and
// the description " play a game, or two", blank and second comma kept.
struct Item {
  std::string Text;
  std::string Description;
};

std::vector<Item> NumberedMenuItems(int count) {
  std::vector<Item> items;
  for (const std::string& text : NumberedItems(count)) items.push_back({text, ""});
  return items;
}

// One menu file and the state expected from it. Count is 0 for a title without items and -1 when
// the first line is empty. Widest is the longest of the title and the item texts, with
// descriptions left out: 14 in WorkedExample, for "Word processor".
struct MenuCase {
  const char* Name;
  std::string File;
  std::string Title;
  int Count;
  std::vector<Item> Items;
  uint16_t Widest;
  // An item whose block is missing from the file still has an entry here, an empty one.
  std::vector<Block> Blocks;  // one per item
};

// The cut at 60 comes before the split at the comma. Here 58 letters, the comma and "d" fill the
// 60, so the description shrinks to "d".
const std::string Long60 = std::string(58, 'a') + ",desc";
// The comma stands behind the 60th character, so the cut removes it and the item has no
// description at all.
const std::string Long65 = std::string(65, 'b') + ",never seen";
// Without carriage returns nothing ends a line, so all 24 characters become the title. The text
// has to stay within 60 characters, or the title would be cut and no longer equal it.
const std::string LfOnly = "Main Menu\nWord\nCalc\n\nWP\n";

// Character 0x1A ends the file wherever it stands, so the text before it still counts as a last
// line. In CtrlZInTheItemList the literal is split after \x1a because the C that follows would
// otherwise be read as another hex digit.
const std::vector<MenuCase> MenuCases = {
    {"WorkedExample",
     Lines({"Main Menu", "Word processor,Edit letters and reports", "Spreadsheet",
            "Utilities,More tools", "", "CD \\WP", "WP", "", "CD \\CALC", "CALC", ""}) +
         "^util.txt",
     "Main Menu",
     3,
     {{"Word processor", "Edit letters and reports"},
      {"Spreadsheet", ""},
      {"Utilities", "More tools"}},
     14,
     {{"CD \\WP", "WP"}, {"CD \\CALC", "CALC"}, {"^util.txt"}}},
    {"CommaInTitle",
     Lines({"Tools,not shown", "A", "", "RUN A"}),
     "Tools",
     1,
     {{"A", ""}},
     5,
     {{"RUN A"}}},
    {"LineStartingWithCommaEndsTheList",
     Lines({"T", "Alpha,first", ",dropped", "RUN ALPHA", "", "NEVER READ"}),
     "T",
     1,
     {{"Alpha", "first"}},
     5,
     {{"RUN ALPHA"}}},
    {"BlanksAreText",
     Lines({"T", "   ", "Games, play a game, or two", "", "CD \\X", "  ", "RUN", "", "PLAY"}),
     "T",
     2,
     {{"   ", ""}, {"Games", " play a game, or two"}},
     5,
     {{"CD \\X", "  ", "RUN"}, {"PLAY"}}},
    {"ItemLinesCutAt60",
     Lines({std::string(70, 'T'), Long60, Long65, ""}),
     std::string(60, 'T'),
     2,
     {{std::string(58, 'a'), "d"}, {std::string(60, 'b'), ""}},
     60,
     {{}, {}}},
    {"BlockLinesCutAt80",
     Lines({"T", "A", "", std::string(100, 'x'), "yyyyy"}),
     "T",
     1,
     {{"A", ""}},
     1,
     {{std::string(80, 'x'), "yyyyy"}}},
    {"EighteenItemsThenEmptyLine", MenuWithItems(18, Lines({"", "RUN 1"})), "Title", 18,
     NumberedMenuItems(18), 7,
     [] {
       // Only item 1 has a block in the file; the other seventeen must read as empty.
       std::vector<Block> blocks(18);
       blocks[0] = {"RUN 1"};
       return blocks;
     }()},
    {"EighteenItemsThenEndOfFile", MenuWithItems(18, ""), "Title", 18, NumberedMenuItems(18), 7,
     std::vector<Block>(18)},
    {"NoEmptyLineAfterLastItem",
     "T\r\nAlpha\r\nBeta",
     "T",
     2,
     {{"Alpha", ""}, {"Beta", ""}},
     5,
     {{}, {}}},
    {"FewerBlocksThanItems",
     Lines({"T", "A", "B", "C", "", "RUN A"}),
     "T",
     3,
     {{"A", ""}, {"B", ""}, {"C", ""}},
     1,
     {{"RUN A"}, {}, {}}},
    {"CtrlZInTheItemList",
     "T\r\nA\r\nB\x1a"
     "C\r\n\r\nRUN\r\n",
     "T",
     2,
     {{"A", ""}, {"B", ""}},
     1,
     {{}, {}}},
    {"CtrlZInABlock",
     "T\r\nA\r\n\r\nRUN1\r\nRUN2\x1aRUN3\r\n",
     "T",
     1,
     {{"A", ""}},
     1,
     {{"RUN1", "RUN2"}}},
    {"LineFeedsAloneAreText", LfOnly, LfOnly, 0, {}, static_cast<uint16_t>(LfOnly.size()), {}},
    {"TitleWithoutItems", "Just a title", "Just a title", 0, {}, 12, {}},
    {"EmptyFirstLine", Lines({"", "A", "", "RUN"}), "", -1, {}, 0, {}},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of MenuCase. Failures
// then show the case's name instead of a dump of the struct.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.Name; }

class MenuReadTest : public testing_support::ProgramTest,
                     public ::testing::WithParamInterface<MenuCase> {};

// Collects the blocks inside Run and compares after it, since Menu is global and keeps what the
// last load put there.
TEST_P(MenuReadTest, TitleItemsAndBlocks) {
  const MenuCase& c = GetParam();
  WriteProgramFile("TOLKAR.TXT", c.File);
  std::vector<Block> blocks;
  Run([&] {
    menus::StartMenuState();
    for (int item = 1; item <= c.Count; ++item) {
      // Loaded afresh for each item, because SkipToBlock counts from the first block, where
      // LoadMenu leaves the file.
      menus::LoadMenu();
      menus::SkipToBlock(static_cast<uint16_t>(item));
      Block block;
      // An empty line stands for the end of the block and for the end of the file alike. The limit
      // of 50 lines stops the loop should the reader never deliver one.
      for (menus::ReadBlockLine(); !Menu.BlockLine.Empty() && block.size() < 50;
           menus::ReadBlockLine())
        block.push_back(Menu.BlockLine.CStr());
      blocks.push_back(block);
      Menu.MenuFile.Close();
      ASSERT_EQ(rt::IOResult(), 0);
    }
    // Sets the state compared below, also for counts of 0 and -1, where the loop above does not
    // run.
    menus::LoadMenu();
  });

  EXPECT_EQ(Menu.ItemText[0].CStr(), c.Title);
  EXPECT_EQ(Menu.MenuItemCount, c.Count);
  EXPECT_EQ(Menu.WidestText, c.Widest);
  // Checks the table against itself before its items are walked. A count of -1 is taken as 0, as
  // the cast would turn it into a huge number.
  ASSERT_EQ(c.Items.size(), static_cast<size_t>(c.Count < 0 ? 0 : c.Count));
  for (size_t i = 0; i < c.Items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    // Slot 0 holds the title, so item i of the table is found at i + 1.
    EXPECT_EQ(Menu.ItemText[i + 1].CStr(), c.Items[i].Text);
    EXPECT_EQ(Menu.ItemDescription[i + 1].CStr(), c.Items[i].Description);
  }
  EXPECT_EQ(blocks, c.Blocks);
}

INSTANTIATE_TEST_SUITE_P(MenuFiles, MenuReadTest, ::testing::ValuesIn(MenuCases),
                         [](const auto& info) { return std::string(info.param.Name); });

class MenuFileTest : public testing_support::ProgramTest {};

// The file after LoadMenu stands at the first command block.
TEST_F(MenuFileTest, LoadMenuLeavesTheFileAtTheFirstBlock) {
  // The line starting with a comma ends the list as an empty line would and is used up by it, so
  // the next line read is already the block's first.
  WriteProgramFile("TOLKAR.TXT", Lines({"T", "A", "B", ",gone", "FIRST BLOCK"}));
  Run([] {
    menus::StartMenuState();
    menus::LoadMenu();
    EXPECT_TRUE(Menu.MenuFile.IsOpen());
    menus::ReadBlockLine();
    EXPECT_EQ(Menu.BlockLine, "FIRST BLOCK");
  });
}

// The name is what follows the caret, in capitals and cut to 12 characters: "averylongname.txt"
// becomes "AVERYLONGNAM". A blank behind the caret is kept, and a caret alone is still a submenu
// line, with an empty name.
TEST_F(MenuFileTest, SubmenuNames) {
  struct Case {
    const char* Line;
    bool Submenu;
    const char* Name;
  };
  const std::vector<Case> cases = {
      {"^util.txt", true, "UTIL.TXT"},
      {"^ util.txt", true, " UTIL.TXT"},
      {"^averylongname.txt", true, "AVERYLONGNAM"},
      {"^", true, ""},
      {"CD \\UTIL", false, nullptr},
      {"", false, nullptr},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Line);
      EXPECT_EQ(menus::IsSubmenuLine(c.Line), c.Submenu);
      // Name is null for lines that open no submenu, so it must not be compared for them.
      if (c.Submenu) {
        EXPECT_EQ(menus::SubmenuName(c.Line), c.Name);
      }
    }
  });
}

// A submenu's name, as its parent's block gives it, finds its file in the
// program directory.
TEST_F(MenuFileTest, SubmenuFilesAreFoundByTheirNames) {
  struct Case {
    const char* Line;
    const char* HostFile;
  };
  for (const Case& c :
       {Case{"^util.txt", "util.txt"}, Case{"^averylongname.txt", "AVERYLONGNAM"}}) {
    SCOPED_TRACE(c.Line);
    WriteProgramFile("TOLKAR.TXT", Lines({"Main", "Utilities", "", c.Line}));
    WriteProgramFile(c.HostFile, Lines({"Tools", "Backup"}));
    Run([] {
      menus::StartMenuState();
      menus::LoadMenu();
      menus::SkipToBlock(1);
      menus::ReadBlockLine();
      ASSERT_TRUE(menus::IsSubmenuLine(Menu.BlockLine));
      Menu.MenuFile.Close();
      ASSERT_EQ(rt::IOResult(), 0);
      // Level and name go in before the load, which opens the file named for the current level.
      Menu.MenuLevel = 2;
      Menu.MenuFileName[2] = menus::SubmenuName(Menu.BlockLine);
      menus::LoadMenu();
      EXPECT_EQ(Menu.ItemText[0], "Tools");
      EXPECT_EQ(Menu.MenuItemCount, 1);
    });
  }
}

// The nineteenth item alone is enough for the refusal, whether the file ends there or goes on.
// LoadMenu then does not come back: after the box and one key the program ends with exit code 0.
TEST_F(MenuFileTest, NineteenItemsAreRefused) {
  for (const std::string& after : {std::string(), Lines({"Item 20", "", "RUN"})}) {
    WriteProgramFile("TOLKAR.TXT", MenuWithItems(19, after));
    testing_support::KeyWaitHost host({vpc::keys::Esc});
    machine.SetHost(&host);
    // Both rounds share one machine and its log of tones, so only a tone added in this round
    // counts.
    size_t tonesBefore = machine.Tones().size();
    bool returned = false;
    std::optional<uint8_t> exitCode = Run([&] {
      // The box text begins with the program's name, which has to be set before the load that
      // shows it.
      console::Program.ProgramName = console::DisplayName;
      menus::StartMenuState();
      menus::LoadMenu();
      returned = true;
    });
    // The host lives only for this round, so the machine must let go of it first.
    machine.SetHost(nullptr);
    EXPECT_FALSE(returned);
    EXPECT_EQ(exitCode, std::optional<uint8_t>(0));
    ASSERT_EQ(host.Waits.size(), 1u);
    EXPECT_TRUE(host.Waits[0].Shows("Tolkar does not accept more than 18 menu items."));
    EXPECT_GT(machine.Tones().size(), tonesBefore);
  }
}

// A file that cannot be read ends the program after the file error box,
// which names the file by its full path.
struct FileErrorCase {
  const char* Name;
  bool WriteTopMenu;
  const char* FailingRead;  // reads of this file fail from the start
  const char* Submenu;      // the top menu's first block opens it
  bool FailInBlocks;        // reads fail once the item list is read
  const char* Path;
  // False when the first LoadMenu already ends the program, true when the failure comes later, in
  // a submenu or in the blocks.
  bool TopMenuLoads;
};

void PrintTo(const FileErrorCase& c, std::ostream* out) { *out << c.Name; }

class MenuFileErrorTest : public testing_support::ProgramTest,
                          public ::testing::WithParamInterface<FileErrorCase> {};

TEST_P(MenuFileErrorTest, EndsTheProgramAfterTheFileErrorBox) {
  const FileErrorCase& c = GetParam();
  // Present in every case, so "^ util.txt" fails because of its blank and not for want of a
  // similar file.
  WriteProgramFile("util.txt", Lines({"Tools", "Backup"}));
  // The first block is longer than the read buffer, so that reading past
  // it needs the disk again.
  if (c.WriteTopMenu)
    WriteProgramFile("TOLKAR.TXT",
                     Lines({"Main", "One", "Two", "", c.Submenu ? c.Submenu : "RUN"}) +
                         Lines(std::vector<std::string>(20, std::string(60, 'z'))) +
                         Lines({"", "RUN TWO"}));
  // Armed before the run, so that the very first load meets the failure.
  if (c.FailingRead) machine.FailReadsOf(c.FailingRead);

  testing_support::KeyWaitHost host({vpc::keys::Esc});
  machine.SetHost(&host);
  bool returned = false;
  bool topMenuLoaded = false;
  std::optional<uint8_t> exitCode = Run([&] {
    menus::StartMenuState();
    menus::LoadMenu();
    topMenuLoaded = true;
    if (c.FailInBlocks) {
      // Armed only after the load, so lines already in the buffer can still be read. The first
      // block has 21 lines, over 1200 characters, and 30 reads go well past it, which forces a
      // disk read that fails.
      machine.FailReadsOf("TOLKAR.TXT");
      for (int line = 0; line < 30; ++line) menus::ReadBlockLine();
    }
    if (c.Submenu) {
      menus::ReadBlockLine();
      Menu.MenuFile.Close();
      ASSERT_EQ(rt::IOResult(), 0);
      Menu.MenuLevel = 2;
      // SubmenuName works on the line read before the close; the load that follows is the one
      // expected to end the program.
      Menu.MenuFileName[2] = menus::SubmenuName(Menu.BlockLine);
      menus::LoadMenu();
    }
    returned = true;
  });
  machine.SetHost(nullptr);
  EXPECT_FALSE(returned);
  EXPECT_EQ(topMenuLoaded, c.TopMenuLoads);
  EXPECT_EQ(exitCode, std::optional<uint8_t>(0));
  ASSERT_EQ(host.Waits.size(), 1u);
  EXPECT_TRUE(host.Waits[0].Shows(std::string("The file named '") + c.Path + "'"));
  EXPECT_TRUE(host.Waits[0].Shows("was not found or is damaged.  Press a key to continue."));
  EXPECT_FALSE(machine.Tones().empty());
}

// The first two cases fail in the first load, the next two in the submenu's load, and the last one
// while block lines are read.
INSTANTIATE_TEST_SUITE_P(
    MenuFiles, MenuFileErrorTest,
    ::testing::Values(FileErrorCase{"MissingTopMenu", false, nullptr, nullptr, false,
                                    "C:\\TOLKAR\\TOLKAR.TXT", false},
                      FileErrorCase{"UnreadableTopMenu", true, "TOLKAR.TXT", nullptr, false,
                                    "C:\\TOLKAR\\TOLKAR.TXT", false},
                      FileErrorCase{"SubmenuNameWithABlank", true, nullptr, "^ util.txt", false,
                                    "C:\\TOLKAR\\ UTIL.TXT", true},
                      FileErrorCase{"MissingSubmenu", true, nullptr, "^nothere.txt", false,
                                    "C:\\TOLKAR\\NOTHERE.TXT", true},
                      FileErrorCase{"FailureInTheBlocks", true, nullptr, nullptr, true,
                                    "C:\\TOLKAR\\TOLKAR.TXT", true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
