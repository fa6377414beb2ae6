// The program on a text screen of 24 rows (a terminal of 24 lines): the
// virtual PC's BIOS data area says 24 rows, and every screen the program
// shows is the one it shows on 25 rows with the 24th row left out, the
// footer on the last row, and nothing written past the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"
#include "shell/program.h"
#include "tests/fixture.h"
#include "tests/key_wait_host.h"

namespace {

using testing_support::Lines;
using testing_support::ScreenShot;
namespace keys = vpc::keys;

constexpr const char* ProgramPath = "C:\\TOLKAR\\TOLKAR.EXE";
constexpr uint8_t LeftEdge = 179;

TEST(ShortScreen, TheMachineReportsTwentyFourRowsAndKeepsToThem) {
  vpc::VirtualPc machine(vpc::Display::ColourVga, vpc::ShortTextRows);
  EXPECT_EQ(machine.TextRows(), 24);
  EXPECT_EQ(machine.VideoRows(), 24);
  EXPECT_EQ(machine.ReadBiosWord(0x84) & 0xFF, 23);
  machine.WriteCell(24 * 80 - 1, 0x0741);  // column 80, row 24
  EXPECT_EQ(machine.CharAt(80, 24), 'A');
  EXPECT_EQ(machine.StrayCellWrites(), 0u);
  machine.WriteCell(24 * 80, 0x0742);  // where row 25 would be
  EXPECT_EQ(machine.StrayCellWrites(), 1u);
  EXPECT_EQ(machine.Cell(1, 25), 0);
  EXPECT_EQ(machine.ReadCell(24 * 80), 0);
  EXPECT_EQ(vpc::VirtualPc().VideoRows(), 25);
}

// Records the screen at each wait for a key and at the first and tenth
// look for one; at the tenth it types Esc where asked (which ends a wait
// for the printer).
class RecordingHost : public testing_support::KeyWaitHost {
 public:
  RecordingHost(std::vector<uint16_t> keys, bool escAtTenthLook) : KeyWaitHost(std::move(keys)) {
    OnPoll = [this, escAtTenthLook](vpc::VirtualPc& pc, size_t poll) {
      if (poll != 1 && poll != 10) return;
      Shots.push_back(testing_support::TakeScreenShot(pc));
      if (poll == 10 && escAtTenthLook) pc.TypeKey(keys::Esc);
    };
  }
  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    Shots.push_back(testing_support::TakeScreenShot(pc));
    KeyWaitHost::WaitForKeystroke(pc);
  }
  std::vector<ScreenShot> Shots;
};

// The same run on a fresh 24-row machine and on a fresh 25-row one, both
// with the fixture's drive C: and the program in C:\TOLKAR.
class ShortScreenTest : public testing_support::ProgramTest {
 protected:
  struct Runs {
    std::vector<ScreenShot> Short, Standard;  // every screen recorded
    std::vector<ScreenShot> ShortWaits;       // the 24-row run's at its waits for a key
  };
  Runs RunBoth(const std::string& commandTail, const std::vector<uint16_t>& keys,
               vpc::PrinterState printer = vpc::PrinterState::Ready,
               vpc::Display display = vpc::Display::ColourVga) {
    Runs runs;
    vpc::VirtualPc shortScreen(display, vpc::ShortTextRows), standard(display);
    runs.Short = RunOn(shortScreen, commandTail, keys, printer, &runs.ShortWaits);
    runs.Standard = RunOn(standard, commandTail, keys, printer);
    return runs;
  }

  // Every screen of the 24-row run is the 25-row run's without its row 24,
  // and nothing stands past the last row.
  static void ExpectSameScreensWithoutRow24(const Runs& runs) {
    ASSERT_EQ(runs.Short.size(), runs.Standard.size());
    ASSERT_FALSE(runs.Short.empty());
    for (size_t shot = 0; shot < runs.Short.size(); ++shot) {
      SCOPED_TRACE("screen " + std::to_string(shot));
      const ScreenShot& small = runs.Short[shot];
      const ScreenShot& full = runs.Standard[shot];
      for (int row = 1; row <= 23; ++row) EXPECT_EQ(small.Row(row), full.Row(row)) << "row " << row;
      for (int column = 1; column <= 80; ++column) {
        for (int row = 1; row <= 23; ++row)
          if (small.Cell(column, row) != full.Cell(column, row)) {
            ADD_FAILURE() << "the attribute at column " << column << ", row " << row;
            break;
          }
        EXPECT_EQ(small.Cell(column, 24), full.Cell(column, 25))
            << "column " << column << " of the last row";
        EXPECT_EQ(small.Cell(column, 25), 0) << "column " << column << " past the last row";
      }
    }
  }

 private:
  std::vector<ScreenShot> RunOn(vpc::VirtualPc& pc, const std::string& commandTail,
                                const std::vector<uint16_t>& keys, vpc::PrinterState printer,
                                std::vector<ScreenShot>* waits = nullptr) {
    pc.MapDrive('C', root);
    pc.SetCurrentDrive('C');
    pc.SetCurrentDirectory('C', "\\");
    RecordingHost host(keys, printer != vpc::PrinterState::Ready);
    pc.SetHost(&host);
    pc.SetPrinterState(printer);
    pc.SetCommandLine(ProgramPath, commandTail);
    EXPECT_EQ(vpc::RunOn(pc, shell::ProgramEntry), 0);
    pc.SetHost(nullptr);
    EXPECT_EQ(pc.StrayCellWrites(), 0u);
    EXPECT_EQ(host.KeysTyped(), keys.size());
    if (waits != nullptr) *waits = host.Waits;
    return host.Shots;
  }
};

std::string ItemsMenu(int count) {
  std::vector<std::string> lines = {"Items"};
  for (int i = 1; i <= count; ++i)
    lines.push_back("Item " + std::to_string(i) + ",About item " + std::to_string(i));
  for (int i = 1; i <= count; ++i) lines.insert(lines.end(), {"", "ECHO " + std::to_string(i)});
  return Lines(lines);
}

TEST_F(ShortScreenTest, TheWorkedExampleWithItsFooterOnTheLastRow) {
  WriteProgramFile("TOLKAR.TXT", Lines({"Main Menu", "Word processor,Edit letters and reports",
                                        "Spreadsheet", "Utilities,More tools", "", "ECHO word", "",
                                        "ECHO calc", "", "^UTIL.TXT"}));
  WriteProgramFile("UTIL.TXT", Lines({"Utilities", "Disk check,Check the disk", "", "ECHO check"}));
  const Runs runs = RunBoth("/GO", {keys::Down, keys::Down, keys::Enter, keys::Esc, keys::Esc});
  ExpectSameScreensWithoutRow24(runs);
  const ScreenShot& menu = runs.Short.back();
  EXPECT_EQ(menu.Text(6, 24, 13), " Select with ");
  EXPECT_EQ(menu.Row(23), std::string(80, char(176)));
}

TEST_F(ShortScreenTest, MenusOfOneToEighteenItems) {
  for (int count = 1; count <= 18; ++count) {
    SCOPED_TRACE(std::to_string(count) + " items");
    WriteProgramFile("TOLKAR.TXT", ItemsMenu(count));
    // To the last item (its description on the lowest row) and back.
    std::vector<uint16_t> keys(static_cast<size_t>(count - 1), keys::Down);
    keys.push_back(keys::Esc);
    ExpectSameScreensWithoutRow24(RunBoth("GO", keys));
  }
}

// Error boxes, the nesting limit, the Yes/No prompt, the help screen and
// the printing windows stand where they stand on 25 rows.
TEST_F(ShortScreenTest, BoxesPromptHelpAndPrintingWindows) {
  for (int level = 1; level <= 13; ++level) {
    const std::string name = level == 1 ? "TOLKAR.TXT" : "M" + std::to_string(level) + ".TXT";
    WriteProgramFile(name,
                     Lines({"Level " + std::to_string(level), "Deeper,Down a level", "Missing", "",
                            "^M" + std::to_string(level + 1) + ".TXT", "", "^NONE.TXT"}));
  }
  WriteProgramFile("MANUAL.DOC", Lines({"The manual.", "Second line."}));
  struct Case {
    std::string name, commandTail;
    std::vector<uint16_t> keys;
    vpc::PrinterState printer;
    std::string shown;  // on one of the screens
    vpc::Display display = vpc::Display::ColourVga;
  };
  std::vector<uint16_t> nesting(12, keys::Enter);  // the twelfth level's choice opens no thirteenth
  nesting.push_back(keys::Enter);                  // the box
  nesting.insert(nesting.end(), 12, keys::Esc);
  const std::vector<Case> cases = {
      {"the nesting limit", "GO", nesting, vpc::PrinterState::Ready,
       "limits the number of menus to 12."},
      {"a missing submenu file",
       "GO",
       {keys::Down, keys::Enter, keys::Enter},
       vpc::PrinterState::Ready,
       "NONE.TXT"},
      {"an unknown parameter",
       "GO XX",
       {keys::Enter},
       vpc::PrinterState::Ready,
       "unknown command parameter"},
      {"too many parameters",
       "GO BK BL GR CY RD",
       {keys::Enter},
       vpc::PrinterState::Ready,
       "accepts only five parameters"},
      {"a scheme word without a VGA",
       "GO FOREST",
       {keys::Enter, keys::Esc},
       vpc::PrinterState::Ready,
       "custom colors are available",
       vpc::Display::ColourEga},
      {"help, answered No", "", {keys::ForChar('n')}, vpc::PrinterState::Ready, "Mini-Manual"},
      {"help, printed", "", {keys::ForChar('y')}, vpc::PrinterState::Ready, "Printing ..."},
      {"help, waiting for the printer",
       "?",
       {keys::ForChar('y')},
       vpc::PrinterState::OffLine,
       "(Waiting for printer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Runs runs = RunBoth(c.commandTail, c.keys, c.printer, c.display);
    ExpectSameScreensWithoutRow24(runs);
    EXPECT_TRUE(std::any_of(runs.Short.begin(), runs.Short.end(),
                            [&](const ScreenShot& shot) { return shot.Shows(c.shown); }));
  }
}

// A cascade twelve deep: the parents' copies are cut at row 23, above the
// footer; on the way back every level is as it was.
TEST_F(ShortScreenTest, ACascadeTwelveDeepAndBack) {
  for (int level = 1; level <= 12; ++level) {
    const std::string name = level == 1 ? "TOLKAR.TXT" : "M" + std::to_string(level) + ".TXT";
    std::vector<std::string> lines = {"Level " + std::to_string(level), "Deeper"};
    if (level == 11)
      for (int i = 2; i <= 18; ++i) lines.push_back("Item " + std::to_string(i));
    lines.insert(lines.end(), {"", "^M" + std::to_string(level + 1) + ".TXT"});
    WriteProgramFile(name, Lines(lines));
  }
  std::vector<uint16_t> keys(11, keys::Enter);
  keys.insert(keys.end(), 12, keys::Esc);
  const std::vector<ScreenShot> waits = RunBoth("GO", keys).ShortWaits;
  ASSERT_EQ(waits.size(), 23u);
  const ScreenShot& deepest = waits[11];
  // Level 11's frame copy (column 71) runs down to row 23 and stops there.
  for (int row = 12; row <= 23; ++row) EXPECT_EQ(deepest.CharAt(71, row), LeftEdge) << row;
  EXPECT_EQ(deepest.Row(24), waits[0].Row(24));
  EXPECT_EQ(deepest.Text(6, 24, 13), " Select with ");
  for (int level = 1; level <= 11; ++level)
    EXPECT_TRUE(waits[23 - level].Cells == waits[level - 1].Cells) << "level " << level;
}

}  // namespace
