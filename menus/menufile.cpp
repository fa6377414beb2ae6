/*
 * Reads a menu file in one forward pass: LoadMenu takes the title and items, then SkipToBlock and
 * ReadBlockLine go on to the chosen block. The calls share the file position kept in Menu, so
 * SkipToBlock counts correctly only straight after LoadMenu. Failed opens and reads end the
 * program through CheckFileResult.
 */
#include "menus/menufile.h"

#include <new>

#include "console/identity.h"
#include "console/messages.h"
#include "screen/runtime.h"
#include "screen/scrkit.h"

namespace menus {

MenuState Menu;

namespace {

constexpr char SubmenuMark = '^';

// Splits an item line at its first comma into text and description.
void SplitItemLine(MenuText& text, MenuText& description) {
  uint8_t comma = text.Pos(',');
  if (comma > 0) {
    // The description is copied before the text is cut, since the cut drops it. "Edit,Open, save"
    // has its first comma at 5 and gives "Edit" and "Open, save".
    description = text.Sub(comma + 1);
    text.Truncate(comma - 1);
  } else {
    // The tables are reused for each menu, so an old description could otherwise remain.
    description.Clear();
  }
}

[[noreturn]] void RefuseTooManyItems() {
  console::Beep();
  rt::String line1 = rt::Concat(console::Program.ProgramName, " does not accept more than ");
  line1.AppendDecimal(MaxMenuItems).Append(" menu items.");
  console::MessageBox(line1, "", console::ErrorAttr(), true);
  rt::Halt(0);
}

}  // namespace

void StartMenuState() {
  CloseMenuFile();
  Menu.~MenuState();
  ::new (static_cast<void*>(&Menu)) MenuState();
  Menu.MenuLevel = 1;
  Menu.MenuFileName[1] = TopMenuFile;
}

rt::String PathInProgramDir(rt::StrView fileName) {
  return rt::Concat(console::Program.ProgramDir, "\\", fileName);
}

void CloseMenuFile() { Menu.MenuFile.CloseIgnoringFailure(); }

const MenuName& CurrentMenuName() { return Menu.MenuFileName[Menu.MenuLevel]; }

void LoadMenu() {
  Menu.MenuFile.Assign(PathInProgramDir(CurrentMenuName()));
  Menu.MenuFile.Reset();
  CheckFileResult(CurrentMenuName());

  Menu.WidestText = 0;
  uint8_t line = 0;
  for (;;) {
    MenuText& text = Menu.ItemText[line];
    Menu.MenuFile.ReadLine(text);
    CheckFileResult(CurrentMenuName());
    SplitItemLine(text, Menu.ItemDescription[line]);
    if (text.Length() > Menu.WidestText) Menu.WidestText = text.Length();
    if (text.Empty() || line == MenuTableSize - 1) break;
    ++line;
  }
  // Line 0 is the title, so the last line read is the count; an empty one
  // ends the list and is no item (an empty title gives NoTitleLine).
  Menu.MenuItemCount = static_cast<int16_t>(line);
  if (Menu.ItemText[line].Empty()) --Menu.MenuItemCount;

  if (Menu.MenuItemCount > MaxMenuItems) RefuseTooManyItems();
}

void SkipToBlock(uint16_t item) {
  for (uint16_t block = 1; block < item; ++block) {
    do {
      ReadBlockLine();
    } while (!Menu.BlockLine.Empty());
  }
  CheckFileResult(CurrentMenuName());
}

void ReadBlockLine() {
  Menu.MenuFile.ReadLine(Menu.BlockLine);
  CheckFileResult(CurrentMenuName());
}

void CheckFileResult(rt::StrView fileName) {
  if (rt::IOResult() == 0) return;
  console::Beep();
  console::FileErrorBox(PathInProgramDir(fileName));
  rt::Halt(0);
}

bool IsSubmenuLine(rt::StrView blockLine) { return blockLine.At(1) == SubmenuMark; }

MenuName SubmenuName(rt::StrView blockLine) {
  // The mark is removed before the name is cut to length, so "^tools.txt" gives "TOOLS.TXT" and
  // the mark takes up none of the 12 characters.
  return MenuName(console::UpperCase(blockLine.Sub(2)));
}

}  // namespace menus
