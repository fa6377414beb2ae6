// The menu driver: shows one menu after another, opens submenus and goes
// back from them, and hands a chosen item's commands to the command
// interpreter through a batch file and the keyboard buffer.
#pragma once

#include <cstdint>

#include "screen/runtime.h"
#include "screen/textfile.h"

namespace menus {

constexpr const char* BatchFileName = "TOLKAR$$.BAT";

struct MenuDriverState {
  rt::TextFile BatchFile;
  bool BatchReady;        // the batch file is written
  uint8_t PreviousLevel;  // MenuLevel before the last ShowMenu
  // The cursor when the menus started, at column 1, row 1.
  uint16_t MenuCursorPos;
  uint16_t MenuCursorShape;
  rt::ShutdownStep ShutdownBeforeMenus;  // head of the chain before MenuShutdown
};
extern MenuDriverState MenuDriver;

// Program start: nothing written (a batch file an earlier start left open
// is closed).
void StartMenuDriver();

// Runs the menus until Esc on the top menu or a chosen command block, which
// is then handed off.
void RunMenus();
// Opens the submenu that BlockLine names, unless MaxMenus are open.
void OpenSubmenu();
// Writes the chosen block, whose first line is in BlockLine, into the batch file.
void WriteBatchFile();
// Makes the program directory current and queues the batch file's name and
// Enter into the keyboard buffer.
void HandOffBatch();
// The shutdown step of the menus.
void MenuShutdown();

}  // namespace menus
