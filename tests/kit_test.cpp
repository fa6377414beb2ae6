// The screen kit's drawing, area copies, cursor, window and keyboard queue.
#include <string>
#include <vector>

#include "screen/pc.h"
#include "screen/scrkit.h"
#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;

// Runs the screen kit's calls on the virtual PC and checks the cells, cursor and keyboard ring
// they leave behind. Draw runs a body as the program; most tests then read the machine once it has
// returned, and the cursor, heap and key tests also check inside the body. Columns and rows count
// from 1, and a cell is a word with the attribute in the high byte and the character in the low
// byte, so 1E41h is 'A' in attribute 1Eh. The last test builds a machine of its own for each kind
// of display.
class KitTest : public ProgramTest {
 protected:
  void Draw(const std::function<void()>& body) { Run(body); }
};

TEST_F(KitTest, PutTextPutCharsAndClipping) {
  // Gives column 10 an attribute of its own: PutChars must keep 1Eh there and the 07h already in
  // column 11.
  machine.SetCell(10, 3, 0x1E41);
  Draw([] {
    kit::PutText("Hello", 1, 2, 0x1F);
    kit::PutChars("xyz", 10, 3);          // keeps 1Eh under x
    kit::PutText("ABCDEF", 77, 4, 0x70);  // cut at column 80
  });
  EXPECT_EQ(machine.Text(1, 2, 5), "Hello");
  EXPECT_EQ(machine.AttrAt(5, 2), 0x1F);
  EXPECT_EQ(machine.CharAt(10, 3), 'x');
  EXPECT_EQ(machine.AttrAt(10, 3), 0x1E);
  EXPECT_EQ(machine.AttrAt(11, 3), 0x07);
  EXPECT_EQ(machine.Text(77, 4, 4), "ABCD");
  EXPECT_EQ(machine.CharAt(1, 5), ' ');  // nothing wrapped onto the next row
}

TEST_F(KitTest, PutCentredStartsAt41MinusHalfTheLength) {
  struct Case {
    std::string text;
    int start;
  };
  // The start is 41 minus the length div 2, so "ab" and "abc" both start at 40, and 80 characters
  // start at 41 - 40 = 1.
  const std::vector<Case> cases = {
      {"x", 41}, {"ab", 40}, {"abc", 40}, {std::string(70, 'm'), 6}, {std::string(80, 'w'), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    // All cases draw on row 7, so the text of the case before has to go first.
    machine.FillScreen(0x0720);
    Draw([&] { kit::PutCentred(rt::StrView(c.text.data(), uint8_t(c.text.size())), 7, 0x4F); });
    EXPECT_EQ(machine.Text(c.start, 7, int(c.text.size())), c.text);
    // Text that starts in column 1 has no cell to its left.
    if (c.start > 1) {
      EXPECT_EQ(machine.CharAt(c.start - 1, 7), ' ');
    }
    EXPECT_EQ(machine.AttrAt(c.start, 7), 0x4F);
  }
}

TEST_F(KitTest, PutCodedSwitchesAmongFourAttributesAndNests) {
  // Normal 30h, bar 4Eh, hot on normal 3Fh, hot on bar 4Fh.
  struct Case {
    std::string name;
    std::vector<char> coded;
    std::string shown;
    std::vector<uint8_t> attrs;
  };
  // Code 1 switches to the bar, 2 to hot on normal and 3 to hot on bar; the same code again closes
  // the pair. In "three deep" the attributes open as 3Fh, 4Eh, 4Fh and close back through 4Eh and
  // 3Fh to 30h.
  const std::vector<Case> cases = {
      {"Yes chosen",
       {1, 32, 1, 3, 89, 3, 1, 101, 115, 32, 1, 32, 32, 2, 78, 2, 111, 32},
       " Yes   No ",
       {0x4E, 0x4F, 0x4E, 0x4E, 0x4E, 0x30, 0x30, 0x3F, 0x30, 0x30}},
      {"No chosen",
       {32, 2, 89, 2, 101, 115, 32, 32, 1, 32, 1, 3, 78, 3, 1, 111, 32},
       " Yes   No ",
       {0x30, 0x3F, 0x30, 0x30, 0x30, 0x30, 0x4E, 0x4F, 0x4E, 0x4E}},
      // Nested pairs: each closing code returns to the attribute outside its pair.
      {"nested", {1, 'A', 3, 'B', 3, 'C', 1, 'D'}, "ABCD", {0x4E, 0x4F, 0x4E, 0x30}},
      {"three deep",
       {2, 'a', 1, 'b', 3, 'c', 3, 'd', 1, 'e', 2, 'f'},
       "abcdef",
       {0x3F, 0x4E, 0x4F, 0x4E, 0x3F, 0x30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A known background shows whether a code took a cell: "Yes chosen" is 18 bytes, 8 of them
    // codes, so it fills columns 5 to 14 and column 15 must still be 0720h.
    machine.FillScreen(0x0720);
    Draw([&] {
      kit::PutCoded(rt::StrView(c.coded.data(), uint8_t(c.coded.size())), 5, 5, 0x30, 0x4E, 0x3F,
                    0x4F);
    });
    EXPECT_EQ(machine.Text(5, 5, int(c.shown.size())), c.shown);
    for (size_t i = 0; i < c.attrs.size(); ++i)
      EXPECT_EQ(machine.AttrAt(5 + int(i), 5), c.attrs[i]) << "cell " << i + 1;
    // The codes take no cell.
    EXPECT_EQ(machine.Cell(5 + int(c.shown.size()), 5), 0x0720);
  }
}

TEST_F(KitTest, ClearAreaAndRecolourRun) {
  Draw([] {
    kit::ClearArea(3, 2, 6, 4, 176, 0x17);
    kit::PutText("AB", 4, 3, 0x17);
    // Three cells from column 3 are columns 3 to 5, which leaves column 6 in 17h.
    kit::RecolourRun(3, 3, 3, 0x08);
  });
  EXPECT_EQ(machine.Cell(3, 2), 0x17B0);
  EXPECT_EQ(machine.Cell(6, 4), 0x17B0);
  EXPECT_EQ(machine.Cell(7, 4), 0x0720);
  EXPECT_EQ(machine.Cell(3, 3), 0x08B0);
  EXPECT_EQ(machine.Cell(4, 3), 0x0841);  // characters stay, attributes change
  EXPECT_EQ(machine.Cell(6, 3), 0x17B0);
}

// Cells of the area off the screen are skipped: none wraps onto the next
// row or lands past the last.
TEST_F(KitTest, ClearAreaPastTheScreenEdgesClearsWhatIsOnIt) {
  Draw([] {
    kit::ClearArea(0, 0, 2, 1, 'a', 0x1F);
    // Only columns 79 and 80 of rows 24 and 25 are on the screen. If column 81 of row 24 were
    // written, it would land in column 1 of row 25, which is checked below.
    kit::ClearArea(79, 24, 90, 30, 'b', 0x2F);
  });
  EXPECT_EQ(machine.Text(1, 1, 3), "aa ");
  EXPECT_EQ(machine.CharAt(1, 2), ' ');
  EXPECT_EQ(machine.Text(79, 24, 2), "bb");
  EXPECT_EQ(machine.Text(79, 25, 2), "bb");
  EXPECT_EQ(machine.CharAt(78, 25), ' ');
  EXPECT_EQ(machine.CharAt(1, 25), ' ');
  EXPECT_EQ(machine.StrayCellWrites(), 0u);
}

TEST_F(KitTest, DrawFrameWithTheStartSetAndACentredHeader) {
  Draw([] { kit::DrawFrame(31, 8, 50, 16, 0x70, " Main Menu ", 0x71); });
  // Pairs of position and code page 437 character: double lines across, single lines down, and
  // corners that join the two.
  const std::vector<std::pair<std::pair<int, int>, uint8_t>> corners = {
      {{31, 8}, 213},  {{31, 16}, 212}, {{50, 8}, 184},  {{50, 16}, 190},
      {{40, 16}, 205}, {{31, 12}, 179}, {{50, 12}, 179}, {{32, 8}, 205}};
  for (auto& [pos, ch] : corners)
    EXPECT_EQ(machine.CharAt(pos.first, pos.second), ch) << pos.first << "," << pos.second;
  // Inner width 18, header 11: it starts at 31 + 1 + (18 - 11) div 2 = 35.
  EXPECT_EQ(machine.Text(35, 8, 11), " Main Menu ");
  EXPECT_EQ(machine.AttrAt(35, 8), 0x71);
  // The header covers columns 35 to 45; column 34 is still frame, in the frame's own attribute.
  EXPECT_EQ(machine.AttrAt(34, 8), 0x70);
  EXPECT_EQ(machine.CharAt(34, 8), 205);
  EXPECT_EQ(machine.CharAt(32, 12), ' ');  // the interior is left alone
}

TEST_F(KitTest, DrawFrameCutsALongHeaderToTheInnerWidth) {
  Draw([] { kit::DrawFrame(10, 5, 15, 7, 0x70, "ABCDEFGH", 0x70); });
  // Columns 10 to 15 leave four inside the corners. The corner is a separate literal because the
  // 'A' after it would be taken into the \x escape.
  EXPECT_EQ(machine.Text(10, 5, 6), std::string("\xD5") + "ABCD" + "\xB8");
}

TEST_F(KitTest, AreaCopiesGoBackToAnyRectangleOfTheSameSize) {
  Draw([] {
    kit::PutText("abc", 1, 1, 0x1F);
    kit::PutText("def", 1, 2, 0x2F);
    kit::CellArea* area = kit::SaveArea(1, 1, 3, 2);
    // Inside the lambda a failed ASSERT returns from the body only, which still keeps the null
    // area from being used below.
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Columns, 3);
    EXPECT_EQ(area->Rows, 2);
    kit::ClearArea(1, 1, 3, 2, ' ', 0x07);
    kit::RestoreArea(10, 10, 12, 11, area);
    kit::RestoreArea(1, 1, 3, 2, area);  // the copy is kept until released
    kit::ReleaseArea(area);
    // ReleaseArea sets the caller's pointer to null, and the second call shows that it accepts
    // null.
    EXPECT_EQ(area, nullptr);
    kit::ReleaseArea(area);
  });
  EXPECT_EQ(machine.Text(10, 10, 3), "abc");
  EXPECT_EQ(machine.Text(10, 11, 3), "def");
  EXPECT_EQ(machine.AttrAt(11, 11), 0x2F);
  EXPECT_EQ(machine.Text(1, 1, 3), "abc");
}

TEST_F(KitTest, AreasPastTheScreenEdgeSaveAndRestoreWhatIsOnIt) {
  Draw([] {
    kit::PutText("edge", 77, 25, 0x4F);
    // The area is 6 by 3 cells, but only 4 by 2 of them are on the screen; restoring has to skip
    // the same cells as saving, or "edge" would come back shifted.
    kit::CellArea* area = kit::SaveArea(77, 24, 82, 26);
    ASSERT_NE(area, nullptr);
    kit::ClearArea(1, 1, 80, 25, ' ', 0x07);
    kit::RestoreArea(77, 24, 82, 26, area);
    kit::ReleaseArea(area);
  });
  EXPECT_EQ(machine.Text(77, 25, 4), "edge");
}

// A copy is two heap requests: its record and its cell block.
TEST_F(KitTest, SaveAreaFailsWhenMemoryIsShort) {
  // The number of heap requests that succeed. With 0 the first is refused and no second may
  // follow; with 1 the second is refused and SaveArea must return null; with 2 the copy is made.
  // No cell block may be held at the end in any case.
  for (uint64_t granted : {0u, 1u, 2u}) {
    SCOPED_TRACE(granted);
    bool failed = false;
    uint64_t requests = 0;
    size_t blocksHeld = 0;
    Draw([&] {
      uint64_t before = machine.HeapRequests();
      machine.FailHeapAfter(granted);
      kit::CellArea* area = kit::SaveArea(1, 1, 80, 25);
      requests = machine.HeapRequests() - before;
      failed = area == nullptr;
      // Ends the forced failures before the release, which gets a null area in the first two
      // rounds.
      machine.ClearFaults();
      kit::ReleaseArea(area);
      blocksHeld = machine.CellBlocksHeld();
    });
    EXPECT_EQ(failed, granted < 2);
    EXPECT_EQ(requests, granted == 0 ? 1u : 2u);
    EXPECT_EQ(blocksHeld, 0u);
  }
}

TEST_F(KitTest, CursorAndWindow) {
  Draw([] {
    kit::MoveCursor(5, 3);
    EXPECT_EQ(kit::CursorColumn(), 5);
    EXPECT_EQ(kit::CursorRow(), 3);
    kit::SetWindow(10, 5, 70, 20);  // moves the cursor to the window's corner
    EXPECT_EQ(kit::CursorColumn(), 1);
    EXPECT_EQ(kit::CursorRow(), 1);
    kit::MoveCursor(2, 4);
    uint16_t position = 0, shape = 0;
    kit::GetCursor(position, shape);
    // GetCursor counts from 0 on the whole screen, row in the high byte. Column 2, row 4 of a
    // window at 10, 5 is column 11, row 8 of the screen, so the word is 070Ah.
    EXPECT_EQ(position, ((5 + 4 - 2) << 8) | (10 + 2 - 2));
    // The window is 61 columns wide, so column 70 is outside it although the screen has such a
    // column.
    kit::MoveCursor(70, 1);  // outside the window: ignored
    EXPECT_EQ(kit::CursorColumn(), 2);
    kit::SetWindow(1, 1, 81, 25);  // does not fit: ignored
    uint8_t x1, y1, x2, y2;
    kit::GetWindow(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{10, 5, 70, 20}));
    kit::SetCursorShape(32, 32);
    EXPECT_EQ(kit::GetCursorShape(), 0x2020);
    // SetCursor takes the same word as GetCursor gives, not a place in the window: 0102h is row 1,
    // column 2 from 0, which the machine reports as column 3, row 2.
    kit::SetCursor(0x0102, 0x0607);
    EXPECT_EQ(kit::GetCursorShape(), 0x0607);
  });
  EXPECT_EQ(machine.CursorColumn(), 3);
  EXPECT_EQ(machine.CursorRow(), 2);
}

TEST_F(KitTest, ClearScreenClearsTheWindowInTheTextAttribute) {
  machine.FillScreen(0x1E58);
  Draw([] {
    kit::SetWindow(2, 2, 4, 3);
    // ClearScreen fills with blanks in this attribute, so it has to be set first.
    kit::TextAttr = 0x1F;
    kit::ClearScreen();
  });
  EXPECT_EQ(machine.Cell(2, 2), 0x1F20);
  EXPECT_EQ(machine.Cell(4, 3), 0x1F20);
  EXPECT_EQ(machine.Cell(5, 3), 0x1E58);
  EXPECT_EQ(machine.Cell(1, 1), 0x1E58);
}

TEST_F(KitTest, GetKeySplitsExtendedKeystrokes) {
  Type({vpc::keys::Up, vpc::keys::ForChar('a'), vpc::keys::Esc});
  Draw([] {
    EXPECT_TRUE(kit::KeyWaiting());
    // An extended keystroke takes two calls: 0, then the scan code. KeyWaiting stays true between
    // them, and a caller that stops after the 0 would take 48h for the character 'H' next time.
    EXPECT_EQ(kit::GetKey(), 0);
    EXPECT_TRUE(kit::KeyWaiting());
    EXPECT_EQ(kit::GetKey(), 0x48);
    EXPECT_EQ(kit::GetKey(), 'a');
    uint16_t keystroke = 0;
    // PeekKey leaves the keystroke in place, so GetKeyWord gets the same word, scan code included.
    EXPECT_TRUE(kit::PeekKey(keystroke));
    EXPECT_EQ(keystroke, vpc::keys::Esc);
    EXPECT_EQ(kit::GetKeyWord(), vpc::keys::Esc);
    EXPECT_FALSE(kit::KeyWaiting());
  });
}

TEST_F(KitTest, QueueKeysFillsTheBiosRing) {
  struct Case {
    const char* name;
    uint16_t head, tail;  // ring state before
    std::string keys;
    size_t expectedWaiting;
  };
  // The BIOS ring has 16 word slots from 1Eh to 3Ch, and one stays empty so that head equal to
  // tail means empty; that leaves room for 15. From 3Ah, "ABCD" goes to 3Ah, 3Ch, 1Eh and 20h.
  // With head 1Eh and tail 36h, 24 bytes or 12 keystrokes wait already, so W, X and Y fit and Z is
  // dropped.
  const std::vector<Case> cases = {
      {"empty ring", 0x1E, 0x1E, "TOLKAR$$\r", 9},
      {"wraps from the last slot", 0x3A, 0x3A, "ABCD", 4},
      {"at most 15 characters", 0x1E, 0x1E, "0123456789ABCDEFGH", 15},
      {"full ring drops the rest", 0x1E, 0x36, "WXYZ", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vpc::VirtualPc& m = machine;
    Draw([&] {
      m.WriteBiosWord(pc::BiosKeyboardHead, c.head);
      m.WriteBiosWord(pc::BiosKeyboardTail, c.tail);
      kit::QueueKeys(rt::StrView(c.keys.data(), uint8_t(c.keys.size())));
    });
    std::vector<uint16_t> ring = machine.KeyboardRing();
    ASSERT_EQ(ring.size(), c.expectedWaiting);
    // Only a ring that began empty holds nothing but the queued keys. They are stored with a zero
    // scan code, so each word equals its character.
    if (c.head == c.tail) {
      for (size_t i = 0; i < ring.size(); ++i) EXPECT_EQ(ring[i], uint8_t(c.keys[i]));
    }
  }
}

TEST(KitDisplays, AdapterModeAndPickColourByDisplay) {
  struct Case {
    vpc::Display display;
    kit::Adapter adapter;
    uint8_t mode;
    uint8_t picked;  // PickColour(0x4F, 0x70)
  };
  // PickColour cannot go by the adapter: Vga gives 4Fh in mode 3 and 70h in mode 7.
  const Case cases[] = {
      {vpc::Display::ColourVga, kit::Adapter::Vga, 3, 0x4F},
      {vpc::Display::Monochrome, kit::Adapter::Mda, 7, 0x70},
      {vpc::Display::ColourEga, kit::Adapter::Ega, 3, 0x4F},
      {vpc::Display::MonochromeVga, kit::Adapter::Vga, 7, 0x70},
  };
  for (const Case& c : cases) {
    vpc::VirtualPc machine(c.display);
    machine.SetCommandLine("C:\\TOLKAR.EXE", "");
    // The body captures nothing, so its results leave through statics; each run sets all three
    // again.
    static kit::Adapter adapter;
    static uint8_t mode, picked;
    vpc::RunOn(machine, [] {
      kit::StartScreenKit();
      adapter = kit::CurrentAdapter;
      mode = kit::CurrentVideoMode;
      picked = kit::PickColour(0x4F, 0x70);
    });
    EXPECT_EQ(adapter, c.adapter) << int(c.display);
    EXPECT_EQ(mode, c.mode) << int(c.display);
    EXPECT_EQ(picked, c.picked) << int(c.display);
  }
}

}  // namespace
