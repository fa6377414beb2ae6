#include "host/terminal/logic/keys.h"

#include <array>
#include <utility>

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
  if (modifiers & CtrlModifier)
    column = 2;
  else if (modifiers & AltModifier)
    column = 3;
  else if (modifiers & ShiftModifier)
    column = 1;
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
    case 1:
    case 7: key.Key = NamedKey::Home; return true;
    case 2: key.Key = NamedKey::Insert; return true;
    case 3: key.Key = NamedKey::Delete; return true;
    case 4:
    case 8: key.Key = NamedKey::End; return true;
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
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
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
    case NamedKey::Function: return FunctionKeystroke(key.Number, key.Modifiers);
    case NamedKey::BackTab: return vpc::keys::ShiftTab;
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
    case 0x00: return vpc::keys::Extended(0x03);    // Ctrl+@
    case 0x7F: return vpc::keys::Backspace;         // what terminals send for Backspace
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

KeySequences::KeySequences(std::span<const KeySequence> sequences) {
  size_t bytes = 0;
  for (const KeySequence& sequence : sequences) bytes += sequence.Bytes.size();
  Reserve(sequences.size(), bytes);
  for (const KeySequence& sequence : sequences) Add(sequence.Bytes, sequence.Key);
}

KeyDecoder::KeyDecoder(KeySequences described) : described_(std::move(described)) {
  // A sequence that starts with a printable character, or holds bytes
  // beyond ASCII, would take characters the user types.
  described_.KeepOnly([](std::string_view bytes) {
    if (bytes.empty() || (bytes[0] >= 0x20 && bytes[0] < 0x7F)) return false;
    for (char byte : bytes) {
      if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
  });
}

void KeyDecoder::Bytes(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) Byte(static_cast<uint8_t>(bytes[i]));
}

void KeyDecoder::Byte(uint8_t byte) {
  // An old mouse report's coordinates are bytes, whatever UTF-8 says.
  if (state_ == State::OldMouse) {
    Parse(byte, false);
    return;
  }
  if (utf8Left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8_ = utf8_ << 6 | (byte & 0x3Fu);
      if (--utf8Left_ > 0) return;
      // Overlong forms (an ESC in disguise among them), surrogates and
      // what lies beyond Unicode are no characters.
      const char32_t least = utf8Length_ == 2 ? 0x80 : utf8Length_ == 3 ? 0x800 : 0x10000;
      if (utf8_ >= least && utf8_ <= 0x10FFFF && !(utf8_ >= 0xD800 && utf8_ <= 0xDFFF))
        Character(utf8_);
      return;
    }
    // A character cut short is dropped; this byte starts afresh.
    utf8Left_ = 0;
  }
  if (byte < 0x80) {
    Character(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    utf8_ = byte & 0x1Fu, utf8Left_ = 1, utf8Length_ = 2;
  } else if ((byte & 0xF0) == 0xE0) {
    utf8_ = byte & 0x0Fu, utf8Left_ = 2, utf8Length_ = 3;
  } else if ((byte & 0xF8) == 0xF0) {
    utf8_ = byte & 0x07u, utf8Left_ = 3, utf8Length_ = 4;
  }
  // Any other byte (a stray continuation, 0xF8 to 0xFF) is no character.
}

void KeyDecoder::Character(char32_t ch) {
  if (matching_.empty()) {
    Parse(ch, true);
    return;
  }
  matching_ += ch;
  TerminalKey key;
  switch (MatchDescribed(matching_, &key)) {
    case Match::Prefix:
    case Match::WholeAndPrefix: return;
    case Match::Whole:
      matching_.clear();
      EmitKey(key);
      return;
    case Match::None: break;
  }
  // A whole sequence that this character does not continue is its key.
  matching_.pop_back();
  if (MatchDescribed(matching_, &key) == Match::WholeAndPrefix) {
    matching_.clear();
    EmitKey(key);
    Parse(ch, true);
    return;
  }
  matching_ += ch;
  Unmatch();
}

void KeyDecoder::Parse(char32_t ch, bool described) {
  // A described sequence starts between keys, or after an ESC (Alt).
  if (described && (state_ == State::Ground || (state_ == State::Escape && !altPrefix_))) {
    TerminalKey key;
    Match match = MatchDescribed(std::u32string(1, ch), &key);
    if (match == Match::Whole) {
      EmitKey(key);
      return;
    }
    if (match != Match::None) {
      matching_ = ch;
      return;
    }
  }
  switch (state_) {
    case State::Ground:
      if (ch == Escape) {
        state_ = State::Escape;
        altPrefix_ = false;
      } else {
        Emit(KeystrokeForCharacter(ch));
      }
      return;
    case State::Escape: FromEscape(ch); return;
    case State::Csi: FromCsi(ch); return;
    case State::Ss3: FromSs3(ch); return;
    case State::OldMouse: {
      oldMouse_.push_back(static_cast<int>(ch) - 32);
      if (oldMouse_.size() < 3) return;
      const std::vector<int> report = oldMouse_;
      Reset();
      EmitMouseButton(report[0], report[1], report[2], false);
      return;
    }
    case State::Discard:
      // The rest of an overlong sequence, up to and with its final character.
      if (ch >= 0x20 && ch <= 0x3F) return;
      Reset();
      if (ch >= 0x40 && ch <= 0x7E) return;
      Parse(ch, true);
      return;
  }
}

void KeyDecoder::FromEscape(char32_t ch) {
  if (ch == Escape) {
    // ESC ESC: an Alt prefix, as terminals send it for Alt with a key; a
    // third ESC: the first stands alone.
    if (altPrefix_) Emit(vpc::keys::Esc);
    altPrefix_ = true;
    return;
  }
  if (ch == '[') {
    state_ = State::Csi;
    parameters_.clear();
    return;
  }
  if (ch == 'O') {
    state_ = State::Ss3;
    ss3Digit_ = 0;
    return;
  }
  // ESC and a character: Alt with it.
  const bool doubled = altPrefix_;
  Reset();
  if (doubled) Emit(vpc::keys::Esc);
  if (uint16_t alt = AltKeystroke(ch)) {
    Emit(alt);
  } else {
    Emit(vpc::keys::Esc);
    Emit(KeystrokeForCharacter(ch));
  }
}

// ESC [ parameters final (xterm, rxvt and the Linux console).
void KeyDecoder::FromCsi(char32_t ch) {
  if (ch >= 0x20 && ch <= 0x3F) {
    parameters_ += ch;
    if (parameters_.size() + (altPrefix_ ? 3 : 2) > LongestSequence) state_ = State::Discard;
    return;  // parameters go on
  }
  const bool alt = altPrefix_;
  std::u32string text;
  text.swap(parameters_);
  Reset();
  if (ch < 0x40 || ch > 0x7E) {
    // Not a sequence after all: drop it and take the character by itself.
    Parse(ch, true);
    return;
  }
  if (ch == 'M' && text.empty()) {
    state_ = State::OldMouse;
    oldMouse_.clear();
    return;
  }
  std::vector<int> parameters;
  if ((ch == 'M' || ch == 'm') && !text.empty() && text[0] == '<') {
    if (ParseParameters(text.substr(1), parameters) && parameters.size() == 3)
      EmitMouseButton(parameters[0], parameters[1], parameters[2], ch == 'm');
    return;
  }
  if (!ParseParameters(text, parameters)) return;
  TerminalKey key{NamedKey::Up, 0, 0};
  if (alt) key.Modifiers |= AltModifier;
  if (parameters.size() >= 2) key.Modifiers |= ModifiersOfParameter(parameters[1]);
  bool known = false;
  switch (ch) {
    case 'Z':
      key.Key = NamedKey::BackTab;
      known = true;
      break;
    case '^':
    case '$':
    case '@':
      if (ch != '$') key.Modifiers |= CtrlModifier;
      if (ch != '^') key.Modifiers |= ShiftModifier;
      [[fallthrough]];
    case '~': known = !parameters.empty() && KeyOfTildeNumber(parameters[0], key); break;
    default: known = KeyOfLetter(ch, key) || KeyOfLowerLetter(ch, key); break;
  }
  if (known) Emit(KeystrokeFor(key));
}

// ESC O final, with an optional modifier digit in front of the final.
void KeyDecoder::FromSs3(char32_t ch) {
  if (ss3Digit_ == 0 && IsDigit(ch)) {
    ss3Digit_ = ch;
    return;  // the final follows
  }
  TerminalKey key{NamedKey::Up, 0, 0};
  if (altPrefix_) key.Modifiers |= AltModifier;
  if (ss3Digit_ != 0) key.Modifiers |= ModifiersOfParameter(static_cast<int>(ss3Digit_ - '0'));
  Reset();
  if (ch < 0x20 || ch == 0x7F) {
    // A control character breaks the sequence off and stands for itself.
    Parse(ch, true);
  } else if (KeyOfLetter(ch, key)) {
    Emit(KeystrokeFor(key));
  } else if (KeyOfLowerLetter(ch, key)) {
    key.Modifiers |= CtrlModifier;  // rxvt's Ctrl+arrows
    Emit(KeystrokeFor(key));
  } else if (ch == 'M') {
    Emit(vpc::keys::Enter);
  } else if (ch >= 'j' && ch <= 'y') {
    // The numeric keypad in application mode: * + , - . / and 0 to 9.
    Emit(KeystrokeForCharacter(ch - 0x40));
  } else if (ch == 'X') {
    Emit(KeystrokeForCharacter('='));
  }
}

KeyDecoder::Match KeyDecoder::MatchDescribed(const std::u32string& text, TerminalKey* key) const {
  bool whole = false, prefix = false;
  for (size_t index = 0; index < described_.Count(); ++index) {
    const std::string_view bytes = described_.Bytes(index);
    if (bytes.size() < text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < text.size() && same; ++i)
      same = static_cast<unsigned char>(bytes[i]) == text[i];
    if (!same) continue;
    if (bytes.size() > text.size()) {
      prefix = true;
    } else if (!whole) {
      whole = true;
      *key = described_.Key(index);
    }
  }
  if (whole) return prefix ? Match::WholeAndPrefix : Match::Whole;
  return prefix ? Match::Prefix : Match::None;
}

void KeyDecoder::Unmatch() {
  std::u32string characters;
  characters.swap(matching_);
  Parse(characters[0], false);
  for (size_t i = 1; i < characters.size(); ++i) Character(characters[i]);
}

void KeyDecoder::EndOfInput() {
  if (!matching_.empty()) {
    TerminalKey key;
    Match match = MatchDescribed(matching_, &key);
    if (match == Match::Whole || match == Match::WholeAndPrefix) {
      matching_.clear();
      EmitKey(key);
    } else {
      // What was held for a longer sequence is read by itself, to the end.
      std::u32string characters;
      characters.swap(matching_);
      for (char32_t ch : characters) Parse(ch, false);
    }
  }
  utf8Left_ = 0;
  switch (state_) {
    case State::Escape:
      if (altPrefix_) Emit(vpc::keys::Esc);
      Emit(vpc::keys::Esc);
      break;
    case State::Ss3:
      if (ss3Digit_ == 0) {
        if (altPrefix_) Emit(vpc::keys::Esc);
        Emit(vpc::keys::Alt('O'));
      }
      break;
    default:
      // Any other unfinished sequence is dropped.
      break;
  }
  Reset();
}

bool KeyDecoder::Pending() const {
  return utf8Left_ > 0 || !matching_.empty() ||
         (state_ != State::Ground && state_ != State::Discard);
}

std::vector<DecodedInput> KeyDecoder::Take() {
  std::vector<DecodedInput> taken;
  taken.swap(decoded_);
  return taken;
}

std::vector<uint16_t> KeyDecoder::TakeKeystrokes() {
  std::vector<uint16_t> keystrokes;
  for (const DecodedInput& input : Take()) {
    if (input.Type == DecodedInput::Kind::Keystroke) keystrokes.push_back(input.Keystroke);
  }
  return keystrokes;
}

void KeyDecoder::Emit(uint16_t keystroke) {
  if (keystroke != 0) decoded_.push_back({DecodedInput::Kind::Keystroke, keystroke});
}

void KeyDecoder::EmitMouse(MouseReport report) {
  if (report.Column < 1 || report.Line < 1) return;
  DecodedInput input;
  input.Type = DecodedInput::Kind::Mouse;
  input.Mouse = report;
  decoded_.push_back(input);
}

void KeyDecoder::EmitMouseButton(int button, int column, int line, bool released) {
  constexpr int Motion = 32, Wheel = 64, Extra = 128;
  if (button & (Motion | Extra)) return;
  if (button & Wheel) {
    // Wheel buttons 4 and 5 (66 and 67, sideways) move nothing here.
    if ((button & 3) < 2 && !released)
      EmitMouse({(button & 1) ? MouseReport::Action::WheelDown : MouseReport::Action::WheelUp, 0,
                 column, line});
    return;
  }
  // Button 3 is the old reports' release, which does not say of which button.
  const uint8_t which = static_cast<uint8_t>(button & 3);
  EmitMouse({released || which == 3 ? MouseReport::Action::Release : MouseReport::Action::Press,
             which, column, line});
}

void KeyDecoder::EmitKey(TerminalKey key) {
  // A described key after an ESC: the key with Alt.
  if (state_ == State::Escape) key.Modifiers |= AltModifier;
  Reset();
  Emit(KeystrokeFor(key));
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  oldMouse_.clear();
  altPrefix_ = false;
  parameters_.clear();
  ss3Digit_ = 0;
}

}  // namespace term
