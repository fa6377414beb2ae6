/*
 * Turns raw keystrokes into KeyType codes. ReadKeyCode fetches a keystroke, has ScanCodeKey or
 * CharacterKey look up its code, and leaves the result in the shared Keyboard record for callers
 * to read. FlushKeys drains the queue along the same path, then drops the waiting mouse actions.
 */
#include "console/keyboard.h"

#include "console/mouse.h"
#include "screen/scrkit.h"

namespace console {

KeyboardState Keyboard;

namespace {

// The code of an extended keystroke's scan code; false when it has none.
bool ScanCodeKey(uint8_t scan, KeyType& code) {
  constexpr uint8_t ScanF1 = 59;
  constexpr uint8_t ScanF10 = 68;
  if (scan >= ScanF1 && scan <= ScanF10) {
    // Relies on KeyF1 to KeyF10 standing in unbroken order in KeyType: scan code 61 gives KeyF1 +
    // 2, which is KeyF3.
    code = static_cast<KeyType>(KeyF1 + (scan - ScanF1));
    return true;
  }
  struct ScanKey {
    uint8_t Scan;
    KeyType Code;
  };
  static constexpr ScanKey ScanKeys[] = {
      {15, KeyShiftTab},   {72, KeyUp},        {80, KeyDown},     {77, KeyRight},
      {75, KeyLeft},       {83, KeyDel},       {82, KeyIns},      {71, KeyHome},
      {79, KeyEnd},        {73, KeyPgUp},      {81, KeyPgDn},     {115, KeyCtrlLeft},
      {116, KeyCtrlRight}, {119, KeyCtrlHome}, {117, KeyCtrlEnd}, {19, KeyAltR},
      {34, KeyAltG},       {48, KeyAltB},      {113, KeyAltF10},
  };
  for (const ScanKey& key : ScanKeys) {
    if (key.Scan == scan) {
      code = key.Code;
      return true;
    }
  }
  return false;
}

// The code of a plain character; false when it has none.
bool CharacterKey(uint8_t ch, KeyType& code) {
  switch (ch) {
    case 8: code = KeyBackspace; return true;
    case 9: code = KeyTab; return true;
    case 13: code = KeyEnter; return true;
    case 27: code = KeyEsc; return true;
    case 32: code = KeySpace; return true;
    default: break;
  }
  // The gaps in these ranges, 43, 45 to 47 and the digits 48 to 57, get their own codes below.
  if ((ch >= 33 && ch <= 42) || ch == 44 || (ch >= 58 && ch <= 254)) {
    code = KeyPrintable;
    return true;
  }
  switch (ch) {
    case 43: code = KeyPlus; return true;
    case 45: code = KeyMinus; return true;
    case 46: code = KeyPeriod; return true;
    case 47: code = KeySlash; return true;
    default: break;
  }
  if (ch >= '0' && ch <= '9') {
    code = KeyDigit;
    return true;
  }
  return false;
}

}  // namespace

void StartKeyboard() { Keyboard = KeyboardState{}; }

void ReadKeyCode() {
  Keyboard.KeyChar = static_cast<uint8_t>(kit::GetKey());
  KeyType code = Keyboard.KeyCode;
  bool known;
  // A zero announces an extended keystroke, whose scan code takes a second read. Left unread, it
  // would pass for a character next time: 0 then 72 is KeyUp, but 72 alone is the letter H.
  if (Keyboard.KeyChar == 0) {
    Keyboard.KeyChar = static_cast<uint8_t>(kit::GetKey());
    known = ScanCodeKey(Keyboard.KeyChar, code);
  } else {
    known = CharacterKey(Keyboard.KeyChar, code);
  }
  // Untranslated keystrokes keep the previous code: the pick list then does
  // again what it did last.
  if (known) Keyboard.KeyCode = code;
}

void FlushKeys() {
  // ReadKeyCode overwrites KeyCode, hence the copy; KeyChar is left holding the last keystroke
  // dropped.
  KeyType kept = Keyboard.KeyCode;
  while (kit::KeyWaiting()) ReadKeyCode();
  Keyboard.KeyCode = kept;
  FlushMouse();
}

}  // namespace console
