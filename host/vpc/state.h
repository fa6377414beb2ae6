// The virtual PC's state, shared by the files that implement it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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
  uint64_t requests = 0;
  std::optional<uint64_t> allowed;  // requests that may still succeed; none: no fault
  uint64_t failures = 0;            // requests that fail once `allowed` is spent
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
  Kind kind = Kind::Disk;
  int fd = -1;               // disk files: the host descriptor
  uint8_t access = 0;        // pc::OpenForReading / Writing / ReadWrite
  uint8_t drive = 0;         // 0 = A:
  std::string dosPath;       // full DOS path, "C:\UTIL\X.TXT"
  bool written = false;      // disk files: written since opened
  // Disk files opened for reading while a codec is set: the text as the
  // program reads it.
  std::shared_ptr<HostText> text;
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
  uint8_t drive = 0;
  std::vector<std::string> components;  // from the root, as given
  std::filesystem::path host;
};

struct VirtualPc::State {
  State(Display d, int textRows);

  Display display;

  // Video.
  int rows;                // of the text screen
  size_t screenCells;      // ScreenColumns * rows
  std::array<uint16_t, MaxScreenCells> cells{};
  std::array<pc::DacColour, 256> dac{};
  uint64_t generation = 0;
  uint64_t strayCellWrites = 0;
  // Cell blocks by number.
  std::map<uint16_t, std::vector<uint16_t>> cellBlocks;
  uint16_t lastCellBlock = 0;
  bool cellBlocksRefused = false;

  // BIOS data area (segment 0040h).
  std::array<uint8_t, BiosDataSize> bda{};

  // The mouse driver.
  struct MouseDriver {
    bool installed = false;
    bool wheel = false;        // the mouse has one
    bool wheelOn = false;      // the program asked for its steps
    bool drawsPointer = true;  // the pointer shows in video memory
    int hides = 1;             // shown at 0
    uint16_t x = 0, y = 0;     // driver units
    uint16_t buttons = 0;      // held down
    uint16_t presses[2] = {};
    pc::MousePoint lastPress[2] = {};
    int wheelSteps = 0;
    bool drawn = false;  // the pointer is in video memory
    int drawnAt = 0;     // at this cell
    uint16_t under = 0;  // the cell it covers
  } mouse;
  uint64_t timeSlices = 0;
  uint64_t pointerCellTouches = 0;

  // Keyboard sources outside the ring.
  std::multimap<uint64_t, uint16_t> scheduled;  // by virtual time
  std::vector<uint16_t> queued;                 // typed on demand, in order
  size_t queuedNext = 0;

  // Clock and speaker.
  uint64_t nowMs = 0;
  uint64_t dayStartMs = 8ull * 3600 * 1000;  // time of day at power-on
  std::vector<ToneRecord> tones;
  bool sounding = false;
  uint64_t calibrations = 0;

  // Drives and directories. Directories are kept as "UTIL\SUB" (no drive,
  // no leading backslash; empty for the root).
  std::array<std::optional<std::filesystem::path>, 26> drives;
  std::array<std::string, 26> currentDir;
  uint8_t currentDrive = 2;  // C:
  std::vector<MappedDirectory> mappedDirectories;

  // Handles: index = DOS handle; null = free.
  std::vector<std::shared_ptr<DosFile>> handles;

  // Command line.
  std::string programPath;
  std::string commandTail;

  // Printer.
  TestPrinter testPrinter;
  PrinterPort* pluggedPrinter = nullptr;
  PrinterPort& Printer();  // the plugged port, else the test printer

  // Faults.
  std::optional<uint64_t> writeBudget;  // bytes disk writes may still put
  std::optional<std::string> failingReadName;
  heap::Watch heapWatch;
  uint64_t fileOperations = 0;                 // create, open, close, read, write
  std::optional<uint64_t> fileOperationsLeft;  // before the one that fails
  uint16_t fileOperationError = 0;

  // Counts a file operation; true (with the error) for the one that fails.
  bool FileOperationFails(uint16_t& error);

  // Host text (host_text.cpp).
  const TextCodec* codec = nullptr;
  std::map<std::string, std::string> written;  // by DOS path: what this run left in files it wrote
  // By DOS path of a file written: the lines read while it was being made.
  std::map<std::string, std::vector<SourceLine>> readWhileWriting;

  std::optional<uint8_t> exitCode;
  Host* host = nullptr;

  uint16_t Word(uint16_t offset) const;
  void SetWord(uint16_t offset, uint16_t value);
  // Sets the BIOS tick count from the time of day.
  void UpdateTimerTicks();
};


}  // namespace vpc
