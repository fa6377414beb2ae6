/*
 * Brings the layers of the program up, runs the one command that the first parameter names and
 * gives the cursor and pointer back at the end. ProgramEntry drives it: the layers start first,
 * MainShutdown goes to the head of the shutdown chain before the cursor is hidden, and then the
 * command is dispatched. MainLine carries the old chain head and the cursor shape across to
 * MainShutdown, which reads both.
 */
#include "shell/program.h"

#include "console/identity.h"
#include "console/keyboard.h"
#include "console/messages.h"
#include "console/mouse.h"
#include "console/savedscreens.h"
#include "menus/colours.h"
#include "menus/menudriver.h"
#include "menus/menufile.h"
#include "menus/menuscreen.h"
#include "picklist/picklist.h"
#include "screen/scrkit.h"
#include "shell/help.h"

namespace shell {

MainLineState MainLine;

void StartLayers() {
  rt::StartRunTime();
  kit::StartScreenKit();
  console::StartConsole();
  console::StartKeyboard();
  console::StartMouse();
  picklist::StartPickList();
  menus::StartMenuState();
  menus::StartMenuScreen();
  menus::StartColours();
  menus::StartMenuDriver();
  MainLine = MainLineState();
  console::Program = console::ProgramIdentity();
  console::Program.ProgramDir = DirectoryOf(rt::ParamStr(0));
  rt::SetNullOnHeapFailure(true);
}

void ProgramEntry() {
  StartLayers();
  MainLine.ShutdownBeforeMain = rt::ShutdownChain;
  rt::ShutdownChain = MainShutdown;
  MainLine.StartCursorShape = kit::GetCursorShape();
  console::SetCursorStyle(console::HiddenCursor);
  NameProgram();
  DispatchCommand();
  rt::Halt(0);
}

void NameProgram() {
  console::Program.ProgramName = console::DisplayName;
  console::Program.ProgramVersion = console::VersionText;
}

void DispatchCommand() {
  if (rt::ParamCount() == 0) {
    ShowHelp();
    return;
  }
  rt::String word = console::UpperCase(rt::ParamStr(1));
  // One leading slash is dropped and strings count from 1, so "/go" and "GO" both dispatch as GO.
  if (word.At(1) == '/') word = word.Sub(2);
  if (word == "?") {
    ShowHelp();
  } else if (word == "GO") {
    menus::RunMenus();
  } else {
    console::ReportBadParameter(rt::ParamStr(1));
  }
}

rt::String DirectoryOf(rt::StrView path) {
  uint8_t lastBackslash = 0;
  for (uint16_t i = 1; i <= path.Length(); ++i)
    if (path.At(i) == '\\') lastBackslash = i;
  // The count leaves the backslash out: C:\MENUS\TOLKAR.EXE has its last one at 9, so 8 characters
  // remain, C:\MENUS.
  if (lastBackslash > 0) return console::UpperCase(path.Sub(1, lastBackslash - 1));

  // No directory in the path: the current directory of the current drive.
  return console::UpperCase(rt::CurrentPath());
}

void MainShutdown() {
  rt::ShutdownChain = MainLine.ShutdownBeforeMain;
  kit::HidePointer();
  kit::SetCursorShape(static_cast<uint8_t>(MainLine.StartCursorShape >> 8),
                      static_cast<uint8_t>(MainLine.StartCursorShape));
}

}  // namespace shell
