// The saved-screen stack: saves, restores by name, and every failure.
#include <string>
#include <vector>

#include "console/savedscreens.h"
#include "tests/fixture.h"

namespace {

using console::RestoreScreen;
using console::SaveScreen;
using testing_support::ProgramTest;

class SavedScreenTest : public ProgramTest {
 protected:
  // The stack is global and outlives the run, so a test can still count the held screens after Run
  // has returned.
  uint8_t Count() const { return console::SavedScreens.ScreenCount; }
};

TEST_F(SavedScreenTest, SaveDrawRestoreBringsBackCellsWindowAndCursor) {
  Run([] {
    kit::PutText("under", 10, 5, 0x1E);
    kit::MoveCursor(3, 4);
    kit::SetCursorShape(6, 7);
    // The saved area covers columns 8 to 20 of rows 4 to 6, so "under" at columns 10 to 14 of row
    // 5 lies inside it and is overwritten by the fill that follows.
    EXPECT_TRUE(SaveScreen(8, 4, 20, 6, "yesno"));
    kit::ClearArea(8, 4, 20, 6, '#', 0x4F);
    kit::SetWindow(30, 10, 50, 15);
    kit::SetCursorShape(32, 32);
    RestoreScreen("yesno");
    uint8_t x1, y1, x2, y2;
    kit::GetWindow(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{1, 1, 80, 25}));
    // The first line of the shape is in the high byte and the last in the low byte: 6 and 7 give
    // 0x0607.
    EXPECT_EQ(kit::GetCursorShape(), 0x0607);
    EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
  });
  EXPECT_EQ(machine.Text(10, 5, 5), "under");
  EXPECT_EQ(machine.AttrAt(10, 5), 0x1E);
  // The area's corner is a blank (0x20) in attribute 0x07 again, not the '#' in 0x4F.
  EXPECT_EQ(machine.Cell(8, 4), 0x0720);
  EXPECT_EQ(machine.CursorColumn(), 3);
  EXPECT_EQ(machine.CursorRow(), 4);
}

TEST_F(SavedScreenTest, ScreensComeBackInAnyOrder) {
  Run([] {
    kit::ClearArea(1, 1, 80, 25, 'a', 0x07);
    SaveScreen(1, 1, 10, 5, "A");
    kit::ClearArea(1, 1, 10, 5, 'b', 0x07);  // A's pop-up
    SaveScreen(3, 3, 6, 4, "B");
    kit::ClearArea(3, 3, 6, 4, 'c', 0x07);  // B's pop-up inside A
    // A's saved cells cover columns 1 to 10 of rows 1 to 5, and B's area lies within them, so
    // writing A back also wipes B's pop-up. B itself stays held, which is why one screen is
    // counted below.
    RestoreScreen("A");
  });
  EXPECT_EQ(machine.CharAt(3, 3), 'a');  // B's pop-up is gone with A
  EXPECT_EQ(Count(), 1);
  Run([] {});  // a fresh start forgets the stack
  EXPECT_EQ(Count(), 0);
}

TEST_F(SavedScreenTest, RestoreOfTheLaterScreenWritesBackWhatWasUnderIt) {
  Run([] {
    kit::ClearArea(1, 1, 80, 25, 'a', 0x07);
    SaveScreen(1, 1, 10, 5, "A");
    kit::ClearArea(1, 1, 10, 5, 'b', 0x07);
    SaveScreen(3, 3, 6, 4, "B");
    kit::ClearArea(3, 3, 6, 4, 'c', 0x07);
    RestoreScreen("A");
    // B was saved while A's pop-up was showing, so its cells are 'b'. They go back into columns 3
    // to 6 of rows 3 and 4, on top of the 'a' that A restored; column 1, row 1 lies outside and
    // keeps its 'a'.
    RestoreScreen("B");
    EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
  });
  EXPECT_EQ(machine.CharAt(3, 3), 'b');
  EXPECT_EQ(machine.CharAt(1, 1), 'a');
}

TEST_F(SavedScreenTest, SixScreensAreHeldAndTheSeventhIsRefused) {
  // This key answers the refusal message for the seventh screen. The empty keyboard ring at the
  // end shows that it was taken.
  Type({vpc::keys::Enter});
  Run([] {
    const char* names[] = {"s1", "s2", "s3", "s4", "s5", "s6"};
    for (const char* name : names) EXPECT_TRUE(SaveScreen(1, 10, 5, 12, name));
    EXPECT_FALSE(SaveScreen(1, 10, 5, 12, "s7"));
    EXPECT_EQ(console::SavedScreens.ScreenCount, 6);
    for (const char* name : names) RestoreScreen(name);
    EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
  });
  // The message is 27 characters wide and centred: 41 - 27 / 2 gives column 28. It stands on row
  // 1, clear of the restored rows 10 to 12.
  EXPECT_EQ(machine.Text(28, 1, 27), "  Too many screens saved.  ");
  EXPECT_EQ(machine.AttrAt(28, 1), 0x4F);
  EXPECT_TRUE(machine.KeyboardRing().empty());
}

TEST_F(SavedScreenTest, ADuplicateNameIsRefusedAlsoWhenNotTheNewest) {
  Type({vpc::keys::Esc});
  bool saved = true;
  Run([&] {
    SaveScreen(1, 1, 2, 2, "yesno");
    SaveScreen(1, 1, 2, 2, "print");
    // "yesno" is the older of the two held screens, so comparing with the newest name alone would
    // miss it.
    saved = SaveScreen(1, 1, 2, 2, "yesno");
    EXPECT_EQ(console::SavedScreens.ScreenCount, 2);
  });
  EXPECT_FALSE(saved);
  const std::string message = "  A screen named 'yesno' has already been saved.  ";
  EXPECT_EQ(machine.Text(41 - int(message.size()) / 2, 1, int(message.size())), message);
  EXPECT_TRUE(machine.KeyboardRing().empty());
}

TEST_F(SavedScreenTest, ShortMemoryLeavesTheStackAsItWas) {
  // The heap fails at the first, second or third request of the save. However far the save got,
  // "first" must remain the newest screen and the count must stay 1.
  for (uint64_t granted : {0u, 1u, 2u}) {
    SCOPED_TRACE(granted);
    Type({vpc::keys::Enter});
    bool saved = true;
    Run([&] {
      SaveScreen(1, 1, 4, 4, "first");
      machine.FailHeapAfter(granted);
      saved = SaveScreen(1, 1, 80, 25, "print");
      // The fault ends here so that the rest of the run has its heap back.
      machine.ClearFaults();
      EXPECT_EQ(console::SavedScreens.ScreenCount, 1);
      EXPECT_EQ(console::SavedScreens.CurrentScreen->Name, "first");
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(machine.Text(28, 1, 27), "  Screen print not saved.  ");
  }
}

TEST_F(SavedScreenTest, UnknownNamesGiveTheNotFoundBox) {
  struct Case {
    const char* name;
    std::function<void()> body;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"nothing held", [] { RestoreScreen("yesno"); }, "No screen found by the name 'yesno'."},
      {"restored twice",
       [] {
         SaveScreen(1, 1, 2, 2, "yesno");
         RestoreScreen("yesno");
         RestoreScreen("yesno");
       },
       "No screen found by the name 'yesno'."},
      {"case matters",
       [] {
         SaveScreen(1, 1, 2, 2, "yesno");
         RestoreScreen("YESNO");
       },
       "No screen found by the name 'YESNO'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A blank screen for each case, so that the check of row 11 at the end cannot be upset by what
    // an earlier case left.
    machine.FillScreen(0x0720);
    AnswerWaits({vpc::keys::Enter});
    Run(c.body);
    // One wait means one box: in the second case the first restore has to succeed silently and the
    // second one has to complain.
    ASSERT_EQ(Waits().size(), 1u);
    EXPECT_NE(Waits()[0].Row(11).find(c.message), std::string::npos);
    EXPECT_EQ(machine.RowText(11), std::string(80, ' '));  // the box is gone again
  }
}

TEST_F(SavedScreenTest, LongNamesAreFoundUnderTheirOwnName) {
  Run([] {
    EXPECT_TRUE(SaveScreen(1, 1, 2, 2, "averylongscreenname"));
    // The name is cut to 12 characters when stored. The restore passes the full 19, so the name it
    // looks for must be cut in the same way or it would not match.
    EXPECT_EQ(console::SavedScreens.CurrentScreen->Name, "averylongscr");
    RestoreScreen("averylongscreenname");
    EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
  });
}

}  // namespace
