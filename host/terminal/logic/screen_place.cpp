/*
 * Centres the screen on the terminal when it fits and turns terminal positions back into screen
 * cells by taking off the same offsets.
 */
#include "host/terminal/logic/screen_place.h"

namespace term {

std::optional<ScreenPlace::Cell> ScreenPlace::ScreenCellAt(int terminalColumn,
                                                           int terminalLine) const {
  const int column = terminalColumn - Left, row = terminalLine - Top;
  if (!Fits() || column < 1 || column > ScreenColumns || row < 1 || row > Rows) return std::nullopt;
  return Cell{column, row};
}

ScreenPlace PlaceScreen(int terminalColumns, int terminalLines, int rows) {
  ScreenPlace place;
  place.TerminalColumns = terminalColumns;
  place.TerminalLines = terminalLines;
  place.Rows = rows;
  if (place.Fits()) {
    // Halving rounds down, so an odd spare column goes to the right: 101 columns give Left 10 and
    // leave 11.
    place.Left = (terminalColumns - ScreenColumns) / 2;
    place.Top = (terminalLines - rows) / 2;
  }
  return place;
}

int ScreenRowsFor(int terminalLines) {
  return terminalLines >= ScreenRows ? ScreenRows : ShortScreenRows;
}

}  // namespace term
