#include "picklist/picklist.h"

#include "console/keyboard.h"
#include "console/messages.h"
#include "console/mouse.h"
#include "screen/runtime.h"

namespace picklist {

PickListState PickList;

namespace {

constexpr uint16_t FirstRunPauseMs = 50;
constexpr uint16_t FirstRunPauses = 100;  // five seconds

char CapitalOf(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

char HotLetterOf(const PickItem& item) { return item.Text.At(item.HotPos); }

void DrawPickItem(const PickItem& item, uint8_t textAttr, uint8_t hotAttr) {
  kit::PutText(item.Text, item.Column, item.Row, textAttr);
  // An item near the right edge may have its hot letter past the screen.
  uint16_t hotColumn = static_cast<uint16_t>(item.Column + item.HotPos - 1);
  if (hotColumn <= kit::ScreenColumns)
    kit::PutText(item.Text.Sub(item.HotPos, 1), static_cast<uint8_t>(hotColumn), item.Row, hotAttr);
  if (PickList.Drawing || PickList.DescRow == 0) return;
  if (PickList.DescRowCopy != nullptr)
    kit::RestoreArea(1, PickList.DescRow, kit::ScreenColumns, PickList.DescRow,
                     PickList.DescRowCopy);
  kit::PutCentred(item.Description, PickList.DescRow, PickList.DescriptionAttr);
}

void DrawNormal(const PickItem& item) {
  DrawPickItem(item, PickList.NormalAttr, PickList.NormalHotAttr);
}

void DrawSelected(const PickItem& item) {
  DrawPickItem(item, PickList.SelectedAttr, PickList.SelectedHotAttr);
}

// True when ch cannot be the hot letter of item `number`: it is neither a
// letter nor a digit, or an item up to that number holds it already.
bool LetterTaken(char ch, uint8_t number) {
  char capital = CapitalOf(ch);
  bool letter = capital >= 'A' && capital <= 'Z';
  bool digit = ch >= '0' && ch <= '9';
  if (!letter && !digit) return true;
  for (uint8_t i = 1; i <= number; ++i)
    if (CapitalOf(PickList.HotLetters[i]) == capital) return true;
  return false;
}

// The first free initial of the second and later words; two blanks in a
// row end the search.
bool FindWordInitial(PickItem& item) {
  const PickText& text = item.Text;
  uint8_t k = 3;
  for (;;) {
    while (text.At(k - 1) != ' ' && k <= text.Length()) ++k;
    if (k >= text.Length() || text.At(k) == ' ') return false;
    if (!LetterTaken(text.At(k), item.Number)) {
      item.HotPos = k;
      return true;
    }
    ++k;
  }
}

// The first free character from the second on; the trailing blank when
// there is none.
void FindAnyLetter(PickItem& item) {
  const PickText& text = item.Text;
  uint8_t k = 3;
  while (k < text.Length() && LetterTaken(text.At(k), item.Number)) ++k;
  item.HotPos = k < text.Length() ? k : text.Length();
}

void AssignHotLetter(PickItem& item) {
  item.HotPos = 2;
  if (!LetterTaken(HotLetterOf(item), item.Number)) return;
  if (!FindWordInitial(item)) FindAnyLetter(item);
}

// Draws every item once, the first one under the bar, and gives each a
// hot letter. The first item's hot letter is its first character.
void DrawItems() {
  for (char& letter : PickList.HotLetters) letter = ' ';
  PickItem* first = PickList.First;
  first->HotPos = 2;
  PickList.HotLetters[first->Number] = HotLetterOf(*first);

  PickList.Drawing = true;
  PickList.DescRow = first->DescRow;
  if (PickList.DescRow != 0)
    PickList.DescRowCopy = kit::SaveArea(1, PickList.DescRow, kit::ScreenColumns, PickList.DescRow);
  for (PickItem* item = first->Next; item != first; item = item->Next) {
    AssignHotLetter(*item);
    DrawNormal(*item);
    PickList.HotLetters[item->Number] = HotLetterOf(*item);
  }
  PickList.Drawing = false;

  PickList.Current = first;
  DrawSelected(*first);
}

// The first run shows the banner a while: up to five seconds, or until a
// key is pressed (that key stays waiting). Then row 1 is repainted.
// A mouse action ends the wait as a key does, and stays waiting too.
void FirstRunWait() {
  if (!PickList.FirstRun) return;
  {
    kit::PointerWhileWaiting pointer;
    uint16_t pauses = 0;
    do {
      kit::Pause(FirstRunPauseMs);
      ++pauses;
    } while (!kit::KeyWaiting() && !console::MouseActionWaiting() && pauses < FirstRunPauses);
  }
  kit::ClearArea(1, 1, kit::ScreenColumns, 1, PickList.FillChar, PickList.FillAttr);
  PickList.FirstRun = false;
}

// A typed letter or digit chooses the first item, from the current one
// on, whose hot letter it is.
void HotLetterSearch() {
  PickItem* start = PickList.Current;
  char typed = CapitalOf(static_cast<char>(console::Keyboard.KeyChar));
  PickItem* item = start;
  do {
    if (CapitalOf(HotLetterOf(*item)) == typed) {
      DrawNormal(*start);
      DrawSelected(*item);
      PickList.Current = item;
      console::Keyboard.KeyCode = console::KeyEnter;
      return;
    }
    item = item->Next;
  } while (item != start);
  console::Keyboard.KeyCode = console::KeyNone;
}

// The item whose bar covers a cell; null for every other cell.
PickItem* ItemAt(uint8_t col, uint8_t row) {
  PickItem* item = PickList.First;
  for (uint8_t i = 0; i < PickList.LinkedCount; ++i, item = item->Next)
    if (item->Row == row && col >= item->Column && col - item->Column < item->Text.Length())
      return item;
  return nullptr;
}

// The key a mouse action stands for, in KeyCode: the wheel is Up or Down,
// a right click Esc, a left click on the highlighted item Enter. False when
// it stands for none: a left click on another item moves the bar to it
// here; one anywhere else does nothing.
bool MouseAsKey() {
  switch (console::Mouse.Action) {
    case console::MouseWheelUp: console::Keyboard.KeyCode = console::KeyUp; return true;
    case console::MouseWheelDown: console::Keyboard.KeyCode = console::KeyDown; return true;
    case console::MouseRightClick: console::Keyboard.KeyCode = console::KeyEsc; return true;
    case console::MouseLeftClick: {
      PickItem* item = ItemAt(console::Mouse.Column, console::Mouse.Row);
      if (item == PickList.Current) {
        console::Keyboard.KeyCode = console::KeyEnter;
        return true;
      }
      if (item != nullptr) {
        DrawNormal(*PickList.Current);
        PickList.Current = item;
      }
      return false;
    }
    default: return false;
  }
}

bool RunEnds() {
  return console::Keyboard.KeyCode == console::KeyEnter ||
         console::Keyboard.KeyCode == console::KeyEsc;
}

// Moves the bar until an item is chosen or Esc is pressed.
void SelectItem() {
  do {
    PickItem& current = *PickList.Current;
    DrawSelected(current);
    console::ReadInput();
    if (console::Mouse.Action != console::MouseNone && !MouseAsKey()) {
      DrawSelected(*PickList.Current);
      continue;
    }
    // A keystroke that the keyboard layer does not translate leaves KeyCode
    // as it was, so it repeats the previous action: Down, F11 moves the bar
    // twice. The run starts from KeyNone, so one before any other does nothing.
    switch (console::Keyboard.KeyCode) {
      case console::KeyDown:
        DrawNormal(current);
        PickList.Current = current.Next;
        break;
      case console::KeyUp:
        DrawNormal(current);
        PickList.Current = current.Prev;
        break;
      case console::KeyPrintable:
      case console::KeyDigit: HotLetterSearch(); break;
      default: break;
    }
    DrawSelected(*PickList.Current);
  } while (!RunEnds());
}

void WaitForEsc() {
  do {
    console::ReadInput();
    if (console::Mouse.Action == console::MouseRightClick)
      console::Keyboard.KeyCode = console::KeyEsc;
  } while (console::Keyboard.KeyCode != console::KeyEsc);
}

void ReleaseItems() {
  PickItem* item = PickList.First;
  for (uint8_t i = 0; i < PickList.LinkedCount; ++i) {
    PickItem* next = item->Next;
    delete item;
    item = next;
  }
  PickList.First = PickList.Last = PickList.Current = nullptr;
  PickList.LinkedCount = 0;
}

void GiveDescriptionRowBack() {
  if (PickList.DescRowCopy != nullptr) {
    kit::RestoreArea(1, PickList.DescRow, kit::ScreenColumns, PickList.DescRow,
                     PickList.DescRowCopy);
    kit::ReleaseArea(PickList.DescRowCopy);
  }
  PickList.DescRow = 0;
}

}  // namespace

void StartPickList() {
  // A run that an earlier start left unfinished gives its items and copy back.
  ReleaseItems();
  kit::ReleaseArea(PickList.DescRowCopy);
  PickList = PickListState{};
  kit::ResetScreen();
  kit::CalibratePause();
}

void AddPickItem(rt::StrView text, uint8_t column, uint8_t row, rt::StrView description,
                 uint8_t descRow) {
  if (PickList.ItemCount >= MaxPickItems) return;
  ++PickList.ItemCount;
  PickItem* item = rt::New<PickItem>();
  if (item == nullptr) return;

  // The caller's text is cut so that the trailing blank always fits: it is
  // the hot letter of an item without a free letter.
  item->Text = " ";
  item->Text.Append(text.Sub(1, MaxPickText)).Append(' ');
  if (!description.Empty()) {
    item->Description = " ";
    item->Description.Append(description).Append(' ');
  }
  item->Column = column;
  item->Row = row;
  item->Number = PickList.ItemCount;
  item->DescRow = descRow;

  if (PickList.First == nullptr) {
    PickList.First = item;
  } else {
    item->Prev = PickList.Last;
    PickList.Last->Next = item;
  }
  PickList.Last = item;
  ++PickList.LinkedCount;
}

uint8_t RunPickList() {
  bool hasItems = PickList.First != nullptr;
  if (hasItems) {
    PickList.Last->Next = PickList.First;
    PickList.First->Prev = PickList.Last;
  }

  uint16_t cursorPos = 0;
  uint16_t cursorShape = 0;
  kit::GetCursor(cursorPos, cursorShape);
  console::SetCursorStyle(console::HiddenCursor);

  if (hasItems) DrawItems();
  FirstRunWait();

  // A code left by an earlier dialog must not end this run.
  console::Keyboard.KeyCode = console::KeyNone;
  uint8_t result = 0;
  if (hasItems) {
    SelectItem();
    if (console::Keyboard.KeyCode == console::KeyEnter) {
      result = PickList.Current->Number;
      DrawPickItem(*PickList.Current, PickList.ChosenAttr, PickList.ChosenAttr);
    }
  } else {
    WaitForEsc();
  }

  ReleaseItems();
  GiveDescriptionRowBack();
  kit::SetCursor(cursorPos, cursorShape);
  PickList.ItemCount = 0;
  return result;
}

}  // namespace picklist
