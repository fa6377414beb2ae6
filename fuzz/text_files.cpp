// The run time's text files on the virtual PC: a file read line by line
// with every capacity from 0 to 255, closed, reopened and read at its end;
// then lines written, with reads and writes failing as the input chooses.
//
// Input: byte 0 chooses the faults (bit 0: reads of the file fail; bit 1:
// the disk is full after 4 x byte 1 bytes; bit 2: while writing, the file
// operation after byte 1 mod 16 others fails; bit 3: the file written is a
// symbolic link to a file elsewhere, which is never written through); the
// rest is split at "\n@@":
// part 0 is the read operations (pairs of bytes: operation, argument),
// part 1 the file read, every further part one write (its first byte
// chooses Write, WriteLine, or a look at the result first).
//
// Reading is checked against an independent model of the line rules and
// of the result codes (a pending result stops every operation until it is
// taken). Writing: the file holds all that was written unless a failure
// was reported; with a full disk it always holds a beginning of it, and a
// failure is reported whenever part of it is missing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/support.h"
#include "screen/pc.h"
#include "screen/textfile.h"

namespace {

using fuzzing::Machine;

constexpr const char* InputName = "IN.TXT";
constexpr const char* OutputName = "OUT.TXT";

// The result codes and states of a file opened for reading.
class ReadModel {
 public:
  ReadModel(const std::string& bytes, bool readFault)
      : bytes_(bytes), readFault_(readFault), text_(bytes) {}

  uint16_t pending = 0;

  std::string ReadLine(size_t capacity) {
    if (!Ready()) return "";
    return text_.ReadLine(capacity);
  }
  bool Eof() {
    if (!Ready()) return true;
    return text_.AtEnd();
  }
  void Close() {
    if (pending != 0) return;
    if (!open_) pending = rt::FileNotOpen;
    open_ = false;
  }
  // A write on a file that is open for reading.
  void Write() {
    if (pending != 0) return;
    pending = open_ ? rt::FileNotOpenForOutput : rt::FileNotOpen;
  }
  void Reset() {
    if (pending != 0) return;
    open_ = true;
    faulted_ = false;
    text_ = fuzzing::TextModel(bytes_);
  }
  uint16_t Take() {
    uint16_t code = pending;
    pending = 0;
    return code;
  }

 private:
  // Whether a read may go on; the first read of a failing file fails and
  // leaves the text at its end.
  bool Ready() {
    if (pending != 0) return false;
    if (!open_) {
      pending = rt::FileNotOpen;
      return false;
    }
    if (readFault_ && !faulted_) {
      faulted_ = true;
      pending = pc::DosReadFault;
      text_ = fuzzing::TextModel("");
      return false;
    }
    return true;
  }

  std::string bytes_;
  bool readFault_;
  fuzzing::TextModel text_;
  bool open_ = true;
  bool faulted_ = false;
};

template <uint8_t Max>
std::string ReadInto(rt::TextFile& file) {
  rt::PString<Max> line;
  file.ReadLine(line);
  return std::string(line.CStr(), line.Length());
}

std::string ReadWithCapacity(rt::TextFile& file, uint8_t capacity) {
  // Exactly the room asked for, so that a write past it is seen.
  std::vector<char> text(capacity);
  uint8_t length = file.ReadLine(text.data(), capacity);
  FUZZ_CHECK(length <= capacity);
  return std::string(text.data(), length);
}

void ReadPhase(const std::string& operations, const std::string& bytes, bool readFault) {
  rt::TextFile file;
  file.Assign(rt::String(Machine::ProgramDir).Append("\\").Append(InputName));
  file.Reset();
  FUZZ_CHECK(rt::IOResult() == 0);
  ReadModel model(bytes, readFault);
  for (size_t i = 0; i + 1 < operations.size(); i += 2) {
    auto argument = static_cast<uint8_t>(operations[i + 1]);
    switch (static_cast<uint8_t>(operations[i]) % 7) {
      case 0: FUZZ_CHECK(ReadWithCapacity(file, argument) == model.ReadLine(argument)); break;
      case 1: {
        std::string got;
        size_t capacity = 0;
        switch (argument % 5) {
          case 0: got = ReadInto<12>(file), capacity = 12; break;
          case 1: got = ReadInto<60>(file), capacity = 60; break;
          case 2: got = ReadInto<64>(file), capacity = 64; break;
          case 3: got = ReadInto<80>(file), capacity = 80; break;
          default: got = ReadInto<255>(file), capacity = 255; break;
        }
        FUZZ_CHECK(got == model.ReadLine(capacity));
        break;
      }
      case 2: FUZZ_CHECK(file.Eof() == model.Eof()); break;
      case 3: FUZZ_CHECK(rt::IOResult() == model.Take()); break;
      case 4: file.Close(), model.Close(); break;
      case 5: file.Write("x"), model.Write(); break;
      default: file.Reset(), model.Reset(); break;
    }
    FUZZ_CHECK(rt::PendingIOResult() == model.pending);
  }
  rt::IOResult();
  if (file.IsOpen()) file.Close();
  rt::IOResult();
}

// Failing file operations: the one after `operationsLeft` more fails.
struct WriteFaults {
  bool DiskFull = false;
  std::optional<uint64_t> OperationsLeft;
  std::optional<std::filesystem::path> LinkTarget;  // the output is a link to this file
};
constexpr uint16_t InjectedError = pc::DosAccessDenied;  // a refused link gives the same
constexpr const char* LinkTargetBytes = "not to be written\r\n";

void WritePhase(Machine& machine, const std::vector<std::string>& writes,
                const WriteFaults& faults) {
  if (faults.OperationsLeft)
    machine.pc.FailFileOperationAfter(*faults.OperationsLeft, InjectedError);
  rt::TextFile file;
  file.Assign(rt::String(Machine::ProgramDir).Append("\\").Append(OutputName));
  file.Rewrite();
  if (uint16_t code = rt::IOResult(); code != 0) {
    FUZZ_CHECK((faults.OperationsLeft || faults.LinkTarget) && code == InjectedError &&
               !file.IsOpen());
    if (faults.LinkTarget) FUZZ_CHECK(machine.ReadHostFile(*faults.LinkTarget) == LinkTargetBytes);
    return;
  }
  FUZZ_CHECK(!faults.LinkTarget);
  std::string written;  // everything the program asked to write
  bool failureReported = false;
  auto take = [&] {
    uint16_t code = rt::IOResult();
    FUZZ_CHECK(code == 0 || (faults.DiskFull && code == rt::DiskWriteError) ||
               (faults.OperationsLeft && code == InjectedError));
    if (code != 0) failureReported = true;
  };
  for (const std::string& write : writes) {
    if (write.empty()) continue;
    rt::StrView text(write.data() + 1,
                     static_cast<uint8_t>(std::min<size_t>(write.size() - 1, 255)));
    std::string bytes(text.Data(), text.Length());
    switch (static_cast<uint8_t>(write[0]) % 3) {
      case 0: file.Write(text), written += bytes; break;
      case 1: file.WriteLine(text), written += bytes + "\r\n"; break;
      default: take(), file.WriteLine(text), written += bytes + "\r\n"; break;
    }
  }
  take();
  file.Close();
  take();
  FUZZ_CHECK(!file.IsOpen());
  std::string onDisk = machine.ReadHostFile(machine.HostProgramDir() / OutputName);
  // Never short without a word; a failing close may fail a complete file.
  if (!failureReported) FUZZ_CHECK(onDisk == written);
  // A full disk stays full: what is there is a beginning, short exactly
  // when a failure was reported. (After one failing write that the caller
  // has taken, later writes may well succeed, as on DOS.)
  if (!faults.OperationsLeft) {
    FUZZ_CHECK(written.compare(0, onDisk.size(), onDisk) == 0);
    FUZZ_CHECK(failureReported == (onDisk.size() < written.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t faults = data[0], budget = data[1];
  std::vector<std::string> parts =
      fuzzing::Split(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), "\n@@");
  parts.resize(std::max<size_t>(parts.size(), 2));

  Machine machine(vpc::Display::ColourVga);
  machine.WriteProgramFile(InputName, parts[1]);
  bool readFault = faults & 1;
  WriteFaults writeFaults;
  writeFaults.DiskFull = faults & 2;
  if (faults & 4) writeFaults.OperationsLeft = budget % 16;
  if (readFault) machine.pc.FailReadsOf(std::string("\\") + InputName);
  if (writeFaults.DiskFull) machine.pc.FailWritesAfter(4u * budget);
  if (faults & 8) {
    writeFaults.LinkTarget = machine.HostProgramDir().parent_path() / "elsewhere.txt";
    std::ofstream(*writeFaults.LinkTarget, std::ios::binary) << LinkTargetBytes;
    std::filesystem::create_symlink(*writeFaults.LinkTarget, machine.HostProgramDir() / OutputName);
  }
  std::vector<std::string> writes(parts.begin() + 2, parts.end());
  std::optional<uint8_t> ended = machine.Run([&] {
    ReadPhase(parts[0], parts[1], readFault);
    WritePhase(machine, writes, writeFaults);
  });
  FUZZ_CHECK(!ended);
  return 0;
}
