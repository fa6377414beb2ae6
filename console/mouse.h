// The mouse beside the keyboard: clicks and wheel steps taken from the
// driver, read one action at a time, and waits that a keystroke or a mouse
// action ends. Without a mouse every wait is the keyboard's alone.
#pragma once

#include <cstdint>

namespace console {

enum MouseAction : uint8_t {
  MouseNone,
  MouseLeftClick,
  MouseRightClick,
  MouseWheelUp,    // one step away from the user
  MouseWheelDown,  // one step toward the user
};

struct MouseState {
  // The action that ReadInput read last; MouseNone when it read a keystroke.
  MouseAction Action = MouseNone;
  uint8_t Column = 0;  // where that click was, 1-based
  uint8_t Row = 0;
  // Taken from the driver and not read yet: clicks of either button (the
  // place of the last one) and wheel steps, toward the user positive.
  uint8_t LeftClicks = 0;
  uint8_t LeftColumn = 0, LeftRow = 0;
  uint8_t RightClicks = 0;
  uint8_t RightColumn = 0, RightRow = 0;
  int16_t WheelSteps = 0;
};
extern MouseState Mouse;

// Program start: nothing taken, nothing read.
void StartMouse();

// True when a click or a wheel step waits to be read; it stays waiting.
bool MouseActionWaiting();

// Waits for a keystroke or a mouse action, the pointer shown meanwhile. A
// keystroke is read with ReadKeyCode (Mouse.Action is MouseNone then); a
// mouse action goes into Mouse and leaves KeyCode and KeyChar alone.
void ReadInput();

// Drops every click and wheel step that waits.
void FlushMouse();

// The wait of a waiting message: one whole keystroke (dropped) or a click
// of either button ends it.
void WaitForKeyOrClick();

}  // namespace console
