/*
 * Picks the virtual PC's display and colour depth from what is known of the terminal, trying the
 * richest first once it is clear that colours can be used at all.
 */
#include "host/terminal/logic/display_choice.h"

#include <strings.h>

namespace term {
namespace {

bool SaysTrueColour(const char* colorTerm) {
  return colorTerm != nullptr &&
         (strcasecmp(colorTerm, "truecolor") == 0 || strcasecmp(colorTerm, "24bit") == 0);
}

}  // namespace

DisplayChoice ChooseDisplay(const ColourReport& report) {
  DisplayChoice choice;
  bool noColour = report.NoColor != nullptr && *report.NoColor != '\0';
  // `choice` still holds the monochrome default here, whatever COLORTERM says.
  if (noColour || !report.CanSetColours || report.Colours < 8) return choice;
  if (report.DirectColour || SaysTrueColour(report.ColorTerm)) {
    choice = {vpc::Display::ColourVga, ColourDepth::TrueColour};
  } else if (report.Colours >= 256) {
    choice = {vpc::Display::ColourVga, ColourDepth::Full256};
  } else {
    // A count in between goes down: 88 colours give Sixteen.
    choice = {vpc::Display::ColourEga,
              report.Colours >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight};
  }
  return choice;
}

}  // namespace term
