// The keyboard layer as the dialogs meet it: which keys act, and which
// leave the previous code in place.
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/vpc/virtual_pc.h"
#include "tests/fixture.h"

namespace {

using namespace console;
namespace keys = vpc::keys;

// Feeds keystrokes to the virtual PC and checks what the keyboard layer leaves in its shared
// Keyboard record. ReadKeyCode takes one keystroke, sets KeyChar from it, and changes KeyCode only
// if the key has a code; the tests therefore plant a KeyCode first and look at both fields
// afterwards. The bodies go through Run, since the layer works inside the running program, and
// each keystroke is typed before it is read. The last test covers FlushKeys, which empties the
// queue without touching KeyCode.
class KeyboardTest : public testing_support::ProgramTest {};

TEST_F(KeyboardTest, StartsWithNoKey) {
  // Planted before the run, so that KeyNone inside it shows that starting the program resets the
  // code.
  Keyboard.KeyCode = KeyEsc;
  Run([] { EXPECT_EQ(Keyboard.KeyCode, KeyNone); });
}

// The keys that the dialogs act on, as a keyboard makes them (scan codes
// and all); each gives its code whatever came before.
TEST_F(KeyboardTest, TheKeysThatAct) {
  struct Case {
    const char* Name;
    uint16_t Keystroke;
    KeyType Code;
    uint8_t Char;  // the character, or an extended keystroke's scan code
  };
  // An extended keystroke's scan code can equal a character: Up gives 72, the code of 'H', and
  // Alt+B gives 48, the code of '0'. KeyChar alone cannot tell them apart, so KeyCode has to come
  // from the whole keystroke. The characters + - . and / have codes of their own, apart from
  // KeyPrintable.
  const std::vector<Case> cases = {
      {"Enter", keys::Enter, KeyEnter, 13},
      {"Esc", keys::Esc, KeyEsc, 27},
      {"Tab", keys::Tab, KeyTab, 9},
      {"Shift+Tab", keys::ShiftTab, KeyShiftTab, 15},
      {"Backspace", keys::Backspace, KeyBackspace, 8},
      {"Space", keys::Space, KeySpace, ' '},
      {"Up", keys::Up, KeyUp, 72},
      {"Down", keys::Down, KeyDown, 80},
      {"Left", keys::Left, KeyLeft, 75},
      {"Right", keys::Right, KeyRight, 77},
      {"Home", keys::Home, KeyHome, 71},
      {"End", keys::End, KeyEnd, 79},
      {"PgUp", keys::PgUp, KeyPgUp, 73},
      {"PgDn", keys::PgDn, KeyPgDn, 81},
      {"Ins", keys::Ins, KeyIns, 82},
      {"Del", keys::Del, KeyDel, 83},
      {"Ctrl+Left", keys::CtrlLeft, KeyCtrlLeft, 115},
      {"Ctrl+Right", keys::CtrlRight, KeyCtrlRight, 116},
      {"Ctrl+Home", keys::CtrlHome, KeyCtrlHome, 119},
      {"Ctrl+End", keys::CtrlEnd, KeyCtrlEnd, 117},
      {"F1", keys::F(1), KeyF1, 59},
      {"F5", keys::F(5), KeyF5, 63},
      {"F10", keys::F(10), KeyF10, 68},
      {"Alt+F10", keys::AltF10, KeyAltF10, 113},
      {"Alt+R", keys::Alt('R'), KeyAltR, 19},
      {"Alt+G", keys::Alt('G'), KeyAltG, 34},
      {"Alt+B is not a digit", keys::Alt('B'), KeyAltB, 48},
      {"small a", keys::ForChar('a'), KeyPrintable, 'a'},
      {"capital Z", keys::ForChar('Z'), KeyPrintable, 'Z'},
      {"small z", keys::ForChar('z'), KeyPrintable, 'z'},
      {"digit 0", keys::ForChar('0'), KeyDigit, '0'},
      {"digit 9", keys::ForChar('9'), KeyDigit, '9'},
      {"exclamation mark", keys::ForChar('!'), KeyPrintable, '!'},
      {"asterisk", keys::ForChar('*'), KeyPrintable, '*'},
      {"comma", keys::ForChar(','), KeyPrintable, ','},
      {"plus", keys::ForChar('+'), KeyPlus, '+'},
      {"minus", keys::ForChar('-'), KeyMinus, '-'},
      {"full stop", keys::ForChar('.'), KeyPeriod, '.'},
      {"slash", keys::ForChar('/'), KeySlash, '/'},
      {"colon", keys::ForChar(':'), KeyPrintable, ':'},
      {"tilde", keys::ForChar('~'), KeyPrintable, '~'},
      {"a character with the high bit", keys::Char(0x84), KeyPrintable, 0x84},
      {"character 254", keys::Char(254), KeyPrintable, 254},
  };
  Run([&] {
    for (const Case& c : cases) {
      // Three different starting codes, so a code merely left over cannot pass: Down would match
      // after KeyDown without being handled, but not after KeyNone or KeyEsc.
      for (KeyType before : {KeyNone, KeyDown, KeyEsc}) {
        SCOPED_TRACE(c.Name);
        Keyboard.KeyCode = before;
        machine.TypeKey(c.Keystroke);
        ReadKeyCode();
        EXPECT_EQ(Keyboard.KeyCode, c.Code);
        EXPECT_EQ(Keyboard.KeyChar, c.Char);
      }
    }
  });
}

// The keys without a code leave KeyCode as it was, so that the pick list
// repeats its last action; KeyChar still holds the keystroke.
TEST_F(KeyboardTest, TheKeysThatRepeatThePreviousOne) {
  struct Case {
    const char* Name;
    uint16_t Keystroke;
    uint8_t Char;
  };
  // Alt+A and Ctrl+A share scan code 1Eh, yet KeyChar is 30 for the first, which has no character,
  // and 1 for the second. Alt+1 gives 78h, the code of 'x', and must still not count as printable.
  // 255 lies just past 254, the highest character in the table above.
  const std::vector<Case> cases = {
      {"F11", keys::F(11), 133},
      {"F12", keys::F(12), 134},
      {"Shift+F1", keys::Extended(0x54), 0x54},
      {"Ctrl+F1", keys::Extended(0x5E), 0x5E},
      {"Alt+F1", keys::Extended(0x68), 0x68},
      {"Ctrl+PgUp", keys::Extended(0x84), 0x84},
      {"Alt+X", keys::Alt('X'), 45},
      {"Alt+A", keys::Alt('A'), 30},
      {"Alt+1", keys::Extended(0x78), 0x78},
      {"Ctrl+A", keys::Char(1, 0x1E), 1},
      {"Ctrl+Z", keys::Char(26, 0x2C), 26},
      {"Ctrl+Enter", keys::Char(10, 0x1C), 10},
      {"character 255", keys::Char(255), 255},
  };
  Run([&] {
    for (const Case& c : cases) {
      // KeyCode must come through unchanged from each of these, so a fixed fallback such as
      // KeyNone would fail.
      for (KeyType before : {KeyNone, KeyDown, KeyUp, KeyEnter, KeyPrintable}) {
        SCOPED_TRACE(c.Name);
        Keyboard.KeyCode = before;
        machine.TypeKey(c.Keystroke);
        ReadKeyCode();
        EXPECT_EQ(Keyboard.KeyCode, before);
        EXPECT_EQ(Keyboard.KeyChar, c.Char);
      }
    }
    // One after another: the code of the last key that had one.
    Keyboard.KeyCode = KeyNone;
    // Home sets KeyHome; the next three leave it while KeyChar goes from 71 to 133, 45 and 1.
    for (uint16_t keystroke : {keys::Home, keys::F(11), keys::Alt('X'), keys::Char(1, 0x1E)}) {
      machine.TypeKey(keystroke);
      ReadKeyCode();
    }
    EXPECT_EQ(Keyboard.KeyCode, KeyHome);
    EXPECT_EQ(Keyboard.KeyChar, 1);
  });
}

TEST_F(KeyboardTest, FlushKeysDropsWaitingKeystrokesAndKeepsTheCode) {
  Run([this] {
    Keyboard.KeyCode = KeyPgUp;
    Keyboard.KeyChar = 'q';
    // The clock shows whether FlushKeys waited: with nothing in the queue it must return at once
    // and leave both fields alone.
    uint64_t before = machine.Now();
    FlushKeys();
    EXPECT_EQ(Keyboard.KeyCode, KeyPgUp);
    EXPECT_EQ(Keyboard.KeyChar, 'q');
    EXPECT_EQ(machine.Now(), before);

    for (uint16_t keystroke : {keys::ForChar('x'), keys::Esc, keys::Down})
      machine.TypeKey(keystroke);
    Keyboard.KeyCode = KeyTab;
    // Esc and Down have codes of their own, so KeyTab surviving shows that the flush takes
    // keystrokes out without turning them into codes.
    FlushKeys();
    EXPECT_TRUE(machine.KeyboardRing().empty());
    EXPECT_EQ(Keyboard.KeyCode, KeyTab);
    EXPECT_EQ(Keyboard.KeyChar, 80);  // the scan code of Down, read last
  });
}

}  // namespace
