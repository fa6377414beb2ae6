// The virtual PC: construction, video, BIOS data area, clock, speaker,
// command line and the program's end.
#include "host/vpc/virtual_pc.h"

#include <algorithm>
#include <cstring>

#include "host/vpc/state.h"

namespace vpc {

namespace {

// Attribute in the high byte, character in the low: a space (20h) in attribute 07h.
constexpr uint16_t BlankCell = 0x0720;
constexpr uint16_t ColourCursor = 0x0607;
constexpr uint16_t MonoCursor = 0x0B0C;
constexpr uint8_t HiddenCursorBit = 0x20;  // in the start line
constexpr uint8_t TextModeControl = 0x29;  // modes 3 and 7, blinking on
constexpr uint64_t MsPerDay = 24ull * 3600 * 1000;

// The 64-colour set the BIOS loads into DAC registers 0-3Fh in the text
// modes: bits 0-2 add two thirds of blue, green and red, bits 3-5 one third.
pc::DacColour TextModeDac(uint8_t reg) {
  // Each level is 0, 21, 42 or 63, which fills the DAC's six bits. Register 14h has bits 2 and 4
  // set: red 42, green 21, blue 0.
  auto level = [reg](int twoThirdsBit, int oneThirdBit) {
    return static_cast<uint8_t>((reg >> twoThirdsBit & 1) * 42 + (reg >> oneThirdBit & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The DAC register that the default attribute palette gives a text colour.
uint8_t DacRegisterOfColour(uint8_t colour) {
  colour &= 0x0F;
  // Register 14h gives brown (42, 21, 0); register 6 would give a dark yellow (42, 42, 0).
  if (colour == 6) return 0x14;
  if (colour >= 8) return static_cast<uint8_t>(0x38 + colour - 8);
  return colour;
}

// Does no range check, so callers test OnScreen first. Column 80 of row 25 gives 24 * 80 + 79 =
// 1999, the last cell of a full page.
size_t IndexOf(int col, int row) {
  return static_cast<size_t>((row - 1) * ScreenColumns + (col - 1));
}

bool OnScreen(const VirtualPc::State& state, int col, int row) {
  return col >= 1 && col <= ScreenColumns && row >= 1 && row <= state.Rows;
}

// Whether the word at `offset` of the BIOS data area holds a byte of the
// timer tick count.
bool HoldsTimerTicks(uint16_t offset) {
  // The count takes four bytes. A word that starts one byte before it, or at its last byte, still
  // overlaps it and has to match.
  return offset + 1u >= pc::BiosTimerTicks && offset < pc::BiosTimerTicks + 4u;
}

// The terminator is written only when there is room for it. A text that fills the buffer has none,
// so callers must go by the returned length.
uint8_t CopyOut(const std::string& text, char* buffer, uint8_t capacity) {
  size_t length = std::min<size_t>(text.size(), capacity);
  std::memcpy(buffer, text.data(), length);
  if (length < capacity) buffer[length] = '\0';
  return static_cast<uint8_t>(length);
}

}  // namespace

// The clamp keeps the screen within Cells. ScreenCells is computed from the clamped Rows, which
// works because Rows is declared before it in State.
VirtualPc::State::State(Display d, int textRows)
    : DisplayKind(d),
      Rows(std::clamp(textRows, 1, StandardTextRows)),
      ScreenCells(static_cast<size_t>(ScreenColumns * Rows)) {
  Cells.fill(BlankCell);
  // Loaded for displays without a DAC too: TextColour looks its colours up here whatever the
  // display, while ReadDacRegister answers black for them.
  for (int reg = 0; reg < 64; ++reg) Dac[reg] = TextModeDac(static_cast<uint8_t>(reg));
  bool mono = IsMonochrome(d);
  Bda[BiosVideoMode] = mono ? 7 : 3;
  SetWord(BiosVideoColumns, ScreenColumns);
  SetWord(BiosCursorPosition, 0);
  SetWord(BiosCursorType, mono ? MonoCursor : ColourCursor);
  SetWord(BiosCrtcPort, mono ? 0x3B4 : 0x3D4);
  Bda[BiosModeControl] = TextModeControl;
  Bda[BiosRowsLessOne] = static_cast<uint8_t>(Rows - 1);
  // Head equal to tail means an empty keyboard ring.
  SetWord(pc::BiosKeyboardHead, pc::BiosKeyboardRingFirst);
  SetWord(pc::BiosKeyboardTail, pc::BiosKeyboardRingFirst);
  UpdateTimerTicks();
}

// Low byte first, as on the PC. Offset 255 has no second byte inside the area, so it reads as 0
// like those beyond it.
uint16_t VirtualPc::State::Word(uint16_t offset) const {
  if (offset + 1u >= BiosDataSize) return 0;
  return static_cast<uint16_t>(Bda[offset] | Bda[offset + 1] << 8);
}

void VirtualPc::State::SetWord(uint16_t offset, uint16_t value) {
  if (offset + 1u >= BiosDataSize) return;
  Bda[offset] = static_cast<uint8_t>(value);
  Bda[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// BIOS timer ticks (1193180 / 65536 a second) since midnight.
void VirtualPc::State::UpdateTimerTicks() {
  // Multiplying before dividing keeps the fraction of a tick, and a full day's product still fits
  // 64 bits. At 8:00, 28800000 ms give 524346 ticks (8003Ah): low word 003Ah, high word 0008h.
  uint64_t msOfDay = (DayStartMs + NowMs) % MsPerDay;
  auto ticks = static_cast<uint32_t>(msOfDay * 1193180 / 65536 / 1000);
  SetWord(pc::BiosTimerTicks, static_cast<uint16_t>(ticks));
  SetWord(pc::BiosTimerTicks + 2, static_cast<uint16_t>(ticks >> 16));
}

VirtualPc::VirtualPc(Display display, int textRows) : state_(new State(display, textRows)) {
  // The predefined handles: standard input, output and error share the
  // console, then the auxiliary device and the standard printer.
  auto console = MakeDevice(DosFile::Kind::Console);
  // The position in the list is the handle number, so the order must stay. The three console
  // entries share one object, which lives until the last of them is dropped.
  state_->Handles = {console, console, console, MakeDevice(DosFile::Kind::Aux),
                     MakeDevice(DosFile::Kind::Printer)};
}

VirtualPc::~VirtualPc() {
  // The watch is a member of the state, so the heap hooks must let go of it before the state is
  // deleted.
  heap::Forget(&state_->HeapWatch);
  delete state_;
}

// --- The screen.

Display VirtualPc::DisplayKind() const { return state_->DisplayKind; }

int VirtualPc::TextRows() const { return state_->Rows; }

// Off the screen the cell reads as 0, and so do CharAt and AttrAt, which go through here.
uint16_t VirtualPc::Cell(int col, int row) const {
  return OnScreen(*state_, col, row) ? state_->Cells[IndexOf(col, row)] : 0;
}

// A view into the machine's own cells, not a copy: later writes show through it, and it ends with
// the machine.
std::span<const uint16_t> VirtualPc::Cells() const {
  return {state_->Cells.data(), state_->ScreenCells};
}

uint8_t VirtualPc::CharAt(int col, int row) const { return static_cast<uint8_t>(Cell(col, row)); }

uint8_t VirtualPc::AttrAt(int col, int row) const {
  return static_cast<uint8_t>(Cell(col, row) >> 8);
}

// Stops at the right edge instead of wrapping: 10 characters asked for at column 78 give 3. A row
// off the screen gives an empty string.
std::string VirtualPc::Text(int col, int row, int length) const {
  std::string text;
  for (int i = 0; i < length && OnScreen(*state_, col + i, row); ++i)
    text += static_cast<char>(CharAt(col + i, row));
  return text;
}

std::string VirtualPc::RowText(int row) const { return Text(1, row, ScreenColumns); }

// Writes the cell directly, so unlike the program's WriteCell it counts neither pointer touches
// nor stray writes.
void VirtualPc::SetCell(int col, int row, uint16_t cell) {
  if (!OnScreen(*state_, col, row)) return;
  state_->Cells[IndexOf(col, row)] = cell;
  ++state_->Generation;
}

void VirtualPc::FillScreen(uint16_t cell) {
  // Fills the whole array, including the rows that a shorter screen does not show.
  state_->Cells.fill(cell);
  ++state_->Generation;
}

bool VirtualPc::Blinking() const { return (state_->Bda[BiosModeControl] & BlinkBit) != 0; }

// The BIOS word has the column in its low byte and the row in its high byte, both from 0: 0405h is
// column 6, row 5.
int VirtualPc::CursorColumn() const { return (state_->Word(BiosCursorPosition) & 0xFF) + 1; }

int VirtualPc::CursorRow() const { return (state_->Word(BiosCursorPosition) >> 8) + 1; }

bool VirtualPc::CursorHidden() const {
  return ((state_->Word(BiosCursorType) >> 8) & HiddenCursorBit) != 0;
}

pc::DacColour VirtualPc::Dac(uint8_t reg) const { return state_->Dac[reg]; }

pc::DacColour VirtualPc::TextColour(uint8_t colour) const {
  return state_->Dac[DacRegisterOfColour(colour)];
}

uint64_t VirtualPc::ScreenGeneration() const { return state_->Generation; }

// --- Video services.

namespace {

// The program reads or writes `count` cells of video memory from `first`
// on. Inline: the video services call it for every cell.
inline void NoteVideoAccess(VirtualPc::State& state, size_t first, size_t count) {
  // The range is half open: a pointer at cell first + count is not touched. Nothing counts while
  // the pointer is not drawn.
  const VirtualPc::State::MouseDriver& m = state.Mouse;
  if (m.Drawn && static_cast<size_t>(m.DrawnAt) >= first &&
      static_cast<size_t>(m.DrawnAt) < first + count)
    ++state.PointerCellTouches;
}

}  // namespace

uint16_t VirtualPc::ReadCell(uint16_t index) {
  NoteVideoAccess(*state_, index, 1);
  return index < state_->ScreenCells ? state_->Cells[index] : 0;
}

// Going through FillCells gives a single cell the same bounds check, stray count and pointer
// check.
void VirtualPc::WriteCell(uint16_t index, uint16_t cell) { FillCells(index, 1, cell); }

void VirtualPc::FillCells(uint16_t index, uint16_t count, uint16_t cell) {
  // Cells past the screen are left alone, and counted as one stray write.
  if (index + count > state_->ScreenCells) ++state_->StrayCellWrites;
  // On a screen of 2000 cells, 5 cells from index 1998 count as one stray write and fill 2 cells.
  // A fill that changes nothing leaves the generation alone.
  if (index >= state_->ScreenCells || count == 0) return;
  const size_t filled = std::min<size_t>(count, state_->ScreenCells - index);
  NoteVideoAccess(*state_, index, filled);
  std::fill_n(&state_->Cells[index], filled, cell);
  ++state_->Generation;
}

// --- Cell blocks: ordinary buffers, each request counted as a heap request.

uint16_t VirtualPc::AllocateCellBlock(uint16_t cells) {
  // Admit comes first so that a request refused by CellBlocksRefused is still counted. Block
  // number 0 means failure.
  if (!heap::Admit() || state_->CellBlocksRefused) return 0;
  auto& blocks = state_->CellBlocks;
  // With all 65535 nonzero numbers taken, the search below would never end.
  if (blocks.size() >= 0xFFFF) return 0;
  uint16_t block = state_->LastCellBlock;
  do {
    // The search goes on from the last number given, so a released number is not reused at once.
    // After 65535 the number wraps to 0, which is skipped because it means failure.
    block = static_cast<uint16_t>(block + 1);
  } while (block == 0 || blocks.count(block) != 0);
  state_->LastCellBlock = block;
  blocks.emplace(block, std::vector<uint16_t>(cells, 0));
  return block;
}

void VirtualPc::ReleaseCellBlock(uint16_t block) { state_->CellBlocks.erase(block); }

size_t VirtualPc::CellBlocksHeld() const { return state_->CellBlocks.size(); }

uint64_t VirtualPc::StrayCellWrites() const { return state_->StrayCellWrites; }

void VirtualPc::SaveCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                          uint16_t count) {
  auto found = state_->CellBlocks.find(block);
  if (found == state_->CellBlocks.end()) return;
  std::vector<uint16_t>& cells = found->second;
  NoteVideoAccess(*state_, screenIndex, count);
  // The copy is cut at the end of the block. Positions past the screen are saved as 0 rather than
  // skipped, so old block contents do not remain there.
  for (size_t i = 0; i < count && blockIndex + i < cells.size(); ++i)
    cells[blockIndex + i] =
        screenIndex + i < state_->ScreenCells ? state_->Cells[screenIndex + i] : 0;
}

void VirtualPc::RestoreCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                             uint16_t count) {
  auto found = state_->CellBlocks.find(block);
  if (found == state_->CellBlocks.end()) return;
  const std::vector<uint16_t>& cells = found->second;
  // Judged by the count asked for, before the loop below cuts the copy at the end of the block or
  // the screen.
  if (screenIndex + count > state_->ScreenCells) ++state_->StrayCellWrites;
  NoteVideoAccess(*state_, screenIndex, count);
  for (size_t i = 0;
       i < count && blockIndex + i < cells.size() && screenIndex + i < state_->ScreenCells; ++i)
    state_->Cells[screenIndex + i] = cells[blockIndex + i];
  ++state_->Generation;
}

uint8_t VirtualPc::VideoMode() { return state_->Bda[BiosVideoMode]; }

uint8_t VirtualPc::VideoColumns() { return static_cast<uint8_t>(state_->Word(BiosVideoColumns)); }

// The data area holds the last row's number, so 24 there means 25 rows.
uint8_t VirtualPc::VideoRows() { return static_cast<uint8_t>(state_->Bda[BiosRowsLessOne] + 1); }

void VirtualPc::SetCursorType(uint16_t startEnd) {
  state_->SetWord(BiosCursorType, startEnd);
  ++state_->Generation;
}

void VirtualPc::SetCursorPosition(uint16_t rowColumn) {
  state_->SetWord(BiosCursorPosition, rowColumn);
  ++state_->Generation;
}

uint16_t VirtualPc::CursorPosition() { return state_->Word(BiosCursorPosition); }

uint16_t VirtualPc::CursorType() { return state_->Word(BiosCursorType); }

// Changes the blink bit alone; the other mode control bits keep their values.
void VirtualPc::SetBlinking(bool blinking) {
  uint8_t& control = state_->Bda[BiosModeControl];
  control = static_cast<uint8_t>(blinking ? control | BlinkBit : control & ~BlinkBit);
  ++state_->Generation;
}

bool VirtualPc::DisplayCombination(uint8_t& active, uint8_t& alternate) {
  alternate = 0;
  switch (state_->DisplayKind) {
    case Display::ColourVga: active = 8; return true;
    case Display::MonochromeVga: active = 7; return true;
    case Display::Monochrome: active = 1; return true;
    case Display::ColourEga: break;  // the EGA BIOS does not know the service
  }
  active = 0;
  return false;
}

bool VirtualPc::EgaPresent() { return state_->DisplayKind != Display::Monochrome; }

// Without a DAC the registers neither answer nor change.
pc::DacColour VirtualPc::ReadDacRegister(uint8_t reg) {
  return HasDac(state_->DisplayKind) ? state_->Dac[reg] : pc::DacColour{0, 0, 0};
}

void VirtualPc::WriteDacRegister(uint8_t reg, pc::DacColour colour) {
  if (!HasDac(state_->DisplayKind)) return;
  // DAC levels have six bits, so higher bits are dropped: 64 becomes 0, not 63.
  state_->Dac[reg] = {static_cast<uint8_t>(colour.Red & 0x3F),
                      static_cast<uint8_t>(colour.Green & 0x3F),
                      static_cast<uint8_t>(colour.Blue & 0x3F)};
  ++state_->Generation;
}

// --- BIOS data area.

uint16_t VirtualPc::ReadBiosWord(uint16_t offset) {
  // The source has to be asked before the read, or the first tick count seen would come from the
  // default start of day.
  if (HoldsTimerTicks(offset)) state_->AskTimeOfDaySource();
  return state_->Word(offset);
}

void VirtualPc::WriteBiosWord(uint16_t offset, uint16_t value) {
  // Asked before a write too: a source still pending would otherwise be asked at the next read and
  // replace the ticks just written.
  if (HoldsTimerTicks(offset)) state_->AskTimeOfDaySource();
  state_->SetWord(offset, value);
  if (offset >= BiosVideoMode && offset <= BiosModeControl) ++state_->Generation;
}

// --- Clock and speaker.

uint64_t VirtualPc::Now() const { return state_->NowMs; }

void VirtualPc::State::SetTimeOfDay(pc::TimeOfDay time) {
  // Dropping the source makes it a one-time question, and lets a time set explicitly win over a
  // source set earlier.
  TimeOfDaySource = nullptr;
  uint64_t msOfDay =
      ((time.Hour * 60ull + time.Minute) * 60 + time.Second) * 1000 + time.Hundredths * 10ull;
  // Solved so that DayStartMs + NowMs gives the wanted time. The extra day keeps the unsigned
  // subtraction from going below zero: 00:00:01 set at NowMs 5000 gives 86396000, and 5000 more
  // wraps to 1000.
  DayStartMs = (msOfDay % MsPerDay + MsPerDay - NowMs % MsPerDay) % MsPerDay;
  UpdateTimerTicks();
}

void VirtualPc::State::AskTimeOfDaySource() {
  if (TimeOfDaySource) SetTimeOfDay(TimeOfDaySource());
}

void VirtualPc::SetTimeOfDay(pc::TimeOfDay time) { state_->SetTimeOfDay(time); }

void VirtualPc::SetTimeOfDaySource(pc::TimeOfDay (*source)()) { state_->TimeOfDaySource = source; }

// The clock and tick count move first, so keys are fed against the new time.
void VirtualPc::AdvanceClock(uint64_t milliseconds) {
  state_->NowMs += milliseconds;
  state_->UpdateTimerTicks();
  FeedDueKeys();
}

pc::TimeOfDay VirtualPc::Time() {
  state_->AskTimeOfDaySource();
  uint64_t ms = (state_->DayStartMs + state_->NowMs) % MsPerDay;
  return {static_cast<uint8_t>(ms / 3600000), static_cast<uint8_t>(ms / 60000 % 60),
          static_cast<uint8_t>(ms / 1000 % 60), static_cast<uint8_t>(ms / 10 % 100)};
}

// The clock is exact: there is nothing to measure.
void VirtualPc::CalibrateDelay() { ++state_->Calibrations; }

uint64_t VirtualPc::Calibrations() const { return state_->Calibrations; }

void VirtualPc::Delay(uint16_t milliseconds) {
  // A host moves the clock itself in PassTime; advancing it here as well would count the pause
  // twice.
  if (state_->Outside)
    state_->Outside->PassTime(*this, milliseconds);
  else
    AdvanceClock(milliseconds);
}

void VirtualPc::SpeakerOn(uint16_t hertz) {
  // Read before SpeakerOff clears it. A change of pitch closes one record and opens the next at
  // the same millisecond, but the host hears only of a start from silence.
  bool wasSounding = state_->Sounding;
  SpeakerOff();
  state_->Tones.push_back({state_->NowMs, hertz, 0});
  state_->Sounding = true;
  if (!wasSounding && state_->Outside) state_->Outside->SoundStarted(*this);
}

void VirtualPc::SpeakerOff() {
  if (!state_->Sounding) return;
  // While Sounding is set, the last record is the open tone. SpeakerOn and ForgetTones both keep
  // this so, and back() relies on it.
  state_->Tones.back().EndMs = state_->NowMs;
  state_->Sounding = false;
}

const std::vector<ToneRecord>& VirtualPc::Tones() const { return state_->Tones; }

void VirtualPc::ForgetTones() {
  // A tone still sounding stays on record: SpeakerOff ends it.
  ToneRecord last = state_->Sounding ? state_->Tones.back() : ToneRecord{};
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<ToneRecord>().swap(state_->Tones);
  if (state_->Sounding) state_->Tones.push_back(last);
}

bool VirtualPc::SpeakerSounding() const { return state_->Sounding; }

// --- Command line.

void VirtualPc::SetCommandLine(const std::string& programPath, const std::string& tail) {
  state_->ProgramPath = programPath;
  // A longer tail is cut without notice, and what is kept fits the uint8_t length that CommandTail
  // returns.
  state_->CommandTail = tail.substr(0, 127);
}

uint8_t VirtualPc::CommandTail(char* buffer, uint8_t capacity) {
  return CopyOut(state_->CommandTail, buffer, capacity);
}

uint8_t VirtualPc::ProgramPath(char* buffer, uint8_t capacity) {
  return CopyOut(state_->ProgramPath, buffer, capacity);
}

// --- The program's end.

std::optional<uint8_t> VirtualPc::ExitCode() const { return state_->ExitCode; }

// The code is stored before the throw, so ExitCode() has it once the exception has unwound the
// program's calls to RunOn.
void VirtualPc::Terminate(uint8_t exitCode) {
  state_->ExitCode = exitCode;
  throw Halted{exitCode};
}

void VirtualPc::SetHost(Host* host) { state_->Outside = host; }

namespace {

// Keeps the machine bound for as long as the program runs.
class Binding {
 public:
  Binding(VirtualPc& machine, heap::Watch& heapWatch) {
    pc::BindMachine(&machine);
    heap::Bind(&heapWatch);
  }
  // Unbinds in reverse order, and to null rather than to an earlier machine, so runs must not be
  // nested.
  ~Binding() {
    heap::Bind(nullptr);
    pc::BindMachine(nullptr);
  }
  // A copy's destructor would unbind the machine while the program still runs.
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
};

}  // namespace

// The binding stands outside the try, so it is undone however the program ends. Halted becomes the
// return value, a plain return counts as exit code 0, and other exceptions such as KeyboardStarved
// pass on to the caller.
uint8_t RunOn(VirtualPc& machine, void (*entry)()) {
  Binding binding(machine, machine.state_->HeapWatch);
  try {
    entry();
  } catch (const Halted& halted) {
    return halted.ExitCode;
  }
  machine.state_->ExitCode = 0;
  return 0;
}

}  // namespace vpc
