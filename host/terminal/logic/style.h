// How a text attribute looks on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/pc.h"

namespace term {

enum class ColourDepth { Eight, Sixteen, Full256 };

struct CellStyle {
  int Foreground = -1;  // terminal colour number; -1 is the terminal's own
  int Background = -1;
  bool Bold = false;
  bool Blink = false;
  bool Underline = false;
  bool Reverse = false;
  bool Invisible = false;
  bool operator==(const CellStyle&) const = default;
};

// The terminal colour that shows each of the 16 text colours.
using TerminalPalette = std::array<int, 16>;
// The DAC colour that each of the 16 text colours shows.
using TextColourShades = std::array<pc::DacColour, 16>;

// The terminal's own colours for the 16 text colours: the eight ANSI colours
// in PC order, and with 16 or more colours the bright ones as 8 to 15.
TerminalPalette StandardPalette(ColourDepth depth);
// As StandardPalette, but on a 256-colour terminal a text colour whose
// shade was reprogrammed (differs from its power-on shade) takes the
// nearest colour of the 256-colour cube or grey ramp.
TerminalPalette PaletteFor(ColourDepth depth, const TextColourShades& now,
                           const TextColourShades& atPowerOn);
// The 256-colour entry (16 to 255) nearest to a DAC colour.
int NearestOf256(pc::DacColour colour);

// The rules by which the front end draws attributes.
struct StyleRules {
  bool Monochrome = false;
  ColourDepth Depth = ColourDepth::Sixteen;
  TerminalPalette Palette = StandardPalette(ColourDepth::Sixteen);
  bool Blinking = true;  // bit 7 blinks; otherwise it gives bright backgrounds

  CellStyle StyleOf(uint8_t attr) const;
};

// The SGR escape sequence that sets a style, starting from the defaults.
std::string SgrFor(const CellStyle& style);

}  // namespace term
