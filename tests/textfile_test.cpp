// Run-time text files: line ends, Ctrl-Z, cuts, result codes and write faults.
#include <string>
#include <vector>

#include "screen/textfile.h"
#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;

// Text files are used inside Run, while the test itself prepares and inspects them on the host
// through the fixture's file helpers.
class TextFileTest : public ProgramTest {
 protected:
  // Reads `count` lines of at most `capacity` characters from the file.
  std::vector<std::string> ReadLines(const std::string& bytes, int count, uint8_t capacity = 80) {
    WriteProgramFile("DATA.TXT", bytes);
    std::vector<std::string> lines;
    Run([&] {
      rt::TextFile file;
      file.Assign("C:\\TOLKAR\\DATA.TXT");
      file.Reset();
      EXPECT_EQ(rt::IOResult(), 0);
      // 255 bytes hold the longest line that a uint8_t capacity can ask for. The returned count
      // gives the length, so the buffer needs no terminator.
      char text[255];
      for (int i = 0; i < count; ++i) {
        uint8_t n = file.ReadLine(text, capacity);
        EXPECT_EQ(rt::IOResult(), 0);
        lines.emplace_back(text, n);
      }
      file.Close();
      EXPECT_EQ(rt::IOResult(), 0);
    });
    return lines;
  }
};

TEST_F(TextFileTest, LineEndsAndTheEndOfTheText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // The lists with extra empty strings read on past the end of the text, which gives empty lines
  // and no error code. In "a\r\n\nb\r" the CR takes one LF with it, so the second LF becomes the
  // first character of the next line.
  const std::vector<Case> cases = {
      {"CR LF ends a line", "one\r\ntwo\r\n", {"one", "two", "", ""}},
      {"CR alone ends a line", "one\rtwo\r", {"one", "two", ""}},
      {"LF alone is text", "one\ntwo\n", {"one\ntwo\n", ""}},
      {"LF after text after CR", "a\r\n\nb\r", {"a", "\nb", ""}},
      {"no line end at the end", "last", {"last", "", ""}},
      {"Ctrl-Z ends the text", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw", "", ""}},
      {"Ctrl-Z first", "\x1Aone\r\n", {"", ""}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x", ""}},
      {"empty file", "", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadLines(c.bytes, static_cast<int>(c.lines.size())), c.lines);
  }
}

// The 695 characters left over after the first five have to be skipped across a buffer refill, and
// the next read must begin just after the line's end.
TEST_F(TextFileTest, KeepsTheFirstCharactersAndSkipsTheRest) {
  std::string longLine(700, 'x');  // longer than the 512-byte buffer
  longLine.replace(0, 5, "12345");
  auto lines = ReadLines(longLine + "\r\nnext\r\n", 2, 5);
  EXPECT_EQ(lines, (std::vector<std::string>{"12345", "next"}));
}

// The 511 letters fill offsets 0 to 510, so CR is the last byte of a 512-byte buffer and LF the
// first of the next. If the LF were not skipped after the refill, the second line would be "\nb".
TEST_F(TextFileTest, LineEndSplitAcrossTheBuffer) {
  std::string first(511, 'a');
  auto lines = ReadLines(first + "\r\nb\r\n", 2, 255);
  EXPECT_EQ(lines[0], std::string(255, 'a'));
  EXPECT_EQ(lines[1], "b");
}

TEST_F(TextFileTest, EofAtCtrlZAndAtThePhysicalEnd) {
  WriteProgramFile("DATA.TXT", "a\r\nb\x1A\r\nc");
  Run([] {
    rt::TextFile file;
    file.Assign("C:\\TOLKAR\\DATA.TXT");
    file.Reset();
    rt::PString<80> line;
    EXPECT_FALSE(file.Eof());
    file.ReadLine(line);
    EXPECT_FALSE(file.Eof());
    file.ReadLine(line);
    EXPECT_EQ(line, "b");
    // The next byte is Ctrl-Z, so the text is at its end even though "\r\nc" still follows in the
    // file.
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(rt::IOResult(), 0);
  });
}

TEST_F(TextFileTest, AMissingFileLeavesItsCodeUntilTaken) {
  Run([] {
    rt::TextFile missing, other;
    missing.Assign("C:\\TOLKAR\\NONE.TXT");
    missing.Reset();
    // While the result is pending, nothing else happens on text files.
    other.Assign("C:\\TOLKAR\\NEW.TXT");
    other.Rewrite();
    EXPECT_FALSE(other.IsOpen());
    // The code is still that of the failed Reset, not one from the skipped Rewrite. Taking it
    // clears it, which is why the next call gives 0 and the second Rewrite goes ahead.
    EXPECT_EQ(rt::IOResult(), 2);
    EXPECT_EQ(rt::IOResult(), 0);
    other.Rewrite();
    EXPECT_TRUE(other.IsOpen());
    other.Close();
    EXPECT_EQ(rt::IOResult(), 0);
  });
  EXPECT_TRUE(std::filesystem::exists(ProgramFile("NEW.TXT")));
}

TEST_F(TextFileTest, OperationsOnAClosedOrWrongFile) {
  Run([] {
    rt::TextFile file;
    file.Assign("C:\\TOLKAR\\OUT.TXT");
    char text[10];
    file.ReadLine(text, 10);
    EXPECT_EQ(rt::IOResult(), rt::FileNotOpen);
    file.Close();
    EXPECT_EQ(rt::IOResult(), rt::FileNotOpen);
    file.Rewrite();
    file.ReadLine(text, 10);
    EXPECT_EQ(rt::IOResult(), rt::FileNotOpenForInput);
    // The results of this Close and of Reset are not taken, so both must succeed: a pending code
    // would make WriteLine do nothing and show up in its place.
    file.Close();
    file.Reset();
    file.WriteLine("x");
    EXPECT_EQ(rt::IOResult(), rt::FileNotOpenForOutput);
  });
}

TEST_F(TextFileTest, WritesLinesWithCarriageReturnAndLineFeed) {
  Run([] {
    rt::TextFile file;
    file.Assign("C:\\TOLKAR\\OUT.TXT");
    file.Rewrite();
    file.WriteLine("CD \\WP");
    file.Write("W");
    file.WriteLine("P");
    file.WriteLine("");
    file.Close();
    EXPECT_EQ(rt::IOResult(), 0);
  });
  // Write adds no line end, so "W" and "P" share a line. The 14 bytes end with the last CR LF;
  // closing adds no Ctrl-Z.
  EXPECT_EQ(ReadProgramFile("OUT.TXT"), "CD \\WP\r\nWP\r\n\r\n");
}

TEST_F(TextFileTest, ADiskFullWriteIsAnError) {
  std::string line(200, 'x');
  // Five lines of 200 characters plus CR LF make 1010 bytes, so the disk fills up in each round:
  // at once, within the first line, or, with room for 600, within the third.
  for (uint64_t room : {0u, 10u, 600u}) {
    SCOPED_TRACE(room);
    machine.ClearFaults();
    machine.FailWritesAfter(room);
    uint16_t result = 0;
    Run([&] {
      rt::TextFile file;
      file.Assign("C:\\TOLKAR\\OUT.TXT");
      file.Rewrite();
      for (int i = 0; i < 5; ++i) file.WriteLine(rt::StrView(line.data(), uint8_t(line.size())));
      file.Close();
      // The code is taken once, after Close, so the fault is seen whether it arose in writing a
      // line or in closing the file.
      result = rt::IOResult();
    });
    EXPECT_EQ(result, rt::DiskWriteError);
  }
}

// Reset has to succeed here: the fault belongs to the first read, so opening must not report it.
TEST_F(TextFileTest, AReadFaultIsReported) {
  WriteProgramFile("DATA.TXT", "a\r\n");
  machine.FailReadsOf("DATA.TXT");
  Run([] {
    rt::TextFile file;
    file.Assign("C:\\TOLKAR\\DATA.TXT");
    file.Reset();
    EXPECT_EQ(rt::IOResult(), 0);
    char text[10];
    file.ReadLine(text, 10);
    EXPECT_NE(rt::IOResult(), 0);
  });
}

}  // namespace
