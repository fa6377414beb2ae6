// The saved-screen stack: named copies of screen rectangles together with
// the text window and the cursor.
#pragma once

#include <cstdint>

#include "screen/pstring.h"
#include "screen/scrkit.h"

namespace console {

struct ViewState {
  uint16_t CursorPos;
  uint16_t CursorShape;
  uint8_t Window[4];  // left, top, right, bottom
};

struct SavedScreen {
  rt::PString<12> Name;
  ViewState View;
  uint8_t X1, Y1, X2, Y2;
  SavedScreen* Newer;
  SavedScreen* Older;
  kit::CellArea* Cells;
};

// The most screens on the stack at which one more may still be saved: the
// stack holds MaxScreens + 1, six.
constexpr uint16_t MaxScreens = 5;

struct SavedScreenState {
  uint8_t ScreenCount = 0;
  SavedScreen* CurrentScreen = nullptr;
};
extern SavedScreenState SavedScreens;

// Program start of the console-dialog layer: the kit's screen state is
// reset and the stack is empty; screens an earlier start still held are
// given back.
void StartConsole();

void SaveViewState(ViewState& view);
void RestoreViewState(const ViewState& view);
// Reports every failure on row 1 itself; the result says whether the screen
// was saved, for the callers that must not restore after a failed save.
bool SaveScreen(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, rt::StrView name);
void RestoreScreen(rt::StrView name);

}  // namespace console
