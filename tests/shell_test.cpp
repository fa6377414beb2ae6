// Start-up, command dispatch, the bad-parameter report and the shutdown chain.
#include <string>
#include <vector>

#include "console/identity.h"
#include "console/savedscreens.h"
#include "picklist/picklist.h"
#include "screen/runtime.h"
#include "shell/program.h"
#include "tests/fixture.h"
#include "tests/heap_meter.h"

namespace {

using testing_support::ProgramTest;

class ShellTest : public ProgramTest {};

enum class Outcome { Help, Menus, BadParameter };

// The menu's footer, the report and the help screen tell the three paths
// apart on the screen.
Outcome OutcomeOf(const testing_support::ScreenShot& shot) {
  // The order matters: the report's text is looked for first, then the menu footer. Help has no
  // mark of its own, so a screen with neither sign counts as Help.
  if (shot.Row(11).find("unknown command") != std::string::npos) return Outcome::BadParameter;
  if (shot.Row(25).find("arrow keys") != std::string::npos) return Outcome::Menus;
  return Outcome::Help;
}

TEST_F(ShellTest, DispatchWords) {
  // A title, one item and its command: a menu for the "go" cases to open.
  WriteProgramFile("TOLKAR.TXT", "Main\r\nItem\r\n\r\nECHO\r\n");
  struct Case {
    std::string tail;
    Outcome outcome;
  };
  // One leading slash is dropped and case is ignored, so "/Go" means GO, while "//go" leaves "/go"
  // and is unknown. The first word decides: "? GO extra" gives help and "xyz go" is refused.
  const std::vector<Case> cases = {
      {"", Outcome::Help},
      {"   ", Outcome::Help},
      {"?", Outcome::Help},
      {"/?", Outcome::Help},
      {"? GO extra", Outcome::Help},
      {"go", Outcome::Menus},
      {"GO", Outcome::Menus},
      {"/go", Outcome::Menus},
      {"/Go", Outcome::Menus},
      {"  go  ", Outcome::Menus},
      {"//go", Outcome::BadParameter},
      {"-go", Outcome::BadParameter},
      {"go2", Outcome::BadParameter},
      {"/", Outcome::BadParameter},
      {"xyz go", Outcome::BadParameter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tail '" + c.tail + "'");
    AnswerWaits({vpc::keys::Esc});
    EXPECT_EQ(RunProgram(c.tail), 0);
    ASSERT_FALSE(Waits().empty());
    // The first wait shows which path was taken; later waits do not matter here.
    EXPECT_EQ(OutcomeOf(Waits()[0]), c.outcome) << Waits()[0].Row(11);
  }
}

TEST_F(ShellTest, TheBadParameterBoxShowsTheParameterAsTyped) {
  for (const std::string param : {"//go", "/xyz", "-Go", "go2", "/"}) {
    SCOPED_TRACE(param);
    machine.FillScreen(0x0720);
    AnswerWaits({vpc::keys::Enter});
    // The machine keeps its tones from one case to the next, so the beep is looked for from this
    // count on.
    size_t tonesBefore = machine.Tones().size();
    // BL follows as a second word to show that the report names the first one alone.
    EXPECT_EQ(RunProgram(param + " BL"), 0);
    ASSERT_EQ(Waits().size(), 1u);
    const std::string line1 = "Tolkar received an unknown command parameter:  " + param;
    // For "//go" the line has 47 + 4 = 51 characters, so it starts at column 41 - 25 = 16.
    EXPECT_EQ(Waits()[0].Text(41 - int(line1.size()) / 2, 11, int(line1.size())), line1);
    EXPECT_EQ(Waits()[0].Text(33, 13, 17), "Please try again.");
    EXPECT_EQ(Waits()[0].AttrAt(33, 13), 0x4F);
    // A beep came before the box.
    ASSERT_EQ(machine.Tones().size(), tonesBefore + 2);
    EXPECT_EQ(machine.Tones()[tonesBefore].Hertz, 1000);
  }
}

TEST_F(ShellTest, TheBadParameterPathLeavesTheScreenAndCursorAsFound) {
  // Each row gets its own letter, from 'B' on row 1 to 'Z' on row 25, so cells put back on the
  // wrong row would be noticed.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) machine.SetCell(col, row, 0x0700 | ('A' + row));
  vpc::VirtualPc& m = machine;
  m.SetCursorPosition(0x0A05);
  m.SetCursorType(0x0607);
  AnswerWaits({vpc::keys::Esc});
  EXPECT_EQ(RunProgram("//go"), 0);
  ASSERT_EQ(Waits().size(), 1u);
  // Line 1 has 51 characters: box columns 13 to 69, frame from column 14.
  EXPECT_EQ(Waits()[0].CharAt(14, 9), 201);  // double frame
  // The lower right corner: the frame takes 51 + 4 = 55 columns, 14 to 68, and rows 9 to 15.
  EXPECT_EQ(Waits()[0].CharAt(68, 15), 188);
  EXPECT_TRUE(Waits()[0].CursorHidden);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(machine.RowText(row), std::string(80, char('A' + row))) << row;
  EXPECT_EQ(machine.CursorType(), 0x0607);
  EXPECT_EQ(machine.CursorPosition(), 0x0A05);
  EXPECT_TRUE(machine.KeyboardRing().empty());
  EXPECT_EQ(machine.ExitCode(), 0);
}

TEST_F(ShellTest, ProgramDirIsTheDirectoryOfTheExecutable) {
  struct Case {
    std::string programPath;
    std::string programDir;
  };
  const std::vector<Case> cases = {
      {"C:\\UTIL\\TOLKAR.EXE", "C:\\UTIL"},
      {"c:\\util\\menu\\tolkar.exe", "C:\\UTIL\\MENU"},
      {"C:\\TOLKAR.EXE", "C:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programPath);
    machine.SetCommandLine(c.programPath, "");
    std::string dir;
    // Start-up has already set the directory when the body runs. It is in upper case and has no
    // closing backslash, so a program in the root gives just "C:".
    Run([&] { dir = console::Program.ProgramDir.CStr(); });
    EXPECT_EQ(dir, c.programDir);
  }
}

TEST_F(ShellTest, DirectoryOf) {
  // The current directories used below must exist on the drive, which is mapped to this tree.
  std::filesystem::create_directories(root / "work" / "menus");
  struct Case {
    std::string path;
    std::string currentDirectory;  // of drive C:, for paths without a backslash
    std::string directory;
  };
  // With a backslash in the path, the part before the last one is the answer and the current
  // directory plays no role. Without one, the current directory is used, and the root "\\" again
  // gives "C:".
  const std::vector<Case> cases = {
      {"C:\\UTIL\\MENU\\TOLKAR.EXE", "\\", "C:\\UTIL\\MENU"},
      {"a:\\tolkar.exe", "\\", "A:"},
      {"C:\\UTIL\\", "\\", "C:\\UTIL"},
      {"TOLKAR.EXE", "\\work\\menus", "C:\\WORK\\MENUS"},
      {"tolkar", "\\", "C:"},
      {"", "\\work", "C:\\WORK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    machine.SetCurrentDirectory('C', c.currentDirectory);
    std::string dir;
    Run([&] {
      dir = shell::DirectoryOf(rt::StrView(c.path.data(), uint8_t(c.path.size()))).CStr();
    });
    EXPECT_EQ(dir, c.directory);
  }
}

std::vector<std::string> shutdownOrder;

void FirstStep();
void SecondStep();
rt::ShutdownStep beforeFirst, beforeSecond;
// Each step must restore the link it saved when it was registered. Otherwise the chain would still
// point at the step itself and the earlier ones would not be reached.
void FirstStep() {
  rt::ShutdownChain = beforeFirst;
  shutdownOrder.push_back("first");
}
void SecondStep() {
  rt::ShutdownChain = beforeSecond;
  shutdownOrder.push_back("second");
}

TEST_F(ShellTest, ShutdownStepsRunLastRegisteredFirstAndOnce) {
  shutdownOrder.clear();
  auto code = Run([] {
    // Registering is saving the head and then replacing it, in that order. SecondStep ends up in
    // front with FirstStep behind it, so Halt runs them as "second", "first".
    beforeFirst = rt::ShutdownChain;
    rt::ShutdownChain = FirstStep;
    beforeSecond = rt::ShutdownChain;
    rt::ShutdownChain = SecondStep;
    rt::Halt(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shutdownOrder, (std::vector<std::string>{"second", "first"}));
  // A null chain shows that the steps have unwound down to the one registered first.
  EXPECT_EQ(rt::ShutdownChain, nullptr);
}

TEST_F(ShellTest, MainShutdownPutsBackTheStartCursorShape) {
  // An unusual shape, so that putting back some default shape would not pass the check below.
  machine.SetCursorType(0x0B0C);
  AnswerWaits({vpc::keys::Enter});
  RunProgram("go");  // the cursor is hidden for the whole run
  ASSERT_FALSE(Waits().empty());
  EXPECT_TRUE(Waits()[0].CursorHidden);
  EXPECT_EQ(machine.CursorType(), 0x0B0C);
}

TEST_F(ShellTest, ProgramNameAndVersionAreSetBeforeDispatch) {
  AnswerWaits({vpc::keys::Enter});
  RunProgram("go");
  EXPECT_EQ(std::string(console::Program.ProgramName.CStr()), "Tolkar");
  EXPECT_EQ(std::string(console::Program.ProgramVersion.CStr()), "1.0");
}

// What one start of the layers held on the heap, the next start gives
// back: a test process, or a fuzz process, runs many programs in turn.
TEST_F(ShellTest, StartingAfreshGivesBackWhatAnEarlierStartHeld) {
  struct Case {
    const char* Name;
    void (*Body)();
  };
  // Each body leaves its memory held on purpose. The first saves three screens of different sizes
  // (2000, 15 and 66 cells) and restores none.
  const std::vector<Case> cases = {
      {"saved screens",
       [] {
         console::SaveScreen(1, 1, 80, 25, "whole");
         console::SaveScreen(5, 5, 9, 7, "small");
         console::SaveScreen(70, 20, 80, 25, "corner");
       }},
      {"a list built but not run",
       [] {
         for (uint8_t row = 1; row <= 3; ++row) picklist::AddPickItem("Item", 10, row, "Text", 20);
       }},
      {"a list the program stopped in",
       [] {
         picklist::PickList.FirstRun = false;
         for (uint8_t row = 1; row <= 3; ++row) picklist::AddPickItem("Item", 10, row, "Text", 20);
         picklist::RunPickList();  // no keystroke comes
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty run first, so that whatever earlier tests left behind is given back before the idle
    // level is measured.
    Run([] {});
    const size_t idle = testing_support::LiveHeapBytes();
    try {
      Run(c.Body);
    } catch (const vpc::KeyboardStarved&) {
    }
    // Makes sure the body really held something; without that, the return to the idle level would
    // prove nothing.
    EXPECT_GT(testing_support::LiveHeapBytes(), idle);
    Run([] {});
    EXPECT_EQ(testing_support::LiveHeapBytes(), idle);
  }
}

}  // namespace
