// The menu driver: the batch file and the keyboard hand-off, the program
// directory made current, files that cannot be written, the nesting limit,
// and fresh starts that give back what an interrupted run held.
#include "menus/menudriver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include "tests/heap_meter.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"
#include "shell/program.h"
#include "tests/fixture.h"
#include "tests/key_wait_host.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Lines;
using testing_support::ScreenShot;
namespace keys = vpc::keys;

// TOLKAR$$ and a carriage return, each with scan code 0.
const std::vector<uint16_t> HandOffKeys = {'T', 'O', 'L', 'K', 'A', 'R', '$', '$', 13};

const std::string WorkedExample =
    Lines({"Main Menu", "Word processor,Edit letters and reports", "Spreadsheet",
           "Utilities,More tools", "", "CD \\WP", "WP", "", "CD \\CALC", "CALC", ""}) +
    "^util.txt";

class MenuDriverTest : public testing_support::ProgramTest {
 protected:
  std::string ReadHostFile(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteHostFile(const fs::path& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  bool ScreenCleared() const {
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        if (machine.Cell(col, row) != 0x0720) return false;
    return true;
  }
};

struct BatchCase {
  const char* Name;
  std::string Menu;
  std::vector<uint16_t> Keys;
  std::string Batch;  // the bytes of TOLKAR$$.BAT
};

const std::string Long81 = std::string(80, 'x') + "y";

const BatchCase BatchCases[] = {
    {"TwoLines", WorkedExample, {keys::Enter}, "CD \\WP\r\nWP\r\n"},
    {"SecondItem", WorkedExample, {keys::Down, keys::Enter}, "CD \\CALC\r\nCALC\r\n"},
    {"EmptyBlock",
     Lines({"T", "One", "Two", "Three", "", "RUN ONE", "", "", "RUN THREE"}),
     {keys::Down, keys::Enter},
     ""},
    {"NoBlockForTheItem",
     Lines({"T", "One", "Two", "Three", "", "RUN ONE"}),
     {keys::Up, keys::Enter},
     ""},
    {"CaretLineInsideABlock",
     Lines({"T", "One", "", "CD \\X", "^NOT.TXT", "RUN"}),
     {keys::Enter},
     "CD \\X\r\n^NOT.TXT\r\nRUN\r\n"},
    {"LineOf81Characters",
     Lines({"T", "One", "", Long81, "  "}),
     {keys::Enter},
     std::string(80, 'x') + "\r\n  \r\n"},
    {"ChosenByHotLetter", WorkedExample, {keys::ForChar('s')}, "CD \\CALC\r\nCALC\r\n"},
};

class BatchFileTest : public MenuDriverTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchFileTest, TheChosenBlockIsWrittenAndHandedOff) {
  const BatchCase& c = GetParam();
  WriteProgramFile("TOLKAR.TXT", c.Menu);
  // An older batch file, longer than any new one, is replaced whole.
  WriteProgramFile("TOLKAR$$.BAT",
                   "OLD LINE ONE\r\nOLD LINE TWO\r\nOLD LINE THREE\r\n" + std::string(200, 'z'));
  for (uint16_t key : c.Keys) machine.TypeKey(key);
  machine.TypeKey(keys::ForChar('q'));  // typed ahead, dropped before the hand-off
  AnswerWaits({});
  EXPECT_EQ(RunProgram("go"), 0);

  EXPECT_EQ(ReadProgramFile("TOLKAR$$.BAT"), c.Batch);
  EXPECT_EQ(machine.KeyboardRing(), HandOffKeys);
  EXPECT_EQ(machine.CurrentDriveLetter(), 'C');
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\TOLKAR");
  // The menus' shutdown: screen cleared, blinking on, cursor at column 1, row 1.
  EXPECT_TRUE(ScreenCleared());
  EXPECT_TRUE(machine.Blinking());
  EXPECT_EQ(machine.CursorColumn(), 1);
  EXPECT_EQ(machine.CursorRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(MenuDriver, BatchFileTest, ::testing::ValuesIn(BatchCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MenuDriverTest, EscOnTheTopMenuLeavesAnOlderBatchFileAndQueuesNothing) {
  WriteProgramFile("TOLKAR.TXT", WorkedExample);
  WriteProgramFile("TOLKAR$$.BAT", "OLD\r\n");
  machine.SetCursorType(0x0607);
  AnswerWaits({keys::Esc});
  EXPECT_EQ(RunProgram("go"), 0);
  EXPECT_EQ(ReadProgramFile("TOLKAR$$.BAT"), "OLD\r\n");
  EXPECT_TRUE(machine.KeyboardRing().empty());
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\");
  EXPECT_TRUE(ScreenCleared());
  EXPECT_EQ(machine.CursorType(), 0x0607);  // the start shape is back
}

TEST_F(MenuDriverTest, TheProgramDirectoryBecomesCurrent) {
  struct Case {
    const char* Name;
    std::string ProgramPath;
    fs::path HostDirectory;
    char StartDrive;
    std::string Directory;  // of drive C: afterwards
  };
  fs::create_directories(root / "floppy");
  machine.MapDrive('A', root / "floppy");
  const Case cases[] = {
      {"RootOfDriveC", "C:\\TOLKAR.EXE", root, 'C', "\\"},
      {"FromDriveA", "C:\\TOLKAR\\TOLKAR.EXE", programDir, 'A', "\\TOLKAR"},
      {"RootFromDriveA", "C:\\TOLKAR.EXE", root, 'A', "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteHostFile(c.HostDirectory / "TOLKAR.TXT", WorkedExample);
    machine.SetCurrentDrive('C');
    machine.SetCurrentDirectory('C', "\\TOLKAR\\SUB");  // where the root must not be taken from
    fs::create_directories(programDir / "SUB");
    machine.SetCurrentDrive(c.StartDrive);
    machine.SetCommandLine(c.ProgramPath, "go");
    machine.TypeKey(keys::Enter);
    AnswerWaits({});
    EXPECT_EQ(vpc::RunOn(machine, shell::ProgramEntry), 0);
    EXPECT_EQ(ReadHostFile(c.HostDirectory / "TOLKAR$$.BAT"), "CD \\WP\r\nWP\r\n");
    EXPECT_EQ(machine.CurrentDriveLetter(), 'C');
    EXPECT_EQ(machine.CurrentDirectoryOf('C'), c.Directory);
    EXPECT_EQ(machine.KeyboardRing(), HandOffKeys);
    while (!machine.KeyboardRing().empty()) machine.ReadKeystroke();
    fs::remove(c.HostDirectory / "TOLKAR$$.BAT");
  }
}

// A program in a folder whose name holds characters DOS refuses in names it
// makes still finds its menu and writes its batch file there.
TEST_F(MenuDriverTest, AProgramFolderWithCharactersDosRefusesInNewNames) {
  const fs::path folder = root / "src" / "c++" / "tol,kar;x=[1]";
  fs::create_directories(folder);
  WriteHostFile(folder / "TOLKAR.TXT", WorkedExample);
  machine.SetCommandLine("C:\\SRC\\C++\\TOL,KAR;X=[1]\\TOLKAR.EXE", "go");
  machine.TypeKey(keys::Enter);
  AnswerWaits({});
  EXPECT_EQ(vpc::RunOn(machine, shell::ProgramEntry), 0);
  EXPECT_EQ(ReadHostFile(folder / "TOLKAR$$.BAT"), "CD \\WP\r\nWP\r\n");
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\SRC\\C++\\TOL,KAR;X=[1]");
  EXPECT_EQ(machine.KeyboardRing(), HandOffKeys);
}

TEST_F(MenuDriverTest, ABatchFileThatCannotBeWrittenIsReportedAndNothingIsQueued) {
  struct Case {
    const char* Name;
    std::function<void()> Break;
    std::string BatchAfter;
  };
  const fs::path batch = ProgramFile("TOLKAR$$.BAT");
  const Case cases[] = {
      {"DiskFull", [&] { machine.FailWritesAfter(0); }, ""},
      {"DiskFullAfterAFewBytes", [&] { machine.FailWritesAfter(4); }, "CD \\"},
      {"ReadOnlyFile",
       [&] {
         WriteHostFile(batch, "KEPT\r\n");
         fs::permissions(batch, fs::perms::owner_read | fs::perms::group_read);
       },
       "KEPT\r\n"},
  };
  WriteProgramFile("TOLKAR.TXT", WorkedExample);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    machine.ClearFaults();
    fs::remove(batch);
    c.Break();
    AnswerWaits({keys::Enter, keys::Esc});
    EXPECT_EQ(RunProgram("go"), 0);
    ASSERT_EQ(Waits().size(), 2u);
    const ScreenShot& box = Waits()[1];
    EXPECT_TRUE(box.Shows("The file named 'C:\\TOLKAR\\TOLKAR$$.BAT'"));
    EXPECT_TRUE(box.Shows("was not found or is damaged.  Press a key to continue."));
    EXPECT_TRUE(machine.KeyboardRing().empty());
    EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\");
    EXPECT_EQ(ReadHostFile(batch), c.BatchAfter);
    EXPECT_TRUE(ScreenCleared());
    fs::permissions(batch, fs::perms::owner_all, fs::perm_options::add);
  }
}

// How often the bytes of host memory in use grew from one measurement to the next.
size_t Growths(const std::vector<size_t>& inUse) {
  size_t growths = 0;
  for (size_t i = 1; i < inUse.size(); ++i)
    if (inUse[i] > inUse[i - 1]) ++growths;
  return growths;
}

// Counts what the program holds at each wait: the bytes of host memory in use.
class HeapWatchingHost : public vpc::Host {
 public:
  HeapWatchingHost(std::vector<uint16_t> keys, std::string boxText)
      : keys_(std::move(keys)), boxText_(std::move(boxText)) {
    InUse.reserve(keys_.size() + 1);
    ShowsBox.reserve(keys_.size() + 1);
  }
  std::vector<size_t> InUse;
  std::vector<char> ShowsBox;
  size_t KeysTyped() const { return next_; }

  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    InUse.push_back(testing_support::LiveHeapBytes());
    ShowsBox.push_back(pc.Text(41 - int(boxText_.size()) / 2, 11, int(boxText_.size())) ==
                       boxText_);
    if (next_ >= keys_.size()) throw vpc::KeyboardStarved{};
    pc.TypeKey(keys_[next_++]);
  }
  void PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) override {
    pc.AdvanceClock(milliseconds);
  }
  void Poll(vpc::VirtualPc&) override {}

 private:
  std::vector<uint16_t> keys_;
  std::string boxText_;
  size_t next_ = 0;
};

TEST_F(MenuDriverTest, TheNestingLimitCanBeMetAHundredTimes) {
  for (int level = 1; level <= 12; ++level) {
    const std::string name = level == 1 ? "TOLKAR.TXT" : "M" + std::to_string(level) + ".TXT";
    WriteProgramFile(name, Lines({"Level " + std::to_string(level), "Deeper", "",
                                  "^M" + std::to_string(level + 1) + ".TXT"}));
  }
  constexpr int Repeats = 100;
  std::vector<uint16_t> keys(11, keys::Enter);  // down to level 12
  for (int i = 0; i < Repeats; ++i) {
    keys.push_back(keys::Enter);  // the thirteenth menu: refused
    keys.push_back(keys::Esc);    // the box goes
  }
  keys.insert(keys.end(), 12, keys::Esc);  // back up and out
  const std::string box = "This version of Tolkar limits the number of menus to 12.";
  HeapWatchingHost host(keys, box);
  machine.SetHost(&host);
  EXPECT_EQ(RunProgram("go"), 0);

  ASSERT_EQ(host.KeysTyped(), keys.size());
  ASSERT_EQ(host.ShowsBox.size(), keys.size());
  for (int i = 0; i < Repeats; ++i) {
    EXPECT_TRUE(host.ShowsBox[12 + 2 * i]) << i;
    EXPECT_FALSE(host.ShowsBox[13 + 2 * i]) << i;
  }
  // Memory held by each box would show as growth after every one of them;
  // the virtual PC's speaker log grows now and then.
  std::vector<size_t> afterEachBox;
  afterEachBox.reserve(Repeats);
  for (int i = 0; i < Repeats; ++i) afterEachBox.push_back(host.InUse[13 + 2 * i]);
  EXPECT_LE(Growths(afterEachBox), size_t(Repeats / 10));
  EXPECT_EQ(machine.Tones().size(), 2u * Repeats);  // a beep before each box
  machine.SetHost(nullptr);
}

// Runs interrupted in a submenu (a level screen, the window copy, the pick
// list and the submenu file held) are given back by the next start: files
// and memory are not used up.
TEST_F(MenuDriverTest, AFreshStartGivesBackWhatAnInterruptedRunHeld) {
  WriteProgramFile("TOLKAR.TXT", Lines({"Main", "Sub", "", "^SUB.TXT"}));
  WriteProgramFile("SUB.TXT", Lines({"Sub", "Leaf", "", "ECHO"}));
  constexpr int Runs = 30;
  std::vector<size_t> inUse;
  inUse.reserve(Runs);
  for (int run = 0; run < Runs; ++run) {
    AnswerWaits({keys::Enter});
    EXPECT_THROW(RunProgram("go"), vpc::KeyboardStarved);
    ASSERT_EQ(Waits().size(), 2u) << run;
    EXPECT_TRUE(Waits()[1].Shows(" Sub ")) << run;  // the submenu, not a file error
    inUse.push_back(testing_support::LiveHeapBytes());
  }
  // Memory held by each run would show as growth after every one of them.
  EXPECT_EQ(Growths(inUse), 0u);
  AnswerWaits({keys::Esc});
  EXPECT_EQ(RunProgram("go"), 0);
}

}  // namespace
