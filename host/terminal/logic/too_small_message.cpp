/*
 * Builds the text that TerminalDisplay paints when the screen does not fit, giving the needed size
 * twice, as a fact and as advice, and then fitting the whole to the terminal's width and height.
 */
#include "host/terminal/logic/too_small_message.h"

#include <algorithm>

#include "console/identity.h"
#include "host/terminal/logic/screen_painter.h"

namespace term {

std::vector<std::string> TooSmallMessage(const ScreenPlace& place,
                                         const std::string& interruptCharacter) {
  const std::string needed = std::to_string(ScreenColumns) + " x " + std::to_string(place.Rows);
  std::string message =
      std::string(console::DisplayName) + " needs a terminal of at least " + needed +
      " characters; this one has " + std::to_string(place.TerminalColumns) + " x " +
      std::to_string(place.TerminalLines) + ". Make the window at least " + needed;
  message += interruptCharacter.empty() ? "." : ", or press " + interruptCharacter + " to quit.";
  std::vector<std::string> lines = WrapAtBlanks(message, place.TerminalColumns);
  // Lines are dropped from the end, so the advice goes first: five lines on a terminal of three
  // keep the first three. A negative height counts as 0, since cast to size_t it would ask for a
  // huge vector.
  if (static_cast<int>(lines.size()) > place.TerminalLines)
    lines.resize(static_cast<size_t>(std::max(place.TerminalLines, 0)));
  return lines;
}

}  // namespace term
