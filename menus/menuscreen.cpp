#include "menus/menuscreen.h"

#include "console/identity.h"
#include "console/keyboard.h"
#include "menus/colours.h"
#include "picklist/picklist.h"

namespace menus {

MenuScreenState MenuScreen;

namespace {

constexpr uint8_t LightShade = 176;
// Rows the layout centres the items in (row 1 holds the banner and the
// cascade, rows 24 and 25 stay free) and the last row a description takes.
constexpr int16_t LayoutRows = 23;
constexpr int16_t LastDescriptionRow = 23;
// Items up to this count stand on every second row.
constexpr int16_t MaxSpacedItems = 8;
// Columns between one cascade frame and the next.
constexpr int16_t CascadeStep = 7;
// Columns of row 1 that a submenu repaints at the right.
constexpr uint8_t SubmenuRowOneCells = 15;

MenuLayout& CurrentLayout() { return MenuScreen.Layout; }

// A layout value, column or row, as the kit's 8-bit coordinate.
uint8_t ScreenCoord(int16_t value) { return static_cast<uint8_t>(value); }

// The frame of 17 and 18 items touches the first and the last item.
void TightenLayout(int16_t items) {
  MenuLayout& layout = CurrentLayout();
  if (items == 17 || items == 18) {
    layout.FrameTop = static_cast<int16_t>(layout.FirstItemRow - 1);
    layout.TightAdjust = -1;
  } else {
    layout.FrameTop = static_cast<int16_t>(layout.FirstItemRow - 2);
  }
}

// Rows and columns for `items` items (0 for a menu without any) of `widest`
// characters.
void ComputeLayout(int16_t items, int16_t widest) {
  MenuLayout& layout = CurrentLayout();
  const int16_t step = items <= MaxSpacedItems ? 2 : 1;
  layout.FirstItemRow = items <= MaxSpacedItems
                            ? static_cast<int16_t>((LayoutRows - 2 * items) / 2 + 2)
                            : static_cast<int16_t>((LayoutRows - items) / 2 + 1);
  TightenLayout(items);
  layout.DescriptionRow =
      static_cast<int16_t>(layout.FirstItemRow + step * items + 3 + layout.TightAdjust);
  if (layout.DescriptionRow > LastDescriptionRow) --layout.DescriptionRow;
  layout.WindowLeft = static_cast<int16_t>((kit::ScreenColumns + 1 - widest) / 2 - 3);
  layout.WindowRight = static_cast<int16_t>(layout.WindowLeft + widest + 7);
  const int16_t lastItemRow = items > 0
                                  ? static_cast<int16_t>(layout.FirstItemRow + step * (items - 1))
                                  : layout.FirstItemRow;
  layout.FrameBottom = static_cast<int16_t>(lastItemRow + 2 + layout.TightAdjust);
}

// One pick-list item per menu item, each padded to the widest text.
void AddItems(int16_t items, int16_t widest) {
  const MenuLayout& layout = CurrentLayout();
  const int16_t step = items <= MaxSpacedItems ? 2 : 1;
  for (int16_t item = 1; item <= items; ++item) {
    MenuText& text = Menu.ItemText[item];
    while (text.Length() < widest) text.Append(' ');
    picklist::AddPickItem(text, ScreenCoord(layout.WindowLeft + 3),
                          ScreenCoord(layout.FirstItemRow + step * (item - 1)),
                          Menu.ItemDescription[item], ScreenCoord(layout.DescriptionRow));
  }
}

// The top menu paints the backdrop and the footer; a submenu only row 1's
// right end, and keeps what its parents left.
void PaintBackdrop() {
  const uint8_t columns = kit::ScreenColumns, rows = kit::ScreenRows;
  if (Menu.MenuLevel == 1) {
    kit::ClearArea(1, 1, columns, rows, LightShade, Colours.BackdropAttr);
    kit::ClearArea(1, rows, columns, rows, ' ', Colours.BackdropAttr);
    kit::PutCentred(MenuFooter, rows, Colours.FooterAttr);
  } else {
    kit::ClearArea(static_cast<uint8_t>(columns - SubmenuRowOneCells + 1), 1, columns, 1,
                   LightShade, Colours.BackdropAttr);
  }
}

// The program's name and version on row 1, once per run; the pick list's
// first run paints over it.
void ShowBanner() {
  if (!MenuScreen.BannerPending) return;
  kit::ClearArea(1, 1, kit::ScreenColumns, 1, ' ', Colours.BackdropAttr);
  const console::ProgramIdentity& program = console::Program;
  kit::PutChars(rt::Concat(program.ProgramName, " ", program.ProgramVersion), 1, 1);
  MenuScreen.BannerPending = false;
}

void DrawWindow() {
  const MenuLayout& layout = CurrentLayout();
  const uint8_t left = ScreenCoord(layout.WindowLeft), right = ScreenCoord(layout.WindowRight);
  const uint8_t top = ScreenCoord(layout.FrameTop), bottom = ScreenCoord(layout.FrameBottom);
  kit::ReleaseArea(MenuScreen.WindowUnder);
  MenuScreen.WindowUnder = kit::SaveArea(left, top, right, bottom);
  kit::ClearArea(left, top, right, bottom, ' ', Colours.WindowAttr);
  kit::DrawFrame(ScreenCoord(left + 1), top, ScreenCoord(right - 1), bottom, Colours.MenuFrameAttr,
                 Menu.ItemText[0], Colours.MenuFrameAttr);
}

void TakeChoice() {
  MenuScreen.ChosenItem = picklist::RunPickList();
  const bool esc = console::Keyboard.KeyCode == console::KeyEsc;
  if (!esc) return;
  if (Menu.MenuLevel > 1) {
    --Menu.MenuLevel;
    // Back on the top menu from the first submenu: keys typed ahead (a
    // repeated Esc) must not leave the program too.
    if (Menu.MenuLevel == 1) console::FlushKeys();
  } else {
    MenuScreen.QuitRequested = true;
  }
}

}  // namespace

void StartMenuScreen() {
  kit::ReleaseArea(MenuScreen.WindowUnder);
  kit::ReleaseArea(MenuScreen.FrameCopy);
  ReleaseLevelScreens();
  MenuScreen = MenuScreenState{};
  MenuScreen.BannerPending = true;
}

void ShowMenu() {
  CurrentLayout().TightAdjust = 0;
  LoadMenu();
  // An empty title line (NoTitleLine) shows the window of a menu without items.
  const int16_t items = Menu.MenuItemCount > 0 ? Menu.MenuItemCount : 0;
  const int16_t widest = static_cast<int16_t>(Menu.WidestText);
  ComputeLayout(items, widest);

  MenuText title(" ");
  title.Append(Menu.ItemText[0]).Append(' ');
  Menu.ItemText[0] = title;
  AddItems(items, widest);

  PaintBackdrop();
  ShowBanner();
  DrawWindow();
  TakeChoice();
}

void CascadeMenu() {
  const MenuLayout& layout = CurrentLayout();
  const int16_t level = Menu.MenuLevel;
  const int16_t widest = static_cast<int16_t>(Menu.WidestText);
  const int16_t rows = kit::ScreenRows, columns = kit::ScreenColumns;

  // The copy stands at column 7L - 6, row L; it is cut at the right edge
  // and above the last row.
  const int16_t height = static_cast<int16_t>(layout.FrameBottom - layout.FrameTop);
  const int16_t dy =
      level + height > rows - 1 ? static_cast<int16_t>(rows - 1 - (level + height)) : 0;
  const int16_t lastColumn = static_cast<int16_t>(CascadeStep * level + widest - 1);
  const int16_t dx = lastColumn > columns ? static_cast<int16_t>(columns - lastColumn) : 0;
  if (layout.WindowLeft + 1 >= layout.WindowRight - 1 + dx ||
      layout.FrameTop >= layout.FrameBottom + dy)
    return;

  MenuScreen.FrameCopy =
      kit::SaveArea(ScreenCoord(layout.WindowLeft + 1), ScreenCoord(layout.FrameTop),
                    ScreenCoord(layout.WindowRight - 1 + dx), ScreenCoord(layout.FrameBottom + dy));
  if (MenuScreen.FrameCopy == nullptr) return;

  if (MenuScreen.WindowUnder != nullptr) {
    kit::RestoreArea(ScreenCoord(layout.WindowLeft), ScreenCoord(layout.FrameTop),
                     ScreenCoord(layout.WindowRight), ScreenCoord(layout.FrameBottom),
                     MenuScreen.WindowUnder);
    kit::ReleaseArea(MenuScreen.WindowUnder);
  }

  kit::ReleaseArea(MenuScreen.LevelScreen[level]);
  MenuScreen.LevelScreen[level] = kit::SaveArea(1, 1, kit::ScreenColumns, kit::ScreenRows);
  MenuScreen.LevelSaved[level] = MenuScreen.LevelScreen[level] != nullptr;

  const int16_t left = static_cast<int16_t>(CascadeStep * level - 6);
  kit::RestoreArea(ScreenCoord(left), ScreenCoord(level), ScreenCoord(left + widest + 5 + dx),
                   ScreenCoord(level + height + dy), MenuScreen.FrameCopy);
  kit::ReleaseArea(MenuScreen.FrameCopy);
}

void RestoreLevelScreen(uint8_t level) {
  if (level < 1 || level > MaxMenus || !MenuScreen.LevelSaved[level]) return;
  kit::RestoreArea(1, 1, kit::ScreenColumns, kit::ScreenRows, MenuScreen.LevelScreen[level]);
  kit::ReleaseArea(MenuScreen.LevelScreen[level]);
  MenuScreen.LevelSaved[level] = false;
}

void ReleaseLevelScreens() {
  for (uint8_t level = 1; level <= MaxMenus; ++level) {
    kit::ReleaseArea(MenuScreen.LevelScreen[level]);
    MenuScreen.LevelSaved[level] = false;
  }
}

}  // namespace menus
