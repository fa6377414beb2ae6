// A copy of the virtual screen, and what the terminal keeps of it after the
// program has ended.
#pragma once

#include <cstdint>
#include <span>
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
  bool OnScreen(int column, int row) const;
  // Same cells and the cursor in the same place.
  bool operator==(const ScreenImage&) const = default;
};

// A screen as a paint reads it: an image's cells, or the machine's own
// where they stand (no copy for each draw).
struct ScreenView {
  int Rows = ScreenRows;
  std::span<const uint16_t> Cells;
  int CursorColumn = 1;
  int CursorRow = 1;

  ScreenView(int rows, std::span<const uint16_t> cells, int cursorColumn, int cursorRow)
      : Rows(rows), Cells(cells), CursorColumn(cursorColumn), CursorRow(cursorRow) {}
  ScreenView(const ScreenImage& image)  // NOLINT: an image is read as it stands
      : ScreenView(image.Rows, image.Cells, image.CursorColumn, image.CursorRow) {}
  const uint16_t& At(int column, int row) const {
    return Cells[(row - 1) * ScreenColumns + column - 1];
  }
  bool OnScreen(int column, int row) const {
    return column >= 1 && column <= ScreenColumns && row >= 1 && row <= Rows;
  }
};

inline bool ScreenImage::OnScreen(int column, int row) const {
  return ScreenView(*this).OnScreen(column, row);
}

// The machine's screen where it stands: valid until the machine runs on.
ScreenView ViewOf(const vpc::VirtualPc& machine);
ScreenImage CaptureScreen(const vpc::VirtualPc& machine);

// The screen as text for the terminal's normal screen, printed from where
// its cursor stands: one line per row up to the last row that shows
// anything (or the cursor's row), styles in the terminal's codes, glyphs as
// UTF-8, blanks that look like the terminal's own background trimmed at the
// end of a row; the cursor is left where the virtual cursor stands.
std::string EndScreenText(const ScreenImage& screen, const StyleRules& rules,
                          const TerminalCodes& codes);

}  // namespace term
