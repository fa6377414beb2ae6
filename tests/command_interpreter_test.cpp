// The command interpreter after the program: the command line in the ring,
// the batch file it names, and the lines made ready for the shell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/terminal/logic/command_interpreter.h"
#include "host/terminal/logic/linux_text.h"
#include "host/vpc/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using term::BatchRun;

// The bytes go through unsigned char: a plain char above 7Fh could be negative and would spill
// into the high byte of the keystroke word, which is zero here.
std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> ring;
  for (unsigned char ch : text) ring.push_back(ch);
  return ring;
}

TEST(CommandInterpreter, TheRingTypesACommandLineUpToItsCarriageReturn) {
  struct Case {
    const char* name;
    std::vector<uint16_t> ring;
    std::optional<std::string> line;
  };
  // No carriage return means no line at all, a null optional, not an empty one. In TOLKAX,
  // backspace, R$$ the backspace takes the X off, which leaves TOLKAR$$; Escape throws away
  // everything typed before it, so the rm never reaches the line.
  const Case cases[] = {
      {"the hand-off", Typed("TOLKAR$$\r"), "TOLKAR$$"},
      {"nothing queued", {}, std::nullopt},
      {"no carriage return", Typed("TOLKAR$$"), std::nullopt},
      {"keys after the carriage return wait for the next line", Typed("A\rB\r"), "A"},
      {"backspace", Typed("TOLKAX\bR$$\r"), "TOLKAR$$"},
      {"backspace on an empty line", Typed("\b\bX\r"), "X"},
      {"escape starts afresh", Typed("rm -rf /\x1BTOLKAR$$\r"), "TOLKAR$$"},
      {"keys without a character", {vpc::keys::Up, 'X', vpc::keys::F(1), vpc::keys::Enter}, "X"},
  };
  for (const Case& c : cases) EXPECT_EQ(term::CommandLineIn(c.ring), c.line) << c.name;
}

TEST(CommandInterpreter, BatchFileLinesLoseTheirCarriageReturns) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // CR LF is one line end, yet LF or CR alone ends a line too, and a last line needs no end. In
  // the Ctrl-Z case the literal is split because the b would otherwise be read as a further
  // hexadecimal digit of \x1A.
  const Case cases[] = {
      {"CR LF", "cd /tmp\r\nls -l\r\n", {"cd /tmp", "ls -l"}},
      {"empty file", "", {}},
      {"last line without an end", "date\r\nwho", {"date", "who"}},
      {"LF and CR alone", "a\nb\rc", {"a", "b", "c"}},
      {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"Ctrl-Z ends the text",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"bytes kept", "cd ~/\xE6\x97\xA5\r\n", {"cd ~/\xE6\x97\xA5"}},
  };
  for (const Case& c : cases) EXPECT_EQ(term::BatchLines(c.text), c.lines) << c.name;
}

// What bash makes of a word: the text it stands for.
std::string BashWord(const std::string& word) {
  // Two shells read this: the one that popen starts takes the outer quotes off, and bash then
  // reads the word under test. printf is used because it adds no line end and, unlike echo, prints
  // a word such as -n as it is.
  std::string script = "printf %s " + word;
  std::string command = "bash -c " + term::ShellQuoted(script);
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

TEST(CommandInterpreter, AQuotedPathIsOneWordThatTheShellTakesLiterally) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // A quote cannot stand inside single quotes, so each one closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'. Empty text still gives a pair of quotes, since the
  // word would otherwise vanish.
  const Case cases[] = {
      {"/home/u/menus", "'/home/u/menus'"},
      {"/tmp/a b", "'/tmp/a b'"},
      {"/tmp/it's", "'/tmp/it'\\''s'"},
      {"''", "''\\'''\\'''"},
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(term::ShellQuoted(c.text), c.quoted) << c.text;
  for (const std::string& text : {std::string("/tmp/a b/it's \"$HOME\" `id` $(id); x\ny \\ * ?"),
                                  std::string("'"), std::string("-n"), std::string("\xE6\x97\xA5")})
    EXPECT_EQ(BashWord(term::ShellQuoted(text)), text) << text;
}

TEST(CommandInterpreter, TheShellFunctionEntersTheDirectoryBeforeTheLines) {
  BatchRun run{"/tmp/it's here", {"cd ~/src", "make"}};
  // If the directory cannot be entered, the return keeps the lines from running somewhere else.
  // The home is noted before the lines, because a cd among them changes PWD.
  EXPECT_EQ(term::ShellFunctionCode(run),
            "cd -- '/tmp/it'\\''s here' || return\n__tolkar_home=$PWD\ncd ~/src\nmake\n");
  EXPECT_EQ(term::ShellScript({}), "");
  EXPECT_EQ(term::ShellFunctionCode({"/m", {}}), "cd -- '/m' || return\n__tolkar_home=$PWD\n");
  EXPECT_EQ(term::ProgramCommand("/bin/bash", "/opt/it's/tolkar"),
            "tolkar() { '/opt/it'\\''s/tolkar' \"$@\"; }\n");
  EXPECT_EQ(term::ProgramCommand("sh", "/t"), "tolkar() { '/t' \"$@\"; }\n");
  // Inside fish's single quotes a backslash escapes a quote or another backslash, so the text
  // needs no closing and reopening: it's\/ becomes it\'s\\/.
  EXPECT_EQ(term::ProgramCommand("/usr/bin/fish", "/opt/it's\\/tolkar"),
            "function tolkar; '/opt/it\\'s\\\\/tolkar' $argv; end\n");
  EXPECT_EQ(term::ProgramCommand("/bin/tcsh", "/t"), "alias tolkar '/t'\n");
  EXPECT_EQ(term::ProgramCommand("/usr/bin/zsh", "/t"), "tolkar() { '/t' \"$@\"; }\n");
  EXPECT_EQ(term::ProgramCommand("/usr/bin/nu", "/t"), "") << "a shell of unknown syntax";
}

// Drive C: on a fresh host directory; the program lives in <root>/Menus
// (C:\MENUS), which is current, as the hand-off leaves it.
class InterpretTest : public ::testing::Test {
 protected:
  InterpretTest() {
    // Process number and test name keep tests that run side by side apart; a directory left by an
    // earlier run of the same name is cleared first.
    root = fs::temp_directory_path() /
           ("interpret-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    programDir = root / "Menus";
    fs::create_directories(programDir);
    machine.MapDrive('C', root);
    machine.SetCurrentDrive('C');
    machine.SetCurrentDirectory('C', "\\MENUS");
    machine.SetTextCodec(&codec);
  }
  ~InterpretTest() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Writes straight to the host's disk, past the virtual PC, so the file does not count as written
  // by this run. Binary mode keeps the line ends as given.
  void Spill(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The program's part: reads a file and writes lines to another, as the
  // menu driver copies a block into the batch file.
  void ProgramWrites(const char* path, const std::string& bytes) {
    uint16_t handle = 0, done = 0;
    ASSERT_EQ(machine.CreateFile(path, handle), 0);
    ASSERT_EQ(machine.WriteFile(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), done),
              0);
    machine.CloseFile(handle);
  }
  // Reads a menu file as the menu driver does: `skipped` lines, then the
  // block's first line; makes the batch file, writes it and reads on to
  // the line that ends the block.
  void ProgramCopiesBlock(const char* menu, int skipped, const std::string& written) {
    uint16_t handle = 0, batch = 0, done = 0;
    char buffer[512];
    // The skipped count is in lines, so a read has to stop at a line end. A line that comes in
    // pieces is joined until its line feed; an empty result means the end of the file.
    auto readLine = [&] {
      std::string line;
      while (machine.ReadFile(handle, buffer, sizeof buffer, done) == 0 && done > 0) {
        line.append(buffer, done);
        if (line.back() == '\n') break;
      }
      return line;
    };
    ASSERT_EQ(machine.OpenFile(menu, pc::OpenForReading, handle), 0);
    for (int i = 0; i < skipped; ++i) readLine();
    readLine();
    ASSERT_EQ(machine.CreateFile("C:\\MENUS\\TOLKAR$$.BAT", batch), 0);
    ASSERT_EQ(machine.WriteFile(batch, written.data(), static_cast<uint16_t>(written.size()), done),
              0);
    for (std::string line = readLine(); !line.empty() && line != "\r\n";) line = readLine();
    machine.CloseFile(handle);
    machine.CloseFile(batch);
  }

  term::Interpretation Interpret(const std::string& line) {
    return term::Interpret(machine, line, {programDir, "C:\\MENUS"});
  }

  fs::path root, programDir;
  // Declared before the machine, which is given its address: members are destroyed in reverse
  // order, so the codec outlives the machine.
  term::LinuxTextCodec codec;
  vpc::VirtualPc machine;
};

TEST_F(InterpretTest, TheBatchFileThisRunWroteRunsInTheProgramDirectory) {
  ProgramWrites("C:\\MENUS\\TOLKAR$$.BAT", "cd /tmp\r\nls -l\r\n");
  Spill(programDir / "TOLKAR$$.BAT",
        "echo another run's choice\r\n");  // written since by another run
  // Capitals or small letters, blanks around the name, the .BAT ending, words after it, and a path
  // with or without its drive must all lead to the same batch file.
  for (const char* line : {"TOLKAR$$", "tolkar$$", "  TOLKAR$$.BAT  ", "Tolkar$$.Bat extra words",
                           "C:\\MENUS\\TOLKAR$$", "\\menus\\tolkar$$"}) {
    term::Interpretation got = Interpret(line);
    ASSERT_TRUE(got.Run) << line;
    EXPECT_EQ(got.Run->Directory, programDir) << line;
    EXPECT_EQ(got.Run->Lines, (std::vector<std::string>{"cd /tmp", "ls -l"})) << line;
    EXPECT_EQ(got.Problem, "");
  }
}

TEST_F(InterpretTest, ABatchFileOnDiskRunsWhenThisRunDidNotWriteIt) {
  Spill(programDir / "tolkar$$.bat", "date\r\n");
  term::Interpretation got = Interpret("TOLKAR$$");
  ASSERT_TRUE(got.Run);
  EXPECT_EQ(got.Run->Lines, std::vector<std::string>{"date"});

  Spill(programDir / "EMPTY.BAT", "");
  got = Interpret("EMPTY");
  ASSERT_TRUE(got.Run) << "an empty batch file runs, doing nothing";
  EXPECT_TRUE(got.Run->Lines.empty());
}

TEST_F(InterpretTest, AnythingButABatchFileRunsNothing) {
  Spill(programDir / "TOLKAR.TXT", "menu\r\n");
  for (const char* line : {"", "   ", "TOLKAR.TXT", "menu.com /go"}) {
    term::Interpretation got = Interpret(line);
    EXPECT_FALSE(got.Run) << line;
    EXPECT_EQ(got.Problem, "") << line;
  }
}

TEST_F(InterpretTest, TheProgramDirectoryIsTakenAsItIsAndOthersAreFoundWithoutRegardToCase) {
  // On a host that tells case apart, C:\MENUS could now mean either directory; the pair handed to
  // Interpret decides for Menus.
  fs::create_directories(root / "MENUS");  // differs from the program directory only in case
  fs::create_directories(root / "Work");
  ProgramWrites("C:\\MENUS\\TOLKAR$$.BAT", "pwd\r\n");
  term::Interpretation got = Interpret("TOLKAR$$");
  ASSERT_TRUE(got.Run);
  EXPECT_EQ(got.Run->Directory, programDir);

  ASSERT_EQ(machine.ChangeDirectory("\\WORK"), 0);
  got = Interpret("C:\\MENUS\\TOLKAR$$");
  ASSERT_TRUE(got.Run);
  EXPECT_EQ(got.Run->Directory, root / "Work") << "the lines run in the current directory";
}

TEST(CommandInterpreter, TheLinesThatRunAreTheLinesReadInTheirPlaces) {
  struct Case {
    const char* name;
    std::vector<std::string> written;
    std::vector<vpc::SourceLine> read;
    std::vector<std::string> run;
  };
  const std::string longLine = "echo " + std::string(120, 'x');
  const Case cases[] = {
      {"utf-8 lines",
       {"cd ~/caf\x82", "ls ??"},
       {{"cd ~/caf\xC3\xA9", "cd ~/caf\x82"}, {"ls \xE6\x97\xA5\xE6\x9C\xAC", "ls ??"}, {"", ""}},
       {"cd ~/caf\xC3\xA9", "ls \xE6\x97\xA5\xE6\x9C\xAC"}},
      {"a long line cut by the program runs in full",
       {longLine.substr(0, 80)},
       {{longLine, longLine}},
       {longLine}},
      {"a plain line runs as it is, whatever other lines read the same",
       {"echo 'Q?Q'"},
       {{"echo 'Q?Q'", "echo 'Q?Q'"}, {"", ""}},
       {"echo 'Q?Q'"}},
      {"a line that is not what was read there runs as written",
       {"echo one", "echo two"},
       {{"echo 'Q\xE6\x97\xA5Q'", "echo 'Q?Q'"}, {"echo tw\xC3\xA9", "echo tw\x82"}},
       {"echo one", "echo two"}},
      {"more lines written than read", {"\x85", "b"}, {{"\xC3\xA0", "\x85"}}, {"\xC3\xA0", "b"}},
      {"nothing read", {"ls ?"}, {}, {"ls ?"}},
      {"nothing written", {}, {{"x", "x"}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(term::LinesToRun(c.written, c.read), c.run) << c.name;
}

TEST_F(InterpretTest, TheChosenBlocksLinesRunInTheirOwnBytesAndInFull) {
  const std::string longLine = "echo " + std::string(125, 'z');
  // Read through the codec, this line looks just like the plain one in TOLKAR.TXT. The second half
  // of the test shows that the plain one does not pick up these bytes.
  Spill(programDir / "UTIL.TXT", "Util\nX\n\necho 'Q\xE6\x97\xA5Q' > out.plain\n");
  Spill(programDir / "TOLKAR.TXT",
        "Men\xC3\xBC\r\nCaf\xC3\xA9\r\nPlain\r\n\r\ncd ~/caf\xC3\xA9\r\nls "
        "\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n"
        "echo 'Q?Q' > out.plain\r\n" +
            longLine + "\r\n");
  // The submenu read first, in full, then item 1 and item 2 of the top menu.
  ProgramCopiesBlock("C:\\MENUS\\UTIL.TXT", 3, "echo 'Q?Q' > out.plain\r\n");
  ProgramCopiesBlock("C:\\MENUS\\TOLKAR.TXT", 4, "cd ~/caf\x82\r\nls ??\r\n");
  term::Interpretation got = Interpret("TOLKAR$$");
  ASSERT_TRUE(got.Run);
  EXPECT_EQ(got.Run->Lines,
            (std::vector<std::string>{"cd ~/caf\xC3\xA9", "ls \xE6\x97\xA5\xE6\x9C\xAC"}));

  // Seven lines are skipped: the title, two items, a blank line, the first block's two lines and
  // the blank one after them. The new batch file replaces the old, so the answer must come from
  // this reading.
  ProgramCopiesBlock("C:\\MENUS\\TOLKAR.TXT", 7,
                     "echo 'Q?Q' > out.plain\r\n" + longLine.substr(0, 80) + "\r\n");
  got = Interpret("TOLKAR$$");
  ASSERT_TRUE(got.Run);
  EXPECT_EQ(got.Run->Lines, (std::vector<std::string>{"echo 'Q?Q' > out.plain", longLine}));
}

TEST_F(InterpretTest, ABatchFileThatCannotBeReadOrHoldsANulRunsNothingAndSaysSo) {
  fs::create_directories(programDir / "DIR.BAT");
  struct Case {
    const char* line;
    std::string problem;
  };
  // A name with no file, a directory in place of a file and an unmapped drive each have their own
  // reason. The last message shows the DOS path, since drive D: has no host directory.
  const Case cases[] = {
      {"TOLKAR$$", "TOLKAR$$: cannot read the batch file " +
                       (programDir / "TOLKAR$$.BAT").string() + ": no such file; nothing was run"},
      {"DIR", "DIR: cannot read the batch file " + (programDir / "DIR.BAT").string() +
                  ": not a regular file; nothing was run"},
      {"D:\\TOLKAR$$",
       "D:\\TOLKAR$$: cannot read the batch file D:\\TOLKAR$$.BAT: no such drive; nothing was run"},
  };
  for (const Case& c : cases) {
    term::Interpretation got = Interpret(c.line);
    EXPECT_FALSE(got.Run) << c.line;
    EXPECT_EQ(got.Problem, c.problem) << c.line;
  }

  // The length is given because a string made from the literal alone would stop at the NUL: six
  // characters, the NUL, b, CR and LF make 10.
  ProgramWrites("C:\\MENUS\\TOLKAR$$.BAT", std::string("echo a\0b\r\n", 10));
  term::Interpretation got = Interpret("TOLKAR$$");
  EXPECT_FALSE(got.Run);
  EXPECT_EQ(got.Problem, "TOLKAR$$: a line holds a NUL character; nothing was run");
}

TEST_F(InterpretTest, TheHandOffFileMustBeARegularFileOfThisUsersThatIsThere) {
  fs::path file = root / "handoff";
  // Longer than the new text, so leftovers would show if the file were not cut to length.
  Spill(file, "old text that is longer than the new");
  EXPECT_EQ(term::WriteHandOffFile(file.string(), "cd -- '/m' || return\n"), "");
  std::ifstream in(file, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), "cd -- '/m' || return\n");

  // The link leads to a file that was just accepted, so its refusal is due to the link itself.
  fs::create_symlink(file, root / "link");
  fs::create_directories(root / "dir");
  for (const fs::path& refused : {root / "missing", root / "link", root / "dir"})
    EXPECT_NE(term::WriteHandOffFile(refused.string(), "x"), "") << refused;
  EXPECT_FALSE(fs::exists(root / "missing"));
}

}  // namespace
