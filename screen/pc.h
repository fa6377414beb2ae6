// The PC: every service of the machine that the program uses.
//
// Each operation stands for one BIOS, DOS or run-time service of a DOS PC.
// Everything above this interface is written once and runs on any machine
// that implements it: the virtual PC (hosted), and a real DOS machine.
#pragma once

#include <cstdint>

namespace pc {

struct DacColour {
  uint8_t Red, Green, Blue;  // 0 to 63 each
  bool operator==(const DacColour&) const = default;
};

struct TimeOfDay {
  uint8_t Hour, Minute, Second, Hundredths;
};

// The text screen the program is written for: 80 columns.
constexpr int ScreenColumns = 80;

// Offsets in the BIOS data area (segment 0040h).
constexpr uint16_t BiosKeyboardHead = 0x1A;       // word: offset of the next keystroke out
constexpr uint16_t BiosKeyboardTail = 0x1C;       // word: offset of the next free slot
constexpr uint16_t BiosKeyboardRingFirst = 0x1E;  // first of 16 keystroke words
constexpr uint16_t BiosKeyboardRingLast = 0x3C;   // last slot
constexpr uint16_t BiosVideoMode = 0x49;          // byte
constexpr uint16_t BiosVideoColumns = 0x4A;       // word
constexpr uint16_t BiosPageOffset = 0x4E;         // word: start of the active page in video memory
constexpr uint16_t BiosCursorPosition = 0x50;     // word, page 0: row high, column low
constexpr uint16_t BiosCursorType = 0x60;         // word: start line high, end line low
constexpr uint16_t BiosActivePage = 0x62;         // byte
constexpr uint16_t BiosCrtcPort = 0x63;           // word
constexpr uint16_t BiosModeControl = 0x65;        // byte: copy of the mode control register
constexpr uint8_t BlinkBit = 0x20;                //   its bit for blinking characters
constexpr uint16_t BiosTimerTicks = 0x6C;         // dword: timer ticks since midnight
constexpr uint16_t BiosRowsLessOne = 0x84;        // byte, EGA and later

// Open modes for OpenFile (DOS function 3Dh, access bits).
constexpr uint8_t OpenForReading = 0;
constexpr uint8_t OpenForWriting = 1;
constexpr uint8_t OpenForReadWrite = 2;

// DOS error codes the program tells apart.
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosPathNotFound = 3;
constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosInvalidHandle = 6;
constexpr uint16_t DosInvalidDrive = 15;
// Critical errors come back as CriticalErrorBase + the critical-error number.
constexpr uint16_t CriticalErrorBase = 150;
constexpr uint16_t DosWriteProtected = CriticalErrorBase + 0;
constexpr uint16_t DosDriveNotReady = CriticalErrorBase + 2;
constexpr uint16_t DosReadFault = CriticalErrorBase + 11;
constexpr uint16_t DosPrinterOutOfPaper = CriticalErrorBase + 9;  // 159
constexpr uint16_t DosWriteFault = CriticalErrorBase + 10;        // 160
constexpr uint16_t DosGeneralFailure = CriticalErrorBase + 12;    // 162

// DOS's predefined standard printer handle.
constexpr uint16_t StdPrinterHandle = 4;

// The mouse driver's buttons (interrupt 33h, function 05h) and the bits of
// its button state.
constexpr uint16_t MouseLeftButton = 0;
constexpr uint16_t MouseRightButton = 1;
constexpr uint16_t MouseLeftDown = 0x01;
constexpr uint16_t MouseRightDown = 0x02;

// The driver's position: its virtual screen, in which a text cell is 8
// units high and 640 / columns units wide; zero-based.
struct MousePoint {
  uint16_t X, Y;
};

class Machine {
 public:
  // Video memory of the active text page: one 16-bit cell per position,
  // character in the low byte and attribute in the high byte.
  // Index = row * columns + column, both zero-based.
  virtual uint16_t ReadCell(uint16_t index) = 0;
  virtual void WriteCell(uint16_t index, uint16_t cell) = 0;
  // `count` cells from `index` on set to `cell` at once (a clear is most
  // of the cells a screen takes to draw).
  virtual void FillCells(uint16_t index, uint16_t count, uint16_t cell) = 0;

  // BIOS video service (interrupt 10h).
  virtual uint8_t VideoMode() = 0;     // AH=0Fh: AL
  virtual uint8_t VideoColumns() = 0;  // AH=0Fh: AH
  virtual uint8_t VideoRows() = 0;     // rows on the screen (data area 0040h:0084h + 1)
  virtual void SetCursorType(uint16_t startEnd) = 0;       // AH=01h: CX, start line high
  virtual void SetCursorPosition(uint16_t rowColumn) = 0;  // AH=02h: DX, row high, zero-based
  virtual uint16_t CursorPosition() = 0;                   // AH=03h: DX
  virtual uint16_t CursorType() = 0;                       // AH=03h: CX
  virtual void SetBlinking(bool blinking) = 0;             // AX=1003h: BL 1 blink, 0 bright
  // AX=1A00h. False when the service is not supported; otherwise the
  // active and alternate display codes (BL, BH).
  virtual bool DisplayCombination(uint8_t& active, uint8_t& alternate) = 0;
  // AH=12h BL=10h: true when an EGA (or better) answers.
  virtual bool EgaPresent() = 0;
  virtual DacColour ReadDacRegister(uint8_t reg) = 0;                // AX=1015h
  virtual void WriteDacRegister(uint8_t reg, DacColour colour) = 0;  // AX=1010h

  // Blocks of memory for copies of screen cells, outside the program's own
  // data (DOS memory blocks, interrupt 21h functions 48h and 49h, on a DOS
  // PC). A block is named by a nonzero number and starts with every cell 0;
  // 0 means that no block could be had. Each request counts as one heap
  // request of the program.
  virtual uint16_t AllocateCellBlock(uint16_t cells) = 0;
  virtual void ReleaseCellBlock(uint16_t block) = 0;
  // Move `count` cells from video memory (from cell `screenIndex` on) into
  // a block (from cell `blockIndex` on), and back.
  virtual void SaveCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                         uint16_t count) = 0;
  virtual void RestoreCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                            uint16_t count) = 0;

  // BIOS keyboard service (interrupt 16h): keystroke words, character in
  // the low byte, scan code in the high byte.
  virtual uint16_t ReadKeystroke() = 0;                 // AH=00h: waits for one
  virtual bool PeekKeystroke(uint16_t& keystroke) = 0;  // AH=01h: does not remove it

  // The mouse driver (interrupt 33h). Without a driver every call but the
  // reset does nothing and reports no buttons, no presses and no wheel.
  // AX=0000h: resets the driver (pointer hidden, in the middle of the
  // screen); false when no driver answers.
  virtual bool ResetMouse() = 0;
  // AX=0001h and 0002h: the pointer shows when every hide has been
  // undone by a show; a show beyond that does nothing.
  virtual void ShowMousePointer() = 0;
  virtual void HideMousePointer() = 0;
  // AX=0003h: the buttons held down (BL), the position (CX, DX) and, once
  // the wheel is on, its steps since the last call (BH, signed, toward the
  // user positive; 0 otherwise).
  virtual uint16_t ReadMouse(MousePoint& position, int8_t& wheelSteps) = 0;
  // AX=0005h: presses of a button since the last call (BX) and the
  // position of the last (CX, DX).
  virtual uint16_t MousePresses(uint16_t button, MousePoint& position) = 0;
  // AX=0011h: true when the driver reports a wheel (AX 574Dh, CX bit 0),
  // which function 03h then does.
  virtual bool EnableMouseWheel() = 0;
  // Interrupt 2Fh AX=1680h: the program has nothing to do until a
  // keystroke or a mouse action comes.
  virtual void ReleaseTimeSlice() = 0;

  // BIOS data area, segment 0040h.
  virtual uint16_t ReadBiosWord(uint16_t offset) = 0;
  virtual void WriteBiosWord(uint16_t offset, uint16_t value) = 0;

  // Timer and speaker.
  virtual void CalibrateDelay() = 0;
  virtual void Delay(uint16_t milliseconds) = 0;
  virtual void SpeakerOn(uint16_t hertz) = 0;
  virtual void SpeakerOff() = 0;

  // DOS services (interrupt 21h). Paths are zero-terminated. Each returns
  // 0 or the DOS error code; a critical error gives CriticalErrorBase + its
  // number instead of asking the user.
  virtual uint16_t CreateFile(const char* path, uint16_t& handle) = 0;              // 3Ch
  virtual uint16_t OpenFile(const char* path, uint8_t mode, uint16_t& handle) = 0;  // 3Dh
  virtual uint16_t CloseFile(uint16_t handle) = 0;                                  // 3Eh
  virtual uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count,
                            uint16_t& done) = 0;  // 3Fh
  virtual uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count,
                             uint16_t& done) = 0;                              // 40h
  virtual uint16_t DeviceInformation(uint16_t handle, uint16_t& info) = 0;     // 4400h
  virtual uint16_t OutputStatus(uint16_t handle, uint8_t& status) = 0;         // 4407h
  virtual uint16_t DuplicateHandle(uint16_t handle, uint16_t& duplicate) = 0;  // 45h
  virtual void SelectDrive(uint8_t drive) = 0;                                 // 0Eh, 0 = A:
  virtual uint8_t CurrentDrive() = 0;                                          // 19h, 0 = A:
  virtual uint16_t ChangeDirectory(const char* path) = 0;                      // 3Bh
  // 47h: drive 0 = current, 1 = A:; fills at most 64 characters, without
  // drive and leading backslash (empty for the root).
  virtual uint16_t CurrentDirectory(uint8_t drive, char* buffer) = 0;
  virtual TimeOfDay Time() = 0;  // 2Ch

  // Run-time services.
  // The command tail as typed after the program's name (at most 127 characters).
  virtual uint8_t CommandTail(char* buffer, uint8_t capacity) = 0;
  // The full path of the program's own executable file.
  virtual uint8_t ProgramPath(char* buffer, uint8_t capacity) = 0;
  // Ends the program. The shutdown chain has already run.
  [[noreturn]] virtual void Terminate(uint8_t exitCode) = 0;

 protected:
  ~Machine() = default;
};

// The machine the program runs on.
Machine& Pc();
void BindMachine(Machine* machine);

}  // namespace pc
