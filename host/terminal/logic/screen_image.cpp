/*
 * Copies the virtual machine's screen and turns such a copy into text for the terminal's normal
 * screen. EndScreenText first measures each row from the right, then prints the rows with style
 * changes only where the style differs, and last moves the cursor back from the final printed row.
 */
#include "host/terminal/logic/screen_image.h"

#include <algorithm>

#include "host/terminal/logic/cp437.h"
#include "host/vpc/virtual_pc.h"

namespace term {
namespace {

bool IsBlankGlyph(uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// A cell that shows nothing but the background of normal text.
bool IsPlain(uint16_t cell, const StyleRules& rules, const CellStyle& normal) {
  // The high byte is the attribute, the low byte the character: 0x0741 is 'A' in 07h.
  CellStyle style = rules.StyleOf(static_cast<uint8_t>(cell >> 8));
  if (style.Invisible) return true;
  return IsBlankGlyph(static_cast<uint8_t>(cell)) && !style.Reverse && !style.Underline &&
         style.Background == normal.Background;
}

bool CursorOnScreen(const ScreenImage& screen) {
  return screen.OnScreen(screen.CursorColumn, screen.CursorRow);
}

}  // namespace

ScreenView ViewOf(const vpc::VirtualPc& machine) {
  return {machine.TextRows(), machine.Cells(), machine.CursorColumn(), machine.CursorRow()};
}

ScreenImage CaptureScreen(const vpc::VirtualPc& machine) {
  const ScreenView view = ViewOf(machine);
  ScreenImage image;
  image.Rows = view.Rows;
  // Copied, since the view's cells are valid only until the machine runs on.
  image.Cells.assign(view.Cells.begin(), view.Cells.end());
  image.CursorColumn = view.CursorColumn;
  image.CursorRow = view.CursorRow;
  return image;
}

std::string EndScreenText(const ScreenImage& screen, const StyleRules& rules,
                          const TerminalCodes& codes) {
  // Normal text (07h) is printed in the terminal's own colours.
  const CellStyle normal = rules.StyleOf(0x07);
  const std::string defaults = codes.Style(CellStyle{});
  const std::string newLine = codes.CarriageReturn() + codes.LineFeed();
  // Indexed by the 1-based row, so entry 0 stays unused; 0 marks a row with nothing to show.
  std::vector<int> rowLengths(static_cast<size_t>(screen.Rows) + 1, 0);
  // Starting at the cursor's row prints blank rows down to it, so the cursor never has to move
  // below the last printed row.
  int lastRow = CursorOnScreen(screen) ? screen.CursorRow : 0;
  for (int row = 1; row <= screen.Rows; ++row) {
    for (int column = ScreenColumns; column >= 1; --column) {
      if (!IsPlain(screen.At(column, row), rules, normal)) {
        rowLengths[row] = column;
        lastRow = std::max(lastRow, row);
        break;
      }
    }
  }

  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    if (row > 1) out += newLine;
    std::string current = defaults;
    out += current;
    for (int column = 1; column <= rowLengths[row]; ++column) {
      uint16_t cell = screen.At(column, row);
      CellStyle style = rules.StyleOf(static_cast<uint8_t>(cell >> 8));
      // Plain cells inside a row also take the defaults, which saves style changes between words.
      bool plain = IsPlain(cell, rules, normal) || style == normal;
      std::string wanted = plain ? defaults : codes.Style(style);
      if (wanted != current) {
        out += wanted;
        current = wanted;
      }
      AppendUtf8(out, style.Invisible ? U' ' : GlyphOf(static_cast<uint8_t>(cell)));
    }
    // Back to the defaults before clearing or a new line, so that no row's background spreads; the
    // next row also assumes them.
    if (current != defaults) out += defaults;
    // Clears what stood to the right before; a full row leaves the cursor
    // on its last cell, which the clearing would take too.
    if (rowLengths[row] < ScreenColumns) out += codes.ClearToEndOfLine();
  }

  if (!CursorOnScreen(screen)) {
    if (lastRow > 0) out += newLine;
    return out;
  }
  // With lastRow 10 and the cursor at column 5, row 7: up 3, carriage return, right 4.
  if (lastRow > screen.CursorRow) out += codes.Up(lastRow - screen.CursorRow);
  out += codes.CarriageReturn();
  if (screen.CursorColumn > 1) out += codes.Right(screen.CursorColumn - 1);
  return out;
}

}  // namespace term
