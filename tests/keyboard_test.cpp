#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/vpc/virtual_pc.h"
#include "tests/fixture.h"

namespace {

using namespace console;
namespace keys = vpc::keys;

static_assert(sizeof(KeyType) == 1);
static_assert(KeyNone == 0 && KeyF1 == 1 && KeyF10 == 10 && KeyEnter == 11 && KeyEsc == 22 &&
              KeyPrintable == 24 && KeyDigit == 25 && KeySpace == 26 && KeySlash == 34 &&
              KeyCtrlHome == 35 && KeyAltF10 == 40);

struct CodeRange {
  int From, To;
  KeyType Code;
};

// The characters that have a code; every other one leaves KeyCode alone.
const std::vector<CodeRange> CharacterCodes = {
    {8, 8, KeyBackspace},  {9, 9, KeyTab},        {13, 13, KeyEnter},   {27, 27, KeyEsc},
    {32, 32, KeySpace},    {33, 42, KeyPrintable}, {43, 43, KeyPlus},    {44, 44, KeyPrintable},
    {45, 45, KeyMinus},    {46, 46, KeyPeriod},    {47, 47, KeySlash},   {48, 57, KeyDigit},
    {58, 254, KeyPrintable},
};

// The scan codes of extended keystrokes that have a code.
const std::vector<CodeRange> ScanCodes = {
    {59, 59, KeyF1},         {60, 60, KeyF2},        {61, 61, KeyF3},       {62, 62, KeyF4},
    {63, 63, KeyF5},         {64, 64, KeyF6},        {65, 65, KeyF7},       {66, 66, KeyF8},
    {67, 67, KeyF9},         {68, 68, KeyF10},       {15, 15, KeyShiftTab}, {72, 72, KeyUp},
    {80, 80, KeyDown},       {77, 77, KeyRight},     {75, 75, KeyLeft},     {83, 83, KeyDel},
    {82, 82, KeyIns},        {71, 71, KeyHome},      {79, 79, KeyEnd},      {73, 73, KeyPgUp},
    {81, 81, KeyPgDn},       {115, 115, KeyCtrlLeft}, {116, 116, KeyCtrlRight},
    {119, 119, KeyCtrlHome}, {117, 117, KeyCtrlEnd}, {19, 19, KeyAltR},     {34, 34, KeyAltG},
    {48, 48, KeyAltB},       {113, 113, KeyAltF10},
};

KeyType CodeFor(const std::vector<CodeRange>& table, int value, KeyType unchanged) {
  for (const CodeRange& range : table)
    if (value >= range.From && value <= range.To) return range.Code;
  return unchanged;
}

class KeyboardTest : public testing_support::ProgramTest {};

TEST_F(KeyboardTest, StartsWithNoKey) {
  Keyboard.KeyCode = KeyEsc;
  Run([] { EXPECT_EQ(Keyboard.KeyCode, KeyNone); });
}

// Each run starts from a code that the other space cannot produce, so a
// keystroke that leaves KeyCode alone shows as that code.
TEST_F(KeyboardTest, EveryCharacterByTheTable) {
  Run([this] {
    for (int ch = 1; ch <= 255; ++ch) {
      Keyboard.KeyCode = KeyDown;
      machine.TypeKey(keys::Char(static_cast<uint8_t>(ch)));
      ReadKeyCode();
      EXPECT_EQ(Keyboard.KeyCode, CodeFor(CharacterCodes, ch, KeyDown)) << "character " << ch;
      EXPECT_EQ(Keyboard.KeyChar, ch);
    }
  });
}

TEST_F(KeyboardTest, EveryScanCodeByTheTable) {
  Run([this] {
    for (int scan = 0; scan <= 255; ++scan) {
      Keyboard.KeyCode = KeyEnter;
      machine.TypeKey(keys::Extended(static_cast<uint8_t>(scan)));
      ReadKeyCode();
      EXPECT_EQ(Keyboard.KeyCode, CodeFor(ScanCodes, scan, KeyEnter)) << "scan code " << scan;
      EXPECT_EQ(Keyboard.KeyChar, scan);
    }
  });
}

// Keystrokes as a keyboard makes them, scan codes and all, one after another.
TEST_F(KeyboardTest, KeystrokesInSequence) {
  struct Case {
    const char* Name;
    std::vector<uint16_t> Keystrokes;
    KeyType Code;
    uint8_t Char;
  };
  const std::vector<Case> cases = {
      {"small a", {keys::ForChar('a')}, KeyPrintable, 'a'},
      {"capital A", {keys::ForChar('A')}, KeyPrintable, 'A'},
      {"digit 7", {keys::ForChar('7')}, KeyDigit, '7'},
      {"comma", {keys::ForChar(',')}, KeyPrintable, ','},
      {"plus", {keys::ForChar('+')}, KeyPlus, '+'},
      {"minus", {keys::ForChar('-')}, KeyMinus, '-'},
      {"full stop", {keys::ForChar('.')}, KeyPeriod, '.'},
      {"slash", {keys::ForChar('/')}, KeySlash, '/'},
      {"Enter", {keys::Enter}, KeyEnter, 13},
      {"Esc", {keys::Esc}, KeyEsc, 27},
      {"Tab", {keys::Tab}, KeyTab, 9},
      {"Shift+Tab", {keys::ShiftTab}, KeyShiftTab, 15},
      {"F10", {keys::F(10)}, KeyF10, 68},
      {"Alt+F10", {keys::AltF10}, KeyAltF10, 113},
      {"Alt+B is not a digit", {keys::Alt('B')}, KeyAltB, 48},
      {"Ctrl+A after Down", {keys::Down, keys::Char(1, 0x1E)}, KeyDown, 1},
      {"character 255 after Up", {keys::Up, keys::Char(255)}, KeyUp, 255},
      {"Alt+X after Esc", {keys::Esc, keys::Alt('X')}, KeyEsc, 45},
      {"F11 after Home", {keys::Home, keys::F(11)}, KeyHome, 133},
      {"Home after F11", {keys::F(11), keys::Home}, KeyHome, 71},
  };
  Run([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Name);
      Keyboard.KeyCode = KeyNone;
      for (uint16_t keystroke : c.Keystrokes) {
        machine.TypeKey(keystroke);
        ReadKeyCode();
      }
      EXPECT_EQ(Keyboard.KeyCode, c.Code);
      EXPECT_EQ(Keyboard.KeyChar, c.Char);
    }
  });
}

TEST_F(KeyboardTest, FlushKeysDropsWaitingKeystrokesAndKeepsTheCode) {
  Run([this] {
    Keyboard.KeyCode = KeyPgUp;
    Keyboard.KeyChar = 'q';
    uint64_t before = machine.Now();
    FlushKeys();
    EXPECT_EQ(Keyboard.KeyCode, KeyPgUp);
    EXPECT_EQ(Keyboard.KeyChar, 'q');
    EXPECT_EQ(machine.Now(), before);

    for (uint16_t keystroke : {keys::ForChar('x'), keys::Esc, keys::Down}) machine.TypeKey(keystroke);
    Keyboard.KeyCode = KeyTab;
    FlushKeys();
    EXPECT_TRUE(machine.KeyboardRing().empty());
    EXPECT_EQ(Keyboard.KeyCode, KeyTab);
    EXPECT_EQ(Keyboard.KeyChar, 80);  // the scan code of Down, read last
  });
}

}  // namespace
