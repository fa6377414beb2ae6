// Message boxes, the box drawer, the beep, cursor styles and upper-casing.
#include <string>
#include <vector>

#include "console/messages.h"
#include "console/savedscreens.h"
#include "screen/textfile.h"
#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;
using testing_support::ScreenShot;

// Draws text-mode boxes on a simulated PC and compares the resulting cells, character and
// attribute, with fixed coordinates. A test queues its keystrokes, runs console code through
// Run(), then looks at two states: the shots in Waits(), taken while the code waited for a key,
// and the machine's screen after the run ended. Keys must be queued before Run(), since a waiting
// box takes them during it. The same fixture serves the tests of frames, tones and cursor shapes,
// and upper-casing is tested without it.
class MessageBoxTest : public ProgramTest {
 protected:
  // Shows a waiting box over a patterned screen; returns the screen while it Waits().
  ScreenShot ShowWaitingBox(const std::string& line1, const std::string& line2) {
    // Attribute 0x17 occurs in none of the boxes drawn over this pattern, and the letter depends
    // on the column, so an untouched, a shadowed and a restored cell can be told apart. Refilling
    // on each call gives every case in a loop a fresh background.
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) machine.SetCell(col, row, 0x1700 | ('a' + col % 26));
    AnswerWaits({vpc::keys::Enter});
    Run([&] {
      // The length is narrowed to a byte, so a test line must stay within 255 characters.
      console::MessageBox(rt::StrView(line1.data(), uint8_t(line1.size())),
                          rt::StrView(line2.data(), uint8_t(line2.size())), 0x4F, true);
    });
    EXPECT_EQ(Waits().size(), 1u);
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
    // the empty shot keeps a failed wait from indexing an empty vector.
    return Waits().empty() ? ScreenShot{} : Waits()[0];
  }
};

TEST_F(MessageBoxTest, TheFileErrorExampleLaysOutAsDescribed) {
  // The longer line sets the width: 54 characters start at column 41 - 54 / 2 = 14 and end at 67,
  // the frame lies two columns outside that (12 and 69) and the cleared rectangle three (11 and
  // 70). The shorter line is centred by the same rule, 41 - 27 / 2 = 28.
  const std::string line1 = "The file named 'MANUAL.DOC'";
  const std::string line2 = "was not found or is damaged.  Press a key to continue.";
  ASSERT_EQ(line1.size(), 27u);
  ASSERT_EQ(line2.size(), 54u);
  ScreenShot box = ShowWaitingBox(line1, line2);
  // Cleared rectangle columns 11 to 70, rows 9 to 15; frame on columns 12 to 69.
  EXPECT_EQ(box.Cell(11, 9), 0x4F20);
  // A cell holds the attribute in its high byte and the character in its low byte, so this is a
  // space in attribute 0x4F.
  EXPECT_EQ(box.Cell(70, 15), 0x4F20);
  // In the PC character set 201, 187, 200 and 188 are the double-line corners, 205 the horizontal
  // and 186 the vertical line.
  EXPECT_EQ(box.CharAt(12, 9), 201);
  EXPECT_EQ(box.CharAt(69, 9), 187);
  EXPECT_EQ(box.CharAt(12, 15), 200);
  EXPECT_EQ(box.CharAt(69, 15), 188);
  EXPECT_EQ(box.CharAt(40, 9), 205);
  EXPECT_EQ(box.CharAt(12, 12), 186);
  EXPECT_EQ(box.CharAt(11, 12), ' ');
  EXPECT_EQ(box.Text(28, 11, 27), line1);
  EXPECT_EQ(box.Text(14, 13, 54), line2);
  EXPECT_EQ(box.AttrAt(28, 11), 0x4F);
  // Shadow: row 16 from column 13 to 72, columns 71 and 72 of rows 10 to 16;
  // the characters under it stay.
  for (int col = 13; col <= 72; ++col) EXPECT_EQ(box.AttrAt(col, 16), 0x08) << col;
  // The shadow lies two columns right of the rectangle and one row below it, so row 16 is still
  // background at column 12.
  EXPECT_EQ(box.AttrAt(12, 16), 0x17);
  EXPECT_EQ(box.AttrAt(73, 16), 0x17);
  EXPECT_EQ(box.CharAt(40, 16), 'a' + 40 % 26);
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(box.AttrAt(71, row), 0x08) << row;
    EXPECT_EQ(box.AttrAt(72, row), 0x08) << row;
  }
  EXPECT_EQ(box.AttrAt(71, 9), 0x17);
  EXPECT_TRUE(box.CursorHidden);
  // Afterwards the screen is whole again and nothing is held.
  EXPECT_EQ(machine.Cell(40, 12), 0x1700 | ('a' + 40 % 26));
  // This corner belongs to the shadow and lies outside the cleared rectangle, so restoring the
  // rectangle alone would leave it dark.
  EXPECT_EQ(machine.AttrAt(72, 16), 0x17);
  EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
}

TEST_F(MessageBoxTest, RowsAndColumnsByTheLines) {
  struct Case {
    std::string line1, line2;
    int x1, x2, bottom;
  };
  // An empty second line ends the box at row 13 instead of 15. For "longer line", 11 characters
  // start at 41 - 5 = 36 and end at 46, which gives 33 and 49 once three columns are added on each
  // side.
  const std::vector<Case> cases = {
      {"Tolkar does not accept more than 18 menu items.", "", 15, 67, 13},
      {"abcd", "wxyz", 36, 45, 15},  // equal lengths
      {"ab", "longer line", 33, 49, 15},
      {std::string(70, 'L'), "", 3, 78, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1);
    ScreenShot box = ShowWaitingBox(c.line1, c.line2);
    EXPECT_EQ(box.Cell(c.x1, 9), 0x4F20);
    EXPECT_EQ(box.Cell(c.x2, c.bottom), 0x4F20);
    EXPECT_EQ(box.AttrAt(c.x1 - 1, 10), 0x17);
    EXPECT_EQ(box.CharAt(c.x1 + 1, c.bottom), 200);
    // With 70 characters x2 is 78, so the shadow ends exactly on column 80.
    EXPECT_EQ(box.AttrAt(c.x2 + 2, c.bottom + 1), 0x08);
    EXPECT_EQ(box.AttrAt(c.x1 + 1, c.bottom + 1), 0x17);
    EXPECT_EQ(box.Text(41 - int(c.line1.size()) / 2, 11, int(c.line1.size())), c.line1);
    if (c.line2.empty()) {
      // A one-line box has its shadow on row 14, so row 15 must still be background.
      EXPECT_EQ(box.AttrAt(40, 15), 0x17);
    }
  }
}

TEST_F(MessageBoxTest, LinesLongerThanSeventyAreCutToKeepTheBoxOnTheScreen) {
  std::string line1(75, 'x');
  // Positions 68 to 74 become letters, so a cut after 70 characters must end in "AB"; a cut one
  // place off would show.
  line1.replace(68, 7, "ABCDEFG");
  ScreenShot box = ShowWaitingBox(line1, "second");
  EXPECT_EQ(box.Cell(3, 9), 0x4F20);
  EXPECT_EQ(box.Cell(78, 15), 0x4F20);
  EXPECT_EQ(box.Text(6, 11, 70), line1.substr(0, 70));
  EXPECT_EQ(box.AttrAt(80, 16), 0x08);
  EXPECT_EQ(machine.Cell(5, 11), 0x1700 | ('a' + 5 % 26));
}

TEST_F(MessageBoxTest, FileErrorBoxKeepsTheEndOfALongPath) {
  std::string path = "C:\\" + std::string(60, 'D') + "\\MENUS\\TOLKAR.TXT";
  AnswerWaits({vpc::keys::Enter});
  Run([&] { console::FileErrorBox(rt::StrView(path.data(), uint8_t(path.size()))); });
  ASSERT_EQ(Waits().size(), 1u);
  std::string row = Waits()[0].Text(6, 11, 70);
  // The row is filled exactly: 16 characters up to the quote, 3 dots, the last 50 of the path's
  // 80, and the closing quote make 70.
  EXPECT_EQ(row, "The file named '..." + path.substr(path.size() - 50) + "'");
  EXPECT_EQ(Waits()[0].Text(14, 13, 54), "was not found or is damaged.  Press a key to continue.");
}

TEST_F(MessageBoxTest, FileErrorBoxTakesThePendingFileResult) {
  AnswerWaits({vpc::keys::Enter});
  // Starts at a value other than 0, so the check below also proves that the result was read.
  uint16_t after = 1;
  Run([&] {
    rt::SetIOResult(2);
    console::FileErrorBox("C:\\TOLKAR\\TOLKAR.TXT");
    after = rt::IOResult();
  });
  EXPECT_EQ(after, 0);
  EXPECT_NE(Waits()[0].Row(11).find("The file named 'C:\\TOLKAR\\TOLKAR.TXT'"), std::string::npos);
}

TEST_F(MessageBoxTest, AnExtendedKeyClosesTheBoxAndLeavesNothingBehind) {
  AnswerWaits({vpc::keys::Down});
  Run([] { console::MessageBox("text", "", 0x4F, true); });
  EXPECT_TRUE(machine.KeyboardRing().empty());
  // The keystroke is gone from the kit as well: the next read Waits().
  AnswerWaits({vpc::keys::Esc});
  uint16_t next = 0;
  Run([&] { next = kit::GetKeyWord(); });
  // Anything left over from Down would be returned here in place of Esc.
  EXPECT_EQ(next, vpc::keys::Esc);
}

TEST_F(MessageBoxTest, AfterAWaitingBoxCursorWindowAndScreenAreAsBefore) {
  AnswerWaits({vpc::keys::Enter});
  Run([] {
    kit::SetWindow(5, 5, 60, 20);
    kit::MoveCursor(7, 3);
    kit::SetCursorShape(6, 7);
    console::MessageBox("one", "two", 0x4F, true);
    uint8_t x1, y1, x2, y2;
    kit::GetWindow(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{5, 5, 60, 20}));
    // The start line is in the high byte and the end line in the low byte, so 6 and 7 read back as
    // 0x0607.
    EXPECT_EQ(kit::GetCursorShape(), 0x0607);
    EXPECT_EQ(kit::CursorColumn(), 7);
    EXPECT_EQ(kit::CursorRow(), 3);
    // Frames drawn from now on are double-lined.
    EXPECT_EQ(kit::CurrentFrameSet.Chars[0], 201);
    EXPECT_EQ(kit::CurrentFrameSet.Chars[6], 186);
  });
  EXPECT_EQ(machine.RowText(11), std::string(80, ' '));
}

TEST_F(MessageBoxTest, ANonWaitingBoxStaysAndLeavesTheCursorAlone) {
  // No key is queued, because with the last argument false the box returns at once; it also keeps
  // no saved screen.
  Run([] {
    kit::SetCursorShape(6, 7);
    console::MessageBox("Printing ...", "Press <Esc> to cancel.", 0x5E, false);
    EXPECT_EQ(kit::GetCursorShape(), 0x0607);
    EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
  });
  EXPECT_EQ(machine.Text(35, 11, 12), "Printing ...");
  EXPECT_EQ(machine.AttrAt(35, 11), 0x5E);
}

TEST_F(MessageBoxTest, ABoxWhoseSaveFailedIsShownAwaitedAndLeftAlone) {
  AnswerWaits({vpc::keys::Enter, vpc::keys::Enter});
  Run([] {
    console::SaveScreen(1, 1, 1, 1, "errscr");  // the box's own name is taken
    console::MessageBox("one", "", 0x4F, true);
    // The one screen counted is the test's own: the box neither added a second nor released this
    // one.
    EXPECT_EQ(console::SavedScreens.ScreenCount, 1);
  });
  ASSERT_EQ(Waits().size(), 2u);  // the refused save, then the box
  EXPECT_EQ(Waits()[1].Text(40, 11, 3), "one");
  // No not-found box follows; the box stays as drawn.
  EXPECT_EQ(machine.Text(40, 11, 3), "one");
}

TEST_F(MessageBoxTest, DrawBoxInsets) {
  struct Case {
    uint8_t inset;
    int left, top, right, bottom;
  };
  // The frame already sits one column inside the rectangle at inset 0, but on its top and bottom
  // rows; each inset step moves all four sides in by one.
  const std::vector<Case> cases = {{0, 4, 14, 77, 18}, {1, 5, 15, 76, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.inset));
    machine.FillScreen(0x0720);
    Run([&] { console::DrawBox("", 3, 14, 78, 18, 0x30, 0x30, 0x31, 0x08, c.inset, true); });
    // 213 and 190 are corners with double horizontal and single vertical lines, unlike the message
    // box's frame.
    EXPECT_EQ(machine.CharAt(c.left, c.top), 213);
    EXPECT_EQ(machine.CharAt(c.right, c.bottom), 190);
    EXPECT_EQ(machine.AttrAt(c.left, c.top), 0x31);
    EXPECT_EQ(machine.CharAt(c.left - 1, c.top), ' ');
    EXPECT_EQ(machine.AttrAt(3, 14), 0x30);
    // Shadow: row 19 from column 5 to 80, columns 79 and 80 of rows 15 to 19.
    EXPECT_EQ(machine.AttrAt(5, 19), 0x08);
    EXPECT_EQ(machine.AttrAt(4, 19), 0x07);
    EXPECT_EQ(machine.AttrAt(80, 15), 0x08);
    EXPECT_EQ(machine.AttrAt(79, 14), 0x07);
  }
  Run([] { console::DrawBox("", 3, 14, 10, 18, 0x30, 0x30, 0x31, 0x08, 0, false); });
  // The last case, at inset 1, left this cell blank, and a frame at inset 0 would put its corner
  // here, so a space shows that the final false leaves the frame out.
  EXPECT_EQ(machine.CharAt(4, 14), ' ');
}

TEST_F(MessageBoxTest, BeepIsTwoTonesThenSilence) {
  Run([] { console::Beep(); });
  const auto& tones = machine.Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].Hertz, 1000);
  EXPECT_EQ(tones[0].EndMs - tones[0].StartMs, 20u);
  EXPECT_EQ(tones[1].Hertz, 1200);
  EXPECT_EQ(tones[1].EndMs - tones[1].StartMs, 50u);
}

TEST_F(MessageBoxTest, CursorStylesByAdapter) {
  struct Case {
    vpc::Display display;
    uint8_t style;
    uint16_t shape;
  };
  const std::vector<Case> cases = {
      {vpc::Display::Monochrome, 0, 0x070D}, {vpc::Display::ColourVga, 0, 0x0407},
      {vpc::Display::Monochrome, 1, 0x0C0D}, {vpc::Display::ColourVga, 1, 0x0607},
      {vpc::Display::Monochrome, 2, 0x2020}, {vpc::Display::ColourVga, 2, 0x2020},
  };
  for (const Case& c : cases) {
    vpc::VirtualPc pc(c.display);
    pc.SetCommandLine("C:\\TOLKAR.EXE", "");
    // Static, so that the lambda, which captures nothing, can read it.
    static uint8_t style;
    style = c.style;
    vpc::RunOn(pc, [] {
      kit::StartScreenKit();
      console::SetCursorStyle(style);
    });
    EXPECT_EQ(pc.CursorType(), c.shape) << int(c.style);
    vpc::RunOn(pc, [] {
      kit::StartScreenKit();
      console::SetCursorStyle(3);  // no such style: unchanged
    });
    EXPECT_EQ(pc.CursorType(), c.shape);
  }
}

TEST(UpperCase, LettersOnly) {
  // The byte 0x84 lies outside a to z and must pass unchanged. The z after it is no hex digit, so
  // the escape ends there.
  EXPECT_EQ(console::UpperCase("go/abc19\x84z"), "GO/ABC19\x84Z");
  EXPECT_EQ(console::UpperCase(""), "");
  // 255 is the longest length a single byte can hold.
  EXPECT_EQ(console::UpperCase(std::string(255, 'a').c_str()).Length(), 255);
}

}  // namespace
