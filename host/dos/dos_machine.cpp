#include "host/dos/dos_machine.h"

#include "host/dos/bios.h"

// host/dos/interrupts.S
extern "C" void CriticalErrorHandler();
extern "C" void BreakHandler();
extern "C" volatile uint16_t CriticalError;  // 100h + the number, 0: none

namespace dos {

namespace {

constexpr uint16_t ColourVideoSegment = 0xB800;
constexpr uint16_t MonochromeVideoSegment = 0xB000;

using pc::BiosActivePage;
using pc::BiosCrtcPort;
using pc::BiosModeControl;
using pc::BiosPageOffset;
using pc::BiosRowsLessOne;
using pc::BiosVideoMode;
using pc::BlinkBit;

// The PSP at the start of the program's segment.
constexpr uint16_t PspEnvironment = 0x2C;  // word: segment of the environment
constexpr uint16_t PspTail = 0x80;         // length byte, then the text and a CR

// Timer and speaker ports.
constexpr uint16_t PitChannel2 = 0x42;
constexpr uint16_t PitControl = 0x43;
constexpr uint16_t SpeakerPort = 0x61;
constexpr uint32_t PitHertz = 1193180;

// Error code of a DOS call that failed because its critical error got Fail.
constexpr uint16_t FailedOnCriticalError = 0x53;

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word); }

// Runs a DOS call: 0, or the DOS error code; a critical error gives
// CriticalErrorBase + its number.
uint16_t DosCall(Registers& r) {
  CriticalError = 0;
  Dos(r);
  if (!r.carry) return 0;
  uint16_t critical = CriticalError;
  if (critical != 0 || r.ax == FailedOnCriticalError)
    return static_cast<uint16_t>(pc::CriticalErrorBase + Low(critical));
  return r.ax;
}

uint16_t PathCall(uint16_t ax, const char* path, Registers& r) {
  r.ax = ax;
  r.dx = Offset(path);
  return DosCall(r);
}

// Spins until the byte at segment:offset differs from `watched` or `rounds`
// rounds have passed; gives the rounds left. Delays spin here on a byte that
// never changes, so that a round takes as long as in the calibration.
[[gnu::noinline]] uint32_t Spin(uint16_t segment, uint16_t offset, uint8_t watched,
                                uint32_t rounds) {
  while (rounds != 0 && PeekByte(segment, offset) == watched) --rounds;
  return rounds;
}

volatile uint8_t neverChanges = 0;

}  // namespace

void DosMachine::Start() {
  tailLength_ = PeekByte(OwnSegment(), PspTail);
  if (tailLength_ > 127) tailLength_ = 127;
  for (uint8_t i = 0; i < tailLength_; ++i)
    tail_[i] = static_cast<char>(PeekByte(OwnSegment(), static_cast<uint16_t>(PspTail + 1 + i)));

  Registers r;
  r.ax = 0x2524;
  r.dx = Offset(reinterpret_cast<const void*>(&CriticalErrorHandler));
  Dos(r);
  r.ax = 0x2523;
  r.dx = Offset(reinterpret_cast<const void*>(&BreakHandler));
  Dos(r);
}

// --- Video.

uint16_t DosMachine::VideoSegment() {
  uint16_t base =
      PeekByte(BiosDataSegment, BiosVideoMode) == 7 ? MonochromeVideoSegment : ColourVideoSegment;
  return static_cast<uint16_t>(base + PeekWord(BiosDataSegment, BiosPageOffset) / 16);
}

uint16_t DosMachine::ReadCell(uint16_t index) {
  return PeekWord(VideoSegment(), static_cast<uint16_t>(index * 2));
}

void DosMachine::WriteCell(uint16_t index, uint16_t cell) {
  PokeWord(VideoSegment(), static_cast<uint16_t>(index * 2), cell);
}

void DosMachine::FillCells(uint16_t index, uint16_t count, uint16_t cell) {
  FillWords(VideoSegment(), static_cast<uint16_t>(index * 2), cell, count);
}

uint8_t DosMachine::VideoMode() {
  Registers r;
  r.ax = 0x0F00;
  Video(r);
  return Low(r.ax) & 0x7F;
}

uint8_t DosMachine::VideoColumns() {
  Registers r;
  r.ax = 0x0F00;
  Video(r);
  return High(r.ax);
}

// Only the EGA and later keep the row count; the older adapters show 25.
uint8_t DosMachine::VideoRows() {
  if (!EgaPresent()) return 25;
  return static_cast<uint8_t>(PeekByte(BiosDataSegment, BiosRowsLessOne) + 1);
}

void DosMachine::SetCursorType(uint16_t startEnd) {
  Registers r;
  r.ax = 0x0100;
  r.cx = startEnd;
  Video(r);
}

void DosMachine::SetCursorPosition(uint16_t rowColumn) {
  Registers r;
  r.ax = 0x0200;
  r.bx = static_cast<uint16_t>(PeekByte(BiosDataSegment, BiosActivePage) << 8);
  r.dx = rowColumn;
  Video(r);
}

uint16_t DosMachine::CursorPosition() {
  Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(PeekByte(BiosDataSegment, BiosActivePage) << 8);
  Video(r);
  return r.dx;
}

uint16_t DosMachine::CursorType() {
  Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(PeekByte(BiosDataSegment, BiosActivePage) << 8);
  Video(r);
  return r.cx;
}

// The EGA and later switch through their BIOS; the CGA and the MDA through
// their mode control register, whose value the BIOS keeps.
void DosMachine::SetBlinking(bool blinking) {
  if (EgaPresent()) {
    Registers r;
    r.ax = 0x1003;
    r.bx = blinking ? 1 : 0;
    Video(r);
    return;
  }
  uint8_t control = PeekByte(BiosDataSegment, BiosModeControl);
  control = static_cast<uint8_t>(blinking ? control | BlinkBit : control & ~BlinkBit);
  PokeByte(BiosDataSegment, BiosModeControl, control);
  OutByte(static_cast<uint16_t>(PeekWord(BiosDataSegment, BiosCrtcPort) + 4), control);
}

bool DosMachine::DisplayCombination(uint8_t& active, uint8_t& alternate) {
  Registers r;
  r.ax = 0x1A00;
  Video(r);
  if (Low(r.ax) != 0x1A) return false;
  active = Low(r.bx);
  alternate = High(r.bx);
  return true;
}

bool DosMachine::EgaPresent() {
  Registers r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  Video(r);
  return Low(r.bx) != 0x10;
}

pc::DacColour DosMachine::ReadDacRegister(uint8_t reg) {
  Registers r;
  r.ax = 0x1015;
  r.bx = reg;
  Video(r);
  return {High(r.dx), High(r.cx), Low(r.cx)};
}

void DosMachine::WriteDacRegister(uint8_t reg, pc::DacColour colour) {
  Registers r;
  r.ax = 0x1010;
  r.bx = reg;
  r.dx = static_cast<uint16_t>(colour.Red << 8);
  r.cx = static_cast<uint16_t>(colour.Green << 8 | colour.Blue);
  Video(r);
}

// --- Cell blocks: DOS memory blocks, one segment each.

uint16_t DosMachine::AllocateCellBlock(uint16_t cells) {
  if (cells == 0 || cells > 0x7FF8) return 0;
  Registers r;
  r.ax = 0x4800;
  r.bx = static_cast<uint16_t>((cells * 2u + 15) / 16);
  if (DosCall(r) != 0) return 0;
  FillWords(r.ax, 0, 0, cells);
  return r.ax;
}

void DosMachine::ReleaseCellBlock(uint16_t block) {
  Registers r;
  r.ax = 0x4900;
  r.es = block;
  DosCall(r);
}

void DosMachine::SaveCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                           uint16_t count) {
  MoveWords(VideoSegment(), static_cast<uint16_t>(screenIndex * 2), block,
            static_cast<uint16_t>(blockIndex * 2), count);
}

void DosMachine::RestoreCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                              uint16_t count) {
  MoveWords(block, static_cast<uint16_t>(blockIndex * 2), VideoSegment(),
            static_cast<uint16_t>(screenIndex * 2), count);
}

// --- Keyboard and BIOS data area.

uint16_t DosMachine::ReadKeystroke() {
  Registers r;
  r.ax = 0x0000;
  Keyboard(r);
  return r.ax;
}

bool DosMachine::PeekKeystroke(uint16_t& keystroke) {
  Registers r;
  r.ax = 0x0100;
  Keyboard(r);
  if (r.zero) return false;
  keystroke = r.ax;
  return true;
}

uint16_t DosMachine::ReadBiosWord(uint16_t offset) { return PeekWord(BiosDataSegment, offset); }

void DosMachine::WriteBiosWord(uint16_t offset, uint16_t value) {
  PokeWord(BiosDataSegment, offset, value);
}

// --- The mouse driver. Interrupt 33h is called only when its vector points
// somewhere other than nowhere or a bare IRET, as on a PC without a driver.

bool DosMachine::ResetMouse() {
  constexpr uint8_t Iret = 0xCF;
  Registers r;
  r.ax = 0x3533;
  Dos(r);
  mouse_ = false;
  wheel_ = false;
  if ((r.es == 0 && r.bx == 0) || PeekByte(r.es, r.bx) == Iret) return false;
  r = Registers();
  r.ax = 0x0000;
  MouseDriver(r);
  mouse_ = r.ax == 0xFFFF;
  return mouse_;
}

void DosMachine::ShowMousePointer() {
  if (!mouse_) return;
  Registers r;
  r.ax = 0x0001;
  MouseDriver(r);
}

void DosMachine::HideMousePointer() {
  if (!mouse_) return;
  Registers r;
  r.ax = 0x0002;
  MouseDriver(r);
}

uint16_t DosMachine::ReadMouse(pc::MousePoint& position, int8_t& wheelSteps) {
  wheelSteps = 0;
  position = {0, 0};
  if (!mouse_) return 0;
  Registers r;
  r.ax = 0x0003;
  MouseDriver(r);
  position = {r.cx, r.dx};
  if (wheel_) wheelSteps = static_cast<int8_t>(High(r.bx));
  return Low(r.bx);
}

uint16_t DosMachine::MousePresses(uint16_t button, pc::MousePoint& position) {
  position = {0, 0};
  if (!mouse_) return 0;
  Registers r;
  r.ax = 0x0005;
  r.bx = button;
  MouseDriver(r);
  position = {r.cx, r.dx};
  return r.bx;
}

bool DosMachine::EnableMouseWheel() {
  if (!mouse_) return false;
  Registers r;
  r.ax = 0x0011;
  MouseDriver(r);
  wheel_ = r.ax == 0x574D && (r.cx & 1) != 0;
  return wheel_;
}

// Multitasking hosts give the time to others; plain DOS returns at once.
void DosMachine::ReleaseTimeSlice() {
  Registers r;
  r.ax = 0x1680;
  Multiplex(r);
}

// --- Timer and speaker.

// Counts the rounds of the delay loop between two timer ticks (54.9 ms).
void DosMachine::CalibrateDelay() {
  const uint16_t ticks = pc::BiosTimerTicks;
  Spin(BiosDataSegment, ticks, PeekByte(BiosDataSegment, ticks), 0xFFFFFFFF);
  uint32_t left = Spin(BiosDataSegment, ticks, PeekByte(BiosDataSegment, ticks), 0xFFFFFFFF);
  roundsPerMs_ = (0xFFFFFFFF - left) / 55;
}

void DosMachine::Delay(uint16_t milliseconds) {
  for (uint16_t ms = 0; ms < milliseconds; ++ms)
    Spin(OwnSegment(), Offset(const_cast<const uint8_t*>(&neverChanges)), 0, roundsPerMs_);
}

void DosMachine::SpeakerOn(uint16_t hertz) {
  if (hertz < 19) hertz = 19;  // the divisor has 16 bits
  uint16_t divisor = static_cast<uint16_t>(PitHertz / hertz);
  OutByte(PitControl, 0xB6);  // channel 2, low then high byte, square wave
  OutByte(PitChannel2, Low(divisor));
  OutByte(PitChannel2, High(divisor));
  OutByte(SpeakerPort, InByte(SpeakerPort) | 0x03);
}

void DosMachine::SpeakerOff() { OutByte(SpeakerPort, InByte(SpeakerPort) & 0xFC); }

// --- DOS services.

uint16_t DosMachine::CreateFile(const char* path, uint16_t& handle) {
  Registers r;
  r.cx = 0;
  uint16_t error = PathCall(0x3C00, path, r);
  if (error == 0) handle = r.ax;
  return error;
}

uint16_t DosMachine::OpenFile(const char* path, uint8_t mode, uint16_t& handle) {
  Registers r;
  uint16_t error = PathCall(static_cast<uint16_t>(0x3D00 | mode), path, r);
  if (error == 0) handle = r.ax;
  return error;
}

uint16_t DosMachine::CloseFile(uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return DosCall(r);
}

uint16_t DosMachine::ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  r.dx = Offset(buffer);
  uint16_t error = DosCall(r);
  done = error == 0 ? r.ax : 0;
  return error;
}

uint16_t DosMachine::WriteFile(uint16_t handle, const void* buffer, uint16_t count,
                               uint16_t& done) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = Offset(buffer);
  uint16_t error = DosCall(r);
  done = error == 0 ? r.ax : 0;
  return error;
}

uint16_t DosMachine::DeviceInformation(uint16_t handle, uint16_t& info) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  uint16_t error = DosCall(r);
  if (error == 0) info = r.dx;
  return error;
}

uint16_t DosMachine::OutputStatus(uint16_t handle, uint8_t& status) {
  Registers r;
  r.ax = 0x4407;
  r.bx = handle;
  uint16_t error = DosCall(r);
  if (error == 0) status = Low(r.ax);
  return error;
}

uint16_t DosMachine::DuplicateHandle(uint16_t handle, uint16_t& duplicate) {
  Registers r;
  r.ax = 0x4500;
  r.bx = handle;
  uint16_t error = DosCall(r);
  if (error == 0) duplicate = r.ax;
  return error;
}

void DosMachine::SelectDrive(uint8_t drive) {
  Registers r;
  r.ax = 0x0E00;
  r.dx = drive;
  Dos(r);
}

uint8_t DosMachine::CurrentDrive() {
  Registers r;
  r.ax = 0x1900;
  Dos(r);
  return Low(r.ax);
}

uint16_t DosMachine::ChangeDirectory(const char* path) {
  Registers r;
  return PathCall(0x3B00, path, r);
}

uint16_t DosMachine::CurrentDirectory(uint8_t drive, char* buffer) {
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.si = Offset(buffer);
  uint16_t error = DosCall(r);
  if (error != 0) buffer[0] = '\0';
  return error;
}

pc::TimeOfDay DosMachine::Time() {
  Registers r;
  r.ax = 0x2C00;
  Dos(r);
  return {High(r.cx), Low(r.cx), High(r.dx), Low(r.dx)};
}

// --- Run-time services.

uint8_t DosMachine::CommandTail(char* buffer, uint8_t capacity) {
  uint8_t length = tailLength_ < capacity ? tailLength_ : capacity;
  for (uint8_t i = 0; i < length; ++i) buffer[i] = tail_[i];
  if (length < capacity) buffer[length] = '\0';
  return length;
}

// DOS 3 and later put the program's full path behind the environment's
// strings (after their closing empty string and a word count).
uint8_t DosMachine::ProgramPath(char* buffer, uint8_t capacity) {
  uint16_t environment = PeekWord(OwnSegment(), PspEnvironment);
  uint8_t length = 0;
  if (environment != 0) {
    uint16_t at = 0;  // the strings, each ended by a 0, then one more 0
    while (at < 0x7FFF && PeekByte(environment, at) != 0) {
      while (at < 0x7FFF && PeekByte(environment, at) != 0) ++at;
      ++at;
    }
    ++at;
    if (at < 0x7FFF && PeekWord(environment, at) >= 1) {
      at = static_cast<uint16_t>(at + 2);
      char ch;
      while (length < capacity && (ch = static_cast<char>(PeekByte(environment, at++))) != '\0')
        buffer[length++] = ch;
    }
  }
  if (length < capacity) buffer[length] = '\0';
  return length;
}

void DosMachine::Terminate(uint8_t exitCode) {
  Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | exitCode);
  Dos(r);
  __builtin_unreachable();
}

}  // namespace dos
