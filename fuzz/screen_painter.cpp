// The terminal front end's drawing: a run of virtual screens painted one
// after another (only what changed, after a Forget everything, under rules
// that may change), and the text that leaves the program's last screen on
// the terminal's own screen. The bytes go to a terminal emulated here, and
// what it then shows is compared with the virtual screen.
//
// Input: byte 0 chooses the rules (bits 0-1 the colour depth, bit 2
// monochrome, bit 3 blinking), whether the terminal can hide its cursor
// (bit 4), and the flags of its description that the painter's settings
// come from, as the program takes them: automatic margins (bit 6), without
// the newline glitch (bit 5; the last cell then scrolls), back colour
// erase (bit 7); byte 1's low
// bit gives the terminal codes that change a style in part and repeat a
// glyph, its bit 1 reverse video (rev), which shows a cell's two colours
// swapped; bytes 1 to 3 seed the colour registers' shades. Then frames: a
// flags byte (bit 0 Forget first, bit 1 cursor hidden, bit 2 new rules from
// the next byte's low bits, bit 3 a resize to a terminal size from its high
// bits: bit 7 a screen of 24 rows, bits 4 and 5 0, 1, 7 or 40 columns more
// than the screen's 80, bit 6 five lines more than its rows), the cursor's
// column and row (byte - 5, so past the screen too), a count of changed
// cells, and for each four bytes: its index and the new cell.
//
// Checked after every paint: every cell shows the glyph and the style the
// rules give its attribute (a blank: its background; a cell of invisible
// text a blank in the terminal's own colours) in the screen's place on the
// terminal (centred), the cells around it are blanks in the terminal's own
// colours, the cursor is hidden or stands on the virtual cursor's cell;
// and after the end text, printed from the top left of a
// terminal that held other text, each row shows the screen's cells up to
// its last one that shows anything, in their styles (normal text in the
// terminal's own colours), blanks to its end, and the cursor on its cell.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/check.h"
#include "host/terminal/logic/cp437.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/screen_painter.h"
#include "host/terminal/logic/screen_place.h"
#include "host/terminal/logic/style.h"
#include "host/terminal/logic/terminal_description.h"

namespace {

using term::CellStyle;
using term::ScreenColumns;
using term::ScreenRows;
using term::TerminalColour;

constexpr char Escape = 0x1B;

// The fifteen numbers that describe a style.
std::vector<int> NumbersOf(const CellStyle& s) {
  std::vector<int> numbers;
  for (const TerminalColour& c : {s.Foreground, s.Background})
    for (int value : {static_cast<int>(c.Type), c.Index, int{c.Red}, int{c.Green}, int{c.Blue}})
      numbers.push_back(value);
  for (bool flag : {s.Bold, s.Blink, s.Underline, s.Reverse, s.Invisible}) numbers.push_back(flag);
  return numbers;
}

CellStyle StyleOfNumbers(const std::vector<int>& n) {
  auto colour = [&](size_t at) {
    TerminalColour c;
    c.Type = static_cast<TerminalColour::Kind>(n[at]);
    c.Index = n[at + 1];
    c.Red = static_cast<uint8_t>(n[at + 2]), c.Green = static_cast<uint8_t>(n[at + 3]);
    c.Blue = static_cast<uint8_t>(n[at + 4]);
    return c;
  };
  return CellStyle{colour(0),  colour(5),  n[10] != 0, n[11] != 0,
                   n[12] != 0, n[13] != 0, n[14] != 0};
}

// Codes of a made-up terminal whose every sequence the emulator reads back:
// ESC and a letter, parameters up to ";" where the letter takes any. A
// smart one changes a style in part (pairs of which number, its value) and
// repeats the glyph before.
class TestCodes : public term::TerminalCodes {
 public:
  TestCodes(bool canHide, bool smart) : canHide_(canHide), smart_(smart) {}
  std::string Style(const CellStyle& s) const override {
    std::string out = "\x1bS";
    for (int value : NumbersOf(s)) out += std::to_string(value) + ",";
    return out + ";";
  }
  std::string ChangeStyle(const CellStyle& from, const CellStyle& to) const override {
    if (!smart_) return Style(to);
    std::vector<int> before = NumbersOf(from), after = NumbersOf(to);
    std::string out = "\x1bP";
    for (size_t i = 0; i < after.size(); ++i)
      if (before[i] != after[i]) out += std::to_string(i) + "," + std::to_string(after[i]) + ",";
    return out + ";";
  }
  void Repeat(std::string_view glyph, int count, std::string& out) const override {
    if (!smart_ || count < 3) return TerminalCodes::Repeat(glyph, count, out);
    out += "\x1bX" + std::to_string(count) + ",;";
  }
  std::string MoveTo(int column, int row) const override {
    return "\x1bM" + std::to_string(column) + "," + std::to_string(row) + ",;";
  }
  std::string ClearScreen() const override {
    return "\x1b"
           "C";
  }
  std::string ClearToEndOfLine() const override { return "\x1bK"; }
  std::string Up(int lines) const override { return "\x1bU" + std::to_string(lines) + ",;"; }
  std::string Right(int columns) const override { return "\x1bR" + std::to_string(columns) + ",;"; }
  std::string CarriageReturn() const override { return "\r"; }
  std::string LineFeed() const override { return "\n"; }
  std::string HideCursor() const override { return canHide_ ? "\x1bH" : ""; }
  std::string ShowCursor() const override { return "\x1bV"; }

 private:
  bool canHide_;
  bool smart_;
};

// A terminal that wraps after its last column on the next character,
// erases in the current background and scrolls at its bottom.
class Terminal {
 public:
  struct Cell {
    char32_t Glyph = U' ';
    CellStyle Style;
  };

  // `lastCellScrolls`: writing the bottom right cell scrolls at once.
  explicit Terminal(int rows, bool lastCellScrolls = false, int columns = ScreenColumns)
      : columns_(columns),
        rows_(rows),
        lastCellScrolls_(lastCellScrolls),
        cells_(static_cast<size_t>(rows) * static_cast<size_t>(columns)) {}

  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  bool CursorShown() const { return shown_; }

  void Fill(const Cell& cell) { cells_.assign(cells_.size(), cell); }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == Escape) {
        FUZZ_CHECK(i + 1 < bytes.size());
        const char kind = bytes[i + 1];
        i += 2;
        std::vector<int> numbers;
        if (kind == 'S' || kind == 'P' || kind == 'X' || kind == 'M' || kind == 'U' ||
            kind == 'R') {
          size_t end = bytes.find(';', i);
          FUZZ_CHECK(end != std::string::npos);
          for (size_t at = i; at < end;) {
            size_t comma = bytes.find(',', at);
            numbers.push_back(std::stoi(bytes.substr(at, comma - at)));
            at = comma + 1;
          }
          i = end + 1;
        }
        Sequence(kind, numbers);
      } else if (byte == '\r') {
        column_ = 1, pendingWrap_ = false, ++i;
      } else if (byte == '\n') {
        NextRow(), ++i;
      } else {
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);  // no control byte but the codes' own
        size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        FUZZ_CHECK(i + length <= bytes.size());
        char32_t glyph = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (size_t k = 1; k < length; ++k) glyph = glyph << 6 | (bytes[i + k] & 0x3F);
        Put(glyph);
        i += length;
      }
    }
  }

 private:
  size_t Index(int column, int row) const {
    return static_cast<size_t>((row - 1) * columns_ + column - 1);
  }

  void Sequence(char kind, const std::vector<int>& n) {
    switch (kind) {
      case 'S':
        FUZZ_CHECK(n.size() == 15);
        style_ = StyleOfNumbers(n);
        break;
      case 'P': {
        FUZZ_CHECK(n.size() % 2 == 0);
        std::vector<int> numbers = NumbersOf(style_);
        for (size_t i = 0; i < n.size(); i += 2) numbers.at(static_cast<size_t>(n[i])) = n[i + 1];
        style_ = StyleOfNumbers(numbers);
        break;
      }
      case 'X':
        FUZZ_CHECK(n.size() == 1 && lastGlyph_ != 0);
        for (int k = 0; k < n[0]; ++k) Put(lastGlyph_);
        break;
      case 'M':
        FUZZ_CHECK(n.size() == 2 && n[0] >= 1 && n[0] <= columns_ && n[1] >= 1 && n[1] <= rows_);
        column_ = n[0], row_ = n[1], pendingWrap_ = false;
        break;
      case 'C': Fill(Erased()); break;
      case 'K':
        for (int column = column_; column <= columns_; ++column)
          cells_[Index(column, row_)] = Erased();
        break;
      case 'U': row_ = std::max(1, row_ - n.at(0)), pendingWrap_ = false; break;
      case 'R': column_ = std::min(columns_, column_ + n.at(0)), pendingWrap_ = false; break;
      case 'H': shown_ = false; break;
      case 'V': shown_ = true; break;
      default: FUZZ_CHECK(!"a code the terminal does not have");
    }
  }

  Cell Erased() const {
    Cell cell;
    cell.Style.Background = style_.Background;
    return cell;
  }

  void NextRow() {
    pendingWrap_ = false;
    if (row_ < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(cells_.size() + static_cast<size_t>(columns_), Erased());
  }

  void Put(char32_t glyph) {
    if (pendingWrap_) {
      column_ = 1;
      NextRow();
    }
    cells_[Index(column_, row_)] = {glyph, style_};
    lastGlyph_ = glyph;
    if (lastCellScrolls_ && column_ == columns_ && row_ == rows_) {
      column_ = 1;
      NextRow();
    } else if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  int columns_;
  int rows_;
  bool lastCellScrolls_;
  std::vector<Cell> cells_;
  char32_t lastGlyph_ = 0;
  int column_ = 1, row_ = 1;
  bool pendingWrap_ = false;
  bool shown_ = true;
  CellStyle style_;
};

term::StyleRules RulesOf(uint8_t choice, const term::TextColourShades& shades) {
  term::StyleRules rules;
  rules.Depth = static_cast<term::ColourDepth>(choice & 3);
  rules.Monochrome = choice & 4;
  rules.Blinking = choice & 8;
  rules.Palette = term::PaletteFor(rules.Depth, shades);
  return rules;
}

Terminal::Cell Expected(uint16_t cell, const term::StyleRules& rules) {
  CellStyle style = rules.StyleOf(static_cast<uint8_t>(cell >> 8));
  if (style.Invisible) return {U' ', CellStyle{}};
  return {term::GlyphOf(static_cast<uint8_t>(cell)), style};
}

bool Same(const Terminal::Cell& a, const Terminal::Cell& b) {
  return a.Glyph == b.Glyph && a.Style == b.Style;
}

// How a cell looks: reversed, two colours (neither the terminal's own)
// show swapped, where the terminal's reverse video does so and neither bold
// (which may brighten the colour that reverse makes the background),
// blinking nor underlining comes in.
Terminal::Cell Seen(Terminal::Cell cell, bool reverseSwaps) {
  CellStyle& style = cell.Style;
  const bool bothSet = style.Foreground.Type != TerminalColour::Kind::Default &&
                       style.Background.Type != TerminalColour::Kind::Default;
  if (reverseSwaps && style.Reverse && bothSet && !style.Bold && !style.Blink && !style.Underline &&
      !style.Invisible) {
    std::swap(style.Foreground, style.Background);
    style.Reverse = false;
  }
  return cell;
}

// A blank (not underlined, not reversed) shows its background alone.
bool Shows(const Terminal::Cell& shown, const Terminal::Cell& want, bool reverseSwaps) {
  const Terminal::Cell got = Seen(shown, reverseSwaps);
  if (want.Glyph == U' ' && !want.Style.Underline && !want.Style.Reverse)
    return got.Glyph == U' ' && !got.Style.Underline && !got.Style.Reverse &&
           got.Style.Background == want.Style.Background;
  return Same(got, want);
}

// How a cell looks on the terminal's own screen: a blank in normal text's
// background is a blank in the terminal's own colours, and normal text is
// in the terminal's own colours.
Terminal::Cell Looks(Terminal::Cell cell, const CellStyle& normal) {
  const bool blank = cell.Glyph == U' ' || cell.Glyph == 0xA0;
  if (blank && !cell.Style.Reverse && !cell.Style.Underline) {
    CellStyle background;
    if (!(cell.Style.Background == normal.Background))
      background.Background = cell.Style.Background;
    return {U' ', background};
  }
  if (cell.Style == normal) cell.Style = CellStyle{};
  return cell;
}

void CheckEndText(const term::ScreenImage& screen, const term::StyleRules& rules,
                  const TestCodes& codes) {
  Terminal terminal(2 * ScreenRows);
  CellStyle other;
  other.Underline = true;
  terminal.Fill({U'#', other});
  terminal.Feed(term::EndScreenText(screen, rules, codes));
  // Printed terminal text is the terminal's own: its normal style is the defaults.
  const CellStyle normal = rules.StyleOf(0x07);
  const bool cursorOnScreen = screen.OnScreen(screen.CursorColumn, screen.CursorRow);
  int lastRow = cursorOnScreen ? screen.CursorRow : 0;
  for (int row = 1; row <= screen.Rows; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      if (!Same(Looks(Expected(screen.At(column, row), rules), normal), Terminal::Cell{}))
        lastRow = std::max(lastRow, row);
  // Every row up to the last that shows anything looks as on the screen.
  for (int row = 1; row <= lastRow; ++row)
    for (int column = 1; column <= ScreenColumns; ++column)
      FUZZ_CHECK(Same(Looks(terminal.At(column, row), normal),
                      Looks(Expected(screen.At(column, row), rules), normal)));
  // The rows below keep what the terminal held.
  FUZZ_CHECK(terminal.At(1, lastRow + 2).Glyph == U'#');
  if (cursorOnScreen) {
    FUZZ_CHECK(terminal.Column() == screen.CursorColumn && terminal.Row() == screen.CursorRow);
  } else {
    FUZZ_CHECK(terminal.Column() == 1 && terminal.Row() == (lastRow > 0 ? lastRow + 1 : 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  term::TextColourShades shades;
  uint32_t seed = static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16);
  for (pc::DacColour& shade : shades) {
    seed = seed * 1103515245u + 12345u;
    shade = {static_cast<uint8_t>(seed >> 10 & 63), static_cast<uint8_t>(seed >> 16 & 63),
             static_cast<uint8_t>(seed >> 22 & 63)};
  }
  term::StyleRules rules = RulesOf(data[0], shades);
  term::TerminalDescription description;
  description.SetFlag(term::Capability::AutoMargins, data[0] & 0x40);
  description.SetFlag(term::Capability::EatsNewline, !(data[0] & 0x20));
  description.SetFlag(term::Capability::BackColourErase, data[0] & 0x80);
  description.SetString(term::Capability::Reverse, data[1] & 2 ? "r" : "");
  const term::PainterSettings settings = term::PainterSettingsFor(description);
  const bool bottomRightScrolls = settings.BottomRightScrolls;
  const TestCodes codes(data[0] & 0x10, data[1] & 1);
  term::ScreenPainter painter;
  painter.Use(settings);
  term::ScreenImage screen;
  term::ScreenPlace place = term::PlaceScreen(ScreenColumns, screen.Rows, screen.Rows);
  Terminal terminal(place.TerminalLines, bottomRightScrolls, place.TerminalColumns);

  size_t at = 4;
  while (at + 4 <= size) {
    const uint8_t flags = data[at];
    if (flags & 1) painter.Forget();
    const bool hidden = flags & 2;
    if (flags & 4) rules = RulesOf(data[at + 1], shades);
    if (flags & 8) {
      // A resize: the terminal holds something else.
      const uint8_t shape = data[at + 1];
      screen.Rows = shape & 0x80 ? term::ShortScreenRows : ScreenRows;
      screen.Cells.resize(static_cast<size_t>(ScreenColumns * screen.Rows), 0x0720);
      constexpr int MoreColumns[] = {0, 1, 7, 40};
      place = term::PlaceScreen(ScreenColumns + MoreColumns[shape >> 4 & 3],
                                screen.Rows + (shape & 0x40 ? 5 : 0), screen.Rows);
      terminal = Terminal(place.TerminalLines, bottomRightScrolls, place.TerminalColumns);
      CellStyle other;
      other.Underline = true;
      terminal.Fill({U'#', other});
      // As the display does on every resize, to the same size too.
      painter.Forget();
      painter.SetPlace(place);
    }
    screen.CursorColumn = data[at + 2] - 5;
    screen.CursorRow = data[at + 3] - 5;
    size_t changes = at + 4 < size ? data[at + 4] : 0;
    at += 5;
    for (; changes > 0 && at + 4 <= size; --changes, at += 4) {
      size_t index = (data[at] | data[at + 1] << 8) % screen.Cells.size();
      screen.Cells[index] = static_cast<uint16_t>(data[at + 2] | data[at + 3] << 8);
    }
    terminal.Feed(painter.Paint(screen, hidden, rules, codes));
    // Where the screen is the whole terminal and writing its last cell
    // scrolls, that cell is left alone.
    const bool lastCellLeft = bottomRightScrolls && place.FillsTerminal();
    for (int line = 1; line <= place.TerminalLines; ++line)
      for (int column = 1; column <= place.TerminalColumns; ++column) {
        const std::optional<term::ScreenPlace::Cell> cell = place.ScreenCellAt(column, line);
        if (!cell)
          FUZZ_CHECK(Same(terminal.At(column, line), Terminal::Cell{}));
        else if (!(lastCellLeft && cell->Row == screen.Rows && cell->Column == ScreenColumns))
          FUZZ_CHECK(Shows(terminal.At(column, line),
                           Expected(screen.At(cell->Column, cell->Row), rules),
                           settings.ReverseSwapsColours));
      }
    const bool onScreen = screen.OnScreen(screen.CursorColumn, screen.CursorRow);
    if ((hidden || !onScreen) && !codes.HideCursor().empty()) {
      FUZZ_CHECK(!terminal.CursorShown());
    } else {
      FUZZ_CHECK(terminal.CursorShown());
      FUZZ_CHECK(terminal.Column() ==
                 place.TerminalColumn(std::clamp(screen.CursorColumn, 1, ScreenColumns)));
      FUZZ_CHECK(terminal.Row() ==
                 place.TerminalLine(std::clamp(screen.CursorRow, 1, screen.Rows)));
    }
  }
  CheckEndText(screen, rules, codes);
  return 0;
}
