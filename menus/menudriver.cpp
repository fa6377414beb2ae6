#include "menus/menudriver.h"

#include "console/messages.h"
#include "shell/program.h"

namespace menus {

// The menu screens are not built yet.
void RunMenus() {
  console::MessageBox(rt::Concat(shell::Program.ProgramName, ": the menus are not built yet."),
                      "Press a key to continue.", kit::PickColour(0x1F, 0x70), true);
}

}  // namespace menus
