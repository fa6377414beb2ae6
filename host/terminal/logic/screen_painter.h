// What the terminal shows of the virtual screen, and the bytes that bring
// it up to date.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/style.h"
#include "host/terminal/logic/terminal_codes.h"

namespace term {

class ScreenPainter {
 public:
  // The bytes that make the terminal show `screen` in `rules`: every cell
  // after Forget or a change of the rules, otherwise the cells that changed
  // since the last paint; then the cursor. A hidden cursor is parked on
  // the virtual cursor's cell where the terminal cannot hide it.
  std::string Paint(const ScreenImage& screen, bool cursorHidden, const StyleRules& rules,
                    const TerminalCodes& codes);
  // The terminal shows these lines of text instead, from the top left,
  // cursor hidden; the next Paint draws everything.
  std::string PaintMessage(const std::vector<std::string>& lines, const TerminalCodes& codes);
  // What the terminal shows is not known (resized, spoiled): the next
  // Paint clears it and draws everything.
  void Forget();
  // The terminal is exactly the screen's size and scrolls when its last
  // cell is written: that cell is left alone.
  void SetBottomRightScrolls(bool scrolls) { bottomRightScrolls_ = scrolls; }

 private:
  struct Cell {
    int Column = 0, Row = 0;  // 0: not known
    bool operator==(const Cell&) const = default;
  };
  void MoveTo(Cell cell, const TerminalCodes& codes, std::string& out);

  bool bottomRightScrolls_ = false;
  bool known_ = false;
  ScreenImage drawn_;
  StyleRules drawnRules_;
  // The terminal's own state after the last output.
  std::optional<CellStyle> style_;
  std::optional<bool> cursorShown_;
  Cell cursor_;
};

// Text cut into lines of at most `width` characters at blanks (a word
// longer than that is cut).
std::vector<std::string> WrapAtBlanks(const std::string& text, int width);

}  // namespace term
