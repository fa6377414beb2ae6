// How a text attribute looks on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "screen/pc.h"

namespace term {

// What the terminal can show: its eight or sixteen own colours (the EGA's
// fixed colours), the 256-colour palette, or any colour.
enum class ColourDepth { Eight, Sixteen, Full256, TrueColour };

// A colour as the terminal is told it.
struct TerminalColour {
  enum class Kind : uint8_t { Default, Indexed, Rgb };
  Kind Type = Kind::Default;
  int Index = 0;                         // Indexed: the terminal's colour number
  uint8_t Red = 0, Green = 0, Blue = 0;  // Rgb: 0 to 255 each

  static TerminalColour Indexed(int index) { return {Kind::Indexed, index, 0, 0, 0}; }
  static TerminalColour Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return {Kind::Rgb, 0, red, green, blue};
  }
  bool operator==(const TerminalColour&) const = default;
};

struct CellStyle {
  TerminalColour Foreground;  // Default: the terminal's own
  TerminalColour Background;
  bool Bold = false;
  bool Blink = false;
  bool Underline = false;
  bool Reverse = false;
  bool Invisible = false;
  bool operator==(const CellStyle&) const = default;
  // Neither colour is the terminal's own.
  bool SetsBothColours() const {
    return Foreground.Type != TerminalColour::Kind::Default &&
           Background.Type != TerminalColour::Kind::Default;
  }
};

// A style as two numbers (one to one for colour numbers below 65,536), to
// key what is worked out per style.
using StyleKey = std::pair<uint64_t, uint64_t>;
StyleKey KeyOf(const CellStyle& style);

// The terminal colour that shows each of the 16 text colours.
using TerminalPalette = std::array<TerminalColour, 16>;
// The DAC colour that each of the 16 text colours shows.
using TextColourShades = std::array<pc::DacColour, 16>;

// The 16 text colours in the terminal's own colours: the eight ANSI colours
// in PC order, and with 16 the bright ones as 8 to 15.
TerminalPalette StandardPalette(ColourDepth depth);
// The 16 text colours as the DAC shows them now: on a terminal of 256 or
// more colours each takes its shade (the nearest of 256, or the shade
// itself), so that reprogrammed registers recolour the screen; with fewer
// colours the terminal's own colours stand in.
TerminalPalette PaletteFor(ColourDepth depth, const TextColourShades& shades);
// PaletteFor, worked out again only when the depth or the shades change:
// the front end asks at every draw, and the shades seldom change.
class PaletteMemo {
 public:
  const TerminalPalette& For(ColourDepth depth, const TextColourShades& shades);

 private:
  bool known_ = false;
  ColourDepth depth_ = ColourDepth::Sixteen;
  TextColourShades shades_{};
  TerminalPalette palette_{};
};
// The 256-colour entry (16 to 255) nearest to a DAC colour.
int NearestOf256(pc::DacColour colour);

// The rules by which the front end draws attributes.
struct StyleRules {
  bool Monochrome = false;
  ColourDepth Depth = ColourDepth::Sixteen;
  TerminalPalette Palette = StandardPalette(ColourDepth::Sixteen);
  bool Blinking = true;  // bit 7 blinks; otherwise it gives bright backgrounds

  CellStyle StyleOf(uint8_t attr) const;
  bool operator==(const StyleRules&) const = default;
};

}  // namespace term
