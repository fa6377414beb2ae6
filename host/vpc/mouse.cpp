// The virtual PC's mouse driver (interrupt 33h) and the mouse that tests
// and front ends move, press and turn.
#include <algorithm>

#include "host/vpc/state.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace {

using Driver = VirtualPc::State::MouseDriver;

// The driver's units: 640 across the 80 columns, 8 to a row.
constexpr int UnitsPerColumn = 8;
constexpr int UnitsPerRow = 8;
// The text pointer: the cell's character kept, its attribute's colours
// inverted (screen mask 77FFh, pointer mask 7700h).
constexpr uint16_t ScreenMask = 0x77FF;
constexpr uint16_t PointerMask = 0x7700;

// The data area holds the row count less one, so 24 there means 25 rows.
int Rows(const VirtualPc::State& state) { return state.Bda[BiosRowsLessOne] + 1; }

// The division by row height must come before the multiplication, to drop the part of a row: X
// 320, Y 100 gives 12 * 80 + 40 = cell 1000.
int PointerCell(const VirtualPc::State& state) {
  const Driver& m = state.Mouse;
  return m.Y / UnitsPerRow * ScreenColumns + m.X / UnitsPerColumn;
}

// Puts back the cell saved in Under. Generation goes up only when a pointer was really drawn.
void ErasePointer(VirtualPc::State& state) {
  Driver& m = state.Mouse;
  if (!m.Drawn) return;
  state.Cells[m.DrawnAt] = m.Under;
  m.Drawn = false;
  ++state.Generation;
}

// Draws or erases the pointer as its visibility and place say.
void UpdatePointer(VirtualPc::State& state) {
  Driver& m = state.Mouse;
  bool wanted = m.Installed && m.Hides == 0 && m.DrawsPointer;
  int at = PointerCell(state);
  // The old cell must be restored before Under is overwritten with the new one. A pointer already
  // at the right cell is left alone, since drawing it again would save the inverted cell as the
  // original.
  if (m.Drawn && (!wanted || m.DrawnAt != at)) ErasePointer(state);
  if (!wanted || m.Drawn || at >= static_cast<int>(state.ScreenCells)) return;
  m.Under = state.Cells[at];
  // A cell of 1F41h becomes 1741h under the screen mask and 6041h after the XOR: the character 41h
  // is kept.
  state.Cells[at] = static_cast<uint16_t>((m.Under & ScreenMask) ^ PointerMask);
  m.Drawn = true;
  m.DrawnAt = at;
  ++state.Generation;
}

}  // namespace

void VirtualPc::InstallMouse(bool wheel, bool drawsPointer) {
  // Must come before the driver state is reset, which forgets Under and DrawnAt and would leave
  // the inverted cell on the screen.
  ErasePointer(*state_);
  Driver& m = state_->Mouse;
  m = Driver{};
  m.Installed = true;
  m.Wheel = wheel;
  m.DrawsPointer = drawsPointer;
  // The mouse starts at the middle of the screen: 320, and 100 with 25 rows.
  m.X = ScreenColumns * UnitsPerColumn / 2;
  m.Y = static_cast<uint16_t>(Rows(*state_) * UnitsPerRow / 2);
}

void VirtualPc::RemoveMouse() {
  ErasePointer(*state_);
  state_->Mouse = Driver{};
}

bool VirtualPc::MouseInstalled() const { return state_->Mouse.Installed; }

// Takes a column and row counted from 1 and pulls them onto the screen. Column 10 is stored as X
// 72, which MouseColumn turns back into 10. The position is kept even when no driver is installed.
void VirtualPc::MoveMouse(int col, int row) {
  Driver& m = state_->Mouse;
  col = std::clamp(col, 1, ScreenColumns);
  row = std::clamp(row, 1, Rows(*state_));
  m.X = static_cast<uint16_t>((col - 1) * UnitsPerColumn);
  m.Y = static_cast<uint16_t>((row - 1) * UnitsPerRow);
  UpdatePointer(*state_);
}

void VirtualPc::PressMouseButton(uint16_t button) {
  Driver& m = state_->Mouse;
  if (!m.Installed || button > pc::MouseRightButton) return;
  uint16_t bit = button == pc::MouseLeftButton ? pc::MouseLeftDown : pc::MouseRightDown;
  // A button already held is not a new press, so neither the count nor the place of the last press
  // changes.
  if (m.Buttons & bit) return;
  m.Buttons |= bit;
  // The count stops at FFFFh instead of wrapping to 0, which would read as no presses.
  if (m.Presses[button] < 0xFFFF) ++m.Presses[button];
  m.LastPress[button] = {m.X, m.Y};
}

void VirtualPc::ReleaseMouseButton(uint16_t button) {
  Driver& m = state_->Mouse;
  if (button > pc::MouseRightButton) return;
  m.Buttons &= static_cast<uint16_t>(
      ~(button == pc::MouseLeftButton ? pc::MouseLeftDown : pc::MouseRightDown));
}

void VirtualPc::ClickMouse(int col, int row, uint16_t button) {
  MoveMouse(col, row);
  PressMouseButton(button);
  ReleaseMouseButton(button);
}

void VirtualPc::TurnMouseWheel(int steps) {
  Driver& m = state_->Mouse;
  // Steps add up until ReadMouse takes them, held to the range of its int8_t result: 120 and 10
  // more give 127. Turns made before the wheel is enabled are lost.
  if (m.Installed && m.WheelOn) m.WheelSteps = std::clamp(m.WheelSteps + steps, -128, 127);
}

int VirtualPc::MouseColumn() const { return state_->Mouse.X / UnitsPerColumn + 1; }
int VirtualPc::MouseRow() const { return state_->Mouse.Y / UnitsPerRow + 1; }

// Tells the driver's visibility, not what is in the cells: it can be true with DrawsPointer off,
// when no pointer is drawn.
bool VirtualPc::MousePointerShown() const {
  return state_->Mouse.Installed && state_->Mouse.Hides == 0;
}

uint64_t VirtualPc::PointerCellTouches() const { return state_->PointerCellTouches; }

uint64_t VirtualPc::TimeSlicesReleased() const { return state_->TimeSlices; }

// --- The driver's services.

bool VirtualPc::ResetMouse() {
  if (!state_->Mouse.Installed) return false;
  Driver& m = state_->Mouse;
  // The two settings are passed by value, so they outlive the reset of the driver state they are
  // read from.
  InstallMouse(m.Wheel, m.DrawsPointer);
  return true;
}

// Hides is a count, so two hides need two shows before the pointer returns. A show at zero does
// nothing and is not saved against a later hide.
void VirtualPc::ShowMousePointer() {
  Driver& m = state_->Mouse;
  if (!m.Installed || m.Hides == 0) return;
  --m.Hides;
  UpdatePointer(*state_);
}

void VirtualPc::HideMousePointer() {
  Driver& m = state_->Mouse;
  if (!m.Installed) return;
  ++m.Hides;
  UpdatePointer(*state_);
}

uint16_t VirtualPc::ReadMouse(pc::MousePoint& position, int8_t& wheelSteps) {
  Driver& m = state_->Mouse;
  position = {m.X, m.Y};
  wheelSteps = 0;
  if (!m.Installed) return 0;
  if (m.WheelOn) {
    wheelSteps = static_cast<int8_t>(m.WheelSteps);
    // Steps are handed out once; the next read gives only what was turned since.
    m.WheelSteps = 0;
  }
  return m.Buttons;
}

// Gives the presses since the last call for this button and clears them. The position is that of
// the button's last press, or the mouse's present one when there is no driver or the button is out
// of range.
uint16_t VirtualPc::MousePresses(uint16_t button, pc::MousePoint& position) {
  Driver& m = state_->Mouse;
  position = {m.X, m.Y};
  if (!m.Installed || button > pc::MouseRightButton) return 0;
  position = m.LastPress[button];
  uint16_t presses = m.Presses[button];
  m.Presses[button] = 0;
  return presses;
}

bool VirtualPc::EnableMouseWheel() {
  Driver& m = state_->Mouse;
  if (!m.Installed || !m.Wheel) return false;
  m.WheelOn = true;
  return true;
}

// Due keys go in first, then one step of waiting follows whether or not a key is ready. Like
// ReadKeystroke, it can throw KeyboardStarved when there is no outside host and no key queued or
// scheduled.
void VirtualPc::ReleaseTimeSlice() {
  ++state_->TimeSlices;
  FeedDueKeys();
  WaitOnce(&Host::WaitForInput);
}

}  // namespace vpc
