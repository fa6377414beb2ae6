// The virtual PC: an in-memory model of a DOS PC for the tests and the
// Linux program.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/vpc/printer_port.h"
#include "screen/pc.h"

namespace vpc {

// A host directory and a path relative to it joined with one slash, as
// text: host paths are kept so, not parsed (a program's start opens its menu
// file through them).
std::string HostJoin(const std::string& directory, const std::string& relative);

enum class Display {
  ColourVga,      // mode 3, 80 x 25, display combination code 8
  Monochrome,     // mode 7, 80 x 25, monochrome adapter (display code 1)
  ColourEga,      // mode 3, EGA with a colour display: no DAC, no display combination service
  MonochromeVga,  // mode 7, VGA with a monochrome monitor (display code 7)
};
// Whether the display shows the monochrome text mode (7).
constexpr bool IsMonochrome(Display display) {
  return display == Display::Monochrome || display == Display::MonochromeVga;
}
// Whether the adapter has the VGA's DAC colour registers.
constexpr bool HasDac(Display display) {
  return display == Display::ColourVga || display == Display::MonochromeVga;
}

// Thrown by Terminate: the program has ended.
struct Halted {
  uint8_t ExitCode;
};

// Thrown when the program waits for a keystroke that no one will type.
struct KeyboardStarved {};

class VirtualPc;

// Whoever drives the machine from outside: the terminal front end. Without
// one, keystrokes come from the schedule and time passes only virtually.
class Host {
 public:
  virtual ~Host() = default;
  // The program waits for a keystroke and the ring is empty: deliver at
  // least one with TypeKey (or throw).
  virtual void WaitForKeystroke(VirtualPc& pc) = 0;
  // The program pauses; the clock has to move on by milliseconds.
  virtual void PassTime(VirtualPc& pc, uint16_t milliseconds) = 0;
  // The program looks for a keystroke without waiting.
  virtual void Poll(VirtualPc& pc) = 0;
  // The program, with a mouse, has nothing to do until a keystroke or a
  // mouse action comes: deliver at least one (or throw). A keystroke by
  // default.
  virtual void WaitForInput(VirtualPc& pc) { WaitForKeystroke(pc); }
  // The speaker, silent until now, sounds (a change of pitch while it
  // sounds is the same sound).
  virtual void SoundStarted(VirtualPc& pc) { (void)pc; }
};

// How the host's text files read on the machine, line by line: a codec
// sets which bytes end a line and may give the program a line's text in
// another form (code page 437 for a line written in the host's encoding).
class TextCodec {
 public:
  virtual ~TextCodec() = default;
  // Whether a line feed without a carriage return before it ends a line
  // (a carriage return always does, with a line feed right after it
  // belonging to the line end).
  virtual bool LineFeedEndsLine() const = 0;
  // The text of a line (without its line end) as the program reads it;
  // nullopt reads the bytes unchanged. `first`: the file's first line;
  // `cut`: only the line's first bytes are given (a character may be cut
  // at their end).
  virtual std::optional<std::string> DecodeLine(const std::string& line, bool first,
                                                bool cut) const = 0;
};

// A line of a host text file that the program read while it wrote a file.
struct SourceLine {
  std::string Bytes;  // the line in the file, without its line end
  std::string Text;   // what the program read of it (its start, for a long line)
  bool operator==(const SourceLine&) const = default;
};

struct ToneRecord {
  uint64_t StartMs;
  uint16_t Hertz;
  uint64_t EndMs;  // 0 while still sounding
};

// The rows of the text screen: the PC's 25, or 24 for a terminal of 24
// lines (the BIOS data area's row count says so, as EGA and VGA BIOSes
// report their 43- and 50-row modes).
constexpr int StandardTextRows = 25;
constexpr int ShortTextRows = 24;

class VirtualPc : public pc::Machine {
 public:
  // `textRows`: StandardTextRows or ShortTextRows.
  explicit VirtualPc(Display display = Display::ColourVga, int textRows = StandardTextRows);
  virtual ~VirtualPc();
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;

  // --- The screen.
  Display DisplayKind() const;
  int TextRows() const;                   // 80 columns of these rows
  uint16_t Cell(int col, int row) const;  // 1-based
  // Every cell of the screen, row by row (80 x TextRows).
  std::span<const uint16_t> Cells() const;
  uint8_t CharAt(int col, int row) const;
  uint8_t AttrAt(int col, int row) const;
  // `length` characters from (col, row), as code page 437 bytes.
  std::string Text(int col, int row, int length) const;
  std::string RowText(int row) const;  // the whole row
  void SetCell(int col, int row, uint16_t cell);
  void FillScreen(uint16_t cell);
  bool Blinking() const;
  int CursorColumn() const;  // 1-based screen position
  int CursorRow() const;
  bool CursorHidden() const;  // bit 5 of the start line
  pc::DacColour Dac(uint8_t reg) const;
  // The colour a text colour number (0-15) shows through the default
  // attribute palette (6 -> DAC 14h, 8-15 -> DAC 38h-3Fh).
  pc::DacColour TextColour(uint8_t colour) const;
  // Counts writes to video memory and cursor changes, for front ends that
  // redraw only what changed.
  uint64_t ScreenGeneration() const;

  // --- The keyboard.
  // Puts a keystroke into the BIOS ring as the keyboard interrupt would;
  // false when the ring is full (the key is lost).
  bool TypeKey(uint16_t keystroke);
  // Keystrokes that arrive at a virtual time (milliseconds from power-on),
  // fed into the ring as the clock passes them and as the ring has room.
  void ScheduleKey(uint64_t atMs, uint16_t keystroke);
  // Keystrokes that arrive as soon as the program wants them, in order.
  void QueueKeystrokes(const std::vector<uint16_t>& keystrokes);
  // The keystrokes waiting in the BIOS ring, head to tail.
  std::vector<uint16_t> KeyboardRing() const;
  size_t PendingScheduledKeys() const;
  size_t PendingQueuedKeys() const;  // QueueKeystrokes keys not yet in the ring

  // --- The mouse: none at power-on, or a driver with a two-button mouse,
  // in text cells (1-based) here and in the driver's units (8 to a cell on
  // the 80-column screen) for the program.
  // wheel: the driver reports a wheel. drawsPointer: its pointer shows in
  // video memory as a DOS driver's text pointer does (the cell under it
  // kept, its attribute's colours inverted, the cell put back when it
  // hides or moves); a terminal front end shows its own pointer instead.
  void InstallMouse(bool wheel = true, bool drawsPointer = true);
  void RemoveMouse();
  bool MouseInstalled() const;
  void MoveMouse(int col, int row);        // clamped to the screen
  void PressMouseButton(uint16_t button);  // pc::MouseLeftButton or pc::MouseRightButton
  void ReleaseMouseButton(uint16_t button);
  // Moves there, presses and releases.
  void ClickMouse(int col, int row, uint16_t button = pc::MouseLeftButton);
  // Toward the user positive; lost unless the program turned the wheel on.
  void TurnMouseWheel(int steps);
  int MouseColumn() const;
  int MouseRow() const;
  bool MousePointerShown() const;
  // Reads and writes of video memory by the program at the cell where the
  // pointer shows: a copy that holds the pointer, or a write that its
  // hiding undoes. The program hides the pointer first, so always 0.
  uint64_t PointerCellTouches() const;
  // How often the program said it waits for input (ReleaseTimeSlice).
  uint64_t TimeSlicesReleased() const;

  // --- The clock: virtual milliseconds since power-on.
  uint64_t Now() const;
  void AdvanceClock(uint64_t milliseconds);  // feeds scheduled keys that fall due
  void SetTimeOfDay(pc::TimeOfDay time);
  // The time of day comes from `source` when the program first reads the
  // clock (the time service or the BIOS tick count), as if set then: a
  // program that never reads it does not pay for the host's local time.
  void SetTimeOfDaySource(pc::TimeOfDay (*source)());
  const std::vector<ToneRecord>& Tones() const;
  // Forgets the tones sounded so far (a long run's log would grow).
  void ForgetTones();
  bool SpeakerSounding() const;
  // How often the program calibrated its delay loop (a no-op here: the
  // virtual clock is exact).
  uint64_t Calibrations() const;

  // --- Drives, directories, command line.
  void MapDrive(char letter, const std::string& hostDirectory);
  // The DOS directory ("C:\UTIL\MENUS", on a mapped drive) is this host
  // directory, exactly as named: the names of its path are not looked up
  // without regard to case, so a host directory whose name differs only in
  // case never stands in for it. Paths inside it are looked up from there.
  void MapDirectory(const std::string& dosDirectory, const std::string& hostDirectory);
  void SetCurrentDrive(char letter);
  void SetCurrentDirectory(char letter, const std::string& dosDirectory);  // "\UTIL" or "\"
  std::string CurrentDirectoryOf(char letter) const;                       // "\UTIL"
  char CurrentDriveLetter() const;
  // The host file a DOS path names (drive letter, directories and name
  // found without regard to case); nullopt when the drive is not mapped.
  std::optional<std::filesystem::path> HostPath(const std::string& dosPath) const;
  void SetCommandLine(const std::string& programPath, const std::string& tail);

  // --- Host text.
  // The codec for files opened for reading; null (the default) reads every
  // file as it is. The codec must outlive its use.
  void SetTextCodec(const TextCodec* codec);
  // The lines that the program read through the codec from the one text
  // file it had open for reading when it last made the file `dosPath` (a
  // DOS path, resolved as the program would): from the line it had read
  // last then, to the last it read before that file was closed. Empty when
  // there is no such file (none or more than one open, or no codec).
  std::vector<SourceLine> LinesReadWhileWriting(const std::string& dosPath) const;
  // What this run last left in a disk file it wrote (a DOS path, resolved
  // as the program would); nullopt when this run did not write to it.
  std::optional<std::string> WrittenThisRun(const std::string& dosPath) const;

  // --- Printers: handle 4 (PRN) and the devices PRN and LPT1 all reach
  // one printer port: the machine's test printer, or the port plugged in.
  void SetPrinterState(PrinterState state);  // the test printer's
  const std::string& PrinterOutput() const;  // what the test printer printed
  // Plugs a port in instead of the test printer (null: the test printer
  // again); the machine does not own it.
  void PlugPrinter(PrinterPort* port);

  // --- Faults.
  // Writes to disk files fail as a full disk once this many more bytes are written.
  void FailWritesAfter(uint64_t bytes);
  // Reads of files whose DOS name ends in this name (case ignored) fail.
  void FailReadsOf(const std::string& fileName);
  // Heap requests through nothrow new fail after this many more succeed
  // (while this machine is bound): `failures` of them, then requests succeed
  // again.
  void FailHeapAfter(uint64_t requests, uint64_t failures = UINT64_MAX);
  // The file operation (create, open, close, read or write of a handle)
  // after this many more fails once with `error`; a failing close still
  // closes the handle, a failing write writes nothing.
  void FailFileOperationAfter(uint64_t operations, uint16_t error);
  uint64_t FileOperations() const;
  // Cell block requests fail from now on, as when DOS has no memory left
  // for blocks; the program's own heap is not touched.
  void RefuseCellBlocks();
  void ClearFaults();
  uint64_t HeapRequests() const;
  // Cell blocks the program holds.
  size_t CellBlocksHeld() const;
  // Writes to video memory past the screen's page of 80 x TextRows cells
  // (a write or a restored cell block): the program wrote where no cell of
  // its screen is.
  uint64_t StrayCellWrites() const;

  // --- The program's end.
  std::optional<uint8_t> ExitCode() const;

  void SetHost(Host* host);

  // pc::Machine
  uint16_t ReadCell(uint16_t index) override;
  void WriteCell(uint16_t index, uint16_t cell) override;
  void FillCells(uint16_t index, uint16_t count, uint16_t cell) override;
  uint8_t VideoMode() override;
  uint8_t VideoColumns() override;
  uint8_t VideoRows() override;
  void SetCursorType(uint16_t startEnd) override;
  void SetCursorPosition(uint16_t rowColumn) override;
  uint16_t CursorPosition() override;
  uint16_t CursorType() override;
  void SetBlinking(bool blinking) override;
  bool DisplayCombination(uint8_t& active, uint8_t& alternate) override;
  bool EgaPresent() override;
  pc::DacColour ReadDacRegister(uint8_t reg) override;
  void WriteDacRegister(uint8_t reg, pc::DacColour colour) override;
  uint16_t AllocateCellBlock(uint16_t cells) override;
  void ReleaseCellBlock(uint16_t block) override;
  void SaveCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                 uint16_t count) override;
  void RestoreCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                    uint16_t count) override;
  uint16_t ReadKeystroke() override;
  bool PeekKeystroke(uint16_t& keystroke) override;
  bool ResetMouse() override;
  void ShowMousePointer() override;
  void HideMousePointer() override;
  uint16_t ReadMouse(pc::MousePoint& position, int8_t& wheelSteps) override;
  uint16_t MousePresses(uint16_t button, pc::MousePoint& position) override;
  bool EnableMouseWheel() override;
  void ReleaseTimeSlice() override;
  uint16_t ReadBiosWord(uint16_t offset) override;
  void WriteBiosWord(uint16_t offset, uint16_t value) override;
  void CalibrateDelay() override;
  void Delay(uint16_t milliseconds) override;
  void SpeakerOn(uint16_t hertz) override;
  void SpeakerOff() override;
  uint16_t CreateFile(const char* path, uint16_t& handle) override;
  uint16_t OpenFile(const char* path, uint8_t mode, uint16_t& handle) override;
  uint16_t CloseFile(uint16_t handle) override;
  uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) override;
  uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) override;
  uint16_t DeviceInformation(uint16_t handle, uint16_t& info) override;
  uint16_t OutputStatus(uint16_t handle, uint8_t& status) override;
  uint16_t DuplicateHandle(uint16_t handle, uint16_t& duplicate) override;
  void SelectDrive(uint8_t drive) override;
  uint8_t CurrentDrive() override;
  uint16_t ChangeDirectory(const char* path) override;
  uint16_t CurrentDirectory(uint8_t drive, char* buffer) override;
  pc::TimeOfDay Time() override;
  uint8_t CommandTail(char* buffer, uint8_t capacity) override;
  uint8_t ProgramPath(char* buffer, uint8_t capacity) override;
  [[noreturn]] void Terminate(uint8_t exitCode) override;

 private:
  friend uint8_t RunOn(VirtualPc& machine, void (*entry)());
  // Moves due scheduled keystrokes into the ring as far as it has room.
  void FeedDueKeys();
  // One step of a wait for input: the outside host's wait (`outsideWait`),
  // else a queued key, else the clock on to the next scheduled event;
  // with none of these the keyboard is starved.
  void WaitOnce(void (Host::*outsideWait)(VirtualPc&));
  // Moves waiting QueueKeystrokes keystrokes into the ring, at most `count`.
  void FeedQueuedKeys(size_t count);

 public:
  // The machine's state; defined in host/vpc/state.h for the files that
  // implement the machine.
  struct State;

 private:
  State* state_;
};

// Runs `entry` on the machine: binds it, runs, and returns the exit code once
// the program has ended (the machine keeps its end state).
uint8_t RunOn(VirtualPc& machine, void (*entry)());

// Keystroke words for the tests and the front end.
namespace keys {
constexpr uint16_t Char(uint8_t ch, uint8_t scan = 0) {
  return static_cast<uint16_t>(scan << 8 | ch);
}
constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }
constexpr uint16_t Enter = 0x1C0D;
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Tab = 0x0F09;
constexpr uint16_t ShiftTab = 0x0F00;
constexpr uint16_t Backspace = 0x0E08;
constexpr uint16_t Space = 0x3920;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t End = 0x4F00;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t Ins = 0x5200;
constexpr uint16_t Del = 0x5300;
constexpr uint16_t CtrlLeft = 0x7300;
constexpr uint16_t CtrlRight = 0x7400;
constexpr uint16_t CtrlHome = 0x7700;
constexpr uint16_t CtrlEnd = 0x7500;
constexpr uint16_t F(int n) {
  return static_cast<uint16_t>((n <= 10 ? 0x3A + n : 0x85 + n - 11) << 8);
}
constexpr uint16_t AltF10 = 0x7100;
// The keystroke a printable character makes on a US keyboard (scan code
// included where it matters; 0 elsewhere).
uint16_t ForChar(uint8_t ch);
// Alt+letter: character 0 and the letter's scan code.
uint16_t Alt(char letter);
}  // namespace keys

}  // namespace vpc
