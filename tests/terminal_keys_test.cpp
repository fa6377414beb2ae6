// Terminal input turned into BIOS keystrokes: keys the terminal library
// names, characters, and the escape sequences put together by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/logic/keys.h"
#include "host/terminal/logic/terminal_description.h"

namespace {

using term::AltModifier;
using term::CtrlModifier;
using term::KeyDecoder;
using term::NamedKey;
using term::ShiftModifier;
using term::TerminalKey;

// Takes whole code points, so UTF-8 plays no part here; DecodeBytes covers that. Each call starts
// with a new decoder, so a half-read sequence in one case cannot spill into the next.
std::vector<uint16_t> Decode(const std::u32string& input) {
  KeyDecoder decoder;
  for (char32_t ch : input) decoder.Character(ch);
  // Settles what is still open: a lone Esc becomes a keystroke here, and an unfinished sequence is
  // dropped. Without this call the "bare Esc" case would come back empty.
  decoder.EndOfInput();
  return decoder.TakeKeystrokes();
}

struct SequenceCase {
  const char* Name;
  std::u32string Input;
  // High byte the scan code, low byte the character: 0x1E61 is scan code 1E with "a" (61). Keys
  // without a character have a low byte of 0, as Up (0x4800); characters typed by no key of their
  // own have a high byte of 0, as é (0x0082).
  std::vector<uint16_t> Keystrokes;
};

// Covers the decoder's choices after an ESC: part of a sequence, an Alt prefix, or the Esc key
// itself. Where the character after it has no Alt keystroke, as the comma, both come out as
// separate keys.
TEST(TerminalKeys, SequencesAndCharactersMakeBiosKeystrokes) {
  // The number after the semicolon is 1 plus the modifier bits (Shift 1, Alt 2, Ctrl 4): in ESC [
  // 1;5 D it is 5, so Ctrl, giving 0x7300; in ESC [ 21;3 ~ it is 3, so Alt, giving 0x7100. Some
  // literals are split after \x1b because a hex escape takes in every hex digit that follows:
  // \x1b1 would be one character, not ESC and "1".
  const std::vector<SequenceCase> cases = {
      {"bare Esc", U"\x1b", {0x011B}},
      {"two Esc", U"\x1b\x1b", {0x011B, 0x011B}},
      {"Alt+R", U"\x1br", {0x1300}},
      {"Alt+G capital", U"\x1bG", {0x2200}},
      {"Alt+B",
       U"\x1b"
       U"b",
       {0x3000}},
      {"Alt+1",
       U"\x1b"
       U"1",
       {0x7800}},
      {"Alt+0",
       U"\x1b"
       U"0",
       {0x8100}},
      {"Esc then comma", U"\x1b,", {0x011B, 0x332C}},
      {"Ctrl+Left", U"\x1b[1;5D", {0x7300}},
      {"Ctrl+Right", U"\x1b[1;5C", {0x7400}},
      {"Ctrl+Home", U"\x1b[1;5H", {0x7700}},
      {"Ctrl+End", U"\x1b[1;5F", {0x7500}},
      {"rxvt Ctrl+Left", U"\x1bOd", {0x7300}},
      {"rxvt Ctrl+End", U"\x1b[8^", {0x7500}},
      {"Shift+Up is Up", U"\x1b[1;2A", {0x4800}},
      {"SS3 Down", U"\x1bOB", {0x5000}},
      {"CSI Left", U"\x1b[D", {0x4B00}},
      {"Home and End", U"\x1b[H\x1b[F\x1b[1~\x1b[4~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"PgUp PgDn Ins Del", U"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0x4900, 0x5100, 0x5200, 0x5300}},
      {"F1 both ways", U"\x1bOP\x1b[11~", {0x3B00, 0x3B00}},
      {"F10", U"\x1b[21~", {0x4400}},
      {"Alt+F10", U"\x1b[21;3~", {0x7100}},
      {"Shift+F1", U"\x1b[1;2P", {0x5400}},
      {"F12", U"\x1b[24~", {0x8600}},
      {"Shift+Tab", U"\x1b[Z", {0x0F00}},
      {"Alt+Left as ESC ESC", U"\x1b\x1b[D", {0x9B00}},
      {"keypad Enter and digit", U"\x1bOM\x1bOq", {0x1C0D, 0x0231}},
      {"sequence then text", U"\x1b[Ax", {0x4800, 0x2D78}},
      {"terminal replies ignored", U"\x1b[?1;2c\x1b[I", {}},
      {"unfinished sequence dropped", U"\x1b[1;5", {}},
      {"ESC O alone is Alt+O", U"\x1bO", {0x1800}},
      {"control character breaks a sequence", U"\x1b[1\x03", {0x2E03}},
      {"Enter Tab Backspace", U"\r\t\x7f\x08", {0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
      {"letters and digits", U"aA1 ", {0x1E61, 0x1E41, 0x0231, 0x3920}},
      {"Ctrl+A and Ctrl+Z", U"\x01\x1a", {0x1E01, 0x2C1A}},
      {"code page 437 letters", U"é½", {0x0082, 0x00AB}},
      {"CP437 pictures", U"☺⌂", {0x0001, 0x007F}},
      {"no CP437 form", U"€", {}},
  };
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(Decode(c.Input), c.Keystrokes) << c.Name;
  }
}

// The sequence is given up for its length, but its remaining characters are still swallowed up to
// the final "~". Otherwise the left-over digits would be typed as 0x0231 before the "a".
TEST(TerminalKeys, AnOverlongSequenceIsDropped) {
  std::u32string input = U"\x1b[";
  input += std::u32string(40, U'1');
  input += U"~a";
  EXPECT_EQ(Decode(input), (std::vector<uint16_t>{0x1E61}));
}

// A key in the middle of a burst: whatever was left of an overlong
// sequence before it is over, and what follows it is typed.
TEST(TerminalKeys, AKeyEndsTheRestOfAnOverlongSequence) {
  KeyDecoder decoder;
  // ESC [ and twelve times "1;" make 26 characters with no final one, so the decoder is still
  // skipping when the next ESC arrives.
  std::u32string overlong = U"\x1b[";
  for (int i = 0; i < 12; ++i) overlong += U"1;";
  for (char32_t ch : overlong + U"\x1b[A12x3") decoder.Character(ch);
  decoder.EndOfInput();
  // Up, then 1, 2, x and 3. Had the skipping gone on after ESC [ A, "12x" would have been
  // swallowed as the tail of the old sequence, with x as its end.
  EXPECT_EQ(decoder.TakeKeystrokes(),
            (std::vector<uint16_t>{0x4800, 0x0231, 0x0332, 0x2D78, 0x0433}));
}

// One ESC may be the key or the start of a sequence, and the decoder cannot tell which by itself.
// The caller sees Pending, waits for more, and calls EndOfInput when nothing follows.
TEST(TerminalKeys, EscStaysPendingUntilTheInputEnds) {
  KeyDecoder decoder;
  decoder.Character(0x1B);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(decoder.TakeKeystrokes().empty());
  decoder.EndOfInput();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.TakeKeystrokes(), (std::vector<uint16_t>{0x011B}));
}

struct NamedCase {
  TerminalKey Key;
  // 0 means that the key has no BIOS keystroke, as F13 in the last row.
  uint16_t Keystroke;
};

TEST(TerminalKeys, NamedKeysWithModifiers) {
  // F1 to F10 have consecutive scan codes within each modifier: plain from 3B, Shift from 54, Ctrl
  // from 5E, Alt from 68. Ctrl+F10 is thus 5E + 9 = 67. F11 and F12 lie outside these runs, from
  // 85 on. Shift changes nothing on Home.
  const std::vector<NamedCase> cases = {
      {{NamedKey::Up}, 0x4800},
      {{NamedKey::Down}, 0x5000},
      {{NamedKey::Left}, 0x4B00},
      {{NamedKey::Right}, 0x4D00},
      {{NamedKey::Left, CtrlModifier}, 0x7300},
      {{NamedKey::Right, CtrlModifier}, 0x7400},
      {{NamedKey::Home, CtrlModifier}, 0x7700},
      {{NamedKey::End, CtrlModifier}, 0x7500},
      {{NamedKey::Home, ShiftModifier}, 0x4700},
      {{NamedKey::PageUp}, 0x4900},
      {{NamedKey::PageDown}, 0x5100},
      {{NamedKey::Insert}, 0x5200},
      {{NamedKey::Delete}, 0x5300},
      {{NamedKey::Backspace}, 0x0E08},
      {{NamedKey::Enter}, 0x1C0D},
      {{NamedKey::BackTab}, 0x0F00},
      {{NamedKey::Function, 0, 1}, 0x3B00},
      {{NamedKey::Function, 0, 10}, 0x4400},
      {{NamedKey::Function, 0, 11}, 0x8500},
      {{NamedKey::Function, ShiftModifier, 1}, 0x5400},
      {{NamedKey::Function, CtrlModifier, 10}, 0x6700},
      {{NamedKey::Function, AltModifier, 10}, 0x7100},
      {{NamedKey::Function, CtrlModifier, 12}, 0x8A00},
      {{NamedKey::Function, 0, 13}, 0},
  };
  for (const NamedCase& c : cases) {
    EXPECT_EQ(term::KeystrokeFor(c.Key), c.Keystroke)
        << "key " << static_cast<int>(c.Key.Key) << " modifiers " << int{c.Key.Modifiers}
        << " number " << c.Key.Number;
  }
}

// The decoder is the caller's, so that it can be one made with described sequences. The input ends
// after these bytes; a test that cuts a character across reads has to call Bytes itself.
std::vector<uint16_t> DecodeBytes(KeyDecoder& decoder, const std::string& bytes) {
  decoder.Bytes(bytes.data(), bytes.size());
  decoder.EndOfInput();
  return decoder.TakeKeystrokes();
}

// UTF-8 bytes as the terminal sends them: characters of one to four bytes,
// cut across reads too; what is no character is dropped, an overlong ESC
// above all, and the byte that breaks a character off is read afresh.
TEST(TerminalKeys, Utf8Bytes) {
  // In "overlong ESC" both bytes C0 9B go, so "[" and "A" are typed as text instead of making an
  // Up key. In "cut short by ESC" only E2 98 go, and the ESC still begins the Down sequence.
  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<uint16_t> Keystrokes;
  } cases[] = {
      {"ASCII", "a1", {0x1E61, 0x0231}},
      {"two bytes", "\xc3\xa9", {0x0082}},
      {"three bytes", "\xe2\x98\xba\xe2\x8c\x82", {0x0001, 0x007F}},
      {"four bytes, no CP437 form", "\xf0\x9f\x98\x80x", {0x2D78}},
      {"overlong ESC", "\xc0\x9b[A", {0x1A5B, 0x1E41}},
      {"surrogate", "\xed\xa0\x80x", {0x2D78}},
      {"stray continuation", "\x80\xbfx", {0x2D78}},
      {"cut short by ASCII", "\xc3x", {0x2D78}},
      {"cut short by ESC", "\xe2\x98\x1b[B", {0x5000}},
      {"in an Alt prefix", "\x1b\xc3\xa9", {0x011B, 0x0082}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(DecodeBytes(decoder, c.Bytes), c.Keystrokes) << c.Name;
  }
  KeyDecoder decoder;
  decoder.Bytes("\xc3", 1);
  EXPECT_TRUE(decoder.Pending()) << "a character's first byte waits for the rest";
  decoder.Bytes("\xa9", 1);
  // No EndOfInput was needed: a character is ready as soon as its last byte is in.
  EXPECT_EQ(decoder.TakeKeystrokes(), (std::vector<uint16_t>{0x0082}));
}

// The sequences of the terminal's description come first: keys no xterm
// sends (the Linux console's function keys, vt52's arrows), keys whose
// sequence reads otherwise (a described ESC [ 1 ~ as End), Alt as an ESC
// in front; a sequence that starts like a described one but goes
// elsewhere is read as terminals send it.
TEST(TerminalKeys, DescribedSequences) {
  // The rows clash on purpose. ESC [ [ is whole in itself and also the start of ESC [ [ A; ESC A
  // would otherwise be Alt+A. The entries for "x" and for ESC C3 must have no effect, or typed
  // text and UTF-8 characters would turn into arrow keys.
  const std::vector<term::KeySequence> described = {
      {"\x1b[[A", {NamedKey::Function, 0, 1}},
      {"\x1b[[E", {NamedKey::Function, 0, 5}},
      {"\x1b"
       "A",
       {NamedKey::Up}},
      {"\x1b[1~", {NamedKey::End}},
      {"\x1b[[", {NamedKey::Home}},
      {"\x08", {NamedKey::Backspace}},
      {"x", {NamedKey::Up}},
      {"\x1b\xc3", {NamedKey::Down}},
  };
  // In "a whole sequence that could go on", ESC [ [ is held back in case an A or E follows. The
  // next byte is an ESC, so Home (0x4700) comes out, and that ESC is read afresh as the start of
  // F1 (0x3B00).
  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<uint16_t> Keystrokes;
  } cases[] = {
      {"console F1 and F5", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"vt52 Up",
       "\x1b"
       "A",
       {0x4800}},
      {"described over the usual reading", "\x1b[1~", {0x4F00}},
      {"Alt with a described key", "\x1b\x1b[[A", {0x6800}},
      {"Alt with vt52 Up",
       "\x1b\x1b"
       "A",
       {0x9800}},
      {"not the described one after all", "\x1b[5~", {0x4900}},
      {"usual keys", "\x1b[B\x1bOB\x1b[1;5D", {0x5000, 0x5000, 0x7300}},
      {"a whole sequence that could go on", "\x1b[[\x1b[[A", {0x4700, 0x3B00}},
      {"a whole sequence, then the input ends", "\x1b[[", {0x4700}},
      {"a control character", "\x08", {0x0E08}},
      {"printable and 8-bit sequences are not taken", "x\x1b\xc3\xa9", {0x2D78, 0x011B, 0x0082}},
      {"Esc alone", "\x1b", {0x011B}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(described);
    EXPECT_EQ(DecodeBytes(decoder, c.Bytes), c.Keystrokes) << c.Name;
  }
  KeyDecoder decoder(described);
  decoder.Bytes("\x1b[", 2);
  EXPECT_TRUE(decoder.Pending()) << "a described sequence's start waits for the rest";
}

// Mouse reports come out beside the keys, in order; reports the front end
// has no use for (motion, the extra buttons) and broken ones are dropped.
TEST(TerminalKeys, MouseReports) {
  using term::DecodedInput;
  using term::MouseReport;
  using Action = MouseReport::Action;
  // Column and line count from 1, as in the reports. The wheel rows pass button 0, since the
  // action already tells the direction.
  const auto mouse = [](Action what, uint8_t button, int column, int line) {
    DecodedInput input;
    input.Type = DecodedInput::Kind::Mouse;
    input.Mouse = {what, button, column, line};
    return input;
  };
  const auto key = [](uint16_t keystroke) {
    return DecodedInput{DecodedInput::Kind::Keystroke, keystroke, {}};
  };
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<DecodedInput> Decoded;
  };
  // The first number holds the button in its low two bits, plus 4 for Shift, 8 for Alt, 16 for
  // Ctrl, 32 for motion and 64 for the wheel: 28 is 4 + 8 + 16, so the left button. A final "M" is
  // a press, "m" a release. The old form sends three bytes, each 32 too high: "a" is 97, so 65,
  // wheel down. Its A0 and 90 give 128 and 112, so they must not be read as UTF-8. Its release is
  // button 3, which does not tell which button it was.
  const std::vector<Case> cases = {
      {"a left click",
       "\x1b[<0;12;5M\x1b[<0;12;5m",
       {mouse(Action::Press, 0, 12, 5), mouse(Action::Release, 0, 12, 5)}},
      {"a right click far out",
       "\x1b[<2;300;120M\x1b[<2;300;120m",
       {mouse(Action::Press, 2, 300, 120), mouse(Action::Release, 2, 300, 120)}},
      {"the middle button", "\x1b[<1;3;4M", {mouse(Action::Press, 1, 3, 4)}},
      {"with Shift, Alt and Ctrl", "\x1b[<28;3;4M", {mouse(Action::Press, 0, 3, 4)}},
      {"the wheel",
       "\x1b[<64;1;1M\x1b[<65;2;2M",
       {mouse(Action::WheelUp, 0, 1, 1), mouse(Action::WheelDown, 0, 2, 2)}},
      {"sideways wheel, motion and extra buttons",
       "\x1b[<66;1;1M\x1b[<32;1;1M\x1b[<35;1;1M\x1b[<128;1;1M",
       {}},
      {"among keys",
       "a\x1b[<0;1;2M\x1b[B",
       {key(0x1E61), mouse(Action::Press, 0, 1, 2), key(0x5000)}},
      {"broken reports", "\x1b[<0;1M\x1b[<0;1;2;3M\x1b[<0;;1M\x1b[<0;0;5M\x1b[<0;5;2000M", {}},
      {"the old form",
       "\x1b[M !\"\x1b[M#!\"\x1b[Ma!\"",
       {mouse(Action::Press, 0, 1, 2), mouse(Action::Release, 3, 1, 2),
        mouse(Action::WheelDown, 0, 1, 2)}},
      {"the old form's bytes beyond ASCII",
       "\x1b[M\"\xa0\x90x",
       {mouse(Action::Press, 2, 128, 112), key(0x2D78)}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    decoder.Bytes(c.Bytes.data(), c.Bytes.size());
    decoder.EndOfInput();
    // Take gives keys and mouse reports in one list, so the order between them is checked too.
    EXPECT_EQ(decoder.Take(), c.Decoded) << c.Name;
  }
  KeyDecoder decoder;
  // Only the button byte has come; the column and line bytes are still due. After EndOfInput the
  // "x" must be typed, not taken for the column.
  decoder.Bytes("\x1b[M ", 4);
  EXPECT_TRUE(decoder.Pending()) << "an old report waits for its bytes";
  decoder.EndOfInput();
  decoder.Bytes("x", 1);
  EXPECT_EQ(decoder.TakeKeystrokes(), (std::vector<uint16_t>{0x2D78}))
      << "a report cut short is dropped";
}

// The reports go on where the terminal's description says that it reports
// the mouse, unless TOLKAR_MOUSE says off.
TEST(TerminalKeys, MouseReportsWhereTheTerminalHasThem) {
  // The second description has no mouse string, and a null setting does not turn the reports on
  // there. Where the string is present, "off" counts in capitals too.
  term::TerminalDescription with, without;
  with.SetString(term::Capability::KeyMouse, "\x1b[<");
  EXPECT_TRUE(term::UsesMouseReports(with, nullptr));
  EXPECT_TRUE(term::UsesMouseReports(with, ""));
  EXPECT_TRUE(term::UsesMouseReports(with, "on"));
  EXPECT_FALSE(term::UsesMouseReports(with, "off"));
  EXPECT_FALSE(term::UsesMouseReports(with, "OFF"));
  EXPECT_FALSE(term::UsesMouseReports(without, nullptr));
}

}  // namespace
