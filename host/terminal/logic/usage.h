// What the front end answers itself: --help and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/terminal/logic/program_home.h"

namespace term {

// The text for stdout when the first parameter is exactly --help or
// --version; nullopt for every other command line, which goes to the
// program as on DOS. `environment` is asked for the help's text alone.
std::optional<std::string> FrontEndAnswer(const std::vector<std::string>& arguments,
                                          const std::string& executable,
                                          HomeEnvironment (*environment)());

}  // namespace term
