// A whole run of the program on the virtual PC ("go", colour parameters,
// menu files, a key script, faults), and the properties every such run must
// keep. The scripted-run fuzz target and the fault sweeps share it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace fuzzing {

struct ScriptedRun {
  vpc::Display Display = vpc::Display::ColourVga;
  std::string Parameters;          // after "go"
  std::vector<uint16_t> Keys;      // one per wait for a keystroke; Esc after them
  bool Mouse = false;              // the machine has a mouse (Keys may hold its actions)
  std::vector<std::string> Files;  // TOLKAR.TXT, then "<name>\n<bytes>" each
  std::function<void(vpc::VirtualPc&)> Faults;  // set on the machine just before the run
  size_t WaitsAfterTheKeys = 40;                // a run that waits longer never ends
};

struct RunResult {
  enum class End { Quit, HandOff, Box };
  End How = End::Quit;
  // Every property the run broke; empty for a sound run.
  std::vector<std::string> Broken;
  uint64_t HeapRequests = 0;
  uint64_t FileOperations = 0;
  size_t Waits = 0;
  // Waits at which row 1 said that a screen was not saved.
  size_t NotSavedReports = 0;
  std::string LastWaitRow11;  // the first line of a box, at the last wait
};

// Runs the program and checks: exit code 0; the run ended in one of the
// program's ways (Esc on the top menu with nothing handed off and an
// earlier batch file as it was; a hand-off with TOLKAR$$ and Enter queued,
// the program directory current and the batch file exactly the chosen
// block's lines; a message box that ends the program, with nothing handed
// off); no cell written outside the 80 x 25 screen; every saved screen
// given back; at the end the screen cleared, blinking on, the cursor at the
// top left in its start shape, the speaker off and the colour registers as
// they were; with a mouse, the pointer hidden at the end and its cell never
// read or written while it showed.
RunResult RunScripted(const ScriptedRun& run);

}  // namespace fuzzing
