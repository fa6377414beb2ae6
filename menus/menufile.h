// Menu definition files: the reader and the menu state shared by the menu
// screen and the menu driver.
//
// Line 1 is the title; each following line up to the first one whose item
// text (the part before the first comma) is empty is an item, with its
// description after the comma. Then come the command blocks, one per item,
// each ended by an empty line; a block whose first line begins with "^"
// names a submenu file instead.
#pragma once

#include <cstdint>

#include "screen/pstring.h"
#include "screen/textfile.h"

namespace menus {

constexpr uint8_t MaxMenus = 12;
constexpr int16_t MaxMenuItems = 18;
constexpr const char* TopMenuFile = "TOLKAR.TXT";

// Lines read before the reader stops looking for more items: the title,
// MaxMenuItems items and the line that must end the list.
constexpr uint8_t MenuTableSize = 20;

using MenuName = rt::PString<12>;
using MenuText = rt::PString<60>;
using BlockText = rt::PString<80>;

// MenuItemCount of a file whose first line is empty: the lines read, none,
// less one for the empty text, as for an empty line after the items.
constexpr int16_t NoTitleLine = -1;

// Zero until StartMenuState, so that the state needs no initialised data.
struct MenuState {
  uint8_t MenuLevel;
  // Indexed by level, from 1; entry 0 is not used.
  MenuName MenuFileName[MaxMenus + 1];
  rt::TextFile MenuFile;
  // Entry 0 is the title, entries 1 to MenuItemCount the items.
  MenuText ItemText[MenuTableSize];
  MenuText ItemDescription[MenuTableSize];
  // NoTitleLine when the title line is empty.
  int16_t MenuItemCount;
  uint16_t WidestText;
  BlockText BlockLine;
};
extern MenuState Menu;

// A fresh start: level 1 on the top menu file, nothing read, no file open
// (a menu file an earlier start left open is closed).
void StartMenuState();

// ProgramDir + "\" + fileName: where every file of the program lies.
rt::String PathInProgramDir(rt::StrView fileName);
// Closes the menu file; a failure (a file that is not open) is ignored.
void CloseMenuFile();

// The file name of the current level.
const MenuName& CurrentMenuName();

// Opens the current level's menu file and reads title and items; the file
// stays open at the first command block. Ends the program when the file
// cannot be read or holds more than MaxMenuItems items.
void LoadMenu();
// Reads past the blocks before item's block (item from 1).
void SkipToBlock(uint16_t item);
// Reads the next command-block line into BlockLine.
void ReadBlockLine();
// Takes the last file result; on failure shows the file error box for
// ProgramDir\fileName and ends the program.
void CheckFileResult(rt::StrView fileName);

// Whether a block's first line leads to a submenu.
bool IsSubmenuLine(rt::StrView blockLine);
// The submenu file a "^" line names: the text after the "^", cut to 12
// characters, in capitals; blanks are kept.
MenuName SubmenuName(rt::StrView blockLine);

}  // namespace menus
