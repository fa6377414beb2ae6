// A copy of the virtual screen, and what the terminal keeps of it after the
// program has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/logic/style.h"
#include "host/terminal/logic/terminal_codes.h"
#include "screen/pc.h"

namespace vpc {
class VirtualPc;
}

namespace term {

using pc::ScreenColumns;
// The PC's rows; a terminal of fewer lines gets a screen of ShortScreenRows.
constexpr int ScreenRows = 25;
constexpr int ShortScreenRows = 24;

struct ScreenImage {
  int Rows = ScreenRows;
  std::vector<uint16_t> Cells = std::vector<uint16_t>(ScreenColumns * Rows, 0x0720);
  int CursorColumn = 1;  // 1-based, as the virtual PC counts
  int CursorRow = 1;

  const uint16_t& At(int column, int row) const {
    return Cells[(row - 1) * ScreenColumns + column - 1];
  }
  bool OnScreen(int column, int row) const {
    return column >= 1 && column <= ScreenColumns && row >= 1 && row <= Rows;
  }
  // Same cells and the cursor in the same place.
  bool operator==(const ScreenImage&) const = default;
};

ScreenImage CaptureScreen(const vpc::VirtualPc& machine);

// The screen as text for the terminal's normal screen, printed from where
// its cursor stands: one line per row up to the last row that shows
// anything (or the cursor's row), styles in the terminal's codes, glyphs as
// UTF-8, blanks that look like the terminal's own background trimmed at the
// end of a row; the cursor is left where the virtual cursor stands.
std::string EndScreenText(const ScreenImage& screen, const StyleRules& rules,
                          const TerminalCodes& codes);

}  // namespace term
