// TYPEKEYS.COM WORD...: appends each word's characters, the words apart by
// a blank, and a carriage return to the BIOS keyboard buffer behind the
// keystrokes already waiting there (INT 16h function 05h), as keys typed
// ahead: the command interpreter reads them at its next prompt.
#include "host/dos/bios.h"
#include "tests/dosbox/helpers/state_record.h"

namespace {

// False when the buffer is full.
bool TypeAhead(char ch) {
  constexpr uint8_t EnterScanCode = 0x1C;
  dos::Registers r;
  r.ax = 0x0500;
  r.cx = static_cast<uint16_t>(ch == '\r' ? (EnterScanCode << 8) | '\r' : static_cast<uint8_t>(ch));
  dos::Keyboard(r);
  return (r.ax & 0xFF) == 0;
}

}  // namespace

extern "C" [[noreturn]] void ComMain() {
  helper::CommandWords words;
  bool typed = words.count > 0;
  for (uint8_t i = 0; typed && i < words.count; ++i) {
    if (i > 0) typed = TypeAhead(' ');
    for (const char* ch = words.word[i]; typed && *ch; ++ch) typed = TypeAhead(*ch);
  }
  if (typed) typed = TypeAhead('\r');
  if (!typed)
    helper::Say(words.count ? "TYPEKEYS: the keyboard buffer is full\r\n"
                            : "usage: TYPEKEYS word...\r\n");
  dos::Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | (typed ? 0 : 1));
  dos::Dos(r);
  __builtin_unreachable();
}
