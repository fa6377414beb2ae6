// What stands in the screen's place on a terminal too small to show it.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/logic/screen_place.h"

namespace term {

// The message for a terminal of the place's size, in lines that fit its
// width and as many as fit its height: what the screen needs, what the
// terminal has, and what to do (grow the window, or press the interrupt
// character `interruptCharacter`, "Ctrl-C", to quit; none when empty).
std::vector<std::string> TooSmallMessage(const ScreenPlace& place,
                                         const std::string& interruptCharacter);

}  // namespace term
