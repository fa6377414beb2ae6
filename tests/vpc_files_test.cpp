// The virtual PC's DOS services: paths on mapped drives, file handles,
// the printer device and the injected disk faults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using vpc::VirtualPc;

// Reads the host file directly, past the virtual PC. A missing file gives the same empty text as
// an empty one, so existence has to be checked separately.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Spill(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // anything opens it through the virtual PC. The folder must already exist.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Drive C: on a fresh host directory holding
//   util/Tolkar.txt, util/sub/deep.txt, util/TOLKAR.DOC, util/tolkar.doc, root.txt;
// drive D: on a second one; C: current.
class VpcFilesTest : public ::testing::Test {
 protected:
  VpcFilesTest() {
    // The test's name keeps the directories of different tests apart. Leftovers of an earlier run
    // under the same name are removed first.
    root = fs::temp_directory_path() /
           ("vpc-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "c" / "util" / "sub");
    fs::create_directories(root / "d");
    Spill(root / "c" / "util" / "Tolkar.txt", "menu");
    Spill(root / "c" / "util" / "sub" / "deep.txt", "deep");
    // This name and the next differ only in case, so the host's file system has to tell case
    // apart.
    Spill(root / "c" / "util" / "TOLKAR.DOC", "upper");
    Spill(root / "c" / "util" / "tolkar.doc", "lower");
    Spill(root / "c" / "root.txt", "root");
    machine.MapDrive('C', root / "c");
    machine.MapDrive('D', root / "d");
    machine.SetCurrentDrive('C');
  }
  ~VpcFilesTest() override {
    // The error code versions are used because a destructor must not throw. The write permission
    // taken away by the test of read-only files is given back before the removal.
    std::error_code ignored;
    fs::permissions(root / "c" / "util" / "Tolkar.txt", fs::perms::owner_all, ignored);
    fs::remove_all(root, ignored);
  }

  // The whole content of a DOS file, read in pieces of `piece` bytes.
  std::string ReadAll(const char* path, uint16_t piece = 3) {
    uint16_t handle = 0;
    if (machine.OpenFile(path, pc::OpenForReading, handle) != 0) return "<not opened>";
    std::string text;
    char buffer[64];
    uint16_t done = 0;
    while (machine.ReadFile(handle, buffer, piece, done) == 0 && done > 0)
      text.append(buffer, done);
    machine.CloseFile(handle);
    return text;
  }

  // Gives the first error of creating or writing. If creating fails, `done` is left as it was; the
  // result of closing is dropped. The length is narrowed to 16 bits, so `bytes` must stay below
  // 65536.
  uint16_t CreateAndWrite(const char* path, const std::string& bytes, uint16_t& done) {
    uint16_t handle = 0;
    if (uint16_t error = machine.CreateFile(path, handle)) return error;
    uint16_t error =
        machine.WriteFile(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), done);
    machine.CloseFile(handle);
    return error;
  }

  fs::path root;
  // GoogleTest makes a new fixture for each test, so handles, faults and printer output don't
  // carry over.
  VirtualPc machine;
};

TEST_F(VpcFilesTest, PathsAreFoundWithoutRegardToCase) {
  // Relative paths below start from here. "C:SUB\\..\\TOLKAR.TXT" goes to \UTIL\SUB, back to \UTIL
  // and then to the file, while "C:ROOT.TXT" looks in \UTIL and finds nothing.
  machine.SetCurrentDirectory('C', "\\UTIL");
  struct Case {
    const char* path;
    const char* content;
  };
  const Case cases[] = {
      {"C:\\UTIL\\TOLKAR.TXT", "menu"},
      {"c:\\util\\tolkar.txt", "menu"},
      {"TOLKAR.TXT", "menu"},  // the current directory of C:
      {"SUB\\DEEP.TXT", "deep"},
      {"\\ROOT.TXT", "root"},
      {"C:ROOT.TXT", "<not opened>"},  // C:'s current directory is \UTIL
      {"C:SUB\\..\\TOLKAR.TXT", "menu"},
      {".\\SUB\\.\\DEEP.TXT", "deep"},
      {"C:/UTIL/SUB/DEEP.TXT", "deep"},
      {"..\\ROOT.TXT", "root"},
      {"TOLKAR.DOC", "upper"},  // the exact-case name wins
      {"tolkar.doc", "lower"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.path), c.content) << c.path;
}

// The place of the failure decides the code: a missing or wildcard last name is a file not found,
// while the same trouble in an earlier part is a path not found. Climbing above the root counts as
// a bad path too.
TEST_F(VpcFilesTest, PathsThatLeadNowhereGiveDosErrors) {
  struct Case {
    const char* path;
    uint16_t error;
  };
  const Case cases[] = {
      {"C:\\UTIL\\MISSING.TXT", pc::DosFileNotFound},
      {"C:\\NOWHERE\\TOLKAR.TXT", pc::DosPathNotFound},
      {"C:\\ROOT.TXT\\X.TXT", pc::DosPathNotFound},  // a file used as a directory
      {"C:\\UTIL\\TOL*.TXT", pc::DosFileNotFound},
      {"C:\\UT?L\\TOLKAR.TXT", pc::DosPathNotFound},
      {"C:\\..\\ROOT.TXT", pc::DosPathNotFound},
      {"E:\\TOLKAR.TXT", pc::DosInvalidDrive},
      {"C:\\UTIL", pc::DosAccessDenied},    // a directory
      {"C:\\UTIL\\", pc::DosFileNotFound},  // no name
      {"", pc::DosFileNotFound},
  };
  for (const Case& c : cases) {
    uint16_t handle = 99;
    EXPECT_EQ(machine.OpenFile(c.path, pc::OpenForReading, handle), c.error) << c.path;
  }
}

TEST_F(VpcFilesTest, CurrentDirectoriesAreKeptPerDrive) {
  EXPECT_EQ(machine.ChangeDirectory("util\\SUB"), 0);
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\UTIL\\SUB");
  // A failed change must leave the old directory in force.
  EXPECT_EQ(machine.ChangeDirectory("..\\missing"), pc::DosPathNotFound);
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\UTIL\\SUB");

  // Drives are selected counting from A: as 0, so 3 is D:. CurrentDirectory further down counts
  // from A: as 1 and uses 0 for the current drive, so there 3 means C:.
  machine.SelectDrive(3);  // D:
  EXPECT_EQ(machine.CurrentDrive(), 3);
  EXPECT_EQ(machine.ChangeDirectory("C:\\UTIL"), 0);  // C:'s directory, D: stays current
  EXPECT_EQ(machine.CurrentDrive(), 3);
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\UTIL");
  EXPECT_EQ(ReadAll("C:TOLKAR.TXT"), "menu");

  // The buffer starts non-empty so that the empty answer for D:'s root proves that it was written.
  // The text comes without the leading backslash that CurrentDirectoryOf gives.
  char buffer[64] = "x";
  EXPECT_EQ(machine.CurrentDirectory(3, buffer), 0);  // C:
  EXPECT_STREQ(buffer, "UTIL");
  EXPECT_EQ(machine.CurrentDirectory(0, buffer), 0);  // current: D:, the root
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(machine.CurrentDirectory(5, buffer), pc::DosInvalidDrive);

  machine.SelectDrive(7);  // H: is not mapped: ignored
  EXPECT_EQ(machine.CurrentDriveLetter(), 'D');
}

// DOS refuses + , ; = [ ] in names it makes; host names that exist are found
// whatever they hold, as directories and as files.
TEST_F(VpcFilesTest, ExistingHostNamesAreFoundWhateverTheyHold) {
  const fs::path folder = root / "c" / "src" / "c++" / "a,b;c=[d]";
  fs::create_directories(folder);
  Spill(folder / "x+y.txt", "odd");
  Spill(folder / "TOLKAR.TXT", "menu");
  EXPECT_EQ(ReadAll("C:\\SRC\\C++\\A,B;C=[D]\\TOLKAR.TXT"), "menu");
  EXPECT_EQ(ReadAll("C:\\SRC\\C++\\A,B;C=[D]\\X+Y.TXT"), "odd");
  EXPECT_EQ(machine.ChangeDirectory("C:\\SRC\\C++\\A,B;C=[D]"), 0);
  // The directory is reported in capitals although the host's folders have small letters.
  EXPECT_EQ(machine.CurrentDirectoryOf('C'), "\\SRC\\C++\\A,B;C=[D]");
  uint16_t done = 0;
  // The name has no drive or folder, so the file must land in the directory just made current.
  EXPECT_EQ(CreateAndWrite("TOLKAR$$.BAT", "CD\r\n", done), 0);
  EXPECT_EQ(Slurp(folder / "TOLKAR$$.BAT"), "CD\r\n");
  // The plus sign would be refused in a new name; it passes here because the name matches x+y.txt,
  // which exists.
  EXPECT_EQ(CreateAndWrite("X+Y.TXT", "new", done), 0);  // an existing file is emptied
  EXPECT_EQ(Slurp(folder / "x+y.txt"), "new");
  // A new file or a missing folder of such a name is refused.
  EXPECT_EQ(CreateAndWrite("NEW+ONE.TXT", "x", done), pc::DosFileNotFound);
  EXPECT_FALSE(fs::exists(folder / "NEW+ONE.TXT"));
  EXPECT_EQ(CreateAndWrite("C:\\SRC\\NO[NE]\\X.TXT", "x", done), pc::DosPathNotFound);
}

TEST_F(VpcFilesTest, HostPathFindsTheHostNames) {
  EXPECT_EQ(machine.HostPath("C:\\UTIL\\TOLKAR.TXT"), root / "c" / "util" / "Tolkar.txt");
  // A last name that doesn't exist is kept as written, after the host's own spelling of the
  // folders, so the result can be used to create the file.
  EXPECT_EQ(machine.HostPath("C:\\UTIL\\NEW.TXT"), root / "c" / "util" / "NEW.TXT");
  EXPECT_EQ(machine.HostPath("Q:\\X.TXT"), std::nullopt);
  // Of two names that differ in case only, the one in small letters.
  Spill(root / "c" / "util" / "Notes.txt", "capital");
  Spill(root / "c" / "util" / "notes.txt", "small");
  // Neither host name matches "NOTES.TXT" exactly, so the exact-case rule can't decide between
  // them.
  EXPECT_EQ(machine.HostPath("C:\\UTIL\\NOTES.TXT"), root / "c" / "util" / "notes.txt");
}

// A mapped directory is the host directory it was given: siblings whose
// names differ only in case (of a directory on its path or of its own
// name) never stand in for it; inside it, names are found as ever.
TEST_F(VpcFilesTest, AMappedDirectoryIsTheOneNamed) {
  const fs::path home = root / "c" / "menus" / "b";
  fs::create_directories(home / "Sub");
  Spill(home / "TOLKAR.TXT", "home");
  Spill(home / "Sub" / "Deep.txt", "deep");
  // The first sibling differs in the parent's name as well, the second only in its own. Their
  // files say "sibling", so a wrong choice shows up in the text read.
  for (const fs::path& sibling : {root / "c" / "MENUS" / "B", root / "c" / "menus" / "B"}) {
    fs::create_directories(sibling);
    Spill(sibling / "TOLKAR.TXT", "sibling");
  }
  machine.MapDirectory("C:\\MENUS\\B", home);
  EXPECT_EQ(ReadAll("C:\\MENUS\\B\\TOLKAR.TXT"), "home");
  EXPECT_EQ(ReadAll("c:\\menus\\b\\sub\\deep.txt"), "deep");
  // The file doesn't exist yet, so this shows that new names are placed in the mapped directory as
  // well.
  EXPECT_EQ(machine.HostPath("C:\\MENUS\\B\\TOLKAR$$.BAT"), home / "TOLKAR$$.BAT");
  uint16_t done = 0;
  EXPECT_EQ(CreateAndWrite("C:\\MENUS\\B\\TOLKAR$$.BAT", "x", done), 0);
  EXPECT_EQ(Slurp(home / "TOLKAR$$.BAT"), "x");
  EXPECT_EQ(machine.ChangeDirectory("C:\\MENUS\\B"), 0);
  EXPECT_EQ(machine.HostPath("TOLKAR.TXT"), home / "TOLKAR.TXT");
  // A path that comes back into it is in it too; elsewhere names are looked up as ever.
  EXPECT_EQ(ReadAll("C:\\MENUS\\B\\..\\B\\TOLKAR.TXT"), "home");
  EXPECT_EQ(ReadAll("C:\\UTIL\\TOLKAR.TXT"), "menu");
}

// Only regular files are disk files: a FIFO or a device (as itself or
// behind a link) is refused at once, and a file is never written through
// a symbolic link, whose target stays as it was.
TEST_F(VpcFilesTest, OnlyRegularFilesAreOpenedAndNoLinkIsWrittenThrough) {
  const fs::path util = root / "c" / "util";
  // Opening a FIFO for reading normally waits for a writer, so unless it is refused before that,
  // the test would hang.
  ASSERT_EQ(::mkfifo((util / "FIFO.TXT").c_str(), 0600), 0);
  // This device never reaches an end: were it accepted, reading it to the end would not finish.
  fs::create_symlink("/dev/zero", util / "ZERO.TXT");
  fs::create_symlink(util / "Tolkar.txt", util / "LINK.TXT");
  fs::create_symlink(util / "NOWHERE.TXT", util / "DANGLING.TXT");
  struct Case {
    const char* path;
    uint16_t readError;
    uint16_t createError;
  };
  const Case cases[] = {
      {"C:\\UTIL\\FIFO.TXT", pc::DosAccessDenied, pc::DosAccessDenied},
      {"C:\\UTIL\\ZERO.TXT", pc::DosAccessDenied, pc::DosAccessDenied},
      {"C:\\UTIL\\LINK.TXT", 0, pc::DosAccessDenied},
      {"C:\\UTIL\\DANGLING.TXT", pc::DosPathNotFound, pc::DosAccessDenied},
  };
  for (const Case& c : cases) {
    // Each path is tried three ways: opened for reading, opened for writing and created. The last
    // two share one expected error, so a link that may be read still can't be changed by either
    // route.
    uint16_t handle = 0;
    uint16_t error = machine.OpenFile(c.path, pc::OpenForReading, handle);
    EXPECT_EQ(error, c.readError) << c.path;
    if (error == 0) machine.CloseFile(handle);
    EXPECT_EQ(machine.OpenFile(c.path, pc::OpenForWriting, handle), c.createError) << c.path;
    uint16_t done = 0;
    EXPECT_EQ(CreateAndWrite(c.path, "written", done), c.createError) << c.path;
  }
  EXPECT_EQ(ReadAll("C:\\UTIL\\LINK.TXT"), "menu");
  EXPECT_EQ(Slurp(util / "Tolkar.txt"), "menu");
  // Creating through the dangling link would have made its target, so the target's absence is
  // checked as well as the error.
  EXPECT_FALSE(fs::exists(util / "NOWHERE.TXT"));
}

TEST_F(VpcFilesTest, HandlesCreateWriteReadAndClose) {
  uint16_t handle = 0;
  ASSERT_EQ(machine.CreateFile("C:\\UTIL\\TOLKAR$$.BAT", handle), 0);
  // Handles 0 to 4 are taken from the start, 4 being the printer, so files get 5 or higher.
  EXPECT_GE(handle, 5);
  uint16_t done = 0;
  EXPECT_EQ(machine.WriteFile(handle, "CD \\\r\nDIR\r\n", 11, done), 0);
  EXPECT_EQ(done, 11);
  EXPECT_EQ(machine.CloseFile(handle), 0);
  // A closed handle is invalid at once; closing it twice is reported, not ignored.
  EXPECT_EQ(machine.CloseFile(handle), pc::DosInvalidHandle);
  EXPECT_EQ(Slurp(root / "c" / "util" / "TOLKAR$$.BAT"), "CD \\\r\nDIR\r\n");

  // Creating again truncates; the name on disk keeps its case.
  EXPECT_EQ(CreateAndWrite("c:\\util\\tolkar$$.bat", "X", done), 0);
  EXPECT_EQ(Slurp(root / "c" / "util" / "TOLKAR$$.BAT"), "X");
  EXPECT_FALSE(fs::exists(root / "c" / "util" / "tolkar$$.bat"));

  EXPECT_EQ(ReadAll("C:\\UTIL\\TOLKAR$$.BAT", 64), "X");
  EXPECT_EQ(machine.CreateFile("C:\\NOWHERE\\X.TXT", handle), pc::DosPathNotFound);
}

// root.txt holds 4 bytes, so the reads give 3, then 1, then 0. Reaching the end is no error: a
// caller learns of it from the count alone.
TEST_F(VpcFilesTest, ReadingStopsShortAtTheEnd) {
  uint16_t handle = 0;
  ASSERT_EQ(machine.OpenFile("C:\\ROOT.TXT", pc::OpenForReading, handle), 0);
  char buffer[16];
  uint16_t done = 0;
  EXPECT_EQ(machine.ReadFile(handle, buffer, 3, done), 0);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(machine.ReadFile(handle, buffer, 16, done), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(machine.ReadFile(handle, buffer, 16, done), 0);
  EXPECT_EQ(done, 0);
  // The access mode given at opening binds the handle, whatever the host file would allow.
  EXPECT_EQ(machine.WriteFile(handle, "x", 1, done), pc::DosAccessDenied);
  machine.CloseFile(handle);
}

TEST_F(VpcFilesTest, AccessRulesForModesAndReadOnlyFiles) {
  fs::permissions(root / "c" / "util" / "Tolkar.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  uint16_t handle = 0;
  EXPECT_EQ(machine.OpenFile("C:\\UTIL\\TOLKAR.TXT", pc::OpenForWriting, handle),
            pc::DosAccessDenied);
  EXPECT_EQ(machine.CreateFile("C:\\UTIL\\TOLKAR.TXT", handle), pc::DosAccessDenied);
  // A refused create must not have emptied the file first.
  EXPECT_EQ(Slurp(root / "c" / "util" / "Tolkar.txt"), "menu");
  EXPECT_EQ(machine.OpenFile("C:\\UTIL\\TOLKAR.TXT", 3, handle), 12);  // no such access mode
  ASSERT_EQ(machine.OpenFile("C:\\UTIL\\TOLKAR.TXT", pc::OpenForReading, handle), 0);
  machine.CloseFile(handle);

  ASSERT_EQ(machine.OpenFile("C:\\ROOT.TXT", pc::OpenForWriting, handle), 0);
  char buffer[4];
  // The 9 is there to show that a refused read sets the count to 0.
  uint16_t done = 9;
  EXPECT_EQ(machine.ReadFile(handle, buffer, 4, done), pc::DosAccessDenied);
  EXPECT_EQ(done, 0);
  // Opening for writing keeps the content and starts at its beginning, so this gives "ROot". The
  // write of 0 bytes at position 2 then cuts off the "ot".
  EXPECT_EQ(machine.WriteFile(handle, "RO", 2, done), 0);
  EXPECT_EQ(machine.WriteFile(handle, "", 0, done), 0);  // cuts the file here
  machine.CloseFile(handle);
  EXPECT_EQ(Slurp(root / "c" / "root.txt"), "RO");
}

// Reading two bytes through the first handle moves the duplicate as well, so the duplicate goes on
// with "ot" of "root". Closing the first leaves the file open for the duplicate.
TEST_F(VpcFilesTest, DuplicateHandlesShareThePosition) {
  uint16_t handle = 0, duplicate = 0;
  ASSERT_EQ(machine.OpenFile("C:\\ROOT.TXT", pc::OpenForReading, handle), 0);
  ASSERT_EQ(machine.DuplicateHandle(handle, duplicate), 0);
  EXPECT_NE(duplicate, handle);
  char buffer[4];
  uint16_t done = 0;
  machine.ReadFile(handle, buffer, 2, done);
  EXPECT_EQ(machine.CloseFile(handle), 0);
  ASSERT_EQ(machine.ReadFile(duplicate, buffer, 4, done), 0);
  EXPECT_EQ(std::string(buffer, done), "ot");
  EXPECT_EQ(machine.CloseFile(duplicate), 0);
  EXPECT_EQ(machine.DuplicateHandle(handle, duplicate), pc::DosInvalidHandle);
}

TEST_F(VpcFilesTest, HandlesRunOutAtTwenty) {
  uint16_t handle = 0;
  int opened = 0;
  while (machine.OpenFile("C:\\ROOT.TXT", pc::OpenForReading, handle) == 0) ++opened;
  EXPECT_EQ(opened, 15);  // 5 to 19
  // The code 4 is DOS's "too many open files". Creating has to find a free handle before it
  // touches the file, or the refusal would still empty root.txt.
  EXPECT_EQ(machine.OpenFile("C:\\ROOT.TXT", pc::OpenForReading, handle), 4);
  EXPECT_EQ(machine.CreateFile("C:\\ROOT.TXT", handle), 4);
  EXPECT_EQ(Slurp(root / "c" / "root.txt"), "root");  // not truncated by the refused create
  machine.CloseFile(7);
  EXPECT_EQ(machine.OpenFile("C:\\ROOT.TXT", pc::OpenForReading, handle), 0);
  // Handle 7 is the only free one at this point, so it has to be given out again.
  EXPECT_EQ(handle, 7);
}

TEST_F(VpcFilesTest, DeviceInformationTellsFilesFromThePrinter) {
  uint16_t file = 0, named = 0, lpt = 0, info = 0;
  ASSERT_EQ(machine.CreateFile("D:\\OUT.TXT", file), 0);
  EXPECT_EQ(machine.DeviceInformation(file, info), 0);
  // The low bits are the drive, counted from A: as 0, so D: is 3. The 0x40 bit goes away with the
  // first write, leaving 3.
  EXPECT_EQ(info, 0x40 | 3);  // not written yet, drive D:
  uint16_t done = 0;
  machine.WriteFile(file, "x", 1, done);
  machine.DeviceInformation(file, info);
  EXPECT_EQ(info, 3);

  ASSERT_EQ(machine.CreateFile("PRN", named), 0);
  // A printer name is recognised behind a folder, with an extension and in small letters, so no
  // such file can be opened on the disk.
  ASSERT_EQ(machine.OpenFile("C:\\UTIL\\lpt1.txt", pc::OpenForWriting, lpt), 0);
  for (uint16_t handle : {pc::StdPrinterHandle, named, lpt}) {
    EXPECT_EQ(machine.DeviceInformation(handle, info), 0);
    // 0x80 marks a device; a disk file's value never has it in this test.
    EXPECT_EQ(info, 0xC0) << handle;
  }
  // Creating "PRN" must reach the device and leave no host file of that name in the current
  // directory.
  EXPECT_FALSE(fs::exists(root / "c" / "PRN"));
  EXPECT_EQ(machine.DeviceInformation(42, info), pc::DosInvalidHandle);
}

// Asking for the status succeeds in all these states; the answer is in `status`, 0xFF for ready
// and 0 for not. FaultsWhileReady answers ready and then fails the write, so a ready status
// doesn't promise that a write works.
TEST_F(VpcFilesTest, PrinterStatesDecideStatusAndWrites) {
  struct Case {
    vpc::PrinterState state;
    uint8_t status;
    uint16_t writeError;
  };
  const Case cases[] = {
      {vpc::PrinterState::Ready, 0xFF, 0},
      {vpc::PrinterState::Busy, 0x00, pc::DosGeneralFailure},
      {vpc::PrinterState::OffLine, 0x00, pc::DosGeneralFailure},
      {vpc::PrinterState::OutOfPaper, 0x00, pc::DosPrinterOutOfPaper},
      {vpc::PrinterState::WriteFault, 0x00, pc::DosWriteFault},
      {vpc::PrinterState::GeneralFailure, 0x00, pc::DosGeneralFailure},
      {vpc::PrinterState::FaultsWhileReady, 0xFF, pc::DosWriteFault},
  };
  for (const Case& c : cases) {
    // A new machine for each state keeps the output of an earlier case out of the comparison. The
    // starting values 0x55 and 9 show that both results are really set.
    VirtualPc printerPc;
    printerPc.SetPrinterState(c.state);
    uint8_t status = 0x55;
    EXPECT_EQ(printerPc.OutputStatus(pc::StdPrinterHandle, status), 0);
    EXPECT_EQ(status, c.status);
    uint16_t done = 9;
    EXPECT_EQ(printerPc.WriteFile(pc::StdPrinterHandle, "AB", 2, done), c.writeError);
    EXPECT_EQ(done, c.writeError ? 0 : 2);
    EXPECT_EQ(printerPc.PrinterOutput(), c.writeError ? "" : "AB");
  }
}

// The name with a colon and in small letters is the same device as LPT1. Text sent through the
// three handles must come out in the order of the calls, not grouped by handle.
TEST_F(VpcFilesTest, ThePrinterNamesAndHandleFourShareOneOutput) {
  uint16_t named = 0, done = 0;
  uint16_t colon = 0;
  ASSERT_EQ(machine.CreateFile("LPT1", named), 0);
  ASSERT_EQ(machine.CreateFile("prn:", colon), 0);
  machine.WriteFile(pc::StdPrinterHandle, "one ", 4, done);
  machine.WriteFile(named, "two", 3, done);
  machine.WriteFile(colon, "\f", 1, done);
  EXPECT_EQ(machine.PrinterOutput(), "one two\f");
  EXPECT_EQ(machine.CloseFile(named), 0);
  EXPECT_EQ(machine.CloseFile(colon), 0);
  uint16_t duplicate = 0;
  ASSERT_EQ(machine.DuplicateHandle(pc::StdPrinterHandle, duplicate), 0);
  EXPECT_EQ(machine.CloseFile(duplicate), 0);
  EXPECT_EQ(machine.WriteFile(pc::StdPrinterHandle, "!", 1, done), 0);  // handle 4 stays open
  EXPECT_EQ(machine.PrinterOutput(), "one two\f!");
}

// The room is counted over successive writes: "abc" leaves 2 bytes, so "defg" stores "de" and the
// next write stores nothing. As in DOS, a full disk gives no error code, so a caller has to
// compare `done` with the length it asked for.
TEST_F(VpcFilesTest, AFullDiskGivesAShortCountAndThenNothing) {
  machine.FailWritesAfter(5);
  uint16_t handle = 0, done = 0;
  ASSERT_EQ(machine.CreateFile("D:\\FULL.TXT", handle), 0);
  EXPECT_EQ(machine.WriteFile(handle, "abc", 3, done), 0);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(machine.WriteFile(handle, "defg", 4, done), 0);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(machine.WriteFile(handle, "h", 1, done), 0);
  EXPECT_EQ(done, 0);
  // The printer is not a disk.
  EXPECT_EQ(machine.WriteFile(pc::StdPrinterHandle, "p", 1, done), 0);
  EXPECT_EQ(done, 1);
  machine.CloseFile(handle);
  EXPECT_EQ(Slurp(root / "d" / "FULL.TXT"), "abcde");

  machine.ClearFaults();
  EXPECT_EQ(CreateAndWrite("D:\\FULL.TXT", "again", done), 0);
  EXPECT_EQ(done, 5);
}

TEST_F(VpcFilesTest, ReadFaultsHitOnlyTheNamedFile) {
  // The name is matched without regard to case: small letters here, capitals in the DOS path, a
  // mixture on the host. Opening still works, as the fault strikes at reading.
  machine.FailReadsOf("tolkar.txt");
  uint16_t handle = 0, done = 7;
  char buffer[8];
  ASSERT_EQ(machine.OpenFile("C:\\UTIL\\TOLKAR.TXT", pc::OpenForReading, handle), 0);
  EXPECT_EQ(machine.ReadFile(handle, buffer, 8, done), pc::DosReadFault);
  EXPECT_EQ(done, 0);
  machine.CloseFile(handle);
  EXPECT_EQ(ReadAll("C:\\ROOT.TXT"), "root");
  machine.ClearFaults();
  EXPECT_EQ(ReadAll("C:\\UTIL\\TOLKAR.TXT"), "menu");
}

// One file operation fails in turn: the one after as many as asked for,
// once; a failing write writes nothing, a failing close still closes.
TEST_F(VpcFilesTest, TheFileOperationAfterACountFailsOnce) {
  struct Case {
    // How many file operations succeed before the failing one: 0 fails the create, 1 the write, 2
    // the close and 4 the read.
    uint64_t After;
    std::vector<uint16_t> Results;  // create, write, close, open, read
    std::string OnDisk;
  };
  const uint16_t fault = pc::DosWriteFault;
  // With 0 the create fails and `handle` keeps 99, so the write, close and read find an invalid
  // handle and the open finds no file. With 1 the file exists but stays empty, and the later steps
  // work again because the fault strikes once.
  const std::vector<Case> cases = {
      {0,
       {fault, pc::DosInvalidHandle, pc::DosInvalidHandle, pc::DosFileNotFound,
        pc::DosInvalidHandle},
       ""},
      {1, {0, fault, 0, 0, 0}, ""},
      {2, {0, 0, fault, 0, 0}, "data"},
      {4, {0, 0, 0, 0, fault}, "data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("after " + std::to_string(c.After));
    // A file left by the previous round would let the open succeed after a failed create.
    fs::remove(root / "d" / "OPS.TXT");
    const uint64_t before = machine.FileOperations();
    machine.FailFileOperationAfter(c.After, fault);
    uint16_t handle = 99, done = 0;
    std::vector<uint16_t> results;
    results.push_back(machine.CreateFile("D:\\OPS.TXT", handle));
    results.push_back(machine.WriteFile(handle, "data", 4, done));
    results.push_back(machine.CloseFile(handle));
    results.push_back(machine.OpenFile("D:\\OPS.TXT", pc::OpenForReading, handle));
    char buffer[8];
    results.push_back(machine.ReadFile(handle, buffer, 8, done));
    machine.CloseFile(handle);
    EXPECT_EQ(results, c.Results);
    // The five recorded calls and the close after them make six. Failed operations count too, even
    // those on an invalid handle.
    EXPECT_EQ(machine.FileOperations() - before, 6u);
    // A missing file and an empty one both compare as empty here; the recorded result of the open
    // tells them apart.
    EXPECT_EQ(fs::exists(root / "d" / "OPS.TXT") ? Slurp(root / "d" / "OPS.TXT") : "", c.OnDisk);
    machine.ClearFaults();
  }
  // The closed handle of the failing close is free again.
  uint16_t handle = 0;
  // The last round left OPS.TXT on the disk, so it can be opened without being made again.
  ASSERT_EQ(machine.OpenFile("D:\\OPS.TXT", pc::OpenForReading, handle), 0);
  EXPECT_EQ(machine.CloseFile(handle), 0);
  EXPECT_EQ(machine.CloseFile(handle), pc::DosInvalidHandle);
}

}  // namespace
