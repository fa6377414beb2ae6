// Which display the virtual PC has, by what the terminal can show.
#pragma once

#include "host/terminal/logic/style.h"
#include "host/vpc/virtual_pc.h"

namespace term {

// What the terminal's description and the environment say about colours.
struct ColourReport {
  int Colours = 0;                  // the description's colour count (0: none)
  bool CanSetColours = false;       // the description can set both colours of a cell
  bool DirectColour = false;        // the description takes any colour (RGB)
  const char* ColorTerm = nullptr;  // $COLORTERM, when set
  const char* NoColor = nullptr;    // $NO_COLOR, when set
};

struct DisplayChoice {
  vpc::Display Machine = vpc::Display::Monochrome;
  ColourDepth Depth = ColourDepth::Eight;
};

// A terminal of 256 or more colours (or true colour: COLORTERM=truecolor or
// 24bit, or an RGB description) shows a colour VGA, whose DAC it renders; one
// of 8 or 16 an EGA with a colour display; one without colours, or with
// NO_COLOR set to anything but the empty text, the monochrome display.
DisplayChoice ChooseDisplay(const ColourReport& report);

}  // namespace term
