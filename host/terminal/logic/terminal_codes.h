// The control sequences of one terminal. The front end takes them from the
// terminal's description; the tests give their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/terminal/logic/style.h"

namespace term {

class TerminalCodes {
 public:
  virtual ~TerminalCodes() = default;
  // Sets a style, starting from the terminal's defaults (a default
  // CellStyle gives the defaults alone).
  virtual std::string Style(const CellStyle& style) const = 0;
  // From `from`, the style the terminal has, to `to`: by default `to` set
  // from the defaults; a terminal that can change part of a style says
  // only what differs.
  virtual std::string ChangeStyle(const CellStyle& from, const CellStyle& to) const {
    (void)from;
    return Style(to);
  }
  // The size of ChangeStyle(from, to), to weigh changes against each other
  // (by default the change worked out).
  virtual size_t ChangeStyleSize(const CellStyle& from, const CellStyle& to) const {
    return ChangeStyle(from, to).size();
  }
  // Appends a glyph (its bytes) `count` times to `out`: by default written
  // out; a terminal that can repeat the last glyph may say so in fewer bytes.
  virtual void Repeat(std::string_view glyph, int count, std::string& out) const {
    if (count <= 0 || glyph.empty()) return;
    if (glyph.size() == 1) {
      out.append(static_cast<size_t>(count), glyph[0]);
      return;
    }
    // Doubled up, a few copies instead of one per glyph.
    const size_t start = out.size();
    const size_t size = glyph.size() * static_cast<size_t>(count);
    out.reserve(start + size);
    out += glyph;
    while (out.size() - start < size) {
      const size_t have = out.size() - start;
      out.append(out, start, std::min(have, size - have));
    }
  }
  // Puts the cursor on a cell, 1-based, column first.
  virtual std::string MoveTo(int column, int row) const = 0;
  virtual std::string ClearScreen() const = 0;
  virtual std::string ClearToEndOfLine() const = 0;
  // Relative moves, for text printed from wherever the cursor stands.
  virtual std::string Up(int lines) const = 0;
  virtual std::string Right(int columns) const = 0;
  virtual std::string CarriageReturn() const = 0;
  // To the next line, scrolling at the bottom.
  virtual std::string LineFeed() const = 0;
  // Empty where the terminal cannot hide its cursor.
  virtual std::string HideCursor() const = 0;
  virtual std::string ShowCursor() const = 0;
};

}  // namespace term
