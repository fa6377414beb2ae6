// PROBE.COM file: appends the machine's state record to the file (after a
// program has ended: its screen, cursor, colour registers and the
// keystrokes it left in the BIOS keyboard buffer).
#include "host/dos/bios.h"
#include "tests/dosbox/helpers/state_record.h"

namespace {
uint8_t state[record::Size];
}

extern "C" [[noreturn]] void ComMain() {
  helper::CommandWords words;
  uint8_t code = 0;
  if (words.count != 1) {
    helper::Say("usage: PROBE file\r\n");
    code = 1;
  } else {
    helper::TakeRecord(state);
    if (!helper::AppendRecord(words.word[0], state)) {
      helper::Say("PROBE: cannot write the file\r\n");
      code = 1;
    }
  }
  dos::Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  dos::Dos(r);
  __builtin_unreachable();
}
