#include "shell/help.h"

#include "console/messages.h"
#include "shell/program.h"

namespace shell {

// The help screen and the manual printing are not built yet.
void ShowHelp() {
  console::MessageBox(rt::Concat(Program.ProgramName, ": the help screen is not built yet."),
                      "Press a key to continue.", kit::PickColour(0x1F, 0x70), true);
}

}  // namespace shell
