// The menu screen: the current menu as a framed window over a shaded
// backdrop with a footer line, the pick list that chooses from it, and the
// cascade of parent frames in the top-left corner that shows the way down.
#pragma once

#include <cstdint>

#include "menus/menufile.h"
#include "screen/pstring.h"
#include "screen/scrkit.h"

namespace menus {

// The footer on the bottom row of the top menu: 70 characters.
constexpr const char* MenuFooter =
    " Select with \x18 \x19 arrow keys, then <Enter> to proceed or <Esc> to exit ";

// Where the current menu lies; recomputed by every ShowMenu.
struct MenuLayout {
  int16_t FirstItemRow;
  int16_t FrameTop, FrameBottom;    // rows of the frame's top and bottom edges
  int16_t WindowLeft, WindowRight;  // blank margins; the frame lies one column inside
  int16_t DescriptionRow;
  int16_t TightAdjust;  // -1 for 17 and 18 items, whose frame touches them
};

struct MenuScreenState {
  MenuLayout Layout;
  // The cells under the current menu's window, when memory allowed the copy.
  kit::CellArea* WindowUnder;
  // The current menu's frame, held only inside CascadeMenu.
  kit::CellArea* FrameCopy;
  // By level, from 1: the whole screen just before that level's window was
  // drawn, held while a submenu of that level is open.
  kit::CellArea* LevelScreen[MaxMenus + 1];
  bool LevelSaved[MaxMenus + 1];
  bool BannerPending;
  bool QuitRequested;   // Esc on the top menu
  uint16_t ChosenItem;  // the last choice, 0 after Esc
};
extern MenuScreenState MenuScreen;

// Program start: the banner still to show, no copies held (copies an
// earlier start still held are released).
void StartMenuScreen();

// Loads the current level's menu and lets the user choose from it. After a
// choice (KeyCode KeyEnter) the menu file is open at its first command
// block and ChosenItem is set; after Esc MenuLevel is one less, or on the
// top menu QuitRequested is set.
void ShowMenu();
// Moves the current menu's frame into the cascade and keeps the screen for
// the way back; called before MenuLevel rises to a submenu.
void CascadeMenu();

// Writes back the screen kept for `level` when one is held, and releases it.
void RestoreLevelScreen(uint8_t level);
// Releases every kept level screen.
void ReleaseLevelScreens();

}  // namespace menus
