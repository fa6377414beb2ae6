// The whole program on the virtual PC, then the command interpreter: what
// a run hands off is what runs, in the menu file's own bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/logic/command_interpreter.h"
#include "host/terminal/logic/linux_text.h"
#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;

// Runs the program with /go and then interprets the command line it left behind, so a test can
// compare the menu on the screen, the batch file on disk and the lines that would run.
class HandOffTest : public ProgramTest {
 protected:
  HandOffTest() { machine.SetTextCodec(&codec); }

  // The program run with these keys, then the interpreter's view.
  term::Interpretation RunAndInterpret(std::initializer_list<uint16_t> keystrokes) {
    AnswerWaits(keystrokes);
    RunProgram("/go");
    // The program hands off by leaving a command line in the keyboard ring. With none there, the
    // result is an empty Interpretation, whose Run tests false.
    std::optional<std::string> line = term::CommandLineIn(machine.KeyboardRing());
    if (!line) return {};
    return term::Interpret(machine, *line, {programDir, "C:\\TOLKAR"});
  }

  // Where a text stands on the screen at the first wait: column and row.
  std::pair<int, int> Find(const std::string& text) const {
    // Rows count from 1 and find counts from 0: a text at offset 3 of row 5 gives {4, 5}. The
    // topmost match wins. Callers check first that there was a wait, since front() needs one.
    for (int row = 1; row <= 25; ++row) {
      size_t at = Waits().front().Row(row).find(text);
      if (at != std::string::npos) return {static_cast<int>(at) + 1, row};
    }
    // Row 0 does not exist on the screen, so a test for second != 0 means found.
    return {0, 0};
  }

  term::LinuxTextCodec codec;
};

// The first item's block mixes characters that code page 437 has (é) with some it lacks (the two
// Japanese characters and the dash), and its second line is longer than 80 characters.
const std::string Utf8Menu =
    "Men\xC3\xBC\r\n"
    "Caf\xC3\xA9,Open the caf\xC3\xA9 folder\r\n"
    "Plain,Nothing special\r\n"
    "\r\n"
    "cd ~/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC\r\n"
    "echo \xE6\x97\xA5\xE6\x9C\xAC \xE2\x80\x94 this line runs past the eightieth character of the "
    "line, "
    "which is where the reader cuts it\r\n"
    "\r\n"
    "ls\r\n";

TEST_F(HandOffTest, AUtf8MenuShowsOneCellPerCharacterAndRunsItsOwnBytes) {
  WriteProgramFile("TOLKAR.TXT", Utf8Menu);
  term::Interpretation run = RunAndInterpret({vpc::keys::Enter});

  ASSERT_FALSE(Waits().empty());
  std::pair<int, int> cafe = Find("Caf\x82");
  std::pair<int, int> plain = Find("Plain");
  EXPECT_NE(cafe.second, 0) << "the item shows with é as one code page 437 character";
  // é takes two bytes in UTF-8; shown as two cells, it could shift the centring or width of its
  // item against the plain one.
  EXPECT_EQ(cafe.first, plain.first) << "items line up";
  EXPECT_NE(Find("Men\x81").second, 0);

  ASSERT_TRUE(run.Run) << run.Problem;
  EXPECT_EQ(run.Run->Directory, programDir);
  std::string second =
      "echo \xE6\x97\xA5\xE6\x9C\xAC \xE2\x80\x94 this line runs past the eightieth character of "
      "the line, "
      "which is where the reader cuts it";
  EXPECT_EQ(run.Run->Lines,
            (std::vector<std::string>{"cd ~/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC", second}));
  // é becomes the single byte 0x82, and each character without a code page 437 form becomes one
  // question mark. The echo line stops after exactly 80 characters, at "wher", while the
  // interpreted lines above are whole.
  EXPECT_EQ(ReadProgramFile("TOLKAR$$.BAT"),
            "cd ~/caf\x82/??\r\necho ?? ? this line runs past the eightieth character of the line, "
            "which is wher\r\n")
      << "the batch file holds what the program wrote";
}

TEST_F(HandOffTest, ACodePage437MenuRunsItsBytesAsTheyAre) {
  // 0x81 and 0x82 standing alone are not valid UTF-8, so these bytes must come through unchanged.
  WriteProgramFile("TOLKAR.TXT", "Men\x81\r\nCaf\x82\r\n\r\necho caf\x82\r\n");
  term::Interpretation run = RunAndInterpret({vpc::keys::Enter});
  ASSERT_FALSE(Waits().empty());
  EXPECT_NE(Find("Caf\x82").second, 0);
  ASSERT_TRUE(run.Run);
  EXPECT_EQ(run.Run->Lines, std::vector<std::string>{"echo caf\x82"});
}

TEST_F(HandOffTest, AMenuWithUnixLineEndsReadsLineByLine) {
  WriteProgramFile("TOLKAR.TXT", "Main Menu\nFiles,List them\nDisk\n\nls -l\nls -a\n\ndf -h\n");
  // Down and Up cancel out, so Enter picks Files and the block that runs is the first one.
  term::Interpretation run = RunAndInterpret({vpc::keys::Down, vpc::keys::Up, vpc::keys::Enter});
  ASSERT_FALSE(Waits().empty());
  EXPECT_NE(Find(" Main Menu ").second, 0);
  EXPECT_NE(Find("Files").second, 0);
  EXPECT_NE(Find("List them").second, 0);
  EXPECT_NE(Find("Disk").second, 0);
  ASSERT_TRUE(run.Run) << run.Problem;
  EXPECT_EQ(run.Run->Lines, (std::vector<std::string>{"ls -l", "ls -a"}));
  EXPECT_EQ(ReadProgramFile("TOLKAR$$.BAT"), "ls -l\r\nls -a\r\n");
}

TEST_F(HandOffTest, ALastLineWithoutALineEndRunsInItsOwnBytes) {
  WriteProgramFile("TOLKAR.TXT", "Menu\nOne\n\nls \xE6\x97\xA5");
  term::Interpretation run = RunAndInterpret({vpc::keys::Enter});
  ASSERT_TRUE(run.Run) << run.Problem;
  EXPECT_EQ(run.Run->Lines, std::vector<std::string>{"ls \xE6\x97\xA5"});
}

// Tells apart two results that both execute nothing: no Run at all after Esc, and a Run with no
// lines for the second item, which has no block.
TEST_F(HandOffTest, EscOnTheTopMenuRunsNothingAndAnEmptyBlockRunsNoLines) {
  WriteProgramFile("TOLKAR.TXT", "Menu\r\nOne\r\nTwo\r\n\r\necho one\r\n");
  EXPECT_FALSE(RunAndInterpret({vpc::keys::Esc}).Run);

  term::Interpretation empty = RunAndInterpret({vpc::keys::Down, vpc::keys::Enter});
  ASSERT_TRUE(empty.Run) << "an item without a block hands off an empty batch file";
  EXPECT_TRUE(empty.Run->Lines.empty());
}

}  // namespace
