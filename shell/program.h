// The program's main line: start-up, command dispatch and shut-down.
#pragma once

#include "screen/pstring.h"
#include "screen/runtime.h"

namespace shell {

constexpr const char* DisplayName = "Tolkar";
constexpr const char* LowerCaseName = "tolkar";
constexpr const char* UpperCaseName = "TOLKAR";
constexpr const char* VersionText = "1.0";

// Program-wide state (each at most 255 characters).
struct ProgramState {
  rt::String ProgramName;
  rt::String ProgramVersion;
  rt::String ProgramDir;  // capitals, no trailing backslash
  uint16_t StartCursorShape = 0;
  rt::ShutdownStep ShutdownBeforeMain = nullptr;  // head before MainShutdown
};
extern ProgramState Program;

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
// Reports an unrecognised command parameter and ends the program.
[[noreturn]] void ReportBadParameter(rt::StrView param);
// The directory part of a path, in capitals, without the last backslash.
rt::String DirectoryOf(rt::StrView path);
void MainShutdown();

}  // namespace shell
