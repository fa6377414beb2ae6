// The program's identity: its name in three forms, its version and the
// directory that holds it. Below every layer that shows the name or opens a
// file, so that each reads it from here; the main line fills it at start-up.
#pragma once

#include "screen/pstring.h"

namespace console {

constexpr const char* DisplayName = "Tolkar";
constexpr const char* LowerCaseName = "tolkar";
constexpr const char* UpperCaseName = "TOLKAR";
constexpr const char* VersionText = "1.0";

// Each at most 255 characters.
struct ProgramIdentity {
  rt::String ProgramName;  // as every message and the menu banner show it
  rt::String ProgramVersion;
  rt::String ProgramDir;  // capitals, no trailing backslash
};
extern ProgramIdentity Program;

}  // namespace console
