// The pick list: a highlight-bar selector over items placed anywhere on the
// screen, with automatic hot letters and a description row.
#pragma once

#include <cstdint>

#include "screen/pstring.h"
#include "screen/scrkit.h"

namespace picklist {

constexpr uint8_t MaxPickItems = 20;
// HotPos of an item whose hot letter is not assigned yet.
constexpr uint8_t HotPosUnassigned = 254;

using PickText = rt::PString<64>;
// The longest caller text an item shows: its text holds a blank on either side.
constexpr uint8_t MaxPickText = PickText::MaxLength - 2;

struct PickItem {
  PickItem* Next = nullptr;
  PickItem* Prev = nullptr;
  PickText Text;         // blank, caller's text (at most MaxPickText), blank
  PickText Description;  // blank, caller's description, blank; or empty
  uint8_t Column = 0;
  uint8_t Row = 0;
  uint8_t Number = 0;  // position in the order of adding, from 1
  uint8_t HotPos = HotPosUnassigned;
  uint8_t DescRow = 0;  // 0: no description row
};

struct PickListState {
  // The list being built, and while it runs, the ring of its items.
  PickItem* First = nullptr;
  PickItem* Last = nullptr;
  uint8_t ItemCount = 0;    // items added to the list being built
  uint8_t LinkedCount = 0;  // items actually held, for releasing them
  PickItem* Current = nullptr;
  // Entry i: the hot letter of item i (from 1); blanks otherwise.
  char HotLetters[MaxPickItems + 1] = {};
  bool FirstRun = true;

  // While the items are first drawn no description is shown.
  bool Drawing = false;
  uint8_t DescRow = 0;
  kit::CellArea* DescRowCopy = nullptr;

  uint8_t NormalAttr = 0x70;
  uint8_t SelectedAttr = 0x07;
  uint8_t NormalHotAttr = 0x7F;
  uint8_t SelectedHotAttr = 0x0F;
  uint8_t DescriptionAttr = 0x8F;
  uint8_t ChosenAttr = 0x87;
  uint8_t FillChar = 176;
  uint8_t FillAttr = 0x07;
};
extern PickListState PickList;

// Program start: no list (what an earlier start held is given back), the
// kit's screen state reset, its delay calibrated, the attributes at their
// start values.
void StartPickList();

// Appends an item to the list being built; its text is cut to MaxPickText.
// An item for which no memory is left, or one beyond MaxPickItems, is left
// out; the others keep their numbers.
void AddPickItem(rt::StrView text, uint8_t column, uint8_t row, rt::StrView description,
                 uint8_t descRow);

// Runs the list built and releases it. Returns the chosen item's number
// with KeyCode at KeyEnter, or 0 with KeyCode at KeyEsc. A list without
// items offers nothing and ends only on Esc.
uint8_t RunPickList();

}  // namespace picklist
