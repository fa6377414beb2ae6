// The help path: the question, the printing of the manual and the help screen.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;
using testing_support::ScreenShot;
namespace keys = vpc::keys;

// 52 characters. The page count in it is held to the real printout by the last test.
const std::string Question = "Do you want to print Tolkar's Mini-Manual? (9 pages)";
const std::string Header = "          TOLKAR  Mini-Manual";

// The help text by row, from column 4.
const std::vector<std::pair<int, std::string>> HelpRows = {
    {3, "To start Tolkar, type:   tolkar /go   and press <Enter> while in the"},
    {4, "drive and directory where Tolkar resides."},
    {6, "To start Tolkar when in a different drive/directory, type the pathname"},
    {7, "of Tolkar.  For instance, if Tolkar resides on Drive C, directory"},
    {8, "\\TOLKAR, then type:   c:\\tolkar\\tolkar /go   and press <Enter>."},
    {10, "In any case, Tolkar will look for the file, 'TOLKAR.TXT', an ASCII"},
    {11, "file containing your menu title, menu options, and the related batch"},
    {12, "file commands."},
    {14, "Other command parameters can be given to designate menu colors."},
    {16, "See Tolkar's mini-manual for explicit instructions."},
};

// Returns an empty string if the file cannot be read, so the caller checks for that before using
// it.
std::string ShippedManual() {
  std::ifstream in(std::string(TOLKAR_SOURCE_DIR) + "/samples/MANUAL.DOC", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The display type is a parameter so that a derived fixture can repeat the checks on another
// adapter; the default lets TEST_F construct this one without arguments.
class HelpTest : public ProgramTest {
 protected:
  explicit HelpTest(vpc::Display display = vpc::Display::ColourVga)
      : ProgramTest(std::make_unique<vpc::VirtualPc>(display)) {
    // The high byte is the attribute, the low byte the character. The full stop is 0x2E and
    // already contains the 0x20 bit, so each cell becomes 0x072E. Any cell the program fails to
    // overwrite then shows up as a stray dot.
    machine.FillScreen(0x0720 | '.');
  }

  // The help screen as the program leaves it.
  void ExpectHelpScreen(uint8_t blue, uint8_t rest) {
    // Guards the table above against a slip in typing: this longest row runs from column 4 to
    // column 73.
    ASSERT_EQ(HelpRows[2].second.size(), 70u);
    for (int row = 1; row <= 25; ++row) {
      std::string expected(80, ' ');
      // Offset 3 in the string is column 4 on the screen. Rows missing from the table must be
      // entirely blank.
      for (const auto& [helpRow, text] : HelpRows)
        if (helpRow == row) expected.replace(3, text.size(), text);
      EXPECT_EQ(machine.RowText(row), expected) << "row " << row;
      // Rows 1 to 18 carry the help colour and rows 19 to 25 the other one, blank cells included.
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(machine.AttrAt(col, row), row <= 18 ? blue : rest) << col << "," << row;
    }
    EXPECT_EQ(machine.CursorRow(), 20);
    EXPECT_EQ(machine.CursorColumn(), 1);
  }
};

TEST_F(HelpTest, TheQuestionOnTheStartScreen) {
  AnswerWaits({keys::Esc});
  EXPECT_EQ(RunProgram(""), 0);
  ASSERT_EQ(Waits().size(), 1u);
  // The cursor starts on row 1: the prompt is on row 16.
  EXPECT_EQ(Waits()[0].Text(6, 16, 55), "   " + Question);
  // The text starts with a space in column 63, which puts Y in column 64 and N in column 70, the
  // cells checked below.
  EXPECT_EQ(Waits()[0].Text(63, 16, 10), " Yes   No ");
  EXPECT_EQ(Waits()[0].AttrAt(6, 16), 0x30);
  EXPECT_EQ(Waits()[0].AttrAt(64, 16), 0x4F);  // Y, hot on the bar: Yes comes first
  EXPECT_EQ(Waits()[0].AttrAt(70, 16), 0x3F);  // N, hot on the box
}

// Whatever way the question or the printing ends, the program must exit with code 0 and leave the
// same help screen. The cases share one machine, so the loop resets the manual, the printer and
// the screen each time.
TEST_F(HelpTest, TheHelpScreenIsTheSameAfterAPrintoutACancelledOneAFailedOneAndNone) {
  struct Case {
    std::string name;
    std::vector<uint16_t> keys;  // one a wait for a key
    bool manual;
    vpc::PrinterState printer;
    bool printed;
    std::string lastWaitShows;
  };
  const std::vector<Case> cases = {
      {"none: No", {keys::ForChar('n')}, true, vpc::PrinterState::Ready, false, Question},
      {"none: Esc", {keys::Esc}, true, vpc::PrinterState::Ready, false, Question},
      {"a printout", {keys::Enter}, true, vpc::PrinterState::Ready, true, Question},
      // Off line: the printer-wait window, where Esc (typed at a poll) cancels.
      {"a cancelled one", {keys::ForChar('y')}, true, vpc::PrinterState::OffLine, false, Question},
      // No manual: the file error box waits for a key.
      {"a failed one",
       {keys::ForChar('Y'), keys::Enter},
       false,
       vpc::PrinterState::Ready,
       false,
       "The file named 'C:\\TOLKAR\\MANUAL.DOC'"},
      // The printer refuses the first line: the printer error box waits for a key.
      {"a refused one",
       {keys::ForChar('y'), keys::Enter},
       true,
       vpc::PrinterState::FaultsWhileReady,
       false,
       "Printing stopped: the printer reported an error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ProgramFile("MANUAL.DOC"));
    if (c.manual) WriteProgramFile("MANUAL.DOC", "The manual.\r\n");
    machine.SetPrinterState(c.printer);
    // Only a printer that is not ready brings up the waiting window. One that faults while ready
    // gets as far as the error box, which waits for a key of its own.
    const bool printerWaits =
        c.printer != vpc::PrinterState::Ready && c.printer != vpc::PrinterState::FaultsWhileReady;
    // Wipes the help screen left by the previous case, which would otherwise satisfy the check at
    // the end.
    machine.FillScreen(0x0720 | '.');
    // Printer output piles up over the cases, so a printout is recognised by growth rather than by
    // the output not being empty.
    const size_t printedBefore = machine.PrinterOutput().size();
    AnswerWaits(c.keys);
    ScreenShot waiting;
    // The waiting window polls for a key instead of waiting for one, so it leaves no entry in
    // Waits. The callback takes its own picture at poll 10 and then types Esc to cancel. It must
    // be set after AnswerWaits, which makes a new answerer.
    OnPoll([&](vpc::VirtualPc& pc, size_t poll) {
      if (poll != 10 || !printerWaits) return;
      waiting = testing_support::TakeScreenShot(pc);
      pc.TypeKey(keys::Esc);
    });
    EXPECT_EQ(RunProgram(""), 0);
    // One wait for each key: an extra or a missing box would change the count.
    ASSERT_EQ(Waits().size(), c.keys.size());
    EXPECT_TRUE(Waits().back().Shows(c.lastWaitShows));
    if (printerWaits) {
      EXPECT_TRUE(waiting.Shows("(Waiting for printer)"));
    }
    EXPECT_EQ(machine.PrinterOutput().size() > printedBefore, c.printed);
    ExpectHelpScreen(0x1F, 0x07);
  }
}

TEST_F(HelpTest, TheManualIsPrintedWithItsHeaderAndTheFooterNamingIt) {
  WriteProgramFile("MANUAL.DOC", "First line.\r\nSecond line.\r\n");
  AnswerWaits({keys::ForChar('y')});
  EXPECT_EQ(RunProgram(""), 0);
  const std::string& out = machine.PrinterOutput();
  ASSERT_EQ(Header.size(), 29u);
  // The six extra bytes are the three line ends after the header.
  EXPECT_EQ(out.substr(0, Header.size() + 6), Header + "\r\n\r\n\r\n");
  EXPECT_NE(out.find("\r\nFirst line.\r\nSecond line.\r\n"), std::string::npos);
  const std::string footer = "           C:\\TOLKAR\\MANUAL.DOC";
  // The closing form feed and CR contain no CR LF pair, so the last such pair is the one just
  // before the footer. The footer text has 31 characters, so 37 spaces follow and the page number
  // starts in column 69.
  EXPECT_EQ(out.substr(out.rfind("\r\n") + 2),
            footer + std::string(68 - footer.size(), ' ') + "p. 1\f\r");
  ExpectHelpScreen(0x1F, 0x07);
}

TEST_F(HelpTest, AProgramInTheRootOfDriveCPrintsTheManualFromTheRoot) {
  // Written straight to the root, because WriteProgramFile would put it in the program directory.
  // With no manual there, a printout proves that the program looks beside its own path.
  std::ofstream(root / "MANUAL.DOC", std::ios::binary) << "Root manual.\r\n";
  AnswerWaits({keys::ForChar('y')});
  EXPECT_EQ(RunProgram("?", "C:\\TOLKAR.EXE"), 0);
  const std::string& out = machine.PrinterOutput();
  EXPECT_NE(out.find("\r\nRoot manual.\r\n"), std::string::npos);
  // Here the text has 24 characters and 44 spaces follow, so the page number stays in column 69
  // whatever the length of the path.
  const std::string footer = "           C:\\MANUAL.DOC";
  EXPECT_EQ(out.substr(out.rfind("\r\n") + 2),
            footer + std::string(68 - footer.size(), ' ') + "p. 1\f\r");
  ExpectHelpScreen(0x1F, 0x07);
}

class MonochromeHelpTest : public HelpTest {
 protected:
  MonochromeHelpTest() : HelpTest(vpc::Display::Monochrome) {}
};

TEST_F(MonochromeHelpTest, TheQuestionAndTheHelpInMonochrome) {
  AnswerWaits({keys::ForChar('n')});
  EXPECT_EQ(RunProgram(""), 0);
  ASSERT_EQ(Waits().size(), 1u);
  EXPECT_EQ(Waits()[0].AttrAt(6, 16), 0x70);
  EXPECT_EQ(Waits()[0].AttrAt(63, 16), 0x07);  // the bar
  // On the bar the hot letter differs from its surroundings only in intensity: 0x0F against 0x07.
  EXPECT_EQ(Waits()[0].AttrAt(64, 16), 0x0F);  // Y on the bar
  ExpectHelpScreen(0x0F, 0x07);
}

TEST_F(HelpTest, TheShippedManualPrintsToTheNinePagesTheQuestionNames) {
  const std::string manual = ShippedManual();
  ASSERT_FALSE(manual.empty());
  // Plain text of at most 80 columns with CR LF line ends.
  size_t lineNo = 1, start = 0;
  // Each round takes the text up to the next CR LF and moves start past it. After the last one,
  // start equals the size only if the file ends with a line end.
  for (size_t end; (end = manual.find("\r\n", start)) != std::string::npos;
       start = end + 2, ++lineNo) {
    std::string line = manual.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << "line " << lineNo;
    // The pairs have been split off, so a CR or LF found here is a stray one.
    EXPECT_EQ(line.find_first_of("\r\n\t\f\x1a"), std::string::npos) << "line " << lineNo;
    for (unsigned char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127) << "line " << lineNo;
  }
  EXPECT_EQ(start, manual.size()) << "the last line has no CR LF";
  WriteProgramFile("MANUAL.DOC", manual);
  AnswerWaits({keys::ForChar('y')});
  EXPECT_EQ(RunProgram(""), 0);
  const std::string& out = machine.PrinterOutput();
  size_t pages = 0;
  // Every page ends with a form feed and a CR. The manual itself was shown above to hold no form
  // feed, so each pair counted is a page end made by the program.
  for (size_t at = 0; (at = out.find("\f\r", at)) != std::string::npos; at += 2) ++pages;
  EXPECT_EQ(pages, 9u) << "the question says the manual has 9 pages";
  // Nothing may follow the ninth page end, such as the start of a tenth page.
  EXPECT_EQ(out.substr(out.size() - 2), "\f\r");
}

}  // namespace
