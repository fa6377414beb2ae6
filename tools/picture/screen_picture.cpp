#include "tools/picture/screen_picture.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "host/terminal/logic/cp437.h"
#include "host/vpc/virtual_pc.h"

namespace picture {

namespace {

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int CellWidth = 9;  // the VGA's text cell: 720 x 400 dots in all
constexpr int CellHeight = 16;

std::string Rgb(pc::DacColour colour) {
  auto level = [](uint8_t sixBits) {
    return ((sixBits & 0x3F) * 255 + 31) / 63;
  };  // a DAC level has six bits
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", level(colour.Red), level(colour.Green),
                level(colour.Blue));
  return text;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The arms of a box-drawing character, from its centre: 0 none, 1 single,
// 2 double line; up, down, left, right.
struct Arms {
  int Up, Down, Left, Right;
};

std::optional<Arms> ArmsOf(uint8_t ch) {
  static const std::map<uint8_t, Arms> table = {
      {0xB3, {1, 1, 0, 0}}, {0xB4, {1, 1, 1, 0}}, {0xB5, {1, 1, 2, 0}}, {0xB6, {2, 2, 1, 0}},
      {0xB7, {0, 2, 1, 0}}, {0xB8, {0, 1, 2, 0}}, {0xB9, {2, 2, 2, 0}}, {0xBA, {2, 2, 0, 0}},
      {0xBB, {0, 2, 2, 0}}, {0xBC, {2, 0, 2, 0}}, {0xBD, {2, 0, 1, 0}}, {0xBE, {1, 0, 2, 0}},
      {0xBF, {0, 1, 1, 0}}, {0xC0, {1, 0, 0, 1}}, {0xC1, {1, 0, 1, 1}}, {0xC2, {0, 1, 1, 1}},
      {0xC3, {1, 1, 0, 1}}, {0xC4, {0, 0, 1, 1}}, {0xC5, {1, 1, 1, 1}}, {0xC6, {1, 1, 0, 2}},
      {0xC7, {2, 2, 0, 1}}, {0xC8, {2, 0, 0, 2}}, {0xC9, {0, 2, 0, 2}}, {0xCA, {2, 0, 2, 2}},
      {0xCB, {0, 2, 2, 2}}, {0xCC, {2, 2, 0, 2}}, {0xCD, {0, 0, 2, 2}}, {0xCE, {2, 2, 2, 2}},
      {0xCF, {1, 0, 2, 2}}, {0xD0, {2, 0, 1, 1}}, {0xD1, {0, 1, 2, 2}}, {0xD2, {0, 2, 1, 1}},
      {0xD3, {2, 0, 0, 1}}, {0xD4, {1, 0, 0, 2}}, {0xD5, {0, 1, 0, 2}}, {0xD6, {0, 2, 0, 1}},
      {0xD7, {2, 2, 1, 1}}, {0xD8, {1, 1, 2, 2}}, {0xD9, {1, 0, 1, 0}}, {0xDA, {0, 1, 0, 1}},
  };
  auto found = table.find(ch);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// The lines of a box-drawing character in the cell at (x, y), arm by arm
// from the cell's edge towards its centre. A double arm is two lines, two
// dots either side of the centre line: the one towards a double arm across
// it stops short of that arm, the one away from it reaches out to meet that
// arm's far line. A single arm meeting double lines across it goes on to
// the far one at a corner, to the near one where they go on through.
std::string BoxLines(uint8_t ch, int x, int y, const std::string& colour) {
  std::optional<Arms> arms = ArmsOf(ch);
  if (!arms) return "";
  const double cx = x + CellWidth / 2.0, cy = y + CellHeight / 2.0;
  const double gap = 2;
  std::string path;
  // An arm in direction (dx, dy); `before` and `after` are the weights of
  // the arms across it on the side of smaller and of larger coordinates.
  auto arm = [&](int weight, int dx, int dy, int before, int after) {
    if (weight == 0) return;
    const double edgeX = cx + dx * CellWidth / 2.0, edgeY = cy + dy * CellHeight / 2.0;
    auto line = [&](double offset, double end) {
      const double ox = dy != 0 ? offset : 0, oy = dx != 0 ? offset : 0;
      path += "M" + Number(edgeX + ox) + " " + Number(edgeY + oy) + "L" +
              Number(cx + ox + dx * end) + " " + Number(cy + oy + dy * end);
    };
    if (weight == 1) {
      const bool doubleAcross = before == 2 || after == 2;
      line(0, !doubleAcross ? 0 : before > 0 && after > 0 ? gap : -gap);
      return;
    }
    for (int side : {-1, 1}) {
      const int toward = side < 0 ? before : after, away = side < 0 ? after : before;
      line(side * gap, toward == 2 ? gap : toward == 0 && away == 2 ? -gap : 0);
    }
  };
  arm(arms->Up, 0, -1, arms->Left, arms->Right);
  arm(arms->Down, 0, 1, arms->Left, arms->Right);
  arm(arms->Left, -1, 0, arms->Up, arms->Down);
  arm(arms->Right, 1, 0, arms->Up, arms->Down);
  return "<path d=\"" + path + "\" stroke=\"" + colour + "\"/>";
}

// Block characters as the rectangles they fill, in cell units.
struct Block {
  double Left, Top, Width, Height;
};

std::optional<Block> BlockOf(uint8_t ch) {
  switch (ch) {
    case 0xDB: return Block{0, 0, 1, 1};
    case 0xDC: return Block{0, 0.5, 1, 0.5};
    case 0xDD: return Block{0, 0, 0.5, 1};
    case 0xDE: return Block{0.5, 0, 0.5, 1};
    case 0xDF: return Block{0, 0, 1, 0.5};
    case 0xFE: return Block{2.0 / 9, 5.0 / 16, 5.0 / 9, 6.0 / 16};
    default: return std::nullopt;
  }
}

bool IsShade(uint8_t ch) { return ch >= 0xB0 && ch <= 0xB2; }
bool IsBlank(uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

std::string Escaped(char32_t ch) {
  switch (ch) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: {
      std::string text;
      term::AppendUtf8(text, ch);
      return text;
    }
  }
}

// The dots of the shades, as the PC's character generator draws them: a
// pattern of 2 x 2 cells of dots, one in four, two in four, three in four.
std::string ShadePattern(uint8_t ch, const std::string& id, const std::string& colour) {
  std::string dots;
  auto dot = [&](int x, int y) {
    dots += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
            "\" width=\"1\" height=\"1\"/>";
  };
  if (ch == 0xB0) {
    dot(0, 0);
    dot(2, 1);
  } else if (ch == 0xB1) {
    dot(0, 0), dot(2, 0), dot(1, 1), dot(3, 1);
  } else {
    dot(0, 0), dot(1, 0), dot(2, 0), dot(1, 1), dot(2, 1), dot(3, 1);
  }
  return "<pattern id=\"" + id +
         "\" width=\"4\" height=\"2\" patternUnits=\"userSpaceOnUse\"><g fill=\"" + colour + "\">" +
         dots + "</g></pattern>";
}

}  // namespace

std::string ScreenSvg(const vpc::VirtualPc& machine) {
  const bool blinking = machine.Blinking();
  auto background = [&](uint8_t attr) {
    return Rgb(machine.TextColour(blinking ? (attr >> 4) & 7 : attr >> 4));
  };
  auto foreground = [&](uint8_t attr) { return Rgb(machine.TextColour(attr & 0x0F)); };

  std::string backgrounds, patterns, shades, lines, blocks, text;
  std::map<std::string, std::string> patternIds;
  for (int row = 1; row <= Rows; ++row) {
    const int y = (row - 1) * CellHeight;
    for (int column = 1; column <= Columns;) {
      // A run of cells with one background.
      const std::string colour = background(machine.AttrAt(column, row));
      int end = column;
      while (end < Columns && background(machine.AttrAt(end + 1, row)) == colour) ++end;
      backgrounds += "<rect x=\"" + std::to_string((column - 1) * CellWidth) + "\" y=\"" +
                     std::to_string(y) + "\" width=\"" +
                     std::to_string((end - column + 1) * CellWidth) + "\" height=\"" +
                     std::to_string(CellHeight) + "\" fill=\"" + colour + "\"/>";
      column = end + 1;
    }
    for (int column = 1; column <= Columns; ++column) {
      const uint8_t ch = machine.CharAt(column, row);
      const uint8_t attr = machine.AttrAt(column, row);
      const int x = (column - 1) * CellWidth;
      const std::string colour = foreground(attr);
      if (IsBlank(ch)) continue;
      if (IsShade(ch)) {
        // A run of the same shade in the same colour: one rectangle.
        int end = column;
        while (end < Columns && machine.CharAt(end + 1, row) == ch &&
               foreground(machine.AttrAt(end + 1, row)) == colour)
          ++end;
        std::string key = std::to_string(ch) + colour;
        auto [entry, added] =
            patternIds.emplace(key, "shade" + std::to_string(patternIds.size() + 1));
        if (added) patterns += ShadePattern(ch, entry->second, colour);
        shades += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                  std::to_string((end - column + 1) * CellWidth) + "\" height=\"" +
                  std::to_string(CellHeight) + "\" fill=\"url(#" + entry->second + ")\"/>";
        column = end;
      } else if (ArmsOf(ch)) {
        lines += BoxLines(ch, x, y, colour);
      } else if (std::optional<Block> block = BlockOf(ch)) {
        blocks += "<rect x=\"" + Number(x + block->Left * CellWidth) + "\" y=\"" +
                  Number(y + block->Top * CellHeight) + "\" width=\"" +
                  Number(block->Width * CellWidth) + "\" height=\"" +
                  Number(block->Height * CellHeight) + "\" fill=\"" + colour + "\"/>";
      } else {
        text += "<text x=\"" + Number(x + CellWidth / 2.0) + "\" y=\"" + std::to_string(y + 12) +
                "\" fill=\"" + colour + "\">" + Escaped(term::GlyphOf(ch)) + "</text>";
      }
    }
  }
  const std::string width = std::to_string(Columns * CellWidth),
                    height = std::to_string(Rows * CellHeight);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\" shape-rendering=\"crispEdges\">\n" +
         "<defs>" + patterns + "</defs>\n" + "<g>" + backgrounds + "</g>\n" + "<g>" + shades +
         "</g>\n" + "<g>" + blocks + "</g>\n" + "<g fill=\"none\" stroke-width=\"1\">" + lines +
         "</g>\n" +
         "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"14\" "
         "text-anchor=\"middle\">" +
         text + "</g>\n</svg>\n";
}

}  // namespace picture
