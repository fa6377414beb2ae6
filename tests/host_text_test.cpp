// Host text on the virtual PC: files read line by line, UTF-8 lines as code
// page 437, the lines read while the batch file was made in their own
// bytes, and the record of what this run wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/terminal/logic/linux_text.h"
#include "host/vpc/virtual_pc.h"
#include "tests/heap_meter.h"

namespace {

namespace fs = std::filesystem;

// Checks how host text reaches a program on the virtual PC. The codec is first tried alone, one
// line at a time. The other tests run a VirtualPc whose drive C: is a fresh temporary directory:
// files are put there straight through the host, read or made through the machine's file calls,
// and the results compared with the expected text, the bytes on disk and the machine's own records
// of lines read and text written. For the batch file tests the order of opening, reading and
// creating decides what is recorded.
TEST(LinuxTextCodec, ReadsUtf8LinesAsCodePage437AndLeavesOtherLinesAlone) {
  struct Case {
    const char* name;
    std::string line;
    std::optional<std::string> text;  // nullopt: read unchanged
    // With cut set, an unfinished character at the end is dropped: "caf" E6 97 gives "caf", while
    // "caf" C3 without it is left unchanged.
    bool first = false, cut = false;
  };
  // One bad sequence leaves the whole line alone: C3 A9 A9 begins with a good character and still
  // comes back unchanged. A valid character that code page 437 lacks becomes a single question
  // mark, however many bytes it took, so a byte order mark that is not at the start of the file
  // reads as "?".
  const Case cases[] = {
      {"ASCII only", "ls -l", std::nullopt},
      {"empty", "", std::nullopt},
      {"accents", "Caf\xC3\xA9 cr\xC3\xA8me \xC3\xBC",
       "Caf\x82 cr\x8A"
       "me \x81"},
      {"pound, half, box lines", "\xC2\xA3\xC2\xBD\xE2\x94\x80\xE2\x95\x94", "\x9C\xAB\xC4\xC9"},
      {"no such character", "cd \xE6\x97\xA5\xE6\x9C\xAC", "cd ??"},
      {"four-byte character", "a\xF0\x9F\x98\x80z", "a?z"},
      {"byte order mark dropped from the first line", "\xEF\xBB\xBFT\xC3\xA9", "T\x82", true},
      {"byte order mark before ASCII", "\xEF\xBB\xBFTitle", "Title", true},
      {"byte order mark further on", "\xEF\xBB\xBFT", "?T"},
      {"code page 437 from DOS", "Caf\x82 \xC9\xCD\xBB", std::nullopt},
      {"cut short", "caf\xC3", std::nullopt},
      {"cut short where the line was cut", "caf\xE6\x97", "caf", false, true},
      {"not UTF-8 where the line was cut", "caf\xFF", std::nullopt, false, true},
      {"overlong slash", "a\xC0\xAF", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"lone continuation byte", "\xC3\xA9\xA9", std::nullopt},
  };
  term::LinuxTextCodec codec;
  EXPECT_TRUE(codec.LineFeedEndsLine());
  // The optionals are compared as they are, so handing back an equal copy of an ASCII line fails
  // where nullopt is expected.
  for (const Case& c : cases) EXPECT_EQ(codec.DecodeLine(c.line, c.first, c.cut), c.text) << c.name;
}

// Drive C: on a fresh host directory, the codec in place.
class HostTextTest : public ::testing::Test {
 protected:
  // The process id and test name keep runs at the same time out of each other's directory;
  // remove_all clears what an earlier run under the same name may have left.
  HostTextTest() {
    root = fs::temp_directory_path() /
           ("host-text-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "menus");
    machine.MapDrive('C', root);
    machine.SetCurrentDrive('C');
    machine.SetTextCodec(&codec);
  }
  ~HostTextTest() override {
    std::error_code ignored;
    // The error_code form reports a failed removal instead of throwing, which in a destructor
    // would end the whole test run.
    fs::remove_all(root, ignored);
  }

  // Goes past the machine, so the write is not one the program made. The temporary stream closes
  // at the end of the statement, so the bytes are in the file before the next read.
  void Spill(const std::string& name, const std::string& bytes) {
    std::ofstream(root / "menus" / name, std::ios::binary) << bytes;
  }
  // For an empty file the insertion sets the fail bit of text, but str() still gives the empty
  // string.
  std::string Slurp(const std::string& name) {
    std::ifstream in(root / "menus" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // What the program reads from a file, in pieces of 5 bytes.
  std::string ReadAll(const std::string& path) {
    uint16_t handle = 0;
    if (machine.OpenFile(path.c_str(), pc::OpenForReading, handle) != 0) return "<not opened>";
    std::string text;
    char buffer[5];
    uint16_t done = 0;
    // A failed read ends the loop just as the end of the file does, so it shows up as text that is
    // too short.
    while (machine.ReadFile(handle, buffer, sizeof buffer, done) == 0 && done > 0)
      text.append(buffer, done);
    machine.CloseFile(handle);
    return text;
  }

  // bytes must be shorter than 65536, because its length is cast to 16 bits. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  void Write(uint16_t handle, const std::string& bytes) {
    uint16_t done = 0;
    ASSERT_EQ(machine.WriteFile(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), done),
              0);
    ASSERT_EQ(done, bytes.size());
  }

  fs::path root;
  // Declared before machine, which is given its address: members are destroyed in reverse order,
  // so the codec outlives its user.
  term::LinuxTextCodec codec;
  vpc::VirtualPc machine;
};

// Each line is judged on its own, so one file may mix encodings. CR LF, a lone LF and a lone CR
// each come out as CR LF, and a last line without an end gets none: "a", CR, CR, LF, "b" is a
// line, an empty line and "b". Ctrl-Z is still delivered, but nothing after it.
TEST_F(HostTextTest, TheProgramReadsEveryFileLineByLineInCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string read;
  };
  // Some literals are split because a \x escape takes in every hex digit that follows: \xFE
  // directly before "abc" would be read as one number.
  const Case cases[] = {
      {"utf-8", "Caf\xC3\xA9,Men\xC3\xBC\r\ncd \xE6\x97\xA5\xE6\x9C\xAC\r\n",
       "Caf\x82,Men\x81\r\ncd ??\r\n"},
      {"code page 437", "Caf\x82,Men\x81\r\n", "Caf\x82,Men\x81\r\n"},
      {"not utf-8",
       "\xFF\xFE"
       "abc\xC3",
       "\xFF\xFE"
       "abc\xC3"},
      {"a line of each", "Caf\x82\r\nCaf\xC3\xA9\r\n", "Caf\x82\r\nCaf\x82\r\n"},
      {"byte order mark", "\xEF\xBB\xBFMen\xC3\xBC\n", "Men\x81\r\n"},
      {"Unix line ends", "Main Menu\nls -l\n\nx", "Main Menu\r\nls -l\r\n\r\nx"},
      {"DOS line ends, one line ended by a line feed", "T\r\nA\r\nB\nC\r\n\r\nx\r\n",
       "T\r\nA\r\nB\r\nC\r\n\r\nx\r\n"},
      {"Unix line ends, one CR LF line", "T\nA\r\nB\n\nx\n", "T\r\nA\r\nB\r\n\r\nx\r\n"},
      {"a carriage return alone", "a\rb\r\rc", "a\r\nb\r\n\r\nc"},
      {"CR CR LF", "a\r\r\nb", "a\r\n\r\nb"},
      {"Ctrl-Z ends the text",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       "a\r\nb\x1A"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    Spill("MENU.TXT", c.bytes);
    EXPECT_EQ(ReadAll("C:\\MENUS\\MENU.TXT"), c.read) << c.name;
    EXPECT_EQ(Slurp("MENU.TXT"), c.bytes) << c.name << ": the file itself is untouched";
  }
  machine.SetTextCodec(nullptr);
  Spill("MENU.TXT", "Caf\xC3\xA9\nx");
  EXPECT_EQ(ReadAll("C:\\MENUS\\MENU.TXT"), "Caf\xC3\xA9\nx") << "no codec: every file as it is";
}

TEST_F(HostTextTest, AReadNeverGivesBytesOfTwoLinesNorMoreOfALongLineThanTheProgramKeeps) {
  const std::string longLine(10000, 'x');
  Spill("MENU.TXT", "Title\r\nItem\n\n" + longLine + "\r\nend");
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(machine.OpenFile("C:\\MENUS\\MENU.TXT", pc::OpenForReading, handle), 0);
  std::vector<std::string> reads;
  // Larger than the short lines together, so only the line ends can be what stops the first three
  // reads.
  char buffer[512];
  while (machine.ReadFile(handle, buffer, sizeof buffer, done) == 0 && done > 0)
    reads.emplace_back(buffer, done);
  machine.CloseFile(handle);
  // Guards the indexing below: three short lines, at least one piece of the long line, and "end".
  ASSERT_GE(reads.size(), 5u);
  EXPECT_EQ(reads[0], "Title\r\n");
  EXPECT_EQ(reads[1], "Item\r\n");
  EXPECT_EQ(reads[2], "\r\n");
  std::string third;
  // All reads between the first three and the last belong to the long line; its 4098 bytes need at
  // least nine reads of 512.
  for (size_t i = 3; i + 1 < reads.size(); ++i) third += reads[i];
  EXPECT_EQ(third, std::string(4096, 'x') + "\r\n") << "the start of a long line, then its end";
  EXPECT_EQ(reads.back(), "end");
}

// The program's part: reads lines in pieces as the run time's text files
// do, makes a file and reads on, as the menu driver copies a block into
// the batch file.
class WhileWritingTest : public HostTextTest {
 protected:
  // Uses EXPECT because ASSERT cannot stand in a function that returns a value; after a failed
  // open the caller gets whatever handle holds.
  uint16_t Open(const std::string& name) {
    uint16_t handle = 0;
    EXPECT_EQ(machine.OpenFile(("C:\\MENUS\\" + name).c_str(), pc::OpenForReading, handle), 0);
    return handle;
  }
  // Counts lines by the last byte of each piece, which works only because a read never runs past a
  // line end. Returns early at the end of the file.
  void ReadLines(uint16_t handle, int lines) {
    char buffer[7];
    uint16_t done = 0;
    for (int ended = 0; ended < lines;) {
      ASSERT_EQ(machine.ReadFile(handle, buffer, sizeof buffer, done), 0);
      if (done == 0) return;
      if (buffer[done - 1] == '\n') ++ended;
    }
  }
  // The moment of creation fixes where the record of lines starts, so the text file must be open
  // and read to the right line before this call.
  void MakeBatchFile() {
    uint16_t handle = 0;
    ASSERT_EQ(machine.CreateFile("C:\\MENUS\\TOLKAR$$.BAT", handle), 0);
    machine.CloseFile(handle);
  }
  std::vector<vpc::SourceLine> Read() {
    return machine.LinesReadWhileWriting("C:\\MENUS\\TOLKAR$$.BAT");
  }
};

TEST_F(WhileWritingTest, TheLinesReadFromTheLineTheProgramIsOnAreKeptInTheirOwnBytes) {
  const std::string longLine = "echo " + std::string(5000, 'y') + "\xC3\xA9";
  Spill("TOLKAR.TXT", "Men\xC3\xBC\nA\nB\n\necho 'Q\xE6\x97\xA5Q'\n\necho 'Q?Q'\r\n" + longLine +
                          "\nls \x82\n\nnot read\n");
  uint16_t menu = Open("TOLKAR.TXT");
  ReadLines(menu, 7);  // the items, block 1 and its end, the first line of block 2
  MakeBatchFile();
  ReadLines(menu, 3);
  machine.CloseFile(menu);
  std::vector<vpc::SourceLine> read = Read();
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], (vpc::SourceLine{"echo 'Q?Q'", "echo 'Q?Q'"}));
  EXPECT_EQ(read[1].Bytes, longLine) << "a long line in full";
  // "echo " and 4091 letters make the 4096 characters the program keeps; the rest is only in
  // Bytes.
  EXPECT_EQ(read[1].Text, "echo " + std::string(4091, 'y'));
  EXPECT_EQ(read[2], (vpc::SourceLine{"ls \x82", "ls \x82"}));
  EXPECT_EQ(read[3], (vpc::SourceLine{"", ""}));

  // Made again with no text file open: nothing read for it.
  MakeBatchFile();
  EXPECT_TRUE(Read().empty());

  // Two text files open: which one the lines came from cannot be told.
  Spill("UTIL.TXT", "Util\n");
  menu = Open("TOLKAR.TXT");
  // Being open is enough to make the source uncertain: nothing is read from this file.
  uint16_t util = Open("UTIL.TXT");
  ReadLines(menu, 1);
  MakeBatchFile();
  EXPECT_TRUE(Read().empty());
  machine.CloseFile(util);
  machine.CloseFile(menu);
}

TEST_F(HostTextTest, AFileIsReadOnlyAsFarAsTheProgramReadsItAndLetGoWhenClosed) {
  // A menu with a huge tail: reading its first lines must neither read
  // nor keep the rest.
  Spill("BIG.TXT", "Big\nOne\n\n");
  // Grows the file to 256 MiB with zero bytes, far above the 1 MiB allowed while it is open.
  fs::resize_file(root / "menus" / "BIG.TXT", 256u << 20);
  const size_t before = testing_support::LiveHeapBytes();
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(machine.OpenFile("C:\\MENUS\\BIG.TXT", pc::OpenForReading, handle), 0);
  char buffer[512];
  for (int i = 0; i < 3; ++i) ASSERT_EQ(machine.ReadFile(handle, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), "\r\n");
  EXPECT_LT(testing_support::LiveHeapBytes(), before + (1u << 20)) << "held while open";
  machine.CloseFile(handle);
  EXPECT_LT(testing_support::LiveHeapBytes(), before + 1024) << "held after the close";
}

TEST_F(HostTextTest, WhatThisRunWroteIsKeptWhateverHappensToTheFileLater) {
  machine.SetCurrentDirectory('C', "\\MENUS");
  // nullopt means never written, which differs from a file written with empty text.
  EXPECT_EQ(machine.WrittenThisRun("C:\\MENUS\\TOLKAR$$.BAT"), std::nullopt);

  uint16_t handle = 0;
  ASSERT_EQ(machine.CreateFile("C:\\menus\\tolkar$$.bat", handle), 0);
  Write(handle, "cd /tmp\r\n");
  Write(handle, "ls\r\n");
  machine.CloseFile(handle);
  Spill("TOLKAR$$.BAT", "rm -rf ~/another-run\r\n");  // another run's batch file

  // Letter case, a path from the current directory and a "." step must all lead to the same
  // record.
  for (const char* path : {"C:\\MENUS\\TOLKAR$$.BAT", "tolkar$$.bat", "\\MENUS\\.\\TOLKAR$$.BAT"})
    EXPECT_EQ(machine.WrittenThisRun(path), "cd /tmp\r\nls\r\n") << path;
  EXPECT_EQ(Slurp("TOLKAR$$.BAT"), "rm -rf ~/another-run\r\n");

  // Made again: only the new text; an empty write cuts the file where it stands.
  ASSERT_EQ(machine.CreateFile("TOLKAR$$.BAT", handle), 0);
  Write(handle, "date\r\nwho\r\n");
  uint16_t done = 0;
  ASSERT_EQ(machine.CloseFile(handle), 0);
  ASSERT_EQ(machine.OpenFile("TOLKAR$$.BAT", pc::OpenForReadWrite, handle), 0);
  char first[6];
  ASSERT_EQ(machine.ReadFile(handle, first, sizeof first, done), 0);
  // Reading six bytes put the file position just after "date" and its line end, so writing zero
  // bytes there keeps 6 of the 11 bytes, on disk and in the record.
  ASSERT_EQ(machine.WriteFile(handle, first, 0, done), 0);
  machine.CloseFile(handle);
  EXPECT_EQ(machine.WrittenThisRun("TOLKAR$$.BAT"), "date\r\n");
  EXPECT_EQ(Slurp("TOLKAR$$.BAT"), "date\r\n");
}

}  // namespace
