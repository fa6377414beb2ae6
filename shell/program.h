// The program's main line: start-up, command dispatch and shut-down.
#pragma once

#include "screen/pstring.h"
#include "screen/runtime.h"

namespace shell {

// The main line's own state; the program's identity is console::Program.
struct MainLineState {
  uint16_t StartCursorShape = 0;
  rt::ShutdownStep ShutdownBeforeMain = nullptr;  // head before MainShutdown
};
extern MainLineState MainLine;

// Start-up steps 1 to 6: the run time, the screen kit, the console dialogs,
// the keyboard, the pick list, the program directory and the heap rule.
// Starting them again gives a fresh program.
void StartLayers();

// Sets the name and version that every later message shows.
void NameProgram();

// The program entry: brings the layers up in order, dispatches the first
// command parameter and ends the program with exit code 0. Never returns.
[[noreturn]] void ProgramEntry();

void DispatchCommand();
// The directory part of a path, in capitals, without the last backslash.
rt::String DirectoryOf(rt::StrView path);
void MainShutdown();

}  // namespace shell
