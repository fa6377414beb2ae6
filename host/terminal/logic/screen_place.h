// Where the virtual screen stands on the terminal: centred, across and
// down, on a terminal larger than it (the cells around it are left in the
// terminal's own colours); at the top left on one too small to show it.
#pragma once

#include <optional>

#include "host/terminal/logic/screen_image.h"

namespace term {

struct ScreenPlace {
  int TerminalColumns = ScreenColumns;
  int TerminalLines = ScreenRows;
  int Rows = ScreenRows;  // the screen's (80 columns of them)
  // Terminal columns left of the screen and lines above it.
  int Left = 0;
  int Top = 0;

  // The terminal shows the whole screen.
  bool Fits() const { return TerminalColumns >= ScreenColumns && TerminalLines >= Rows; }
  // The screen's rows are whole lines of the terminal.
  bool FillsWidth() const { return TerminalColumns == ScreenColumns; }
  // The screen is the whole terminal.
  bool FillsTerminal() const { return FillsWidth() && TerminalLines == Rows; }
  // The terminal's column and line (1-based) of a screen cell.
  int TerminalColumn(int column) const { return Left + column; }
  int TerminalLine(int row) const { return Top + row; }

  struct Cell {
    int Column, Row;
  };
  // The screen cell at a terminal column and line, if the screen shows there.
  std::optional<Cell> ScreenCellAt(int terminalColumn, int terminalLine) const;

  bool operator==(const ScreenPlace&) const = default;
};

// The place of a screen of `rows` on a terminal of this size.
ScreenPlace PlaceScreen(int terminalColumns, int terminalLines, int rows);

// The screen's rows for a terminal of `terminalLines` at the start: the
// PC's 25 where they fit, else 24 (a smaller terminal shows neither).
int ScreenRowsFor(int terminalLines);

}  // namespace term
