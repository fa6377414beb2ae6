// Keyboard input: raw keystrokes translated into one small set of key codes.
#pragma once

#include <cstdint>

namespace console {

enum KeyType : uint8_t {
  KeyNone,
  KeyF1,
  KeyF2,
  KeyF3,
  KeyF4,
  KeyF5,
  KeyF6,
  KeyF7,
  KeyF8,
  KeyF9,
  KeyF10,
  KeyEnter,
  KeyTab,
  KeyShiftTab,
  KeyBackspace,
  KeyUp,
  KeyDown,
  KeyRight,
  KeyLeft,
  KeyDel,
  KeyIns,
  KeyHome,
  KeyEsc,
  KeyEnd,
  KeyPrintable,
  KeyDigit,
  KeySpace,
  KeyPgUp,
  KeyPgDn,
  KeyCtrlLeft,
  KeyCtrlRight,
  KeyPlus,
  KeyMinus,
  KeyPeriod,
  KeySlash,
  KeyCtrlHome,
  KeyCtrlEnd,
  KeyAltR,
  KeyAltG,
  KeyAltB,
  KeyAltF10,
};

struct KeyboardState {
  // The code of the last keystroke that had one; callers may store into it.
  KeyType KeyCode = KeyNone;
  // The character of the last keystroke, or the scan code of an extended one.
  uint8_t KeyChar = 0;
};
extern KeyboardState Keyboard;

// Program start: KeyCode is KeyNone.
void StartKeyboard();

// Waits for one keystroke, puts it into KeyChar and, when it has a code,
// into KeyCode. A keystroke without a code leaves KeyCode as it was.
void ReadKeyCode();

// Drops every keystroke that is waiting, and every mouse action; KeyCode
// is kept.
void FlushKeys();

}  // namespace console
