/*
 * Collects clicks and wheel steps in the shared Mouse record and hands them out one at a time.
 * TakeFromDriver adds what the driver holds to the waiting counts, and TakeAction moves one of
 * them into Mouse.Action. ReadInput and WaitForKeyOrClick poll that path alongside the keyboard,
 * and without a mouse they simply block on a keystroke.
 */
#include "console/mouse.h"

#include "console/keyboard.h"
#include "screen/scrkit.h"

namespace console {

MouseState Mouse;

namespace {

// Stops at 255 instead of wrapping: 250 waiting and 10 more give 255, not 4.
uint8_t AddClicks(uint8_t waiting, uint8_t more) {
  return static_cast<uint8_t>(waiting + more < 255 ? waiting + more : 255);
}

// Takes what the driver holds into Mouse.
void TakeFromDriver() {
  if (!kit::MousePresent) return;
  uint8_t col = 0, row = 0;
  if (uint8_t clicks = kit::TakeMousePresses(kit::MouseButton::Left, col, row)) {
    Mouse.LeftClicks = AddClicks(Mouse.LeftClicks, clicks);
    Mouse.LeftColumn = col;
    Mouse.LeftRow = row;
  }
  if (uint8_t clicks = kit::TakeMousePresses(kit::MouseButton::Right, col, row)) {
    Mouse.RightClicks = AddClicks(Mouse.RightClicks, clicks);
    Mouse.RightColumn = col;
    Mouse.RightRow = row;
  }
  // Opposite steps cancel out: three toward the user and then two away leave one.
  int16_t steps = static_cast<int16_t>(Mouse.WheelSteps + kit::TakeWheelSteps());
  Mouse.WheelSteps = steps > 255 ? 255 : steps < -255 ? -255 : steps;
}

// Moves the first waiting action into Action; false when none waits.
bool TakeAction() {
  TakeFromDriver();
  // The order is fixed, not that of arrival: left clicks, then right clicks, then the wheel. A
  // wheel count of -3 yields one MouseWheelUp and leaves -2.
  if (Mouse.LeftClicks > 0) {
    --Mouse.LeftClicks;
    Mouse.Action = MouseLeftClick;
    Mouse.Column = Mouse.LeftColumn;
    Mouse.Row = Mouse.LeftRow;
  } else if (Mouse.RightClicks > 0) {
    --Mouse.RightClicks;
    Mouse.Action = MouseRightClick;
    Mouse.Column = Mouse.RightColumn;
    Mouse.Row = Mouse.RightRow;
  } else if (Mouse.WheelSteps != 0) {
    Mouse.Action = Mouse.WheelSteps < 0 ? MouseWheelUp : MouseWheelDown;
    Mouse.WheelSteps =
        static_cast<int16_t>(Mouse.WheelSteps < 0 ? Mouse.WheelSteps + 1 : Mouse.WheelSteps - 1);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void StartMouse() { Mouse = MouseState{}; }

bool MouseActionWaiting() {
  TakeFromDriver();
  return Mouse.LeftClicks > 0 || Mouse.RightClicks > 0 || Mouse.WheelSteps != 0;
}

void ReadInput() {
  // Cleared first, because the last line reads a keystroke only if no action was taken. A waiting
  // key is tested before TakeAction, so it wins and the clicks stay waiting.
  Mouse.Action = MouseNone;
  if (kit::MousePresent) {
    kit::PointerWhileWaiting pointer;
    while (!kit::KeyWaiting() && !TakeAction()) kit::IdleForInput();
  }
  if (Mouse.Action == MouseNone) ReadKeyCode();
}

void FlushMouse() {
  // Emptying the driver first keeps its older clicks from turning up after the flush.
  TakeFromDriver();
  Mouse.LeftClicks = Mouse.RightClicks = 0;
  Mouse.WheelSteps = 0;
}

void WaitForKeyOrClick() {
  if (kit::MousePresent) {
    kit::PointerWhileWaiting pointer;
    for (;;) {
      if (kit::KeyWaiting()) break;
      // The wheel does not end the wait.
      while (TakeAction())
        if (Mouse.Action == MouseLeftClick || Mouse.Action == MouseRightClick) return;
      kit::IdleForInput();
    }
  }
  // Removes the keystroke without touching KeyCode or KeyChar.
  kit::GetKeyWord();
}

}  // namespace console
