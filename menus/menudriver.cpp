/*
 * Loops over the menus until the user quits or picks a command block, then leaves that block in a
 * batch file and queues its name as keystrokes. After each ShowMenu, RunMenus compares MenuLevel
 * with its earlier value to tell going back from choosing an item. The menu file stays open
 * between showing a menu and reading the chosen block, so each way on from there closes it.
 * MenuShutdown, linked in first, closes files and restores the screen.
 */
#include "menus/menudriver.h"

#include <new>

#include "console/identity.h"
#include "console/keyboard.h"
#include "console/messages.h"
#include "menus/colours.h"
#include "menus/menufile.h"
#include "menus/menuscreen.h"
#include "screen/scrkit.h"

namespace menus {

MenuDriverState MenuDriver;

namespace {

constexpr char CarriageReturn = 13;

void ReportNestingLimit() {
  console::FlushKeys();
  console::Beep();
  rt::String line1 = rt::Concat("This version of ", console::Program.ProgramName,
                                " limits the number of menus to ");
  line1.AppendDecimal(MaxMenus).Append('.');
  console::MessageBox(line1, "", console::ErrorAttr(), true);
}

// The capital drive letter's number (0 = A:), or false for a path without one.
bool DriveOf(rt::StrView path, uint8_t& drive) {
  const char letter = console::UpperCase(path.Sub(1, 1)).At(1);
  if (path.At(2) != ':' || letter < 'A' || letter > 'Z') return false;
  drive = static_cast<uint8_t>(letter - 'A');
  return true;
}

}  // namespace

void StartMenuDriver() {
  MenuDriver.BatchFile.CloseIgnoringFailure();
  MenuDriver.~MenuDriverState();
  ::new (static_cast<void*>(&MenuDriver)) MenuDriverState();
}

void RunMenus() {
  MenuDriverState& driver = MenuDriver;
  driver.ShutdownBeforeMenus = rt::ShutdownChain;
  rt::ShutdownChain = MenuShutdown;

  Menu.MenuLevel = 1;
  Menu.MenuFileName[1] = TopMenuFile;
  ReleaseLevelScreens();
  driver.BatchReady = false;

  kit::MoveCursor(1, 1);
  kit::GetCursor(driver.MenuCursorPos, driver.MenuCursorShape);
  kit::SetBlinking(false);
  kit::ResetScreen();
  // This has to come before the parameters are applied, so that the first scheme saves the
  // registers it changes.
  Colours.CurrentScheme = NoScheme;
  ApplyColourParameters();

  do {
    driver.PreviousLevel = Menu.MenuLevel;
    ShowMenu();
    // A lower level means the user went back: the submenu's file is closed, and the next pass
    // shows the menu above it.
    if (Menu.MenuLevel < driver.PreviousLevel) {
      CloseMenuFile();
      RestoreLevelScreen(Menu.MenuLevel);
    } else if (!MenuScreen.QuitRequested) {
      // Skipping ends on the empty line before the chosen block, or reads nothing for item 1, so
      // the next read yields the block's first line.
      SkipToBlock(MenuScreen.ChosenItem);
      ReadBlockLine();
      if (IsSubmenuLine(Menu.BlockLine)) {
        OpenSubmenu();
      } else {
        WriteBatchFile();
        driver.BatchReady = true;
      }
    }
  } while (!MenuScreen.QuitRequested && !driver.BatchReady);

  if (driver.BatchReady) HandOffBatch();
}

void OpenSubmenu() {
  // The level stays as it was, so the same menu is shown again. Going on at level 12 would index
  // past the end of MenuFileName.
  if (Menu.MenuLevel >= MaxMenus) {
    ReportNestingLimit();
    CloseMenuFile();
    return;
  }
  CascadeMenu();
  Menu.MenuFile.Close();
  // Checked before the level rises, so that an error names the file just closed and not the
  // submenu.
  CheckFileResult(CurrentMenuName());
  ++Menu.MenuLevel;
  Menu.MenuFileName[Menu.MenuLevel] = SubmenuName(Menu.BlockLine);
}

void WriteBatchFile() {
  rt::TextFile& batch = MenuDriver.BatchFile;
  batch.Assign(PathInProgramDir(BatchFileName));
  batch.Rewrite();
  CheckFileResult(BatchFileName);
  // The empty line that ends the block is not written; a block that starts with one gives an empty
  // batch file.
  while (!Menu.BlockLine.Empty()) {
    batch.WriteLine(Menu.BlockLine);
    CheckFileResult(BatchFileName);
    ReadBlockLine();
  }
  Menu.MenuFile.Close();
  CheckFileResult(CurrentMenuName());
  batch.Close();
  CheckFileResult(BatchFileName);
}

void HandOffBatch() {
  const rt::StrView fileName = BatchFileName;
  // The dot is at position 9, so the eight characters "TOLKAR$$" are typed without the extension.
  rt::String keys = fileName.Sub(1, static_cast<uint16_t>(fileName.Pos('.') - 1));
  keys.Append(CarriageReturn);

  // A bare drive gets its root, not the drive's current directory.
  rt::String directory = console::Program.ProgramDir;
  if (directory.Length() < 3) directory.Append('\\');
  uint8_t drive = 0;
  const bool hasDrive = DriveOf(directory, drive);
  if (hasDrive) rt::SelectDrive(drive);
  // A failure leaves the current directory as it was; the keys go all the same.
  if (directory.Length() > (hasDrive ? 2 : 0)) rt::ChangeDirectory(directory);

  // Keys typed ahead would otherwise reach the command interpreter before the batch file's name.
  console::FlushKeys();
  kit::QueueKeys(keys);
}

void MenuShutdown() {
  MenuDriverState& driver = MenuDriver;
  rt::ShutdownChain = driver.ShutdownBeforeMenus;
  // The program can halt with either file open or neither, so both closes ignore failure.
  CloseMenuFile();
  driver.BatchFile.CloseIgnoringFailure();
  kit::ClearScreen();
  kit::SetBlinking(true);
  kit::SetCursor(driver.MenuCursorPos, driver.MenuCursorShape);
  RestorePalette();
}

}  // namespace menus
