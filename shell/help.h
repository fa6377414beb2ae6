// The help screen, shown when the program is started without a command or with "?".
#pragma once

namespace shell {

void ShowHelp();

}  // namespace shell
