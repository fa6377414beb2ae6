// Host text on the virtual PC: UTF-8 files read as code page 437, the way
// back to the files' own bytes, and the record of what this run wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/terminal/logic/linux_text.h"
#include "host/vpc/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

TEST(LinuxTextCodec, ReadsUtf8AsCodePage437AndLeavesOtherTextAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> text;  // nullopt: read unchanged
  };
  const Case cases[] = {
      {"ASCII only", "Main Menu\r\nls -l\r\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"accents", "Caf\xC3\xA9 cr\xC3\xA8me \xC3\xBC", "Caf\x82 cr\x8A" "me \x81"},
      {"pound, half, box lines", "\xC2\xA3\xC2\xBD\xE2\x94\x80\xE2\x95\x94", "\x9C\xAB\xC4\xC9"},
      {"no such character", "cd \xE6\x97\xA5\xE6\x9C\xAC", "cd ??"},
      {"four-byte character", "a\xF0\x9F\x98\x80z", "a?z"},
      {"byte order mark dropped", "\xEF\xBB\xBFT\xC3\xA9", "T\x82"},
      {"code page 437 from DOS", "Caf\x82\r\n\xC9\xCD\xBB", std::nullopt},
      {"cut short", "caf\xC3", std::nullopt},
      {"overlong slash", "a\xC0\xAF", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"lone continuation byte", "\xC3\xA9\xA9", std::nullopt},
      {"Unix line ends", "Main Menu\nls -l\n\nx", "Main Menu\r\nls -l\r\n\r\nx"},
      {"Unix line ends and UTF-8", "Caf\xC3\xA9\n", "Caf\x82\r\n"},
      {"Unix line ends, code page 437", "Caf\x82\n", "Caf\x82\r\n"},
      {"DOS line ends keep a lone line feed", "a\r\nb\nc", std::nullopt},
  };
  term::LinuxTextCodec codec;
  for (const Case& c : cases) {
    std::optional<vpc::DecodedText> decoded = codec.Decode(c.bytes);
    ASSERT_EQ(decoded.has_value(), c.text.has_value()) << c.name;
    if (!decoded) continue;
    EXPECT_EQ(decoded->Text, *c.text) << c.name;
    ASSERT_EQ(decoded->SourceStart.size(), decoded->Text.size() + 1) << c.name;
    EXPECT_EQ(decoded->SourceStart.back(), c.bytes.size()) << c.name;
  }
}

TEST(LinuxTextCodec, EachByteReadLeadsBackToItsCharacter) {
  std::optional<vpc::DecodedText> decoded = term::LinuxTextCodec().Decode("\xEF\xBB\xBF" "a\xC3\xA9\xE6\x97\xA5z");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->SourceStart, (std::vector<size_t>{3, 4, 6, 9, 10}));
  // An added carriage return stands for none of the file's bytes.
  decoded = term::LinuxTextCodec().Decode("\xC3\xA9\nb");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->SourceStart, (std::vector<size_t>{0, 2, 2, 3, 4}));
}

// Drive C: on a fresh host directory, the codec in place.
class HostTextTest : public ::testing::Test {
 protected:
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
    fs::remove_all(root, ignored);
  }

  void Spill(const std::string& name, const std::string& bytes) {
    std::ofstream(root / "menus" / name, std::ios::binary) << bytes;
  }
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
    while (machine.ReadFile(handle, buffer, sizeof buffer, done) == 0 && done > 0) text.append(buffer, done);
    machine.CloseFile(handle);
    return text;
  }

  void Write(uint16_t handle, const std::string& bytes) {
    uint16_t done = 0;
    ASSERT_EQ(machine.WriteFile(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), done), 0);
    ASSERT_EQ(done, bytes.size());
  }

  fs::path root;
  term::LinuxTextCodec codec;
  vpc::VirtualPc machine;
};

TEST_F(HostTextTest, TheProgramReadsEachKindOfFileAsCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string read;
  };
  const Case cases[] = {
      {"utf-8", "Caf\xC3\xA9,Men\xC3\xBC\r\ncd \xE6\x97\xA5\xE6\x9C\xAC\r\n", "Caf\x82,Men\x81\r\ncd ??\r\n"},
      {"code page 437", "Caf\x82,Men\x81\r\n", "Caf\x82,Men\x81\r\n"},
      {"not utf-8", "\xFF\xFE" "abc\xC3", "\xFF\xFE" "abc\xC3"},
  };
  for (const Case& c : cases) {
    Spill("MENU.TXT", c.bytes);
    EXPECT_EQ(ReadAll("C:\\MENUS\\MENU.TXT"), c.read) << c.name;
    EXPECT_EQ(Slurp("MENU.TXT"), c.bytes) << c.name << ": the file itself is untouched";
  }
  machine.SetTextCodec(nullptr);
  Spill("MENU.TXT", "Caf\xC3\xA9");
  EXPECT_EQ(ReadAll("C:\\MENUS\\MENU.TXT"), "Caf\xC3\xA9") << "no codec: every file as it is";
}

TEST_F(HostTextTest, LinesReadFromAUtf8FileGoBackToTheirOwnBytes) {
  Spill("TOLKAR.TXT",
        "Men\xC3\xBC\r\n"
        "Caf\xC3\xA9,Open the caf\xC3\xA9 folder\r\n"
        "\r\n"
        "cd ~/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC\r\n"
        "ls \xE6\x97\xA5\xE6\x9C\xAC-long-name-cut-by-the-reader\r\n"
        "\r\n"
        "cd ~/\xE4\xB8\xAD\r\n"
        "\r\n"
        "cd ~/\xE6\x97\xA5\r\n");
  Spill("CP437.TXT", "cd caf\x82\r\n");
  ReadAll("C:\\MENUS\\TOLKAR.TXT");
  ReadAll("C:\\MENUS\\CP437.TXT");

  struct Case {
    const char* name;
    std::string written;
    std::optional<std::string> original;
  };
  const Case cases[] = {
      {"a block of two lines", "cd ~/caf\x82/??\r\nls ?\?-long-name-cut-by-the-reader\r\n",
       "cd ~/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC\r\nls \xE6\x97\xA5\xE6\x9C\xAC-long-name-cut-by-the-reader\r\n"},
      {"a line cut short", "cd ~/caf\x82/??\r\nls ?\?-long\r\n",
       "cd ~/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC\r\nls \xE6\x97\xA5\xE6\x9C\xAC-long\r\n"},
      {"no line end at the end", "Caf\x82", "Caf\xC3\xA9"},
      {"the same text read from two different lines", "cd ~/?\r\n", std::nullopt},
      {"lines from a file that was not changed", "cd caf\x82\r\n", "cd caf\x82\r\n"},
      {"lines from nowhere", "echo hello\r\n", "echo hello\r\n"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(machine.OriginalBytes(c.written), c.original) << c.name;
}

TEST_F(HostTextTest, WhatThisRunWroteIsKeptWhateverHappensToTheFileLater) {
  machine.SetCurrentDirectory('C', "\\MENUS");
  EXPECT_EQ(machine.WrittenThisRun("C:\\MENUS\\TOLKAR$$.BAT"), std::nullopt);

  uint16_t handle = 0;
  ASSERT_EQ(machine.CreateFile("C:\\menus\\tolkar$$.bat", handle), 0);
  Write(handle, "cd /tmp\r\n");
  Write(handle, "ls\r\n");
  machine.CloseFile(handle);
  Spill("TOLKAR$$.BAT", "rm -rf ~/another-run\r\n");  // another run's batch file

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
  ASSERT_EQ(machine.WriteFile(handle, first, 0, done), 0);
  machine.CloseFile(handle);
  EXPECT_EQ(machine.WrittenThisRun("TOLKAR$$.BAT"), "date\r\n");
  EXPECT_EQ(Slurp("TOLKAR$$.BAT"), "date\r\n");
}

}  // namespace
