#include "host/terminal/logic/screen_painter.h"

#include <algorithm>

#include "host/terminal/logic/cp437.h"

namespace term {

void ScreenPainter::Forget() {
  known_ = false;
  style_.reset();
  cursorShown_.reset();
  cursor_ = {};
}

void ScreenPainter::MoveTo(Cell cell, const TerminalCodes& codes, std::string& out) {
  if (cursor_ == cell) return;
  out += codes.MoveTo(cell.Column, cell.Row);
  cursor_ = cell;
}

std::string ScreenPainter::Paint(const ScreenImage& screen, bool cursorHidden, const StyleRules& rules,
                                 const TerminalCodes& codes) {
  std::string out;
  const CellStyle defaults;
  bool everything = !known_ || !(rules == drawnRules_);
  if (!known_) {
    out += codes.Style(defaults) + codes.ClearScreen();
    style_ = defaults;
    cursor_ = {};
  }
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      uint16_t cell = screen.At(column, row);
      if (!everything && cell == drawn_.At(column, row)) continue;
      if (bottomRightScrolls_ && column == ScreenColumns && row == ScreenRows) continue;
      MoveTo({column, row}, codes, out);
      CellStyle style = rules.StyleOf(static_cast<uint8_t>(cell >> 8));
      // What shows nothing is a blank in the terminal's own colours.
      const bool invisible = style.Invisible;
      if (invisible) style = defaults;
      if (style_ != style) {
        out += codes.Style(style);
        style_ = style;
      }
      AppendUtf8(out, invisible ? U' ' : GlyphOf(static_cast<uint8_t>(cell)));
      // After the last column the terminal may wrap or stay: not known.
      cursor_ = column < ScreenColumns ? Cell{column + 1, row} : Cell{};
    }
  }
  drawn_.Cells = screen.Cells;
  drawnRules_ = rules;
  known_ = true;

  bool onScreen = screen.CursorColumn >= 1 && screen.CursorColumn <= ScreenColumns &&
                  screen.CursorRow >= 1 && screen.CursorRow <= ScreenRows;
  bool canHide = !codes.HideCursor().empty();
  if ((cursorHidden || !onScreen) && canHide) {
    if (cursorShown_ != false) out += codes.HideCursor();
    cursorShown_ = false;
    return out;
  }
  MoveTo({std::clamp(screen.CursorColumn, 1, ScreenColumns), std::clamp(screen.CursorRow, 1, ScreenRows)},
         codes, out);
  if (cursorShown_ != true) out += codes.ShowCursor();
  cursorShown_ = true;
  return out;
}

std::string ScreenPainter::PaintMessage(const std::vector<std::string>& lines, const TerminalCodes& codes) {
  Forget();
  std::string out = codes.Style(CellStyle{}) + codes.ClearScreen();
  for (size_t i = 0; i < lines.size(); ++i) out += codes.MoveTo(1, static_cast<int>(i) + 1) + lines[i];
  out += codes.HideCursor();
  return out;
}

std::vector<std::string> WrapAtBlanks(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (width < 1) return lines;
  const size_t room = static_cast<size_t>(width);
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > room) {
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
      lines.push_back(word.substr(0, room));
      word.erase(0, room);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace term
