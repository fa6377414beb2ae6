// The Yes/No prompt: its box and field, every key, and the screen it gives back.
#include "console/yesno.h"

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/savedscreens.h"
#include "screen/scrkit.h"
#include "tests/fixture.h"

namespace {

using console::Keyboard;
using console::No;
using console::Yes;
using console::YesNoChoice;
using testing_support::ProgramTest;
using testing_support::ScreenShot;
namespace keys = vpc::keys;

// The help screen's question and colours.
const std::string Question = "Do you want to print Tolkar's Mini-Manual? (9 pages)";
// Attributes hold the background in the high four bits and the foreground in the low four. The hot
// letters take the background of the cell they stand on and foreground 15, the last argument of
// the AskYesNo calls: 0x30 becomes 0x3F, 0x4E becomes 0x4F.
constexpr uint8_t Box = 0x30, Bar = 0x4E, HotOnBox = 0x3F, HotOnBar = 0x4F, Shadow = 0x08;
// A screen cell as one word: attribute 0x17 in the high byte, the character in the low byte.
constexpr uint16_t Pattern = 0x1700 | '.';
const uint16_t CtrlA = keys::Char(1, 0x1E);

// Each test starts on a screen filled with Pattern, so a cell the prompt draws over, shades or
// fails to put back differs from 0x17 and a dot. Answers are set up first, then Run executes the
// prompt, and the shots in Waits() show the screen as it stood at each wait for input.
class YesNoTest : public ProgramTest {
 protected:
  YesNoTest() { machine.FillScreen(Pattern); }

  // Asks the help question with the cursor on `cursorRow` of the screen,
  // answering each wait with the next key.
  YesNoChoice Ask(std::initializer_list<uint16_t> answers, int cursorRow = 5,
                  YesNoChoice initial = Yes, console::KeyType codeBefore = console::KeyNone) {
    // This must come before Run, since the prompt asks for its keys while Run is executing.
    AnswerWaits(answers);
    YesNoChoice choice = No;
    Run([&] {
      kit::MoveCursor(1, static_cast<uint8_t>(cursorRow));
      // Set last before the call, because the prompt can act on the code it finds here when the
      // first key is an untranslated one; EveryKey has such a case.
      Keyboard.KeyCode = codeBefore;
      // The length is passed as one byte, so a question given this way can have at most 255
      // characters.
      choice = console::AskYesNo(rt::StrView(Question.data(), uint8_t(Question.size())), initial,
                                 No, Box, Bar, 15);
    });
    return choice;
  }

  // The field's attributes, cell by cell, on a shot of the prompt on row 16.
  static std::vector<uint8_t> FieldAttrs(const ScreenShot& shot) {
    std::vector<uint8_t> attrs;
    // Ten cells, one for each character of " Yes   No ", in the order of YesField and NoField.
    for (int col = 63; col <= 72; ++col) attrs.push_back(shot.AttrAt(col, 16));
    return attrs;
  }
};

// The bar covers the word with a blank on either side: cells 0 to 4 for Yes, 6 to 9 for No. Cell 5
// belongs to neither and stays in the box colour. Cells 1 and 7 are the hot letters Y and N.
const std::vector<uint8_t> YesField = {Bar, HotOnBar, Bar, Bar, Bar, Box, Box, HotOnBox, Box, Box};
const std::vector<uint8_t> NoField = {Box, HotOnBox, Box, Box, Box, Box, Bar, HotOnBar, Bar, Bar};

TEST_F(YesNoTest, TheHelpQuestionWithTheCursorOnRow5) {
  // The columns below hold only for this length: 3 blanks + 52 + 2 blanks + 10 for the field + 3
  // blanks = 70 cells, columns 6 to 75. The frame adds one on each side and the margin two more,
  // giving 3 to 78.
  ASSERT_EQ(Question.size(), 52u);
  Ask({keys::Enter});
  ASSERT_EQ(Waits().size(), 1u);
  const ScreenShot& shot = Waits()[0];
  // The box: columns 3 to 78, rows 14 to 18, with a frame on columns 5 to 76,
  // rows 15 to 17, inside a blank margin.
  EXPECT_EQ(shot.Cell(3, 14), Box << 8 | ' ');
  EXPECT_EQ(shot.Cell(78, 18), Box << 8 | ' ');
  EXPECT_EQ(shot.Cell(4, 16), Box << 8 | ' ');
  EXPECT_EQ(shot.Cell(2, 16), Pattern);
  EXPECT_EQ(shot.CharAt(5, 15), 213);  // the frame set in force: the start set
  // 213 and 190 are corners with double horizontal and single vertical lines, and 179 is the
  // single vertical.
  EXPECT_EQ(shot.CharAt(76, 17), 190);
  EXPECT_EQ(shot.CharAt(5, 16), 179);
  EXPECT_EQ(shot.AttrAt(5, 15), Box);
  EXPECT_EQ(shot.Cell(77, 16), Box << 8 | ' ');
  // Q (three blanks and the question) in columns 6 to 60, the field in 63 to 72.
  EXPECT_EQ(shot.Text(6, 16, 55), "   " + Question);
  EXPECT_EQ(shot.Text(61, 16, 2), "  ");
  EXPECT_EQ(shot.Text(63, 16, 10), " Yes   No ");
  EXPECT_EQ(FieldAttrs(shot), YesField);
  EXPECT_EQ(shot.Text(73, 16, 3), "   ");
  // The shadow: row 19 from column 5 to 80, columns 79 and 80 of rows 15 to 19.
  for (int col = 1; col <= 80; ++col)
    EXPECT_EQ(shot.AttrAt(col, 19), col >= 5 ? Shadow : 0x17) << col;
  // Rows 14 and 20 lie just outside the shadow, so one that starts a row too high or runs a row
  // too low is caught.
  for (int row = 14; row <= 20; ++row) {
    uint8_t expected = row >= 15 && row <= 19 ? Shadow : 0x17;
    EXPECT_EQ(shot.AttrAt(79, row), expected) << row;
    EXPECT_EQ(shot.AttrAt(80, row), expected) << row;
  }
  // The shadow changes only the attribute; the character beneath stays readable.
  EXPECT_EQ(shot.CharAt(40, 19), '.');
  EXPECT_TRUE(shot.CursorHidden);
  // The saved rectangle (columns 3 to 80, rows 14 to 19) comes back whole.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(machine.Cell(col, row), Pattern) << col << "," << row;
  // The prompt must also take its saved screen off the stack again, not just redraw the cells.
  EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
}

TEST_F(YesNoTest, TheCursorRowDecidesThePromptRow) {
  struct Case {
    int cursorRow;
    int promptRow;
  };
  // With the prompt on row 16 the box and shadow take rows 14 to 19, so 13 is the last cursor row
  // that leaves it there. From 14 on it goes to row 8, where they take rows 6 to 11.
  for (const Case c : {Case{1, 16}, Case{5, 16}, Case{13, 16}, Case{14, 8}, Case{25, 8}}) {
    SCOPED_TRACE(c.cursorRow);
    Ask({keys::Enter}, c.cursorRow);
    ASSERT_EQ(Waits().size(), 1u);
    EXPECT_EQ(Waits()[0].Text(6, c.promptRow, 55), "   " + Question);
    // The box and its shadow stay off the cursor's row.
    EXPECT_EQ(Waits()[0].Row(c.cursorRow), std::string(80, '.'));
  }
}

TEST_F(YesNoTest, TheCursorRowCountsFromTheWindowTop) {
  AnswerWaits({keys::Enter});
  Run([&] {
    // The window starts at row 10, so cursor row 5 is screen row 10 + 5 - 1 = 14 and the prompt
    // goes to row 8, above the window itself. Taken as a screen row, 5 would have put it on row
    // 16.
    kit::SetWindow(1, 10, 80, 25);
    kit::MoveCursor(1, 5);  // screen row 14
    console::AskYesNo("Sure?", Yes, No, Box, Bar, 15);
  });
  ASSERT_EQ(Waits().size(), 1u);
  EXPECT_NE(Waits()[0].Row(8).find("Sure?"), std::string::npos);
}

TEST_F(YesNoTest, EveryKey) {
  struct Case {
    std::string name;
    std::vector<uint16_t> keys;
    YesNoChoice initial;
    YesNoChoice result;
    console::KeyType codeAfter;
    size_t beeps;
    // Last and with a default, so that only the case that needs a code on entry has to name one.
    console::KeyType codeBefore = console::KeyNone;
  };
  // An untranslated key leaves KeyCode as it was, so the prompt acts on the previous code again.
  // Left, Ctrl-A from No: Left moves to Yes, the repeated Left finds the bar already there and
  // beeps once. With KeyEsc on entry, Ctrl-A alone answers No; with KeyNone it does nothing.
  const std::vector<Case> cases = {
      {"y", {keys::ForChar('y')}, No, Yes, console::KeyPrintable, 0},
      {"Y", {keys::ForChar('Y')}, No, Yes, console::KeyPrintable, 0},
      {"n", {keys::ForChar('n')}, Yes, No, console::KeyPrintable, 0},
      {"N", {keys::ForChar('N')}, Yes, No, console::KeyPrintable, 0},
      {"Enter takes the bar", {keys::Enter}, No, No, console::KeyEnter, 0},
      {"Right then Enter", {keys::Right, keys::Enter}, Yes, No, console::KeyEnter, 0},
      {"Left then Enter", {keys::Left, keys::Enter}, No, Yes, console::KeyEnter, 0},
      {"Left on Yes beeps", {keys::Left, keys::Enter}, Yes, Yes, console::KeyEnter, 1},
      {"Right on No beeps", {keys::Right, keys::Right, keys::Enter}, Yes, No, console::KeyEnter, 1},
      {"keys that do nothing",
       {keys::ForChar('x'), keys::ForChar('5'), keys::Space, keys::Up, keys::Down, keys::PgUp,
        keys::PgDn, keys::F(10), keys::Home, keys::Tab, keys::Enter},
       Yes,
       Yes,
       console::KeyEnter,
       0},
      {"Esc", {keys::Esc}, Yes, No, console::KeyNone, 0},
      {"an untranslated key repeats Left",
       {keys::Left, CtrlA, keys::Enter},
       No,
       Yes,
       console::KeyEnter,
       1},
      {"an untranslated key repeats Right",
       {keys::Right, CtrlA, CtrlA, keys::Enter},
       Yes,
       No,
       console::KeyEnter,
       2},
      {"an untranslated key after Esc on entry",
       {CtrlA},
       Yes,
       No,
       console::KeyNone,
       0,
       console::KeyEsc},
      {"an untranslated key after nothing",
       {CtrlA, keys::F(11), keys::ForChar('n')},
       Yes,
       No,
       console::KeyPrintable,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.QueueKeystrokes(c.keys);
    // The machine's list of tones grows from case to case, so only the difference belongs to this
    // one.
    size_t tonesBefore = machine.Tones().size();
    YesNoChoice result = No;
    console::KeyType codeAfter = console::KeyNone;
    Run([&] {
      Keyboard.KeyCode = c.codeBefore;
      result = console::AskYesNo("Go on?", c.initial, No, Box, Bar, 15);
      codeAfter = Keyboard.KeyCode;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(codeAfter, c.codeAfter);
    EXPECT_EQ((machine.Tones().size() - tonesBefore) / 2, c.beeps);  // two tones a beep
    // A key left over would mean the prompt returned too early, and it would also answer the next
    // case.
    EXPECT_EQ(machine.PendingQueuedKeys(), 0u);
  }
}

// "   Go on?" on row 16 puts the field in columns 40 to 49: Yes under 40
// to 44, No under 46 to 49.
TEST_F(YesNoTest, TheMouseAnswers) {
  using testing_support::Click;
  using testing_support::RightClick;
  using testing_support::Wheel;
  struct Case {
    std::string name;
    std::vector<testing_support::Input> inputs;
    YesNoChoice initial;
    YesNoChoice result;
    console::KeyType codeAfter;
  };
  // Column 45 is the gap between the words, 39 and 50 lie just outside the field, and rows 15 and
  // 17 just above and below it. The right click is told from Enter by the code left behind:
  // KeyNone, not KeyEnter.
  const std::vector<Case> cases = {
      {"a click on Yes", {Click(41, 16)}, No, Yes, console::KeyEnter},
      {"a click on the bar's blank before Yes", {Click(40, 16)}, No, Yes, console::KeyEnter},
      {"a click on No", {Click(47, 16)}, Yes, No, console::KeyEnter},
      {"a click on the blank after No", {Click(49, 16)}, Yes, No, console::KeyEnter},
      {"clicks beside the words do nothing",
       {Click(45, 16), Click(50, 16), Click(39, 16), Click(41, 15), Click(41, 17), keys::Enter},
       No,
       No,
       console::KeyEnter},
      {"a right click is Esc", {keys::Right, RightClick(1, 1)}, Yes, No, console::KeyNone},
      {"the wheel does nothing", {Wheel(1), Wheel(-1), keys::Enter}, Yes, Yes, console::KeyEnter},
      {"keys as without a mouse",
       {keys::Right, keys::ForChar('y')},
       No,
       Yes,
       console::KeyPrintable},
  };
  machine.InstallMouse();
  machine.MoveMouse(44, 16);  // on the field, where the box is drawn
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerWaitsWith(c.inputs);
    YesNoChoice result = No;
    console::KeyType codeAfter = console::KeyNone;
    Run([&] {
      result = console::AskYesNo("Go on?", c.initial, No, Box, Bar, 15);
      codeAfter = Keyboard.KeyCode;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(codeAfter, c.codeAfter);
    // Each input uses up one wait, even a click or wheel turn that does nothing.
    EXPECT_EQ(Waits().size(), c.inputs.size());
    for (const ScreenShot& shot : Waits()) EXPECT_TRUE(shot.PointerShown);
    EXPECT_FALSE(machine.MousePointerShown());
    EXPECT_EQ(machine.PointerCellTouches(), 0u);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(machine.RowText(row), std::string(80, '.'));
    // RowText compares characters only; this checks the attribute too, in the cell under the
    // pointer.
    EXPECT_EQ(machine.Cell(44, 16), Pattern);
  }
}

TEST_F(YesNoTest, TheFieldFollowsTheChoiceAndTheLastStateIsShownFor150Ms) {
  // Each shot is taken before its key is answered, so shot 0 shows the initial Yes and shot 3 the
  // No left by the last Right, which Enter then accepts.
  Ask({keys::Right, keys::Left, keys::Right, keys::Enter});
  ASSERT_EQ(Waits().size(), 4u);
  EXPECT_EQ(FieldAttrs(Waits()[0]), YesField);
  EXPECT_EQ(FieldAttrs(Waits()[1]), NoField);
  EXPECT_EQ(FieldAttrs(Waits()[2]), YesField);
  EXPECT_EQ(FieldAttrs(Waits()[3]), NoField);
  // Measured on the machine's own clock, from the wait that Enter answers to the end of the run.
  EXPECT_EQ(machine.Now() - Waits()[3].AtMs, 150u);
}

TEST_F(YesNoTest, WindowAndCursorAreAsBefore) {
  AnswerWaits({keys::ForChar('y')});
  uint8_t window[4] = {};
  uint16_t position = 0, shape = 0;
  Run([&] {
    kit::SetWindow(5, 3, 70, 20);
    kit::MoveCursor(7, 4);
    kit::SetCursorShape(6, 7);
    console::AskYesNo("Sure?", No, No, Box, Bar, 15);
    kit::GetWindow(window[0], window[1], window[2], window[3]);
    kit::GetCursor(position, shape);
  });
  EXPECT_EQ(std::vector<uint8_t>(window, window + 4), (std::vector<uint8_t>{5, 3, 70, 20}));
  // The position is zero-based on the screen, row in the high byte: window row 4 from top 3 is
  // screen row 6, stored as 5; column 7 from left 5 is 11, stored as 10.
  EXPECT_EQ(position, (3 + 4 - 1 - 1) << 8 | (5 + 7 - 1 - 1));
  EXPECT_EQ(shape, 0x0607);
  EXPECT_FALSE(machine.CursorHidden());
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(machine.RowText(row), std::string(80, '.'));
}

}  // namespace

namespace {

TEST_F(YesNoTest, AQuestionLongerThan53CharactersIsCutToKeepTheBoxOnTheScreen) {
  // 56 characters, of which the first 53 fit: the box is then 77 wide, columns 2 to 78, and its
  // shadow ends at column 80. One more character would push the shadow off the screen.
  const std::string longQuestion = std::string(53, 'q') + "CUT";
  AnswerWaits({keys::Enter});
  Run([&] {
    console::AskYesNo(rt::StrView(longQuestion.data(), uint8_t(longQuestion.size())), Yes, No, Box,
                      Bar, 15);
  });
  ASSERT_EQ(Waits().size(), 1u);
  const ScreenShot& shot = Waits()[0];
  // The text starts one column further left than with 52 characters, while the field stays at
  // column 63.
  EXPECT_EQ(shot.Text(5, 16, 56), "   " + std::string(53, 'q'));
  EXPECT_FALSE(shot.Shows("CUT"));
  EXPECT_EQ(shot.Text(63, 16, 10), " Yes   No ");
  EXPECT_EQ(shot.AttrAt(80, 19), Shadow);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(machine.RowText(row), std::string(80, '.'));
}

}  // namespace
