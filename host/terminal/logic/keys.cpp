#include "host/terminal/logic/keys.h"

#include <array>

#include "host/terminal/logic/cp437.h"
#include "host/vpc/virtual_pc.h"

namespace term {
namespace {

constexpr char32_t Escape = 0x1B;
constexpr size_t LongestSequence = 16;

// Scan codes of a key alone, with Ctrl and with Alt (Shift changes nothing).
struct ScanCodes {
  uint8_t Plain, Ctrl, Alt;
};

ScanCodes ScanCodesOf(NamedKey key) {
  switch (key) {
    case NamedKey::Up: return {0x48, 0x8D, 0x98};
    case NamedKey::Down: return {0x50, 0x91, 0xA0};
    case NamedKey::Left: return {0x4B, 0x73, 0x9B};
    case NamedKey::Right: return {0x4D, 0x74, 0x9D};
    case NamedKey::Home: return {0x47, 0x77, 0x97};
    case NamedKey::End: return {0x4F, 0x75, 0x9F};
    case NamedKey::PageUp: return {0x49, 0x84, 0x99};
    case NamedKey::PageDown: return {0x51, 0x76, 0xA1};
    case NamedKey::Insert: return {0x52, 0x92, 0xA2};
    case NamedKey::Delete: return {0x53, 0x93, 0xA3};
    default: return {0, 0, 0};
  }
}

// F1 to F12 alone, with Shift, with Ctrl, with Alt.
uint16_t FunctionKeystroke(int number, uint8_t modifiers) {
  if (number < 1 || number > 12) return 0;
  int column = 0;
  if (modifiers & CtrlModifier) column = 2;
  else if (modifiers & AltModifier) column = 3;
  else if (modifiers & ShiftModifier) column = 1;
  if (number <= 10) {
    constexpr std::array<uint8_t, 4> firstOfColumn = {0x3B, 0x54, 0x5E, 0x68};
    return vpc::keys::Extended(static_cast<uint8_t>(firstOfColumn[column] + number - 1));
  }
  constexpr std::array<uint8_t, 4> f11OfColumn = {0x85, 0x87, 0x89, 0x8B};
  return vpc::keys::Extended(static_cast<uint8_t>(f11OfColumn[column] + number - 11));
}

bool IsAsciiLetter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool IsDigit(char32_t ch) { return ch >= '0' && ch <= '9'; }

// Alt with a letter or a digit of the top row; 0 for anything else.
uint16_t AltKeystroke(char32_t ch) {
  if (IsAsciiLetter(ch)) return vpc::keys::Alt(static_cast<char>(ch));
  if (IsDigit(ch)) {
    int position = ch == '0' ? 9 : static_cast<int>(ch - '1');
    return vpc::keys::Extended(static_cast<uint8_t>(0x78 + position));
  }
  return 0;
}

// The key that a number names in sequences ending in "~" (and rxvt's "^", "$", "@").
bool KeyOfTildeNumber(int number, TerminalKey& key) {
  switch (number) {
    case 1: case 7: key.Key = NamedKey::Home; return true;
    case 2: key.Key = NamedKey::Insert; return true;
    case 3: key.Key = NamedKey::Delete; return true;
    case 4: case 8: key.Key = NamedKey::End; return true;
    case 5: key.Key = NamedKey::PageUp; return true;
    case 6: key.Key = NamedKey::PageDown; return true;
    default: break;
  }
  constexpr std::array<int, 12> functionNumbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (size_t i = 0; i < functionNumbers.size(); ++i) {
    if (functionNumbers[i] == number) {
      key.Key = NamedKey::Function;
      key.Number = static_cast<int>(i) + 1;
      return true;
    }
  }
  return false;
}

bool KeyOfLetter(char32_t final, TerminalKey& key) {
  switch (final) {
    case 'A': key.Key = NamedKey::Up; return true;
    case 'B': key.Key = NamedKey::Down; return true;
    case 'C': key.Key = NamedKey::Right; return true;
    case 'D': key.Key = NamedKey::Left; return true;
    case 'H': key.Key = NamedKey::Home; return true;
    case 'F': key.Key = NamedKey::End; return true;
    case 'P': case 'Q': case 'R': case 'S':
      key.Key = NamedKey::Function;
      key.Number = static_cast<int>(final - 'P') + 1;
      return true;
    default: return false;
  }
}

// rxvt's arrows with a modifier: lower-case finals.
bool KeyOfLowerLetter(char32_t final, TerminalKey& key) {
  if (final < 'a' || final > 'd') return false;
  return KeyOfLetter(final - 'a' + 'A', key);
}

// Numeric parameters separated by ";"; false for private or malformed ones.
bool ParseParameters(const std::u32string& text, std::vector<int>& numbers) {
  numbers.clear();
  if (text.empty()) return true;
  numbers.push_back(0);
  for (char32_t ch : text) {
    if (ch == ';') {
      numbers.push_back(0);
    } else if (IsDigit(ch)) {
      numbers.back() = numbers.back() * 10 + static_cast<int>(ch - '0');
      if (numbers.back() > 1000) return false;
    } else {
      return false;
    }
  }
  return true;
}

uint8_t ModifiersOfParameter(int parameter) {
  return parameter >= 2 ? static_cast<uint8_t>((parameter - 1) & 7) : 0;
}

}  // namespace

uint16_t KeystrokeFor(const TerminalKey& key) {
  switch (key.Key) {
    case NamedKey::Function:
      return FunctionKeystroke(key.Number, key.Modifiers);
    case NamedKey::BackTab:
      return vpc::keys::ShiftTab;
    case NamedKey::Backspace:
      if (key.Modifiers & CtrlModifier) return vpc::keys::Char(0x7F, 0x0E);
      if (key.Modifiers & AltModifier) return vpc::keys::Extended(0x0E);
      return vpc::keys::Backspace;
    case NamedKey::Enter:
      if (key.Modifiers & CtrlModifier) return vpc::keys::Char(0x0A, 0x1C);
      if (key.Modifiers & AltModifier) return vpc::keys::Extended(0x1C);
      return vpc::keys::Enter;
    default: {
      ScanCodes scan = ScanCodesOf(key.Key);
      if (key.Modifiers & CtrlModifier) return vpc::keys::Extended(scan.Ctrl);
      if (key.Modifiers & AltModifier) return vpc::keys::Extended(scan.Alt);
      return vpc::keys::Extended(scan.Plain);
    }
  }
}

uint16_t KeystrokeForCharacter(char32_t ch) {
  switch (ch) {
    case 0x00: return vpc::keys::Extended(0x03);  // Ctrl+@
    case 0x7F: return vpc::keys::Backspace;        // what terminals send for Backspace
    case 0x1C: return vpc::keys::Char(0x1C, 0x2B);  // Ctrl+backslash
    case 0x1D: return vpc::keys::Char(0x1D, 0x1B);  // Ctrl+]
    case 0x1E: return vpc::keys::Char(0x1E, 0x07);  // Ctrl+^
    case 0x1F: return vpc::keys::Char(0x1F, 0x0C);  // Ctrl+_
    default: break;
  }
  // Ctrl+letters (with the letter's scan code), Tab, Enter, Backspace, Esc
  // and the printable characters as a US keyboard types them.
  if (ch < 0x7F) return vpc::keys::ForChar(static_cast<uint8_t>(ch));
  if (ch >= 0x80) {
    if (std::optional<uint8_t> code = Cp437CodeOf(ch)) return vpc::keys::Char(*code);
  }
  return 0;
}

void KeyDecoder::Character(char32_t ch) {
  if (discarding_) {
    // The rest of an overlong sequence, up to and with its final character.
    if (ch >= 0x20 && ch <= 0x3F) return;
    discarding_ = false;
    if (ch >= 0x40 && ch <= 0x7E) return;
  }
  if (pending_.empty() && ch != Escape) {
    Emit(KeystrokeForCharacter(ch));
    return;
  }
  pending_ += ch;
  FinishSequence();
}

void KeyDecoder::Key(const TerminalKey& key) {
  // Whatever was left of an overlong sequence ended before this key.
  discarding_ = false;
  TerminalKey keyPressed = key;
  if (pending_.size() == 1) {
    // ESC in front of a key: the key with Alt.
    keyPressed.Modifiers |= AltModifier;
    pending_.clear();
  } else if (!pending_.empty()) {
    EndOfInput();
  }
  Emit(KeystrokeFor(keyPressed));
}

void KeyDecoder::EndOfInput() {
  discarding_ = false;
  if (pending_.empty()) return;
  size_t escapes = pending_.size() > 1 && pending_[1] == Escape ? 2 : 1;
  if (pending_.size() == escapes) {
    for (size_t i = 0; i < escapes; ++i) Emit(vpc::keys::Esc);
  } else if (pending_.size() == escapes + 1 && pending_[escapes] == 'O') {
    if (escapes == 2) Emit(vpc::keys::Esc);
    Emit(vpc::keys::Alt('O'));
  }
  // Any other unfinished sequence is dropped.
  pending_.clear();
}

std::vector<uint16_t> KeyDecoder::TakeKeystrokes() {
  std::vector<uint16_t> taken;
  taken.swap(keystrokes_);
  return taken;
}

void KeyDecoder::Emit(uint16_t keystroke) {
  if (keystroke != 0) keystrokes_.push_back(keystroke);
}

// Acts on pending_ (ESC and what followed) once it is complete.
void KeyDecoder::FinishSequence() {
  // ESC ESC: an Alt prefix, as terminals send it for Alt with a key.
  size_t escapes = pending_.size() > 1 && pending_[1] == Escape ? 2 : 1;
  if (pending_.size() <= escapes) return;
  char32_t introducer = pending_[escapes];
  if (introducer == Escape) {
    // A third ESC: the first stands alone.
    Emit(vpc::keys::Esc);
    pending_.erase(0, 1);
    FinishSequence();
    return;
  }
  if (introducer == '[') {
    DecodeCsi();
    return;
  }
  if (introducer == 'O') {
    DecodeSs3();
    return;
  }
  // ESC and a character: Alt with it.
  pending_.clear();
  if (escapes == 2) Emit(vpc::keys::Esc);
  if (uint16_t alt = AltKeystroke(introducer)) {
    Emit(alt);
  } else {
    Emit(vpc::keys::Esc);
    Emit(KeystrokeForCharacter(introducer));
  }
}

// ESC [ parameters final (xterm, rxvt and the Linux console).
void KeyDecoder::DecodeCsi() {
  size_t escapes = pending_[1] == Escape ? 2 : 1;
  std::u32string body = pending_.substr(escapes + 1);
  if (body.empty()) return;
  char32_t last = body.back();
  if (last >= 0x20 && last <= 0x3F) {
    if (pending_.size() > LongestSequence) {
      pending_.clear();
      discarding_ = true;
    }
    return;  // parameters go on
  }
  pending_.clear();
  if (last < 0x40 || last > 0x7E) {
    // Not a sequence after all: drop it and take the character by itself.
    Character(last);
    return;
  }
  std::vector<int> parameters;
  if (!ParseParameters(body.substr(0, body.size() - 1), parameters)) return;
  TerminalKey key{NamedKey::Up, 0, 0};
  if (escapes == 2) key.Modifiers |= AltModifier;
  if (parameters.size() >= 2) key.Modifiers |= ModifiersOfParameter(parameters[1]);
  bool known = false;
  switch (last) {
    case 'Z':
      key.Key = NamedKey::BackTab;
      known = true;
      break;
    case '^': case '$': case '@':
      if (last != '$') key.Modifiers |= CtrlModifier;
      if (last != '^') key.Modifiers |= ShiftModifier;
      [[fallthrough]];
    case '~':
      known = !parameters.empty() && KeyOfTildeNumber(parameters[0], key);
      break;
    default:
      known = KeyOfLetter(last, key) || KeyOfLowerLetter(last, key);
      break;
  }
  if (known) Emit(KeystrokeFor(key));
}

// ESC O final, with an optional modifier digit in front of the final.
void KeyDecoder::DecodeSs3() {
  size_t escapes = pending_[1] == Escape ? 2 : 1;
  std::u32string body = pending_.substr(escapes + 1);
  if (body.empty()) return;
  if (IsDigit(body[0]) && body.size() == 1) return;  // the final follows
  pending_.clear();
  TerminalKey key{NamedKey::Up, 0, 0};
  if (escapes == 2) key.Modifiers |= AltModifier;
  char32_t final = body.back();
  if (body.size() == 2 && IsDigit(body[0])) key.Modifiers |= ModifiersOfParameter(static_cast<int>(body[0] - '0'));
  if (body.size() > 2) return;
  if (KeyOfLetter(final, key)) {
    Emit(KeystrokeFor(key));
  } else if (KeyOfLowerLetter(final, key)) {
    key.Modifiers |= CtrlModifier;  // rxvt's Ctrl+arrows
    Emit(KeystrokeFor(key));
  } else if (final == 'M') {
    Emit(vpc::keys::Enter);
  } else if (final >= 'j' && final <= 'y') {
    // The numeric keypad in application mode: * + , - . / and 0 to 9.
    Emit(KeystrokeForCharacter(final - 0x40));
  } else if (final == 'X') {
    Emit(KeystrokeForCharacter('='));
  }
}

}  // namespace term
