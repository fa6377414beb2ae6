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

int Rows(const VirtualPc::State& state) { return state.bda[BiosRowsLessOne] + 1; }

int PointerCell(const VirtualPc::State& state) {
  const Driver& m = state.mouse;
  return m.y / UnitsPerRow * ScreenColumns + m.x / UnitsPerColumn;
}

void ErasePointer(VirtualPc::State& state) {
  Driver& m = state.mouse;
  if (!m.drawn) return;
  state.cells[m.drawnAt] = m.under;
  m.drawn = false;
  ++state.generation;
}

// Draws or erases the pointer as its visibility and place say.
void UpdatePointer(VirtualPc::State& state) {
  Driver& m = state.mouse;
  bool wanted = m.installed && m.hides == 0 && m.drawsPointer;
  int at = PointerCell(state);
  if (m.drawn && (!wanted || m.drawnAt != at)) ErasePointer(state);
  if (!wanted || m.drawn || at >= static_cast<int>(state.screenCells)) return;
  m.under = state.cells[at];
  state.cells[at] = static_cast<uint16_t>((m.under & ScreenMask) ^ PointerMask);
  m.drawn = true;
  m.drawnAt = at;
  ++state.generation;
}

}  // namespace

void VirtualPc::NoteVideoAccess(size_t first, size_t count) {
  const Driver& m = state_->mouse;
  if (m.drawn && static_cast<size_t>(m.drawnAt) >= first &&
      static_cast<size_t>(m.drawnAt) < first + count)
    ++state_->pointerCellTouches;
}

void VirtualPc::InstallMouse(bool wheel, bool drawsPointer) {
  ErasePointer(*state_);
  Driver& m = state_->mouse;
  m = Driver{};
  m.installed = true;
  m.wheel = wheel;
  m.drawsPointer = drawsPointer;
  m.x = ScreenColumns * UnitsPerColumn / 2;
  m.y = static_cast<uint16_t>(Rows(*state_) * UnitsPerRow / 2);
}

void VirtualPc::RemoveMouse() {
  ErasePointer(*state_);
  state_->mouse = Driver{};
}

bool VirtualPc::MouseInstalled() const { return state_->mouse.installed; }

void VirtualPc::MoveMouse(int col, int row) {
  Driver& m = state_->mouse;
  col = std::clamp(col, 1, ScreenColumns);
  row = std::clamp(row, 1, Rows(*state_));
  m.x = static_cast<uint16_t>((col - 1) * UnitsPerColumn);
  m.y = static_cast<uint16_t>((row - 1) * UnitsPerRow);
  UpdatePointer(*state_);
}

void VirtualPc::PressMouseButton(uint16_t button) {
  Driver& m = state_->mouse;
  if (!m.installed || button > pc::MouseRightButton) return;
  uint16_t bit = button == pc::MouseLeftButton ? pc::MouseLeftDown : pc::MouseRightDown;
  if (m.buttons & bit) return;
  m.buttons |= bit;
  if (m.presses[button] < 0xFFFF) ++m.presses[button];
  m.lastPress[button] = {m.x, m.y};
}

void VirtualPc::ReleaseMouseButton(uint16_t button) {
  Driver& m = state_->mouse;
  if (button > pc::MouseRightButton) return;
  m.buttons &= static_cast<uint16_t>(
      ~(button == pc::MouseLeftButton ? pc::MouseLeftDown : pc::MouseRightDown));
}

void VirtualPc::ClickMouse(int col, int row, uint16_t button) {
  MoveMouse(col, row);
  PressMouseButton(button);
  ReleaseMouseButton(button);
}

void VirtualPc::TurnMouseWheel(int steps) {
  Driver& m = state_->mouse;
  if (m.installed && m.wheelOn) m.wheelSteps = std::clamp(m.wheelSteps + steps, -128, 127);
}

int VirtualPc::MouseColumn() const { return state_->mouse.x / UnitsPerColumn + 1; }
int VirtualPc::MouseRow() const { return state_->mouse.y / UnitsPerRow + 1; }

bool VirtualPc::MousePointerShown() const {
  return state_->mouse.installed && state_->mouse.hides == 0;
}

uint64_t VirtualPc::PointerCellTouches() const { return state_->pointerCellTouches; }

uint64_t VirtualPc::TimeSlicesReleased() const { return state_->timeSlices; }

// --- The driver's services.

bool VirtualPc::ResetMouse() {
  if (!state_->mouse.installed) return false;
  Driver& m = state_->mouse;
  InstallMouse(m.wheel, m.drawsPointer);
  return true;
}

void VirtualPc::ShowMousePointer() {
  Driver& m = state_->mouse;
  if (!m.installed || m.hides == 0) return;
  --m.hides;
  UpdatePointer(*state_);
}

void VirtualPc::HideMousePointer() {
  Driver& m = state_->mouse;
  if (!m.installed) return;
  ++m.hides;
  UpdatePointer(*state_);
}

uint16_t VirtualPc::ReadMouse(pc::MousePoint& position, int8_t& wheelSteps) {
  Driver& m = state_->mouse;
  position = {m.x, m.y};
  wheelSteps = 0;
  if (!m.installed) return 0;
  if (m.wheelOn) {
    wheelSteps = static_cast<int8_t>(m.wheelSteps);
    m.wheelSteps = 0;
  }
  return m.buttons;
}

uint16_t VirtualPc::MousePresses(uint16_t button, pc::MousePoint& position) {
  Driver& m = state_->mouse;
  position = {m.x, m.y};
  if (!m.installed || button > pc::MouseRightButton) return 0;
  position = m.lastPress[button];
  uint16_t presses = m.presses[button];
  m.presses[button] = 0;
  return presses;
}

bool VirtualPc::EnableMouseWheel() {
  Driver& m = state_->mouse;
  if (!m.installed || !m.wheel) return false;
  m.wheelOn = true;
  return true;
}

void VirtualPc::ReleaseTimeSlice() {
  ++state_->timeSlices;
  FeedDueKeys();
  if (state_->host) {
    state_->host->WaitForInput(*this);
  } else if (PendingQueuedKeys() > 0) {
    FeedQueuedKeys(1);
  } else if (!state_->scheduled.empty()) {
    uint64_t due = state_->scheduled.begin()->first;
    AdvanceClock(due > state_->nowMs ? due - state_->nowMs : 0);
  } else {
    throw KeyboardStarved{};
  }
}

}  // namespace vpc
