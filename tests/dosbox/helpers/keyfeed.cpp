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
//
// The mouse: without MOUSE, KEYFEED hides the mouse driver (its reset
// says that none is there). KEYFEED.COM RECORDS KEYS MOUSE (the others may
// come as well) leaves DOSBox's driver to the program, pointer and all, and
// KEYS may hold clicks beside the keystrokes: Lcol,row and Rcol,row (a
// left or right click on that cell, 1-based, in decimal). A program with a
// mouse waits by releasing its time slice: there the next keystroke goes
// into the buffer, or the driver's pointer moves to the click's cell and
// the press is what the driver reports next for that button.
//
// KEYFEED.COM REMOVE: takes the resident KEYFEED out again, so that the
// next run in the same DOSBox session starts as the first did: the old
// keyboard, multiplex and mouse vectors back, its memory back to DOS, and
// the BIOS keyboard buffer emptied of what the run left in it (a hand-off's
// keystrokes). Exit code 1, with nothing changed, unless a resident KEYFEED
// is the first handler of all three.
#include "host/dos/bios.h"
#include "screen/pc.h"
#include "tests/dosbox/helpers/state_record.h"

// keyboard_hook.S
extern "C" void KeyboardHook();
extern "C" void MultiplexHook();
extern "C" void MouseHook();
extern "C" uint8_t KeyFunction;      // AH of the call: 00h/10h wait, 01h/11h look
extern "C" uint16_t OldKeyboard[2];  // offset, segment
extern "C" uint16_t OldMultiplex[2];
extern "C" uint16_t OldMouse[2];
extern "C" uint16_t InDos[2];  // offset, segment of DOS's busy flag
extern "C" uint8_t MouseScripted;
extern "C" uint16_t ScriptedPresses[2];  // left, right: presses not yet reported
extern "C" uint16_t ScriptedPressX[2];   // where the last one was, in the driver's units
extern "C" uint16_t ScriptedPressY[2];
extern "C" char __bss_end[];

namespace {

constexpr uint8_t MaxScript = 200;

enum Kind : uint8_t { Keystroke, LeftClick, RightClick };

struct Script {
  char path[80];
  uint16_t keys[MaxScript];  // a keystroke, or a click's cell: column low, row high
  Kind kinds[MaxScript];
  uint8_t count;
  uint8_t next;
  bool eat;
  bool banner;
  bool mouse;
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

// A decimal number from 1 to 99 ended by `end`; the text after it.
const char* ParseCell(const char* text, char end, uint8_t& value) {
  value = 0;
  uint8_t digits = 0;
  for (; *text >= '0' && *text <= '9' && digits < 2; ++text, ++digits)
    value = static_cast<uint8_t>(value * 10 + (*text - '0'));
  return digits > 0 && value > 0 && *text == end ? text + 1 : nullptr;
}

// Lcol,row or Rcol,row.
bool ParseClick(const char* word) {
  Kind kind = word[0] == 'L' ? LeftClick : word[0] == 'R' ? RightClick : Keystroke;
  if (kind == Keystroke) return false;
  uint8_t col = 0, row = 0;
  const char* rest = ParseCell(word + 1, ',', col);
  if (rest == nullptr || ParseCell(rest, '\0', row) == nullptr) return false;
  script.kinds[script.count] = kind;
  script.keys[script.count] = static_cast<uint16_t>(row << 8 | col);
  return true;
}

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
    if (script.count == MaxScript) return false;
    script.kinds[script.count] = Keystroke;
    if (!ParseClick(word) && !helper::ParseHexWord(word, script.keys[script.count])) return false;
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

bool ReadScript(const helper::CommandWords& words) {
  if (words.count < 2 || words.count > 5) return false;
  for (uint8_t i = 2; i < words.count; ++i) {
    if (SameWord(words.word[i], "EAT"))
      script.eat = true;
    else if (SameWord(words.word[i], "BANNER"))
      script.banner = true;
    else if (SameWord(words.word[i], "MOUSE"))
      script.mouse = true;
    else
      return false;
  }
  uint8_t i = 0;
  for (const char* ch = words.word[0]; *ch != '\0' && i < sizeof script.path - 1; ++ch)
    script.path[i++] = *ch;
  return ReadKeys(words.word[1]);
}

bool BufferEmpty() {
  return dos::PeekWord(dos::BiosDataSegment, pc::BiosKeyboardHead) ==
         dos::PeekWord(dos::BiosDataSegment, pc::BiosKeyboardTail);
}

// At a wait: the record, then the next keystroke or click.
void FeedNext() {
  if (script.eat && script.next == 0) TakeAllMemory();
  helper::TakeRecord(state);
  helper::AppendRecord(script.path, state);
  const Kind kind = script.kinds[script.next];
  const uint16_t key = script.keys[script.next++];
  if (kind == Keystroke) {
    uint16_t tail = dos::PeekWord(dos::BiosDataSegment, pc::BiosKeyboardTail);
    uint16_t next = tail == pc::BiosKeyboardRingLast ? pc::BiosKeyboardRingFirst
                                                     : static_cast<uint16_t>(tail + 2);
    dos::PokeWord(dos::BiosDataSegment, tail, key);
    dos::PokeWord(dos::BiosDataSegment, pc::BiosKeyboardTail, next);
    return;
  }
  // The driver's units: 8 to a column and to a row.
  const uint16_t x = static_cast<uint16_t>(((key & 0xFF) - 1) * 8);
  const uint16_t y = static_cast<uint16_t>(((key >> 8) - 1) * 8);
  dos::Registers r;
  r.ax = 0x0004;
  r.cx = x;
  r.dx = y;
  dos::Interrupt<0x33>(r);
  const uint8_t button = kind == LeftClick ? 0 : 1;
  ++ScriptedPresses[button];
  ScriptedPressX[button] = x;
  ScriptedPressY[button] = y;
}

}  // namespace

// Called by KeyboardHook for a waiting read or a look from a program, on
// the hook's own stack with DS = ES = SS = the helper's segment. A click
// waits for the program's release of its time slice, or the banner's look.
extern "C" void OnKeyWait() {
  if (script.next >= script.count) return;
  const bool look = (KeyFunction & 0x0F) == 0x01;
  if (look && (!script.banner || script.looked)) return;
  if (!look && script.kinds[script.next] != Keystroke) return;
  if (!BufferEmpty()) return;
  if (look) script.looked = true;
  FeedNext();
}

// Called by MultiplexHook when a program releases its time slice, as
// OnKeyWait is.
extern "C" void OnIdle() {
  if (script.next >= script.count || !BufferEmpty()) return;
  FeedNext();
}

namespace {

// Points interrupt `number` at `hook`, keeping the old vector.
void Hook(uint8_t number, void (*hook)(), uint16_t* old) {
  dos::Registers r;
  r.ax = static_cast<uint16_t>(0x3500 | number);
  dos::Dos(r);
  old[0] = r.bx;
  old[1] = r.es;
  r = dos::Registers();
  r.ax = static_cast<uint16_t>(0x2500 | number);
  r.dx = dos::Offset(reinterpret_cast<const void*>(hook));
  dos::Dos(r);
}

constexpr uint16_t EnvironmentAt = 0x2C;  // in the PSP: the environment's segment

// The segment of the resident KEYFEED whose `hook` is the first handler of
// interrupt `number`: the vector points at the offset of `hook` in a
// segment other than this one, holding the same code; 0 when it does not.
uint16_t ResidentHooking(uint8_t number, void (*hook)()) {
  dos::Registers r;
  r.ax = static_cast<uint16_t>(0x3500 | number);
  dos::Dos(r);
  const uint16_t offset = dos::Offset(reinterpret_cast<const void*>(hook));
  if (r.bx != offset || r.es == dos::OwnSegment()) return 0;
  for (uint16_t i = 0; i < 32; ++i)
    if (dos::PeekByte(r.es, static_cast<uint16_t>(offset + i)) !=
        dos::PeekByte(dos::OwnSegment(), static_cast<uint16_t>(offset + i)))
      return 0;
  return r.es;
}

// Interrupt `number` back to the vector that the resident copy at `resident`
// kept in its `old` (at the same offset as this copy's).
void Unhook(uint8_t number, uint16_t resident, const uint16_t* old) {
  const uint16_t at = dos::Offset(old);
  const uint16_t vector = static_cast<uint16_t>(number * 4);
  asm volatile("cli");
  dos::PokeWord(0, vector, dos::PeekWord(resident, at));
  dos::PokeWord(0, static_cast<uint16_t>(vector + 2),
                dos::PeekWord(resident, static_cast<uint16_t>(at + 2)));
  asm volatile("sti");
}

void FreeBlock(uint16_t segment) {
  dos::Registers r;
  r.ax = 0x4900;
  r.es = segment;
  dos::Dos(r);
}

bool RemoveResident() {
  const uint16_t resident = ResidentHooking(0x16, &KeyboardHook);
  if (resident == 0 || ResidentHooking(0x2F, &MultiplexHook) != resident ||
      ResidentHooking(0x33, &MouseHook) != resident)
    return false;
  Unhook(0x16, resident, OldKeyboard);
  Unhook(0x2F, resident, OldMultiplex);
  Unhook(0x33, resident, OldMouse);
  const uint16_t environment = dos::PeekWord(resident, EnvironmentAt);
  if (environment != 0) FreeBlock(environment);
  FreeBlock(resident);
  dos::PokeWord(dos::BiosDataSegment, pc::BiosKeyboardHead,
                dos::PeekWord(dos::BiosDataSegment, pc::BiosKeyboardTail));
  return true;
}

}  // namespace

extern "C" [[noreturn]] void ComMain() {
  const helper::CommandWords words;
  if (words.count == 1 && SameWord(words.word[0], "REMOVE")) {
    if (RemoveResident()) Exit(0);
    helper::Say("KEYFEED: no resident KEYFEED to remove\r\n");
    Exit(1);
  }
  if (!ReadScript(words)) {
    helper::Say(
        "usage: KEYFEED RECORDS KEYS [EAT] [BANNER] [MOUSE] (KEYS: a file of at most 200 "
        "keystrokes, in hexadecimal, and clicks, Lcol,row or Rcol,row), or KEYFEED REMOVE\r\n");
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
  MouseScripted = script.mouse ? 1 : 0;
  Hook(0x16, &KeyboardHook, OldKeyboard);
  Hook(0x2F, &MultiplexHook, OldMultiplex);
  Hook(0x33, &MouseHook, OldMouse);

  // Resident: everything up to the end of the BSS.
  r = dos::Registers();
  r.ax = 0x3100;
  r.dx = static_cast<uint16_t>((dos::Offset(__bss_end) + 15u) / 16);
  dos::Dos(r);
  __builtin_unreachable();
}
