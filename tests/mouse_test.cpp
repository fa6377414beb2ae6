// The mouse: the virtual PC's driver, the waits that a click ends, the
// print job's right click, and whole runs of the program with a mouse and
// without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.h"
#include "console/mouse.h"
#include "console/savedscreens.h"
#include "fuzz/scripted.h"
#include "fuzz/support.h"
#include "screen/scrkit.h"
#include "tests/fixture.h"

namespace {

using testing_support::Click;
using testing_support::Input;
using testing_support::ProgramTest;
using testing_support::RightClick;
using testing_support::ScreenShot;
using testing_support::Wheel;
namespace keys = vpc::keys;

constexpr uint16_t Pattern = 0x1700 | '.';
// The pointer on a cell: its character kept, its colours inverted.
constexpr uint16_t WithPointer(uint16_t cell) { return (cell & 0x77FF) ^ 0x7700; }

TEST(MouseDriver, AbsentAnswersNothing) {
  vpc::VirtualPc pc;
  pc.ClickMouse(10, 5);
  pc.TurnMouseWheel(2);
  pc::MousePoint at{1, 1};
  int8_t steps = 1;
  EXPECT_FALSE(pc.ResetMouse());
  EXPECT_FALSE(pc.EnableMouseWheel());
  EXPECT_EQ(pc.MousePresses(pc::MouseLeftButton, at), 0);
  EXPECT_EQ(pc.ReadMouse(at, steps), 0);
  EXPECT_EQ(steps, 0);
  pc.ShowMousePointer();
  EXPECT_FALSE(pc.MousePointerShown());
}

TEST(MouseDriver, PointerPressesAndWheel) {
  vpc::VirtualPc pc;
  pc.FillScreen(Pattern);
  pc.InstallMouse();
  ASSERT_TRUE(pc.ResetMouse());
  // After the reset: hidden, in the middle of the screen.
  EXPECT_FALSE(pc.MousePointerShown());
  EXPECT_EQ(pc.MouseColumn(), 41);
  EXPECT_EQ(pc.MouseRow(), 13);

  // Shown once every hide is undone; a show beyond that does nothing.
  pc.ShowMousePointer();
  EXPECT_TRUE(pc.MousePointerShown());
  EXPECT_EQ(pc.Cell(41, 13), WithPointer(Pattern));
  pc.ShowMousePointer();
  pc.HideMousePointer();
  EXPECT_FALSE(pc.MousePointerShown());
  EXPECT_EQ(pc.Cell(41, 13), Pattern);
  pc.HideMousePointer();
  pc.ShowMousePointer();
  EXPECT_FALSE(pc.MousePointerShown());
  pc.ShowMousePointer();
  EXPECT_TRUE(pc.MousePointerShown());

  // Moving takes the pointer along; the cell it leaves is as it was.
  pc.MoveMouse(90, 30);
  EXPECT_EQ(pc.Cell(41, 13), Pattern);
  EXPECT_EQ(pc.Cell(80, 25), WithPointer(Pattern));
  pc.HideMousePointer();

  // Presses are counted per button, with the place of the last one, in the
  // driver's units; a look takes them.
  pc.ClickMouse(10, 5);
  pc.ClickMouse(12, 6);
  pc.ClickMouse(1, 1, pc::MouseRightButton);
  pc::MousePoint at{};
  EXPECT_EQ(pc.MousePresses(pc::MouseLeftButton, at), 2);
  EXPECT_EQ(at.X, 11 * 8);
  EXPECT_EQ(at.Y, 5 * 8);
  EXPECT_EQ(pc.MousePresses(pc::MouseLeftButton, at), 0);
  EXPECT_EQ(pc.MousePresses(pc::MouseRightButton, at), 1);
  EXPECT_EQ(at.X, 0);

  // A held button counts once, and shows in the button state.
  pc.PressMouseButton(pc::MouseLeftButton);
  pc.PressMouseButton(pc::MouseLeftButton);
  int8_t steps = 0;
  EXPECT_EQ(pc.ReadMouse(at, steps), pc::MouseLeftDown);
  pc.ReleaseMouseButton(pc::MouseLeftButton);
  EXPECT_EQ(pc.ReadMouse(at, steps), 0);
  EXPECT_EQ(pc.MousePresses(pc::MouseLeftButton, at), 1);

  // The wheel's steps are reported once the program turns the wheel on.
  pc.TurnMouseWheel(3);
  pc.ReadMouse(at, steps);
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(pc.EnableMouseWheel());
  pc.TurnMouseWheel(-1);
  pc.ReadMouse(at, steps);
  EXPECT_EQ(steps, -1);
  pc.ReadMouse(at, steps);
  EXPECT_EQ(steps, 0);

  vpc::VirtualPc noWheel;
  noWheel.InstallMouse(false);
  EXPECT_TRUE(noWheel.ResetMouse());
  EXPECT_FALSE(noWheel.EnableMouseWheel());
}

// A front end's mouse leaves video memory alone: the terminal shows its
// own pointer.
TEST(MouseDriver, APointerThatIsNotDrawn) {
  vpc::VirtualPc pc;
  pc.FillScreen(Pattern);
  pc.InstallMouse(true, false);
  pc.ShowMousePointer();
  EXPECT_TRUE(pc.MousePointerShown());
  EXPECT_EQ(pc.Cell(41, 13), Pattern);
}

class MouseTest : public ProgramTest {
 protected:
  MouseTest() {
    machine.FillScreen(Pattern);
    machine.InstallMouse();
  }

  void ExpectScreenAsBefore() {
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        EXPECT_EQ(machine.Cell(col, row), Pattern) << "column " << col << ", row " << row;
    EXPECT_FALSE(machine.MousePointerShown());
    EXPECT_EQ(machine.PointerCellTouches(), 0u);
  }
};

// A waiting message box and the message of a failed save end at a click of
// either button, not at the wheel; the pointer, inside the box, shows while
// it waits and is in no saved screen.
TEST_F(MouseTest, WaitingMessagesEndAtAClick) {
  for (const Input& click : {Click(40, 11), RightClick(2, 2)}) {
    machine.MoveMouse(40, 11);
    AnswerWaitsWith({Wheel(1), Wheel(-2), click});
    Run([] { console::MessageBox("Something went wrong.", "", 0x4F, true); });
    ASSERT_EQ(Waits().size(), 3u);
    EXPECT_TRUE(Waits()[2].PointerShown);
    EXPECT_TRUE(Waits()[2].Shows("Something went wrong."));
    ExpectScreenAsBefore();
  }

  AnswerWaitsWith({Wheel(1), Click(40, 1)});
  Run([] {
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
      console::SaveScreen(1, 1, 80, 25, name);
  });
  ASSERT_EQ(Waits().size(), 2u);
  EXPECT_NE(Waits()[1].Row(1).find("Too many screens saved."), std::string::npos);
}

// Without a mouse the program never asks the driver for more than its
// reset, and a click does nothing: the keys decide as they always did.
TEST_F(MouseTest, WithoutAMouseTheKeysAlone) {
  machine.RemoveMouse();
  AnswerWaitsWith({Click(40, 11), keys::Esc});
  Run([] { console::MessageBox("Something went wrong.", "", 0x4F, true); });
  EXPECT_EQ(Waits().size(), 2u);
  EXPECT_EQ(machine.TimeSlicesReleased(), 0u);
  EXPECT_FALSE(kit::MousePresent);
}

const std::string WorkedMenu = testing_support::Lines(
    {"Main Menu", "Word processor,Edit letters and reports", "Spreadsheet", "Utilities,More tools",
     "", "CD \\WP", "WP", "", "CD \\CALC", "CALC", "", "^util.txt"});
const std::string UtilMenu = testing_support::Lines(
    {"Utilities", "Disk check,Check the disk", "Backup", "", "CHKDSK", "", "BACKUP"});

// Where a text stands in a shot: its first cell.
std::pair<int, int> Find(const ScreenShot& shot, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    size_t at = shot.Row(row).find(text);
    if (at != std::string::npos) return {static_cast<int>(at) + 1, row};
  }
  ADD_FAILURE() << "'" << text << "' is not on the screen";
  return {1, 1};
}

// The menus with the mouse alone: a click moves the bar, a second one
// chooses, a right click goes back, the wheel moves the bar. The places of
// the items come from a run with keys (the screens are the same).
TEST_F(MouseTest, TheMenusWithTheMouseAlone) {
  WriteProgramFile("TOLKAR.TXT", WorkedMenu);
  WriteProgramFile("UTIL.TXT", UtilMenu);
  machine.RemoveMouse();
  AnswerWaits({keys::Down, keys::Down, keys::Enter, keys::Esc, keys::Esc});
  ASSERT_EQ(RunProgram("go"), 0);
  ASSERT_EQ(Waits().size(), 5u);
  const auto spreadsheet = Find(Waits()[0], "Spreadsheet");
  const auto utilities = Find(Waits()[0], "Utilities ");
  const auto backup = Find(Waits()[3], "Backup");
  const auto word = Find(Waits()[0], "Word processor");

  machine.InstallMouse();
  AnswerWaitsWith({Click(utilities.first, utilities.second),
                   Click(utilities.first, utilities.second), Wheel(1), RightClick(1, 1), Wheel(-2),
                   Click(spreadsheet.first + 3, spreadsheet.second)});
  ASSERT_EQ(RunProgram("go"), 0);
  ASSERT_EQ(Waits().size(), 6u);
  EXPECT_EQ(Waits()[3].Text(backup.first, backup.second, 6), "Backup");
  // The bar is on Backup: its second letter as Word's, under the bar at the start.
  EXPECT_EQ(Waits()[3].AttrAt(backup.first + 1, backup.second),
            Waits()[0].AttrAt(word.first + 1, word.second));
  EXPECT_EQ(ReadProgramFile("TOLKAR$$.BAT"), testing_support::Lines({"CD \\CALC", "CALC"}));
  EXPECT_FALSE(machine.MousePointerShown());
  EXPECT_EQ(machine.PointerCellTouches(), 0u);

  AnswerWaitsWith({RightClick(1, 1)});
  // The hand-off's keystrokes go; a click before the start is reset away.
  machine.WriteBiosWord(pc::BiosKeyboardHead, machine.ReadBiosWord(pc::BiosKeyboardTail));
  machine.ClickMouse(1, 1);
  ASSERT_EQ(RunProgram("go"), 0);
  EXPECT_EQ(Waits().size(), 1u);
}

// The help path with the mouse: a click on Yes prints, a right click in the
// printer's wait cancels; a left click there does not.
TEST_F(MouseTest, ARightClickCancelsThePrinting) {
  WriteProgramFile("MANUAL.DOC", testing_support::Lines({"line 1", "line 2"}));
  machine.SetPrinterState(vpc::PrinterState::Busy);
  AnswerWaitsWith({Click(64, 16)});
  OnPoll([](vpc::VirtualPc& pc, size_t poll) {
    if (poll == 100) pc.ClickMouse(40, 12);
    if (poll == 200) pc.ClickMouse(40, 12, pc::MouseRightButton);
    if (poll == 100000) ADD_FAILURE() << "the right click did not cancel";
  });
  std::vector<bool> shownAtPolls;
  ASSERT_EQ(RunProgram(""), 0);
  EXPECT_GE(Polls(), 200u);
  EXPECT_LT(Polls(), 100000u);
  EXPECT_EQ(machine.PrinterOutput(), "");
  EXPECT_NE(machine.RowText(3).find("To start"), std::string::npos) << "the help screen follows";
  EXPECT_FALSE(machine.MousePointerShown());
  EXPECT_EQ(machine.PointerCellTouches(), 0u);
}

// The scripted runs of the fuzz target with a mouse: the menus chosen
// through by clicks alone keep every property of a run.
TEST(MouseScriptedRun, ClicksAloneChooseAndKeepEveryProperty) {
  using fuzzing::MouseAction;
  using fuzzing::MouseKind;
  fuzzing::ScriptedRun run;
  run.Mouse = true;
  // The worked example's bars span columns 33 to 48 on rows 10, 12 and 14.
  run.Keys = {MouseAction(MouseKind::LeftClick, 36, 14), MouseAction(MouseKind::LeftClick, 36, 14),
              MouseAction(MouseKind::WheelDown, 1, 1),   MouseAction(MouseKind::RightClick, 1, 1),
              MouseAction(MouseKind::LeftClick, 36, 12), MouseAction(MouseKind::LeftClick, 36, 12)};
  run.Files = {WorkedMenu, "UTIL.TXT\n" + UtilMenu};
  const fuzzing::RunResult result = fuzzing::RunScripted(run);
  EXPECT_EQ(result.Broken, std::vector<std::string>{});
  EXPECT_EQ(result.How, fuzzing::RunResult::End::HandOff);
  EXPECT_EQ(result.Waits, run.Keys.size());

  run.Keys = {MouseAction(MouseKind::RightClick, 80, 25)};
  const fuzzing::RunResult quit = fuzzing::RunScripted(run);
  EXPECT_EQ(quit.Broken, std::vector<std::string>{});
  EXPECT_EQ(quit.How, fuzzing::RunResult::End::Quit);
}

}  // namespace
