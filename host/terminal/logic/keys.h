// Terminal input turned into BIOS keystroke words (character in the low
// byte, scan code in the high byte).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace term {

// The keys a terminal reports as keys rather than characters.
enum class NamedKey {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Backspace,
  Enter,
  BackTab,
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

// A key's sequence as the terminal's description gives it.
struct KeySequence {
  std::string Bytes;
  TerminalKey Key;
};

// Key sequences in the order of a description, their bytes one after
// another in one string: the list takes two allocations however long it is.
class KeySequences {
 public:
  KeySequences() = default;
  explicit KeySequences(std::span<const KeySequence> sequences);

  // Room for `count` sequences of `bytes` bytes in all.
  void Reserve(size_t count, size_t bytes) {
    entries_.reserve(count);
    bytes_.reserve(bytes);
  }
  void Add(std::string_view bytes, const TerminalKey& key) {
    entries_.push_back(
        {static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(bytes.size()), key});
    bytes_ += bytes;
  }
  // Drops the sequences whose bytes `keep` does not take.
  template <typename Keep>
  void KeepOnly(Keep keep) {
    std::erase_if(entries_, [&](const Entry& entry) { return !keep(BytesOf(entry)); });
  }
  size_t Count() const { return entries_.size(); }
  std::string_view Bytes(size_t index) const { return BytesOf(entries_[index]); }
  const TerminalKey& Key(size_t index) const { return entries_[index].Key; }

 private:
  struct Entry {
    uint32_t Start, Length;  // in bytes_
    TerminalKey Key;
  };
  std::string_view BytesOf(const Entry& entry) const {
    return {bytes_.data() + entry.Start, entry.Length};
  }
  std::vector<Entry> entries_;
  std::string bytes_;
};

// A mouse report: a button pressed or released, or a step of the wheel,
// at a cell of the terminal (1-based).
struct MouseReport {
  enum class Action : uint8_t { Press, Release, WheelUp, WheelDown };
  Action What = Action::Press;
  // Press and Release: 0 left, 1 middle, 2 right; 3 for a release that
  // does not say which (the old reports).
  uint8_t Button = 0;
  int Column = 0, Line = 0;
  bool operator==(const MouseReport&) const = default;
};

// One thing the terminal's input stands for.
struct DecodedInput {
  enum class Kind : uint8_t { Keystroke, Mouse };
  Kind Type = Kind::Keystroke;
  uint16_t Keystroke = 0;  // Kind::Keystroke: the BIOS keystroke
  MouseReport Mouse{};     // Kind::Mouse
  bool operator==(const DecodedInput&) const = default;
};

// Turns the terminal's input bytes into keystrokes, byte by byte: UTF-8
// into characters, then the keys' sequences. A sequence of the terminal's
// description is that key; the rest is read as terminals send it (Alt as
// an ESC in front, xterm's and rxvt's CSI and SS3 sequences, the Linux
// console's). Mouse reports come beside the keys: SGR's (ESC [ < b ; x ; y
// M or m) and the old ones (ESC [ M and three bytes). An ESC, and a
// sequence that may go on, stay pending until the caller says that no more
// input is waiting.
class KeyDecoder {
 public:
  KeyDecoder() = default;
  explicit KeyDecoder(KeySequences described);
  explicit KeyDecoder(std::span<const KeySequence> described)
      : KeyDecoder(KeySequences(described)) {}

  void Bytes(const char* bytes, size_t count);
  void Byte(uint8_t byte);
  // A character decoded already (Unicode, control characters included).
  void Character(char32_t ch);
  // No more input is waiting: what is pending stands for itself.
  void EndOfInput();
  bool Pending() const;
  // What was decoded so far, oldest first; taking it empties the list.
  std::vector<DecodedInput> Take();
  // The same, for the keystrokes alone.
  std::vector<uint16_t> TakeKeystrokes();

 private:
  // Where the key parser stands. Ground: between keys. Escape: after an
  // ESC (two, with altPrefix_). Csi: inside ESC [, collecting its
  // parameters. Ss3: after ESC O (and a modifier digit, with ss3Digit_).
  // Discard: the rest of a sequence too long to be a key. OldMouse: the
  // three bytes of an old mouse report, taken as bytes.
  enum class State : uint8_t { Ground, Escape, Csi, Ss3, Discard, OldMouse };
  // Where a match of the described sequences stands.
  enum class Match : uint8_t { None, Prefix, Whole, WholeAndPrefix };

  void Parse(char32_t ch, bool described);
  void FromEscape(char32_t ch);
  void FromCsi(char32_t ch);
  void FromSs3(char32_t ch);
  Match MatchDescribed(const std::u32string& text, TerminalKey* key) const;
  // The described match given up: its characters go through the parser.
  void Unmatch();
  void Emit(uint16_t keystroke);
  void EmitMouse(MouseReport report);
  // A report's button number (as SGR numbers it) at a cell; motion and
  // the extra buttons are dropped.
  void EmitMouseButton(int button, int column, int line, bool released);
  void EmitKey(TerminalKey key);
  void Reset();

  // The described sequences that can be keys, in the description's order.
  KeySequences described_;
  // UTF-8: the character so far and the bytes it still needs.
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
  int utf8Length_ = 0;
  // The characters of a described sequence matched so far.
  std::u32string matching_;
  State state_ = State::Ground;
  bool altPrefix_ = false;
  std::u32string parameters_;  // Csi
  char32_t ss3Digit_ = 0;      // Ss3
  std::vector<int> oldMouse_;  // OldMouse: the bytes so far, less 32
  std::vector<DecodedInput> decoded_;
};

}  // namespace term
