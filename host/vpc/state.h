// The virtual PC's state, shared by the files that implement it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace vpc {

using pc::ScreenColumns;
// Video memory holds the longest page; a screen of fewer rows uses its start.
constexpr int MaxScreenCells = ScreenColumns * StandardTextRows;
constexpr size_t BiosDataSize = 256;

// The BIOS data area offsets that the video model keeps up to date.
using pc::BiosCrtcPort;
using pc::BiosCursorPosition;
using pc::BiosCursorType;
using pc::BiosModeControl;
using pc::BiosRowsLessOne;
using pc::BiosVideoColumns;
using pc::BiosVideoMode;
using pc::BlinkBit;

// Heap fault injection (heap_fault.cpp): nothrow requests made while the
// machine is bound are counted, and fail once an allowance is spent.
namespace heap {
struct Watch {
  uint64_t Requests = 0;
  std::optional<uint64_t> Allowed;  // requests that may still succeed; none: no fault
  uint64_t Failures = 0;            // requests that fail once `Allowed` is spent
};
void Bind(Watch* watch);  // null: no machine bound
// Counts one request against the bound watch; false when it has to fail.
bool Admit();
void Forget(const Watch* watch);  // the machine goes away
}  // namespace heap

class HostText;

// An open file or device that one or more handles refer to.
struct DosFile {
  enum class Kind { Console, Aux, Printer, Disk };
  Kind Type = Kind::Disk;
  int Fd = -1;           // disk files: the host descriptor
  uint8_t Access = 0;    // pc::OpenForReading / Writing / ReadWrite
  uint8_t Drive = 0;     // 0 = A:
  std::string DosPath;   // full DOS path, "C:\UTIL\X.TXT"
  bool Written = false;  // disk files: written since opened
  // Disk files opened for reading while a codec is set: the text as the
  // program reads it.
  std::shared_ptr<HostText> Text;
  ~DosFile();
};

// A character device, open for reading and writing.
std::shared_ptr<DosFile> MakeDevice(DosFile::Kind kind);

// A DOS path resolved against the current drive and directories, in
// capitals, as open files name themselves ("C:\UTIL\X.TXT"); nullopt for
// a drive that is not there or a path that leaves the root.
std::optional<std::string> FullDosPath(const VirtualPc::State& state, const std::string& path);

// Host text (host_text.cpp), called by the file services.
// A disk file just opened for reading: read through the codec, when one is set.
void OpenHostText(VirtualPc::State& state, DosFile& file);
// A read of a file that has its host text: its DOS result code.
uint16_t ReadHostText(DosFile& file, char* bytes, uint16_t count, uint16_t& done);
// A disk file just opened for writing: what it holds from now on is
// recorded, and so are the lines then read from the one text file open.
void StartWriteRecord(VirtualPc::State& state, const DosFile& file, bool emptied);
// `count` bytes written at `offset`; a file cut to `size`.
void RecordWrite(VirtualPc::State& state, const DosFile& file, uint64_t offset, const char* bytes,
                 size_t count);
void RecordCut(VirtualPc::State& state, const DosFile& file, uint64_t size);

// A DOS directory that stands for one host directory, exactly: the names
// of its path are not looked up.
struct MappedDirectory {
  uint8_t Drive = 0;
  std::vector<std::string> Components;  // from the root, as given
  std::string HostDirectory;
};

struct VirtualPc::State {
  State(Display d, int textRows);

  Display DisplayKind;

  // Video.
  int Rows;            // of the text screen
  size_t ScreenCells;  // ScreenColumns * Rows
  std::array<uint16_t, MaxScreenCells> Cells{};
  std::array<pc::DacColour, 256> Dac{};
  uint64_t Generation = 0;
  uint64_t StrayCellWrites = 0;
  // Cell blocks by number.
  std::map<uint16_t, std::vector<uint16_t>> CellBlocks;
  uint16_t LastCellBlock = 0;
  bool CellBlocksRefused = false;

  // BIOS data area (segment 0040h).
  std::array<uint8_t, BiosDataSize> Bda{};

  // The mouse driver.
  struct MouseDriver {
    bool Installed = false;
    bool Wheel = false;        // the mouse has one
    bool WheelOn = false;      // the program asked for its steps
    bool DrawsPointer = true;  // the pointer shows in video memory
    int Hides = 1;             // shown at 0
    uint16_t X = 0, Y = 0;     // driver units
    uint16_t Buttons = 0;      // held down
    uint16_t Presses[2] = {};
    pc::MousePoint LastPress[2] = {};
    int WheelSteps = 0;
    bool Drawn = false;  // the pointer is in video memory
    int DrawnAt = 0;     // at this cell
    uint16_t Under = 0;  // the cell it covers
  } Mouse;
  uint64_t TimeSlices = 0;
  uint64_t PointerCellTouches = 0;

  // Keyboard sources outside the ring.
  std::multimap<uint64_t, uint16_t> Scheduled;  // by virtual time
  std::vector<uint16_t> Queued;                 // typed on demand, in order
  size_t QueuedNext = 0;

  // Clock and speaker.
  uint64_t NowMs = 0;
  uint64_t DayStartMs = 8ull * 3600 * 1000;  // time of day at power-on
  pc::TimeOfDay (*TimeOfDaySource)() = nullptr;  // asked at the clock's first read
  std::vector<ToneRecord> Tones;
  bool Sounding = false;
  uint64_t Calibrations = 0;

  // Drives and directories. Directories are kept as "UTIL\SUB" (no drive,
  // no leading backslash; empty for the root).
  std::array<std::optional<std::string>, 26> Drives;  // host directories
  std::array<std::string, 26> CurrentDir;
  uint8_t CurrentDrive = 2;  // C:
  std::vector<MappedDirectory> MappedDirectories;

  // Handles: index = DOS handle; null = free.
  std::vector<std::shared_ptr<DosFile>> Handles;

  // Command line.
  std::string ProgramPath;
  std::string CommandTail;

  // Printer.
  TestPrinter BuiltInPrinter;
  PrinterPort* PluggedPrinter = nullptr;
  PrinterPort& Printer();  // the plugged port, else the test printer

  // Faults.
  std::optional<uint64_t> WriteBudget;  // bytes disk writes may still put
  std::optional<std::string> FailingReadName;
  heap::Watch HeapWatch;
  uint64_t FileOperations = 0;                 // create, open, close, read, write
  std::optional<uint64_t> FileOperationsLeft;  // before the one that fails
  uint16_t FileOperationError = 0;

  // Counts a file operation; true (with the error) for the one that fails.
  bool FileOperationFails(uint16_t& error);

  // Host text (host_text.cpp).
  const TextCodec* Codec = nullptr;
  std::map<std::string, std::string> Written;  // by DOS path: what this run left in files it wrote
  // By DOS path of a file written: the lines read while it was being made.
  std::map<std::string, std::vector<SourceLine>> ReadWhileWriting;

  std::optional<uint8_t> ExitCode;
  Host* Outside = nullptr;

  uint16_t Word(uint16_t offset) const;
  void SetWord(uint16_t offset, uint16_t value);
  // Sets the BIOS tick count from the time of day.
  void UpdateTimerTicks();
  // The time of day is `time` now.
  void SetTimeOfDay(pc::TimeOfDay time);
  // Takes the time of day from its source, once, before the clock is read.
  void AskTimeOfDaySource();
};

}  // namespace vpc
