// The printer device, its DOS service routines and its text channel.
#include "printing/printer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/handles.h"
#include "screen/textfile.h"
#include "tests/fixture.h"

namespace {

using printing::PrinterChannel;
using printing::PrinterDevice;
using printing::StdPrinterKind;

// A machine whose answers to some DOS calls a test can bend, and that
// counts the output-status questions.
class BentPc : public vpc::VirtualPc {
 public:
  // An unset optional passes the call on to VirtualPc, and a set one answers it here.
  std::optional<uint16_t> information;       // every handle's information word
  std::optional<uint16_t> informationError;  // 4400h fails with this
  std::optional<uint8_t> status;             // every output status byte
  std::optional<uint16_t> statusError;       // 4407h fails with this
  bool writesDoNothing = false;              // 40h: done, 0 bytes written
  std::optional<uint16_t> duplicateError;    // 45h fails with this
  int statusQuestions = 0;
  int duplicates = 0;
  int closes = 0;

  uint16_t DeviceInformation(uint16_t handle, uint16_t& info) override {
    // The error goes before the information word when both are set, and info is then left as the
    // caller had it.
    if (informationError) return *informationError;
    if (information) {
      info = *information;
      return 0;
    }
    return VirtualPc::DeviceInformation(handle, info);
  }
  uint16_t OutputStatus(uint16_t handle, uint8_t& answer) override {
    // Counted before the answer is chosen, so a question that fails counts too.
    ++statusQuestions;
    if (statusError) return *statusError;
    if (status) {
      answer = *status;
      return 0;
    }
    return VirtualPc::OutputStatus(handle, answer);
  }
  uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) override {
    if (writesDoNothing) {
      done = 0;
      return 0;
    }
    return VirtualPc::WriteFile(handle, buffer, count, done);
  }
  uint16_t DuplicateHandle(uint16_t handle, uint16_t& duplicate) override {
    // Counts attempts, so a duplication that fails is included, while closes counts calls of
    // CloseFile.
    ++duplicates;
    if (duplicateError) return *duplicateError;
    return VirtualPc::DuplicateHandle(handle, duplicate);
  }
  uint16_t CloseFile(uint16_t handle) override {
    ++closes;
    return VirtualPc::CloseFile(handle);
  }
};

// A printer that takes `room` more bytes and then fails with `failure`
// (while its status says ready), until it is given room again.
class TiringPrinter : public vpc::PrinterPort {
 public:
  // SIZE_MAX is more than a test can use up, so the printer takes everything until room is set
  // lower.
  size_t room = SIZE_MAX;
  uint16_t failure = pc::DosWriteFault;
  std::string output;

  bool Ready() override { return true; }
  // done tells how many bytes went out before the failure. With room 2 and "abcde", "a" and "b"
  // are taken, done is 2 and failure is returned. A count of 0 succeeds even without room.
  uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) override {
    for (done = 0; done < count; ++done) {
      if (room == 0) return failure;
      --room;
      output += bytes[done];
    }
    return 0;
  }
};

class PrinterDeviceTest : public testing_support::ProgramTest {
 protected:
  PrinterDeviceTest() : ProgramTest(std::make_unique<BentPc>()) { machine.PlugPrinter(&printer); }
  // The printer is a member of this class and is destroyed before the machine in the base class,
  // so the machine must let go of it first.
  ~PrinterDeviceTest() override { machine.PlugPrinter(nullptr); }

  // The cast holds because the constructor above hands a BentPc to ProgramTest.
  BentPc& dos() { return static_cast<BentPc&>(machine); }

  // Runs `body` with a standard printer device, as the print job builds it.
  void WithPrinter(const std::function<void(PrinterDevice&)>& body) {
    Run([&] {
      PrinterDevice device("PRN", StdPrinterKind);
      ASSERT_TRUE(device.Constructed());
      body(device);
    });
  }

  TiringPrinter printer;
};

TEST_F(PrinterDeviceTest, WriteBlockSendsUntilTheFirstFailure) {
  WithPrinter([&](PrinterDevice& device) {
    device.ErrorCode = 7;
    device.Written = 9;
    // An empty block sets Written to 0 but leaves an earlier ErrorCode alone, so a zero count does
    // not wipe out an error.
    device.WriteBlock("abc", 0);
    EXPECT_EQ(device.Written, 0);
    EXPECT_EQ(device.ErrorCode, 7);  // unchanged
    EXPECT_EQ(printer.output, "");

    device.ErrorCode = 0;
    printer.room = 2;
    device.WriteBlock("abcde", 5);
    EXPECT_EQ(device.Written, 2);
    EXPECT_EQ(device.ErrorCode, pc::DosWriteFault);
    EXPECT_EQ(printer.output, "ab");
  });
}

TEST_F(PrinterDeviceTest, TheDefaultTranslationTableKeepsEveryCharacter) {
  WithPrinter([&](PrinterDevice& device) {
    // char may be signed, so without the cast to uint8_t the characters from 128 up would compare
    // as negative numbers.
    for (int c = 0; c < 256; ++c) EXPECT_EQ(uint8_t(device.Translate(char(c))), c) << c;
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    device.WriteBlock(all.data(), 256);
    EXPECT_EQ(printer.output, all);
    // A changed entry is what reaches the printer.
    device.XlatTable[uint8_t('a')] = 'A';
    device.WriteChar('a');
    EXPECT_EQ(printer.output.back(), 'A');
    device.ResetTranslation();
    device.WriteChar('a');
    EXPECT_EQ(printer.output.back(), 'a');
  });
}

TEST_F(PrinterDeviceTest, TheStandardPrinterNeverTouchesItsName) {
  // Without a plugged printer the output goes to the machine's own record, which PrinterOutput()
  // returns at the end.
  machine.PlugPrinter(nullptr);
  Run([&] {
    {
      // A name that would make a file if it were created.
      PrinterDevice device("C:\\TOLKAR\\PRN.OUT", StdPrinterKind);
      EXPECT_TRUE(device.Constructed());
      EXPECT_EQ(device.Handle, 4);
      EXPECT_EQ(device.ErrorCode, 0);
      device.Close();
      EXPECT_EQ(device.ErrorCode, 0);
    }
    // Both the explicit Close() and the destructor have run by now, and neither may close handle
    // 4, which DOS opened for the program and which the device does not own.
    EXPECT_EQ(dos().closes, 0);
    uint16_t done = 0;
    EXPECT_EQ(rt::WriteHandle(4, "x", 1, done), 0);  // handle 4 is still open
  });
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("PRN.OUT")));
  EXPECT_EQ(machine.PrinterOutput(), "x");
}

TEST_F(PrinterDeviceTest, ANamedDeviceOpensAndClosesItsOwnHandle) {
  Run([&] {
    {
      PrinterDevice device("LPT1", 0);
      ASSERT_TRUE(device.Constructed());
      // Handles 0 to 4 are the ones DOS opens for each program, so a handle of the device's own
      // lies above them.
      EXPECT_GT(device.Handle, 4);
      device.WriteBlock("hi", 2);
    }
    // The destructor closed the handle at the end of the block; the test itself does not call
    // Close().
    EXPECT_EQ(dos().closes, 1);

    // A file that cannot be created: construction fails with the DOS code,
    // and nothing is closed (handle 0 is the console).
    {
      PrinterDevice device("C:\\NO\\SUCH\\DIR\\OUT.PRN", 0);
      EXPECT_FALSE(device.Constructed());
      EXPECT_EQ(device.ErrorCode, pc::DosPathNotFound);
      EXPECT_EQ(device.Handle, 0);
      EXPECT_FALSE(device.Open());
    }
    EXPECT_EQ(dos().closes, 1);
    // A long name is cut to 79 characters.
    PrinterDevice cut(rt::String(std::string(100, 'N').c_str()), StdPrinterKind);
    EXPECT_EQ(cut.DeviceName.Length(), 79);
  });
  EXPECT_EQ(printer.output, "hi");
}

// Bit 6 is 40h, so 8080h lacks it and 80C0h has it. Without the bit the device counts as ready and
// the status 00h is not even asked for. With it, FFh alone means ready, and 01h does not.
TEST_F(PrinterDeviceTest, NotReadyAsksForTheOutputStatusOnlyWhenBit6IsSet) {
  struct Case {
    std::string name;
    std::optional<uint16_t> information, informationError;
    std::optional<uint8_t> status;
    std::optional<uint16_t> statusError;
    uint16_t notReady;
    int statusQuestions;
  };
  // The columns after the name are the bent answers, then the expected result and the number of
  // status questions. The last row bends nothing, so the question goes through VirtualPc to the
  // plugged printer, which says ready.
  const std::vector<Case> cases = {
      {"bit 6 clear", 0x8080, {}, 0x00, {}, 0, 0},
      {"bit 6 set, status FFh", 0x80C0, {}, 0xFF, {}, 0, 1},
      {"bit 6 set, status 00h", 0x80C0, {}, 0x00, {}, 1, 1},
      {"bit 6 set, status 01h", 0x80C0, {}, 0x01, {}, 1, 1},
      {"information fails", {}, pc::DosInvalidHandle, 0xFF, {}, 1, 0},
      {"status fails", 0x80C0, {}, {}, pc::DosInvalidHandle, 1, 1},
      {"the printer's own answer", {}, {}, {}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos().information = c.information;
    dos().informationError = c.informationError;
    dos().status = c.status;
    dos().statusError = c.statusError;
    // The machine lives through all the cases, so the count has to start again for each.
    dos().statusQuestions = 0;
    WithPrinter([&](PrinterDevice& device) {
      EXPECT_EQ(device.NotReady(), c.notReady);
      // ErrorCode takes the same 0 or 1 as the result, even where the DOS call failed with a code
      // of its own.
      EXPECT_EQ(device.ErrorCode, c.notReady);
    });
    EXPECT_EQ(dos().statusQuestions, c.statusQuestions);
  }
}

TEST_F(PrinterDeviceTest, FlushDuplicatesAndClosesTheHandle) {
  WithPrinter([&](PrinterDevice& device) {
    device.Flush();
    EXPECT_EQ(device.ErrorCode, 0);
    EXPECT_EQ(dos().closes, 1);  // the duplicate

    dos().duplicateError = 4;  // too many open files: nothing is closed
    device.Flush();
    // The device reports its own FlushFailed and not the DOS code 4.
    EXPECT_EQ(device.ErrorCode, printing::FlushFailed);
    EXPECT_EQ(dos().closes, 1);
  });
}

// DOS can report success for a write and still have written nothing. The count has to be checked
// as well as the code, and the block stops at its first character with Written at 0.
TEST_F(PrinterDeviceTest, AWriteOfNoByteIsAFailure) {
  dos().writesDoNothing = true;
  WithPrinter([&](PrinterDevice& device) {
    EXPECT_EQ(printing::DosWriteChar(4, 'x'), rt::DiskWriteError);
    device.WriteBlock("ab", 2);
    EXPECT_EQ(device.Written, 0);
    EXPECT_EQ(device.ErrorCode, rt::DiskWriteError);
  });
}

TEST_F(PrinterDeviceTest, TakeErrorGivesTheErrorOnce) {
  printer.room = 0;
  printer.failure = pc::DosPrinterOutOfPaper;
  WithPrinter([&](PrinterDevice& device) {
    device.WriteChar('x');
    // Reading the error also clears it, so the second call gives 0 and one failure is not handled
    // twice.
    EXPECT_EQ(device.TakeError(), pc::DosPrinterOutOfPaper);
    EXPECT_EQ(device.TakeError(), 0);
    device.SetResult(5, printing::OpClose);
    EXPECT_EQ(device.ErrorCode, 5);  // MapError keeps the code
  });
}

// Adds an open text channel on top of the device. The channel must be assigned before Rewrite can
// open it, and the IOResult check leaves no pending result that would stop the first statement of
// the body.
class PrinterChannelTest : public PrinterDeviceTest {
 protected:
  // Runs `body` with an open channel on a standard printer device.
  void WithChannel(const std::function<void(PrinterChannel&)>& body) {
    WithPrinter([&](PrinterDevice& device) {
      PrinterChannel channel;
      printing::AssignPrinter(channel, device);
      channel.Rewrite();
      ASSERT_EQ(rt::IOResult(), 0);
      body(channel);
    });
  }
};

TEST_F(PrinterChannelTest, EveryStatementReachesThePrinterAtOnce) {
  WithChannel([&](PrinterChannel& channel) {
    channel.Write("abc");
    EXPECT_EQ(printer.output, "abc");
    channel.WriteLine("de");
    EXPECT_EQ(printer.output, "abcde\r\n");
    // Taken() covers the last statement alone: "d", "e", CR and LF make 4, without the "abc"
    // before them.
    EXPECT_EQ(channel.Taken(), 4);
    EXPECT_EQ(rt::IOResult(), 0);
    // 200 characters are more than the channel's buffer holds, so the text has to go out in
    // several parts within one statement.
    const std::string longText(200, 'L');
    channel.Write(rt::String(longText.c_str()));
    EXPECT_EQ(printer.output, "abcde\r\n" + longText);
    EXPECT_EQ(channel.Waiting(), 0);
    EXPECT_EQ(rt::IOResult(), 0);
  });
}

// DOS writes out its buffers after each statement: the handle duplicated
// and the duplicate closed; a commit that fails is that statement's result.
TEST_F(PrinterChannelTest, EveryStatementIsCommitted) {
  WithChannel([&](PrinterChannel& channel) {
    // Opening the channel may already have used these calls, so the test compares with the counts
    // at this point and not with 0.
    const int duplicates = dos().duplicates, closes = dos().closes;
    channel.Write("abc");
    EXPECT_EQ(dos().duplicates, duplicates + 1);
    EXPECT_EQ(dos().closes, closes + 1);
    channel.WriteLine("de");
    EXPECT_EQ(dos().duplicates, duplicates + 2);
    EXPECT_EQ(dos().closes, closes + 2);
    EXPECT_EQ(rt::IOResult(), 0);

    // The commit comes after the characters have been sent, so "fg" is on paper although its
    // statement fails. The next statement adds "h" alone and does not send "fg" again.
    dos().duplicateError = 4;  // too many open files
    channel.WriteLine("fg");
    EXPECT_EQ(printer.output, "abcde\r\nfg\r\n");
    EXPECT_EQ(rt::IOResult(), printing::FlushFailed);
    dos().duplicateError.reset();
    channel.Write("h");
    EXPECT_EQ(rt::IOResult(), 0);
    EXPECT_EQ(printer.output, "abcde\r\nfg\r\nh");
  });
}

TEST_F(PrinterChannelTest, AfterAFailedWriteNothingIsPrintedTwice) {
  WithChannel([&](PrinterChannel& channel) {
    // "Hello" with CR and LF makes 7 characters. The printer takes 2 of them, and the other 5 stay
    // in the buffer for the next statement.
    printer.room = 2;
    channel.WriteLine("Hello");
    EXPECT_EQ(rt::IOResult(), pc::DosWriteFault);
    EXPECT_EQ(printer.output, "He");
    EXPECT_EQ(channel.Waiting(), 5);  // "llo", CR, LF
    EXPECT_EQ(channel.Taken(), 7);

    // The printer recovers: the waiting characters go out ahead of new ones.
    printer.room = SIZE_MAX;
    channel.WriteLine("World");
    EXPECT_EQ(rt::IOResult(), 0);
    EXPECT_EQ(printer.output, "Hello\r\nWorld\r\n");
    EXPECT_EQ(channel.Waiting(), 0);
  });
}

TEST_F(PrinterChannelTest, AFailureWithAFullBufferDropsTheRestOfTheStatement) {
  WithChannel([&](PrinterChannel& channel) {
    printer.room = 0;
    const std::string text(200, 'x');
    channel.Write(rt::String(text.c_str()));
    EXPECT_EQ(rt::IOResult(), pc::DosWriteFault);
    // The buffer fills, cannot be sent and has no room for more, so the statement stops there. The
    // rest of the 200 characters is dropped and does not appear when the printer recovers.
    EXPECT_EQ(channel.Taken(), PrinterChannel::BufferSize);
    EXPECT_EQ(channel.Waiting(), PrinterChannel::BufferSize);
    printer.room = SIZE_MAX;
    channel.Write("");  // sends what waits
    EXPECT_EQ(rt::IOResult(), 0);
    EXPECT_EQ(printer.output, std::string(PrinterChannel::BufferSize, 'x'));
  });
}

TEST_F(PrinterChannelTest, APendingResultStopsEveryStatement) {
  WithChannel([&](PrinterChannel& channel) {
    printer.room = 0;
    channel.Write("a");
    // "b" and "c" are refused while the result of "a" is pending, even though the printer has room
    // again by the time of "c". They are not buffered, so Taken() is 0.
    channel.Write("b");  // the result of "a" is not taken yet
    printer.room = SIZE_MAX;
    channel.Write("c");
    EXPECT_EQ(printer.output, "");
    EXPECT_EQ(channel.Taken(), 0);
    EXPECT_EQ(rt::IOResult(), pc::DosWriteFault);
    // IOResult has cleared the result, so statements work again. The "a" still waiting goes out
    // ahead of "d", and "b" and "c" are gone.
    channel.Write("d");
    EXPECT_EQ(printer.output, "ad");
  });
}

// Goes through the three states in which a channel cannot print: not assigned, assigned with an
// open that fails, and still closed afterwards. Each gives a different result, and the failed open
// passes on the device's DOS code.
TEST_F(PrinterChannelTest, AChannelThatCannotOpenStaysClosed) {
  Run([&] {
    PrinterDevice device("C:\\NO\\SUCH\\DIR\\OUT.PRN", 0);
    ASSERT_FALSE(device.Constructed());
    PrinterChannel channel;
    channel.Write("x");
    EXPECT_EQ(rt::IOResult(), rt::FileNotAssigned);
    printing::AssignPrinter(channel, device);
    channel.Rewrite();
    EXPECT_EQ(rt::IOResult(), pc::DosPathNotFound);
    EXPECT_FALSE(channel.IsOpen());
    channel.WriteLine("x");
    EXPECT_EQ(rt::IOResult(), rt::FileNotOpen);
  });
  EXPECT_EQ(printer.output, "");
}

}  // namespace
