// The terminal front end's key decoder, fed the terminal's input bytes
// (UTF-8 characters and key sequences, those of a terminal description
// among them) and ends of input bursts.
//
// The first byte's low bit chooses how the rest is read:
// - 0, a raw stream of input bytes, but 0xFE (never in UTF-8) ends a burst.
//   Checked: no result is 0; no burst leaves anything pending; no input
//   gives more keystrokes than it had bytes; after a burst end, ASCII
//   characters other than ESC stand for themselves at once (a character
//   of several bytes cut short included); and after any stream the decoder
//   still reads what terminals send.
// - 1, keys: each pair of bytes is a key or a mouse report that an
//   independent encoder sends as a terminal would (xterm sequences, the
//   description's sequences, characters in UTF-8, Alt as an ESC in front,
//   mouse reports in SGR's form and the old one, bursts ended where a
//   terminal ends them); the decoder must give back exactly the keystrokes
//   and mouse reports of those, in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "host/terminal/logic/keys.h"
#include "host/vpc/virtual_pc.h"

namespace {

using term::KeyDecoder;
using term::NamedKey;
using term::TerminalKey;

constexpr char32_t Esc = 0x1B;
constexpr uint8_t BurstEnd = 0xFE;

// A description's key sequences that no xterm sends (the Linux console's
// F1 to F5), and some that read the same either way.
const std::vector<term::KeySequence>& Described() {
  static const std::vector<term::KeySequence> described = {
      {"\x1b[[A", {NamedKey::Function, 0, 1}}, {"\x1b[[B", {NamedKey::Function, 0, 2}},
      {"\x1b[[C", {NamedKey::Function, 0, 3}}, {"\x1b[[D", {NamedKey::Function, 0, 4}},
      {"\x1b[[E", {NamedKey::Function, 0, 5}}, {"\x1b[4~", {NamedKey::End}},
      {"\x1bOM", {NamedKey::Enter}},           {"\x7f", {NamedKey::Backspace}},
  };
  return described;
}

std::string Utf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// The decoder, with the counts that bound its output.
struct Parser {
  KeyDecoder decoder{Described()};
  size_t fed = 0;
  size_t taken = 0;
  std::vector<uint16_t> keystrokes;
  std::vector<term::DecodedInput> decoded;  // keystrokes and mouse reports

  // The keystrokes decoded since the last look (mouse reports are kept in
  // `decoded` alone).
  std::vector<uint16_t> Take() {
    std::vector<uint16_t> got;
    for (const term::DecodedInput& input : decoder.Take()) {
      if (input.Type == term::DecodedInput::Kind::Keystroke) {
        FUZZ_CHECK(input.Keystroke != 0);
        got.push_back(input.Keystroke);
      } else {
        // A report takes six bytes at least, and names a cell.
        FUZZ_CHECK(input.Mouse.Column >= 1 && input.Mouse.Line >= 1);
        taken += 5;
      }
      decoded.push_back(input);
      ++taken;
    }
    FUZZ_CHECK(taken <= fed);
    keystrokes.insert(keystrokes.end(), got.begin(), got.end());
    return got;
  }
  void Bytes(const std::string& bytes) {
    fed += bytes.size();
    decoder.Bytes(bytes.data(), bytes.size());
  }
  void EndOfInput() {
    decoder.EndOfInput();
    FUZZ_CHECK(!decoder.Pending());
  }
};

void RawStream(const uint8_t* data, size_t size) {
  Parser parser;
  bool clean = true;  // nothing pending: no ESC since the last burst end
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b == BurstEnd) {
      parser.EndOfInput();
      parser.Take();
      clean = true;
      continue;
    }
    parser.Bytes(std::string(1, static_cast<char>(b)));
    std::vector<uint16_t> got = parser.Take();
    if (b == Esc) clean = false;
    if (clean && b < 0x80) {
      uint16_t expected = term::KeystrokeForCharacter(b);
      FUZZ_CHECK(got.size() == (expected != 0 ? 1u : 0u));
      FUZZ_CHECK(got.empty() || got[0] == expected);
    } else if (clean) {
      FUZZ_CHECK(got.size() <= 1);
    }
  }
  parser.EndOfInput();
  parser.Take();

  // Whatever came before, the parser reads these as a terminal means them.
  const struct {
    std::u32string Sent;
    uint16_t Keystroke;
  } probes[] = {
      {U"\x1b[A", vpc::keys::Up},
      {U"x", vpc::keys::ForChar('x')},
      {U"\x1b", vpc::keys::Esc},
      {U"\x1b[1;5C", vpc::keys::CtrlRight},
      {U"\x1b[[E", vpc::keys::Extended(0x3F)},
      {U"\u00e9", vpc::keys::Char(0x82)},
  };
  for (const auto& probe : probes) {
    for (char32_t ch : probe.Sent) parser.Bytes(Utf8(ch));
    parser.EndOfInput();
    std::vector<uint16_t> got = parser.Take();
    FUZZ_CHECK(got.size() == 1 && got[0] == probe.Keystroke);
  }
  parser.decoded.clear();
  parser.Bytes("\x1b[<2;3;4M");
  parser.EndOfInput();
  parser.Take();
  const term::MouseReport press{term::MouseReport::Action::Press, 2, 3, 4};
  FUZZ_CHECK(parser.decoded.size() == 1 && parser.decoded[0].Mouse == press);
}

// --- Keys sent as a terminal sends them.

struct Sent {
  std::u32string Characters;
  std::string Bytes;  // sent as they are instead of Characters (the old mouse reports)
  bool EndsBurst = false;
  uint16_t Expected = 0;                   // 0: no keystroke
  std::optional<term::MouseReport> Mouse;  // a mouse report instead
};

// A mouse report as terminals send it: SGR's, or the old form's three
// bytes (a release there does not say which button).
Sent MouseSent(uint8_t b) {
  using Action = term::MouseReport::Action;
  Sent sent;
  const Action what = static_cast<Action>(b % 4);
  const uint8_t button = what == Action::Press || what == Action::Release ? b / 4 % 3 : 0;
  const int column = 1 + b * 7 % 300, line = 1 + b * 3 % 100;
  int code = what == Action::WheelUp ? 64 : what == Action::WheelDown ? 65 : button;
  const bool old = (b & 0x80) != 0 && column <= 223 && line <= 223 && what != Action::Release;
  if (old) {
    sent.Bytes = std::string("\x1b[M") + static_cast<char>(32 + code) +
                 static_cast<char>(32 + column) + static_cast<char>(32 + line);
  } else {
    std::string text = "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
                       std::to_string(line) + (what == Action::Release ? "m" : "M");
    sent.Characters.assign(text.begin(), text.end());
  }
  sent.Mouse = term::MouseReport{what, button, column, line};
  return sent;
}

std::u32string Number(int n) {
  std::u32string text;
  for (char ch : std::to_string(n)) text += static_cast<char32_t>(ch);
  return text;
}

// xterm's CSI form of a key with modifiers: "ESC [ n ; m final" or, without
// modifiers, "ESC [ n final" (n left out where it is 1 and final a letter).
std::u32string Csi(int n, uint8_t modifiers, char32_t final) {
  std::u32string text = U"\x1b[";
  bool letter = final != U'~';
  if (modifiers != 0) {
    text += Number(n) + U";" + Number(modifiers + 1);
  } else if (!letter || n != 1) {
    text += Number(n);
  }
  return text + final;
}

char32_t LetterFinal(NamedKey key) {
  switch (key) {
    case NamedKey::Up: return U'A';
    case NamedKey::Down: return U'B';
    case NamedKey::Right: return U'C';
    case NamedKey::Left: return U'D';
    case NamedKey::Home: return U'H';
    case NamedKey::End: return U'F';
    default: return 0;
  }
}

int TildeNumber(NamedKey key) {
  switch (key) {
    case NamedKey::Insert: return 2;
    case NamedKey::Delete: return 3;
    case NamedKey::PageUp: return 5;
    case NamedKey::PageDown: return 6;
    default: return 0;
  }
}

int FunctionTildeNumber(int number) {
  constexpr int numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  return numbers[number - 1];
}

Sent Encode(uint8_t kind, uint8_t b) {
  Sent sent;
  switch (kind % 10) {
    case 0: {  // a printable character
      char32_t ch = 0x20 + b % 95;
      sent.Characters = ch;
      sent.Expected = term::KeystrokeForCharacter(ch);
      break;
    }
    case 1: {  // cursor and editing keys in CSI form, Alt also as a second ESC
      TerminalKey key{static_cast<NamedKey>(b % 10), static_cast<uint8_t>(b / 10 % 8), 0};
      bool doubleEsc = (b & 0x80) != 0;
      char32_t final = LetterFinal(key.Key);
      sent.Characters = final != 0 ? Csi(1, key.Modifiers, final)
                                   : Csi(TildeNumber(key.Key), key.Modifiers, U'~');
      if (doubleEsc) {
        sent.Characters.insert(0, 1, Esc);
        key.Modifiers |= term::AltModifier;
      }
      sent.Expected = term::KeystrokeFor(key);
      break;
    }
    case 2: {  // SS3 form, as in the application cursor mode
      const char32_t finals[] = {U'A', U'B', U'C', U'D', U'H', U'F', U'P', U'Q', U'R', U'S'};
      char32_t final = finals[b % 10];
      TerminalKey key{NamedKey::Up, 0, 0};
      switch (final) {
        case U'A': key.Key = NamedKey::Up; break;
        case U'B': key.Key = NamedKey::Down; break;
        case U'C': key.Key = NamedKey::Right; break;
        case U'D': key.Key = NamedKey::Left; break;
        case U'H': key.Key = NamedKey::Home; break;
        case U'F': key.Key = NamedKey::End; break;
        default: key.Key = NamedKey::Function; key.Number = static_cast<int>(final - U'P') + 1;
      }
      sent.Characters = std::u32string(U"\x1bO") + final;
      sent.Expected = term::KeystrokeFor(key);
      break;
    }
    case 3: {  // function keys with modifiers
      TerminalKey key{NamedKey::Function, static_cast<uint8_t>(b / 12 % 8), b % 12 + 1};
      sent.Characters = key.Number <= 4
                            ? Csi(1, key.Modifiers, static_cast<char32_t>(U'P' + key.Number - 1))
                            : Csi(FunctionTildeNumber(key.Number), key.Modifiers, U'~');
      if (key.Number <= 4 && key.Modifiers == 0)
        sent.Characters = std::u32string(U"\x1bO") + static_cast<char32_t>(U'P' + key.Number - 1);
      sent.Expected = term::KeystrokeFor(key);
      break;
    }
    case 4: {  // Alt with a letter or a digit: ESC in front
      const std::u32string alphabet =
          U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      char32_t ch = alphabet[b % alphabet.size()];
      sent.Characters = std::u32string(1, Esc) + ch;
      sent.EndsBurst = ch == U'O';  // ESC O alone waits for a final otherwise
      if (ch >= U'0' && ch <= U'9')
        sent.Expected =
            vpc::keys::Extended(static_cast<uint8_t>(0x78 + (ch == U'0' ? 9 : ch - U'1')));
      else
        sent.Expected = vpc::keys::Alt(static_cast<char>(ch));
      break;
    }
    case 5: {  // control characters and DEL
      char32_t ch = b % 33;
      if (ch == 0x1B || ch == 0x20) ch = 0x7F;
      sent.Characters = ch;
      sent.Expected = term::KeystrokeForCharacter(ch);
      break;
    }
    case 6: {  // characters beyond ASCII: box drawing, Latin-1, Greek and others
      const char32_t bases[] = {0x80, 0x100, 0x390, 0x2200, 0x2500, 0x2580};
      char32_t ch = bases[b % 6] + b / 6;
      sent.Characters = ch;
      sent.Expected = term::KeystrokeForCharacter(ch);
      break;
    }
    case 7: {  // a key of the description, Alt as an ESC in front
      const term::KeySequence& described = Described()[b % Described().size()];
      TerminalKey key = described.Key;
      sent.Characters.assign(described.Bytes.begin(), described.Bytes.end());
      if (b & 0x80) {
        sent.Characters.insert(0, 1, Esc);
        key.Modifiers |= term::AltModifier;
      }
      sent.Expected = term::KeystrokeFor(key);
      break;
    }
    case 8: return MouseSent(b);
    default:  // Esc by itself: the burst ends after it
      sent.Characters = Esc;
      sent.EndsBurst = true;
      sent.Expected = vpc::keys::Esc;
      break;
  }
  return sent;
}

void KeysSent(const uint8_t* data, size_t size) {
  Parser parser;
  std::vector<term::DecodedInput> expected;
  for (size_t i = 0; i + 1 < size; i += 2) {
    Sent sent = Encode(data[i], data[i + 1]);
    parser.Bytes(sent.Bytes);
    for (char32_t ch : sent.Characters) parser.Bytes(Utf8(ch));
    // A key of its own burst, as typed keys come; the high bit of the kind
    // byte runs it on in the burst, as pasted or fast keys come.
    if (sent.EndsBurst || (data[i] & 0x80) == 0) parser.EndOfInput();
    if (sent.Mouse) {
      term::DecodedInput report;
      report.Type = term::DecodedInput::Kind::Mouse;
      report.Mouse = *sent.Mouse;
      expected.push_back(report);
    } else if (sent.Expected != 0) {
      expected.push_back({term::DecodedInput::Kind::Keystroke, sent.Expected, {}});
    }
  }
  parser.EndOfInput();
  parser.Take();
  FUZZ_CHECK(parser.decoded == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    KeysSent(data + 1, size - 1);
  else
    RawStream(data + 1, size - 1);
  return 0;
}
