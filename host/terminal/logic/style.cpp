#include "host/terminal/logic/style.h"

#include <algorithm>
#include <cstdlib>

namespace term {
namespace {

// ANSI colour numbers of PC colours 0 to 7: black, blue, green, cyan, red,
// magenta, brown (yellow), light grey.
constexpr std::array<int, 8> AnsiOfPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle ColourStyle(uint8_t attr, const StyleRules& rules) {
  CellStyle style;
  int foreground = attr & 0x0F;
  int background = rules.Blinking ? (attr >> 4) & 0x07 : attr >> 4;
  style.Foreground = rules.Palette[foreground];
  style.Background = rules.Palette[background];
  style.Bold = rules.Depth == ColourDepth::Eight && foreground >= 8;
  style.Blink = rules.Blinking && (attr & 0x80) != 0;
  return style;
}

// A monochrome display: black on black is invisible, black on light grey is
// reverse video, blue (1) underlines; intensity and blinking as usual.
CellStyle MonochromeStyle(uint8_t attr, bool blinking) {
  CellStyle style;
  uint8_t colours = attr & 0x77;
  if (colours == 0x00) {
    style.Invisible = true;
    return style;
  }
  style.Reverse = colours == 0x70;
  style.Underline = colours == 0x01;
  style.Bold = (attr & 0x08) != 0;
  style.Blink = blinking && (attr & 0x80) != 0;
  return style;
}

// A DAC level (0 to 63) as eight bits.
uint8_t Scale(uint8_t sixBits) { return static_cast<uint8_t>((sixBits & 0x3F) * 255 / 63); }

// The levels of the 256-colour palette's 6 x 6 x 6 cube.
constexpr std::array<int, 6> CubeLevels = {0, 95, 135, 175, 215, 255};

// The nearest cube level (the lower one of two as near) of each DAC level,
// worked out at compile time.
constexpr std::array<uint8_t, 64> CubeLevelOf = [] {
  auto distance = [](int a, int b) { return a < b ? b - a : a - b; };
  std::array<uint8_t, 64> table{};
  for (int level = 0; level < 64; ++level) {
    const int value = level * 255 / 63;
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (distance(CubeLevels[i], value) < distance(CubeLevels[best], value)) best = i;
    table[level] = static_cast<uint8_t>(best);
  }
  return table;
}();

int SquaredDistance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

}  // namespace

StyleKey KeyOf(const CellStyle& style) {
  auto colour = [](const TerminalColour& c) {
    return static_cast<uint64_t>(c.Type) << 40 | static_cast<uint64_t>(c.Index & 0xFFFF) << 24 |
           static_cast<uint64_t>(c.Red) << 16 | static_cast<uint64_t>(c.Green) << 8 | c.Blue;
  };
  uint64_t attributes = (style.Bold ? 1u : 0u) | (style.Blink ? 2u : 0u) |
                        (style.Underline ? 4u : 0u) | (style.Reverse ? 8u : 0u) |
                        (style.Invisible ? 16u : 0u);
  return {colour(style.Foreground) << 8 | attributes, colour(style.Background)};
}

TerminalPalette StandardPalette(ColourDepth depth) {
  TerminalPalette palette{};
  for (int colour = 0; colour < 16; ++colour) {
    int ansi = AnsiOfPcColour[colour & 7];
    palette[colour] =
        TerminalColour::Indexed(colour >= 8 && depth != ColourDepth::Eight ? ansi + 8 : ansi);
  }
  return palette;
}

int NearestOf256(pc::DacColour colour) {
  int red = Scale(colour.Red), green = Scale(colour.Green), blue = Scale(colour.Blue);
  int r = CubeLevelOf[colour.Red & 0x3F], g = CubeLevelOf[colour.Green & 0x3F],
      b = CubeLevelOf[colour.Blue & 0x3F];
  int best = 16 + 36 * r + 6 * g + b;
  int bestDistance = SquaredDistance(red, green, blue, CubeLevels[r], CubeLevels[g], CubeLevels[b]);
  // The greys 232 to 255 are the levels 8 + 10 k: the distance to them is
  // least at the grey nearest the mean of the three, so only it and the
  // one above it need weighing (of two as near, the lower one).
  const int sum = red + green + blue;
  const int below = std::clamp(sum < 24 ? 0 : (sum - 24) / 30, 0, 23);
  int grey = below;
  int greyDistance =
      SquaredDistance(red, green, blue, 8 + 10 * below, 8 + 10 * below, 8 + 10 * below);
  if (below < 23) {
    const int level = 8 + 10 * (below + 1);
    const int distance = SquaredDistance(red, green, blue, level, level, level);
    if (distance < greyDistance) {
      grey = below + 1;
      greyDistance = distance;
    }
  }
  if (greyDistance < bestDistance) best = 232 + grey;
  return best;
}

TerminalPalette PaletteFor(ColourDepth depth, const TextColourShades& shades) {
  if (depth == ColourDepth::Eight || depth == ColourDepth::Sixteen) return StandardPalette(depth);
  TerminalPalette palette{};
  for (int colour = 0; colour < 16; ++colour) {
    const pc::DacColour& shade = shades[colour];
    palette[colour] =
        depth == ColourDepth::Full256
            ? TerminalColour::Indexed(NearestOf256(shade))
            : TerminalColour::Rgb(Scale(shade.Red), Scale(shade.Green), Scale(shade.Blue));
  }
  return palette;
}

const TerminalPalette& PaletteMemo::For(ColourDepth depth, const TextColourShades& shades) {
  if (!known_ || depth != depth_ || shades != shades_) {
    palette_ = PaletteFor(depth, shades);
    depth_ = depth;
    shades_ = shades;
    known_ = true;
  }
  return palette_;
}

CellStyle StyleRules::StyleOf(uint8_t attr) const {
  return Monochrome ? MonochromeStyle(attr, Blinking) : ColourStyle(attr, *this);
}

}  // namespace term
