// After the program has ended and the terminal is restored: the command
// interpreter runs what the program handed off.
#pragma once

#include <string>

#include "host/terminal/logic/command_interpreter.h"

namespace vpc {
class VirtualPc;
}

namespace term {

// The environment variable that names the shell function's hand-off file.
constexpr const char* HandOffVariable = "TOLKAR_HANDOFF";

// Reads the command line left in the machine's keyboard ring and runs the
// batch file it names: into the shell function's hand-off file when
// TOLKAR_HANDOFF names one, else in $SHELL (or /bin/sh), which takes this
// process's place, with `tolkar` there standing for `executable`. Returns
// the exit status the process ends with when it does not give way to the
// shell: the program's own when nothing runs, 1 when what should run
// cannot be.
int HandOff(const vpc::VirtualPc& machine, const ProgramPlace& program,
            const std::string& executable, int programExitCode);

}  // namespace term
