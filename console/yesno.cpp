#include "console/yesno.h"

#include "console/keyboard.h"
#include "console/messages.h"
#include "console/mouse.h"
#include "console/savedscreens.h"
#include "screen/scrkit.h"

namespace console {

namespace {

// The longest question whose box, shadow and saved rectangle fit on an
// 80-column screen; a longer one is cut.
constexpr uint8_t MaxQuestion = 53;

// PutCoded strings: 1 bar, 2 hot on normal, 3 hot on bar.
constexpr char YesChosen[] = {1,   ' ', 1,   3,   'Y', 3,   1, 'e', 's',
                              ' ', 1,   ' ', ' ', 2,   'N', 2, 'o', ' '};
constexpr char NoChosen[] = {' ', 2, 'Y', 2, 'e', 's', ' ', ' ', 1, ' ', 1, 3, 'N', 3, 1, 'o', ' '};

constexpr uint8_t FinalPauseMs = 150;

uint8_t WithForeground(uint8_t attr, uint8_t colour) {
  return static_cast<uint8_t>((attr & 0xF0) | (colour & 0x0F));
}

// The field's cells under the words: Yes in 1 to 5, No in 7 to 10.
constexpr uint8_t YesCells = 5;
constexpr uint8_t NoFirstCell = 7, NoLastCell = 10;

// A click on a word answers with it, as Enter takes the highlighted word; a
// right click is Esc. True when the click answers (KeyCode says how).
bool ClickAnswers(uint8_t col, uint8_t row, YesNoChoice escChoice, YesNoChoice& choice) {
  if (Mouse.Action == MouseRightClick) {
    choice = escChoice;
    Keyboard.KeyCode = KeyEsc;
    return true;
  }
  if (Mouse.Action != MouseLeftClick || Mouse.Row != row || Mouse.Column < col) return false;
  const int cell = Mouse.Column - col + 1;
  if (cell <= YesCells) {
    choice = Yes;
  } else if (cell >= NoFirstCell && cell <= NoLastCell) {
    choice = No;
  } else {
    return false;
  }
  Keyboard.KeyCode = KeyEnter;
  return true;
}

// Acts on the keystroke read; true when it answers.
bool KeyAnswers(YesNoChoice escChoice, YesNoChoice& choice) {
  switch (Keyboard.KeyCode) {
    case KeyRight:
      if (choice == No) Beep();
      choice = No;
      return false;
    case KeyLeft:
      if (choice == Yes) Beep();
      choice = Yes;
      return false;
    case KeyPrintable: {
      const char typed = static_cast<char>(Keyboard.KeyChar);
      const char letter = UpperCase(rt::StrView(&typed, 1)).At(1);
      if (letter != 'Y' && letter != 'N') return false;
      choice = letter == 'Y' ? Yes : No;
      return true;
    }
    case KeyEsc: choice = escChoice; return true;
    case KeyEnter: return true;
    default:  // Up, Down, PgUp, PgDn, F10 and the rest do nothing
      return false;
  }
}

}  // namespace

void DrawYesNo(uint8_t col, uint8_t row, YesNoChoice choice, uint8_t boxAttr, uint8_t barAttr,
               uint8_t hotColour) {
  rt::StrView coded = choice == Yes ? rt::StrView(YesChosen, sizeof YesChosen)
                                    : rt::StrView(NoChosen, sizeof NoChosen);
  kit::PutCoded(coded, col, row, boxAttr, barAttr, WithForeground(boxAttr, hotColour),
                WithForeground(barAttr, hotColour));
}

YesNoChoice SelectYesNo(uint8_t col, uint8_t row, YesNoChoice initialChoice, YesNoChoice escChoice,
                        uint8_t boxAttr, uint8_t barAttr, uint8_t hotColour) {
  YesNoChoice choice = initialChoice;
  DrawYesNo(col, row, choice, boxAttr, barAttr, hotColour);
  for (bool done = false; !done;) {
    ReadInput();
    done = Mouse.Action != MouseNone ? ClickAnswers(col, row, escChoice, choice)
                                     : KeyAnswers(escChoice, choice);
    DrawYesNo(col, row, choice, boxAttr, barAttr, hotColour);
  }
  kit::Pause(FinalPauseMs);
  return choice;
}

YesNoChoice AskYesNo(rt::StrView question, YesNoChoice initialChoice, YesNoChoice escChoice,
                     uint8_t boxAttr, uint8_t barAttr, uint8_t hotColour) {
  ViewState view;
  SaveViewState(view);
  uint8_t left = 0, top = 0, right = 0, bottom = 0;
  kit::GetWindow(left, top, right, bottom);
  const int cursorRow = top + kit::CursorRow() - 1;
  const int row = cursorRow <= 13 ? 16 : 8;
  SetCursorStyle(HiddenCursor);

  rt::String q("   ");
  q.Append(question.Sub(1, MaxQuestion));
  const int width = q.Length() + 16;
  const int l = (81 - width) / 2;
  const int boxLeft = l - 2 < 1 ? 1 : l - 2;
  const int boxRight = l + width + 2 > 80 ? 80 : l + width + 2;

  const auto u8 = [](int value) { return static_cast<uint8_t>(value); };
  // A failed save is reported by SaveScreen; the prompt runs all the same.
  SaveScreen(u8(boxLeft), u8(row - 2), u8(boxRight + 2), u8(row + 3), "yesno");
  DrawBox("", u8(boxLeft), u8(row - 2), u8(boxRight), u8(row + 2), boxAttr, boxAttr, boxAttr,
          kit::PickColour(0x08, 0x07), 1, true);
  kit::PutText(q, u8(l + 1), u8(row), boxAttr);
  YesNoChoice choice = SelectYesNo(u8(l + 3 + q.Length()), u8(row), initialChoice, escChoice,
                                   boxAttr, barAttr, hotColour);
  if (Keyboard.KeyCode == KeyEsc) Keyboard.KeyCode = KeyNone;
  RestoreScreen("yesno");
  RestoreViewState(view);
  return choice;
}

}  // namespace console
