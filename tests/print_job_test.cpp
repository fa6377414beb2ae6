// The text-file print job: pages, windows, Esc, printers that wait or fail,
// and the failure boxes.
#include "printing/printjob.h"

#include <functional>
#include <string>
#include <vector>

#include "console/savedscreens.h"
#include "printing/printer.h"
#include "screen/scrkit.h"
#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;
using testing_support::ScreenShot;
namespace keys = vpc::keys;

const std::string Header = "          TOLKAR  Mini-Manual";
const std::string Footer = "           C:\\MANUAL.DOC";  // 24 characters
constexpr uint16_t Pattern = 0x1700 | '.';

// A printer whose status and failures a test scripts as the bytes arrive.
class ScriptedPrinter : public vpc::PrinterPort {
 public:
  std::string output;
  bool ready = true;
  uint16_t failure = 0;  // writes fail with this while it is nonzero
  // Called after each byte printed, with the count printed so far.
  std::function<void(size_t)> afterByte;

  bool Ready() override { return ready; }
  uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) override {
    for (done = 0; done < count; ++done) {
      if (failure != 0) return failure;
      output += bytes[done];
      if (afterByte) afterByte(output.size());
    }
    return 0;
  }
};

// A printed page: its lines (the footer last, without its form feed and CR).
using Page = std::vector<std::string>;

// Splits printer output into pages; a rest after the last form feed and
// carriage return is a last, unfinished page.
std::vector<Page> PagesOf(const std::string& output) {
  std::vector<Page> pages;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find("\f\r", start);
    std::string text =
        output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Page page;
    size_t from = 0;
    for (size_t crlf; (crlf = text.find("\r\n", from)) != std::string::npos; from = crlf + 2)
      page.push_back(text.substr(from, crlf - from));
    page.push_back(text.substr(from));
    pages.push_back(page);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return pages;
}

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

class PrintJobTest : public ProgramTest {
 protected:
  PrintJobTest() {
    machine.FillScreen(Pattern);
    machine.PlugPrinter(&printer);
    AnswerWaits({});
  }
  ~PrintJobTest() override { machine.PlugPrinter(nullptr); }

  // Prints the file `bytes` as C:\TOLKAR\FILE.TXT (or `name`) with the
  // cursor visible on row 20; returns the job's result.
  bool Print(const std::string& bytes, const std::string& footer = Footer,
             const std::string& name = "FILE.TXT") {
    WriteProgramFile(name, bytes);
    const std::string path = "C:\\TOLKAR\\" + name;
    bool result = false;
    Run([&] {
      kit::MoveCursor(5, 20);
      kit::SetCursorShape(6, 7);
      result = printing::PrintTextFile(rt::String(path.c_str()), rt::String(Header.c_str()),
                                       rt::String(footer.c_str()));
    });
    return result;
  }

  // What an always ready printer prints for the file.
  std::string CleanPrint(const std::string& bytes) {
    ScriptedPrinter clean;
    machine.PlugPrinter(&clean);
    Print(bytes);
    machine.PlugPrinter(&printer);
    return clean.output;
  }

  // The screen and cursor are as before the job.
  void ExpectScreenAsBefore() {
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(machine.RowText(row), std::string(80, '.')) << row;
    EXPECT_EQ(machine.AttrAt(40, 12), 0x17);
    EXPECT_EQ(machine.CursorRow(), 20);
    EXPECT_EQ(machine.CursorColumn(), 5);
    EXPECT_EQ(machine.CursorType(), 0x0607);
    EXPECT_EQ(console::SavedScreens.ScreenCount, 0);
  }

  // Takes a shot of the screen at the first poll (and types `key` then,
  // when given).
  void ShootFirstPoll() {
    AnswerWaits({});
    OnPoll([this](vpc::VirtualPc& pc, size_t poll) {
      if (poll == 1) shots.push_back(testing_support::TakeScreenShot(pc));
    });
  }

  ScriptedPrinter printer;
  std::vector<ScreenShot> shots;
};

TEST_F(PrintJobTest, PagesOfHeaderTextFooterAndFormFeed) {
  const std::string long100 = std::string(80, 'a') + std::string(20, 'b');
  struct Case {
    std::string name;
    std::string file;
    size_t pages;
    // Line of the last page (1-based) and what it reads.
    std::vector<std::pair<int, std::string>> lastPage;
  };
  const std::vector<Case> cases = {
      {"54 lines", Lines(54), 1, {{4, "line 1"}, {57, "line 54"}, {58, ""}}},
      {"55 lines", Lines(55), 2, {{4, "line 55"}, {5, ""}, {57, ""}}},
      {"a line of 100 characters",
       long100 + "\r\nnext\r\n",
       1,
       {{4, std::string(80, 'a')}, {5, "next"}, {6, ""}}},
      {"no line end at the end", "only", 1, {{4, "only"}}},
      {"tabs and control characters pass", "a\tb\x01\x7f\xff\r\n", 1, {{4, "a\tb\x01\x7f\xff"}}},
      {"the end-of-file character ends the text", "one\r\n\x1atwo\r\n", 1, {{4, "one"}, {5, ""}}},
      {"108 lines", Lines(108), 2, {{4, "line 55"}, {57, "line 108"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer.output.clear();
    EXPECT_TRUE(Print(c.file));
    ASSERT_EQ(printer.output.substr(printer.output.size() - 2), "\f\r");
    std::vector<Page> pages = PagesOf(printer.output);
    ASSERT_EQ(pages.size(), c.pages);
    for (size_t p = 0; p < pages.size(); ++p) {
      const Page& page = pages[p];
      ASSERT_EQ(page.size(), 60u) << "page " << p + 1;
      EXPECT_EQ(page[0], Header);
      EXPECT_EQ(page[1], "");
      EXPECT_EQ(page[2], "");
      EXPECT_EQ(page[57], "");
      EXPECT_EQ(page[58], "");
      EXPECT_EQ(page[59], Footer + std::string(44, ' ') + "p. " + std::to_string(p + 1));
    }
    for (const auto& [line, text] : c.lastPage) EXPECT_EQ(pages.back()[line - 1], text) << line;
    ExpectScreenAsBefore();
  }
}

TEST_F(PrintJobTest, AnEmptyFilePrintsNothingAndShowsNoWindow) {
  for (const std::string file : {"", "\x1a", "\x1aline\r\n"}) {
    shots.clear();
    ShootFirstPoll();
    EXPECT_TRUE(Print(file));
    EXPECT_EQ(printer.output, "");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FALSE(shots[0].Shows("Printing"));
    ExpectScreenAsBefore();
  }
}

TEST_F(PrintJobTest, TheFooterIsPaddedTo68CharactersOrLeftAsItIs) {
  const std::string footer70(70, 'F');
  // A footer text as long as a string holds (a deep program directory on
  // Linux) is cut so that the page number, form feed and CR still end the page.
  const std::string footer255(255, 'L');
  struct Case {
    std::string footer, line;
  };
  for (const Case& c :
       {Case{Footer, Footer + std::string(44, ' ') + "p. 1\f\r"},
        Case{footer70, footer70 + "p. 1\f\r"}, Case{"", std::string(68, ' ') + "p. 1\f\r"},
        Case{footer255, std::string(247, 'L') + "p. 1\f\r"}}) {
    printer.output.clear();
    Print("x\r\n", c.footer);
    EXPECT_EQ(printer.output.substr(printer.output.rfind("\r\n") + 2), c.line);
  }
}

TEST_F(PrintJobTest, TheProgressWindowCoversTheMiddleWhileItPrints) {
  ShootFirstPoll();
  EXPECT_TRUE(Print(Lines(3)));
  ASSERT_FALSE(shots.empty());
  const ScreenShot& shot = shots[0];
  // "Press <Esc> to cancel." is the longer line: columns 27 to 54, rows 9 to 15.
  EXPECT_EQ(shot.Text(35, 11, 12), "Printing ...");
  EXPECT_EQ(shot.Text(30, 13, 22), "Press <Esc> to cancel.");
  EXPECT_EQ(shot.Cell(27, 9), 0x5E20);
  EXPECT_EQ(shot.CharAt(28, 9), 201);
  EXPECT_EQ(shot.AttrAt(30, 13), 0x5E);
  EXPECT_EQ(shot.AttrAt(56, 16), 0x08);  // shadow
  EXPECT_TRUE(shot.CursorHidden);
  ExpectScreenAsBefore();
}

TEST_F(PrintJobTest, EscCancelsAtTheNextKeyboardCheck) {
  // Esc arrives while line 5 goes out: that line is finished, nothing follows.
  const std::string file = Lines(20);
  const std::string clean = CleanPrint(file);
  const size_t line5End = clean.find("line 5\r\n") + 8;
  printer.afterByte = [&](size_t printed) {
    if (printed == line5End - 3) machine.TypeKey(keys::Esc);
  };
  EXPECT_TRUE(Print(file));
  EXPECT_EQ(printer.output, clean.substr(0, line5End));
  EXPECT_EQ(printer.output.find('\f'), std::string::npos);
  ExpectScreenAsBefore();
}

TEST_F(PrintJobTest, ALetterThenEscDoesNotCancel) {
  const std::string file = Lines(20);
  const std::string clean = CleanPrint(file);
  printer.afterByte = [&](size_t printed) {
    if (printed != 100) return;
    machine.TypeKey(keys::ForChar('a'));
    machine.TypeKey(keys::Esc);
  };
  EXPECT_TRUE(Print(file));
  EXPECT_EQ(printer.output, clean);
  EXPECT_TRUE(machine.KeyboardRing().empty());  // both keys were discarded
}

TEST_F(PrintJobTest, APrinterThatNeverGetsReadyWaitsUntilEsc) {
  printer.ready = false;
  OnPoll([&](vpc::VirtualPc& pc, size_t poll) {
    if (poll == 1) shots.push_back(testing_support::TakeScreenShot(pc));
    if (poll == 500) pc.TypeKey(keys::Esc);
  });
  EXPECT_TRUE(Print(Lines(10)));
  EXPECT_EQ(printer.output, "");
  EXPECT_GE(Polls(), 500u);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].Text(31, 11, 21), "(Waiting for printer)");
  EXPECT_EQ(shots[0].Text(30, 13, 22), "Press <Esc> to cancel.");
  EXPECT_EQ(shots[0].AttrAt(31, 11), 0x5E);
  EXPECT_EQ(shots[0].Cell(27, 9), 0x5E20);
  ExpectScreenAsBefore();
}

TEST_F(PrintJobTest, APrinterThatStopsMidPageIsWaitedForAndNothingIsLostOrDoubled) {
  // The printer goes off line (its status says so) after line 40 of page 1;
  // the wait window comes up over the progress window, and when the printer
  // is back the job goes on where it stopped.
  const std::string file = Lines(80);
  const std::string clean = CleanPrint(file);
  const size_t line40End = clean.find("line 40\r\n") + 9;
  for (uint16_t fault : {pc::DosPrinterOutOfPaper, pc::DosWriteFault, pc::DosGeneralFailure}) {
    SCOPED_TRACE(fault);
    printer.output.clear();
    shots.clear();
    AnswerWaits({});
    printer.afterByte = [&](size_t printed) {
      if (printed != line40End) return;
      printer.ready = false;
      printer.failure = fault;
    };
    OnPoll([&](vpc::VirtualPc& pc, size_t) {
      if (printer.ready) return;
      shots.push_back(testing_support::TakeScreenShot(pc));
      if (shots.size() == 3) {
        printer.ready = true;
        printer.failure = 0;
      }
    });
    EXPECT_TRUE(Print(file));
    EXPECT_EQ(printer.output, clean);
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shots.back().Shows("(Waiting for printer)"));
    ExpectScreenAsBefore();
  }
}

TEST_F(PrintJobTest, AWriteThatFailsWhileThePrinterSaysReadyStopsTheJobAndSaysSo) {
  // The printout stops without a footer; a box tells the user, waits for a
  // key, and the job reports the failure.
  const std::string file = Lines(80);
  const std::string clean = CleanPrint(file);
  for (uint16_t fault : {pc::DosPrinterOutOfPaper, pc::DosWriteFault, pc::DosGeneralFailure}) {
    SCOPED_TRACE(fault);
    printer.output.clear();
    printer.failure = 0;
    printer.afterByte = [&](size_t printed) {
      if (printed == 400) printer.failure = fault;
    };
    AnswerWaits({keys::ForChar('x')});
    EXPECT_FALSE(Print(file));
    EXPECT_EQ(printer.output, clean.substr(0, 400));
    EXPECT_EQ(printer.output.find('\f'), std::string::npos);
    ASSERT_EQ(Waits().size(), 1u);
    const ScreenShot& box = Waits()[0];
    // The longer line has 47 characters: columns 15 to 67, rows 9 to 15.
    EXPECT_EQ(box.Text(18, 11, 47), "Printing stopped: the printer reported an error");
    EXPECT_EQ(box.Text(30, 13, 23), "Press a key to continue");
    EXPECT_EQ(box.AttrAt(18, 11), 0x4F);
    EXPECT_EQ(box.CharAt(16, 9), 201);
    EXPECT_FALSE(box.Shows("Printing ..."));  // the box covers the progress window
    EXPECT_TRUE(machine.KeyboardRing().empty());
    ExpectScreenAsBefore();
  }
}

TEST_F(PrintJobTest, AWriteThatFailsInTheWaitWindowIsResumedWhereItStopped) {
  // Not ready before line 7; when it reports ready again, the write fails
  // at the third character, then the printer recovers for good.
  const std::string file = Lines(20);
  const std::string clean = CleanPrint(file);
  const size_t line7Start = clean.find("line 7\r\n");
  int waitPolls = 0;
  bool failed = false;
  printer.afterByte = [&](size_t printed) {
    if (printed == line7Start) printer.ready = false;
    if (printed == line7Start + 2 && waitPolls > 0 && !failed) {
      printer.failure = pc::DosPrinterOutOfPaper;
      failed = true;
    }
  };
  OnPoll([&](vpc::VirtualPc&, size_t) {
    if (printer.ready && printer.failure == 0) return;
    ++waitPolls;
    if (waitPolls == 3) printer.ready = true;
    if (waitPolls == 6) printer.failure = 0;
  });
  EXPECT_TRUE(Print(file));
  EXPECT_EQ(printer.output, clean);
  ExpectScreenAsBefore();
}

TEST_F(PrintJobTest, TheSetUpFailureBox) {
  WriteProgramFile("FILE.TXT", Lines(3));
  AnswerWaits({keys::Enter});
  bool result = true;
  Run([&] {
    result = printing::PrintTextFileOn("C:\\NO\\SUCH\\DIR\\OUT.PRN", 0, "C:\\TOLKAR\\FILE.TXT",
                                       rt::String(Header.c_str()), rt::String(Footer.c_str()));
  });
  EXPECT_FALSE(result);
  ASSERT_EQ(Waits().size(), 1u);
  EXPECT_EQ(Waits()[0].Text(29, 11, 25), "Could not initialize LPT1");
  EXPECT_EQ(Waits()[0].Text(30, 13, 23), "Press a key to continue");
  EXPECT_EQ(Waits()[0].AttrAt(29, 11), 0x4F);
  EXPECT_FALSE(Waits()[0].Shows("Printing"));
  EXPECT_EQ(printer.output, "");
}

TEST_F(PrintJobTest, AMissingFileShowsTheFileErrorBox) {
  AnswerWaits({keys::Enter});
  bool result = true;
  Run([&] { result = printing::PrintTextFile("C:\\TOLKAR\\MISSING.DOC", "h", "f"); });
  EXPECT_FALSE(result);
  ASSERT_EQ(Waits().size(), 1u);
  EXPECT_TRUE(Waits()[0].Shows("The file named 'C:\\TOLKAR\\MISSING.DOC'"));
  EXPECT_TRUE(Waits()[0].Shows("was not found or is damaged.  Press a key to continue."));
  EXPECT_FALSE(Waits()[0].Shows("Printing"));
  EXPECT_EQ(printer.output, "");
}

TEST_F(PrintJobTest, AReadFailureMidPageStillEndsThePage) {
  // The file is read in blocks of 512 bytes, here 17 lines and a part; the
  // second block cannot be read. The lines before it are printed, the file
  // error box comes, and the page is filled and gets its footer.
  const std::string file = Lines(100, "a fairly long line number ");
  printer.afterByte = [&](size_t printed) {
    if (printed == 1) machine.FailReadsOf("FILE.TXT");
  };
  AnswerWaits({keys::Enter});
  EXPECT_FALSE(Print(file));
  machine.ClearFaults();
  ASSERT_EQ(Waits().size(), 1u);
  EXPECT_TRUE(Waits()[0].Shows("The file named 'C:\\TOLKAR\\FILE.TXT'"));
  std::vector<Page> pages = PagesOf(printer.output);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 60u);
  EXPECT_EQ(pages[0][3 + 16], "a fairly long line number 17");
  EXPECT_EQ(pages[0][3 + 17], "");
  EXPECT_EQ(pages[0][59], Footer + std::string(44, ' ') + "p. 1");
  ExpectScreenAsBefore();
}

}  // namespace
