// KEYFEED.COM RECORDS KEYS: stays resident and types the keystrokes listed
// in the file KEYS (BIOS keystroke words in hexadecimal, scan code high and
// character low, separated by blanks or line ends) one at a time into the
// BIOS keyboard buffer, each when a program waits for a keystroke and the
// buffer is empty. Before each keystroke, and once when it is installed, it
// appends the machine's state record to the file RECORDS, so that the file
// holds the machine before the program and at each of its waits. With the
// keystrokes used up it does nothing more.
//
// KEYFEED.COM RECORDS KEYS EAT: the same, and at the first wait it takes
// every DOS memory block that is left, for the waiting program (the blocks
// go back to DOS when that program ends).
//
// KEYFEED.COM RECORDS KEYS BANNER (EAT may come as well): the first time
// the program looks at an empty buffer without waiting (a menu's banner,
// which a key ends at once), the next keystroke goes in, as at a wait.
#include "host/dos/bios.h"
#include "screen/pc.h"
#include "tests/dosbox/helpers/state_record.h"

// keyboard_hook.S
extern "C" void KeyboardHook();
extern "C" uint8_t KeyFunction;      // AH of the call: 00h/10h wait, 01h/11h look
extern "C" uint16_t OldKeyboard[2];  // offset, segment
extern "C" uint16_t InDos[2];        // offset, segment of DOS's busy flag
extern "C" char __bss_end[];

namespace {

constexpr uint8_t MaxScript = 200;

struct Script {
  char path[80];
  uint16_t keys[MaxScript];
  uint8_t count;
  uint8_t next;
  bool eat;
  bool banner;
  bool looked;  // the one look that BANNER answers has come
};
constinit Script script{};
uint8_t state[record::Size];
char keyText[1024];

[[noreturn]] void Exit(uint8_t code) {
  dos::Registers r;
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  dos::Dos(r);
  __builtin_unreachable();
}

bool IsSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// The keystrokes from the file: false when it cannot be read or holds
// anything but at most MaxScript hexadecimal words.
bool ReadKeys(const char* path) {
  dos::Registers r;
  r.ax = 0x3D00;
  r.dx = dos::Offset(path);
  dos::Dos(r);
  if (r.carry) return false;
  uint16_t handle = r.ax;
  r = dos::Registers();
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = sizeof keyText - 1;
  r.dx = dos::Offset(keyText);
  dos::Dos(r);
  uint16_t length = r.carry ? 0 : r.ax;
  bool read = !r.carry && length < sizeof keyText - 1;
  r = dos::Registers();
  r.ax = 0x3E00;
  r.bx = handle;
  dos::Dos(r);
  if (!read) return false;
  for (uint16_t at = 0; at < length; ++at) {
    if (IsSeparator(keyText[at])) continue;
    const char* word = keyText + at;
    while (at < length && !IsSeparator(keyText[at])) ++at;
    keyText[at] = '\0';  // the buffer has room for one more
    if (script.count == MaxScript || !helper::ParseHexWord(word, script.keys[script.count]))
      return false;
    ++script.count;
  }
  return true;
}

// Every DOS memory block that is left, for the current program.
void TakeAllMemory() {
  for (;;) {
    dos::Registers r;
    r.ax = 0x4800;
    r.bx = 0xFFFF;  // fails, and tells the largest block
    dos::Dos(r);
    if (!r.carry || r.bx == 0) return;
    uint16_t largest = r.bx;
    r = dos::Registers();
    r.ax = 0x4800;
    r.bx = largest;
    dos::Dos(r);
    if (r.carry) return;
  }
}

bool SameWord(const char* a, const char* b) {
  for (; *a != '\0' && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

bool ReadScript() {
  helper::CommandWords words;
  if (words.count < 2 || words.count > 4) return false;
  for (uint8_t i = 2; i < words.count; ++i) {
    if (SameWord(words.word[i], "EAT"))
      script.eat = true;
    else if (SameWord(words.word[i], "BANNER"))
      script.banner = true;
    else
      return false;
  }
  uint8_t i = 0;
  for (const char* ch = words.word[0]; *ch != '\0' && i < sizeof script.path - 1; ++ch)
    script.path[i++] = *ch;
  return ReadKeys(words.word[1]);
}

}  // namespace

// Called by KeyboardHook for a waiting read or a look from a program, on
// the hook's own stack with DS = ES = SS = the helper's segment.
extern "C" void OnKeyWait() {
  if (script.next >= script.count) return;
  const bool look = (KeyFunction & 0x0F) == 0x01;
  if (look && (!script.banner || script.looked)) return;
  uint16_t head = dos::PeekWord(dos::BiosDataSegment, pc::BiosKeyboardHead);
  uint16_t tail = dos::PeekWord(dos::BiosDataSegment, pc::BiosKeyboardTail);
  if (head != tail) return;
  if (look) script.looked = true;
  if (script.eat && script.next == 0) TakeAllMemory();
  helper::TakeRecord(state);
  helper::AppendRecord(script.path, state);
  uint16_t next = tail == pc::BiosKeyboardRingLast ? pc::BiosKeyboardRingFirst : static_cast<uint16_t>(tail + 2);
  dos::PokeWord(dos::BiosDataSegment, tail, script.keys[script.next++]);
  dos::PokeWord(dos::BiosDataSegment, pc::BiosKeyboardTail, next);
}

extern "C" [[noreturn]] void ComMain() {
  if (!ReadScript()) {
    helper::Say("usage: KEYFEED RECORDS KEYS [EAT] [BANNER] (KEYS: a file of at most 200 keystrokes, in hexadecimal)\r\n");
    Exit(1);
  }
  helper::TakeRecord(state);
  if (!helper::AppendRecord(script.path, state)) {
    helper::Say("KEYFEED: cannot write the file\r\n");
    Exit(1);
  }

  dos::Registers r;
  r.ax = 0x3400;
  dos::Dos(r);
  InDos[0] = r.bx;
  InDos[1] = r.es;
  r = dos::Registers();
  r.ax = 0x3516;
  dos::Dos(r);
  OldKeyboard[0] = r.bx;
  OldKeyboard[1] = r.es;
  r = dos::Registers();
  r.ax = 0x2516;
  r.dx = dos::Offset(reinterpret_cast<const void*>(&KeyboardHook));
  dos::Dos(r);

  // Resident: everything up to the end of the BSS.
  r = dos::Registers();
  r.ax = 0x3100;
  r.dx = static_cast<uint16_t>((dos::Offset(__bss_end) + 15u) / 16);
  dos::Dos(r);
  __builtin_unreachable();
}
