// Terminal input turned into BIOS keystroke words (character in the low
// byte, scan code in the high byte).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace term {

// The keys a terminal reports as keys rather than characters.
enum class NamedKey {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Backspace, Enter, BackTab,
  Function,  // F1 to F12, numbered in TerminalKey::Number
};

// Modifier bits as xterm numbers them (its parameter less one).
constexpr uint8_t ShiftModifier = 1;
constexpr uint8_t AltModifier = 2;
constexpr uint8_t CtrlModifier = 4;

struct TerminalKey {
  NamedKey Key;
  uint8_t Modifiers = 0;
  int Number = 0;  // function key number, 1 to 12
};

// The BIOS keystroke for a key; 0 when a PC keyboard has none.
uint16_t KeystrokeFor(const TerminalKey& key);

// The BIOS keystroke for a character the terminal sent (Unicode, control
// characters included); 0 when the PC cannot type it.
uint16_t KeystrokeForCharacter(char32_t ch);

// Turns the stream of terminal input into keystrokes. Escape sequences the
// terminal library did not recognise (Alt+letter as ESC and the letter,
// xterm's CSI and SS3 sequences) are put together here; a lone ESC stays
// pending until the caller says that no more input is waiting.
class KeyDecoder {
 public:
  void Character(char32_t ch);
  void Key(const TerminalKey& key);
  // No more input is waiting: what is pending stands for itself.
  void EndOfInput();
  bool Pending() const { return !pending_.empty(); }
  // The keystrokes decoded so far, oldest first; taking them empties the list.
  std::vector<uint16_t> TakeKeystrokes();

 private:
  void Emit(uint16_t keystroke);
  void FinishSequence();
  void DecodeCsi();
  void DecodeSs3();

  std::u32string pending_;  // starts with ESC while a sequence is open
  bool discarding_ = false;  // inside a sequence too long to be a key
  std::vector<uint16_t> keystrokes_;
};

}  // namespace term
