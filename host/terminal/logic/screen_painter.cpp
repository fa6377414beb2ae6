#include "host/terminal/logic/screen_painter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/terminal/logic/cp437.h"

namespace term {

namespace {

// Where the run of `cell` that goes on from cells[from] ends (the index
// after it), up to `limit`: four cells at a time, as a screen is mostly
// long runs.
size_t RunEnd(const uint16_t* cells, size_t from, size_t limit, uint16_t cell) {
  // Text is runs of one cell: those end at once.
  if (from >= limit || cells[from] != cell) return from;
  const uint64_t four = 0x0001000100010001u * cell;
  size_t at = from + 1;
  for (uint64_t word; at + 4 <= limit; at += 4) {
    std::memcpy(&word, cells + at, sizeof word);
    if (word != four) break;
  }
  while (at < limit && cells[at] == cell) ++at;
  return at;
}

// Counts the cells of each kind in `slots` (a power of two of them, all 0),
// run by run: each slot how often (0: a free slot) above the cell's 16 bits
// (a screen has 2,000 cells at most). False where the screen holds more
// kinds of cell than half the slots.
bool CountCells(std::span<const uint16_t> cells, std::span<uint32_t> slots, uint16_t& common) {
  const size_t mask = slots.size() - 1;
  size_t kinds = 0;
  uint32_t most = 0;
  for (size_t start = 0, end; start < cells.size(); start = end) {
    const uint16_t cell = cells[start];
    end = RunEnd(cells.data(), start + 1, cells.size(), cell);
    size_t slot = (cell * 40503u) & mask;
    while (slots[slot] != 0 && static_cast<uint16_t>(slots[slot]) != cell) slot = (slot + 1) & mask;
    if (slots[slot] == 0 && ++kinds > slots.size() / 2) return false;
    slots[slot] = (slots[slot] | cell) + (static_cast<uint32_t>(end - start) << 16);
    const uint32_t times = slots[slot] >> 16;
    if (times > most || (times == most && cell < common)) {
      common = cell;
      most = times;
    }
  }
  return true;
}

// The cell that most of the screen holds (of those held as often, the
// lowest), counted run by run in a table addressed by the cell: a screen
// holds few kinds of cell, mostly in runs, which a table on the stack
// takes; one of more kinds is counted again in a table sized by its runs
// (no more kinds of cell than runs).
uint16_t MostCommonCell(std::span<const uint16_t> cells) {
  uint16_t common = 0;
  std::array<uint32_t, 512> small{};
  if (CountCells(cells, small, common)) return common;
  size_t runs = 1;
  for (size_t at = 1; at < cells.size(); ++at) runs += cells[at] != cells[at - 1];
  size_t size = 16;
  while (size < 2 * runs) size *= 2;
  std::vector<uint32_t> large(size, 0u);
  common = 0;
  CountCells(cells, large, common);
  return common;
}

}  // namespace

ScreenPainter::StyleNumber ScreenPainter::NumberOf(const CellStyle& style) {
  // The same style met again keeps its number (else each choice from it
  // would be worked out again); looked for among the latest, as a screen
  // holds few.
  const size_t first = styles_.size() > StylesLookedAt ? styles_.size() - StylesLookedAt : 0;
  for (size_t number = styles_.size(); number-- > first;)
    if (styles_[number] == style) return static_cast<StyleNumber>(number);
  if (style == CellStyle{}) return Defaults;
  styles_.push_back(style);
  return static_cast<StyleNumber>(styles_.size() - 1);
}

void ScreenPainter::ForgetStyles() {
  const CellStyle now = styleNumber_ == NoStyle ? CellStyle{} : StyleOf(styleNumber_);
  styles_.assign(1, CellStyle{});
  choices_.Clear();
  lookRules_.reset();
  if (styleNumber_ != NoStyle) styleNumber_ = NumberOf(now);
}

void ScreenPainter::LearnLooks(const StyleRules& rules) {
  if (styles_.size() >= mostStyles_) ForgetStyles();
  // Room for as many as a screen mostly holds.
  looks_.reserve(32);
  if (styles_.empty()) {
    styles_.reserve(16);
    styles_.push_back(CellStyle{});  // Defaults
  }
  if (lookRules_ && *lookRules_ == rules) return;
  looks_.clear();
  lookPlaces_.fill(0);
  lookRules_ = rules;
}

void ScreenPainter::Learn(uint8_t attr) {
  const CellStyle style = lookRules_->StyleOf(attr);
  Look& look = looks_.emplace_back();
  look.Invisible = style.Invisible;
  look.Number = look.Invisible ? Defaults : NumberOf(style);
  look.ShowsBlanksAsBackground = !style.Underline && !style.Reverse;
  lookPlaces_[attr] = static_cast<uint16_t>(looks_.size());
}

inline const ScreenPainter::Look& ScreenPainter::LookOf(uint16_t cell) {
  const uint8_t attr = static_cast<uint8_t>(cell >> 8);
  if (lookPlaces_[attr] == 0) Learn(attr);
  return looks_[lookPlaces_[attr] - 1u];
}

inline bool ScreenPainter::ShowsBackgroundOnly(uint16_t cell) {
  const Look& look = LookOf(cell);
  return look.ShowsBlanksAsBackground &&
         (look.Invisible || GlyphOf(static_cast<uint8_t>(cell)) == U' ');
}

inline bool ScreenPainter::LookAlike(uint16_t a, uint16_t b) {
  if (a == b) return true;
  return ShowsBackgroundOnly(a) && ShowsBackgroundOnly(b) &&
         StyleOf(LookOf(a).Number).Background == StyleOf(LookOf(b).Number).Background;
}

void ScreenPainter::Forget() {
  known_ = false;
  styleNumber_ = NoStyle;
  cursorShown_.reset();
  cursor_ = {};
  afterWrap_ = {};
}

void ScreenPainter::SetPlace(const ScreenPlace& place) {
  if (place == place_) return;
  place_ = place;
  Forget();
}

void ScreenPainter::MoveCursor(Cell cell, const TerminalCodes& codes, std::string& out,
                               bool toPrint) {
  if (toPrint && cursor_ == Cell{} && afterWrap_ == cell) {
    cursor_ = cell;
    return;
  }
  // The terminal's first column, where a carriage return goes.
  const bool lineStart = place_.TerminalColumn(cell.Column) == 1;
  std::string move =
      codes.MoveTo(place_.TerminalColumn(cell.Column), place_.TerminalLine(cell.Row));
  if (cursor_.Row == cell.Row) {
    // Along the row: a carriage return, or a move to the right.
    std::string along = lineStart                      ? codes.CarriageReturn()
                        : cursor_.Column < cell.Column ? codes.Right(cell.Column - cursor_.Column)
                                                       : std::string();
    if (!along.empty() && along.size() < move.size()) move = along;
  } else if (cursor_.Row != 0 && cursor_.Row + 1 == cell.Row && lineStart) {
    // The start of the next row (above the bottom: a line feed there scrolls).
    std::string next = codes.CarriageReturn() + codes.LineFeed();
    if (next.size() < move.size()) move = next;
  }
  out += move;
  cursor_ = cell;
}

namespace {

// Whether reverse video shows `style` with its colours swapped.
bool Swappable(const CellStyle& style) {
  return style.SetsBothColours() && !style.Bold && !style.Blink && !style.Underline &&
         !style.Invisible;
}

}  // namespace

void ScreenPainter::ChangeStyle(StyleNumber number, StyleUse use, const TerminalCodes& codes,
                                std::string& out) {
  if (styleNumber_ == NoStyle) {
    out += codes.Style(StyleOf(number));
    styleNumber_ = number;
    return;
  }
  if (choicesCodes_ != &codes) {
    choices_.Clear();
    choicesCodes_ = &codes;
  }
  const StyleChoice& choice = choices_.Get(ChoiceKey(styleNumber_, number, use), [&] {
    return ChooseStyle(styleNumber_, number, use, codes);
  });
  out += choice.Change;
  styleNumber_ = choice.Chosen;
}

ScreenPainter::StyleChoice ScreenPainter::ChooseStyle(StyleNumber nowNumber, StyleNumber number,
                                                      StyleUse use, const TerminalCodes& codes) {
  // Copies: numbering the style chosen may move them.
  const CellStyle now = StyleOf(nowNumber), style = StyleOf(number);
  // Weighed by their sizes; only the change chosen is worked out.
  size_t cost = codes.ChangeStyleSize(now, style);
  CellStyle chosen = style;
  // Another style that shows the same: taken where it needs fewer bytes,
  // counting for one that switches reverse video on what it takes to
  // switch it off again later.
  auto consider = [&](const CellStyle& other) {
    if (cost == 0) return;
    size_t otherCost = other == now ? 0 : codes.ChangeStyleSize(now, other);
    if (otherCost >= cost) return;
    if (other.Reverse && !now.Reverse) {
      CellStyle unreversed = other;
      unreversed.Reverse = false;
      otherCost += codes.ChangeStyleSize(other, unreversed);
    }
    if (otherCost < cost) {
      cost = otherCost;
      chosen = other;
    }
  };
  // A blank shows its background only: the style the terminal has will do
  // with that background, unless it underlines or reverses.
  if (use != StyleUse::Glyph && !now.Underline && !now.Reverse) {
    CellStyle kept = now;
    kept.Background = style.Background;
    consider(kept);
  }
  // Clearing fills in the background as set, not as reverse shows it.
  // (Each only where it may be shorter: it sets fewer colours, or as many
  // while reverse is on already.)
  if (reverseSwapsColours_ && use != StyleUse::Clearing) {
    const int direct =
        !(now.Foreground == style.Foreground) + !(now.Background == style.Background);
    const int crossed =
        !(now.Foreground == style.Background) + !(now.Background == style.Foreground);
    if (Swappable(style) && !style.Reverse &&
        (crossed < direct || (crossed == direct && now.Reverse))) {
      CellStyle swapped;
      swapped.Foreground = style.Background;
      swapped.Background = style.Foreground;
      swapped.Reverse = true;
      consider(swapped);
    }
    // A blank reversed shows the foreground as its background.
    if (use == StyleUse::Blank && style.Background.Type != TerminalColour::Kind::Default &&
        Swappable(now) && (now.Reverse || now.Foreground == style.Background)) {
      CellStyle kept = now;
      kept.Foreground = style.Background;
      kept.Reverse = true;
      consider(kept);
    }
  }
  const StyleNumber chosenNumber = chosen == style ? number
                                   : chosen == now ? nowNumber
                                                   : NumberOf(chosen);
  return {chosen == now ? std::string() : codes.ChangeStyle(now, chosen), chosenNumber};
}

bool ScreenPainter::Clear(const ScreenView& screen, const TerminalCodes& codes, std::string& out) {
  StyleNumber style = Defaults;
  std::optional<uint16_t> ground;
  if (clearsInBackground_ && place_.FillsTerminal()) {
    const uint16_t common = MostCommonCell(screen.Cells);
    if (ShowsBackgroundOnly(common)) {
      style = LookOf(common).Number;
      ground = common;
    }
  }
  out += codes.Style(StyleOf(style));
  out += codes.ClearScreen();
  styleNumber_ = style;
  cursor_ = {};
  afterWrap_ = {};
  // What the terminal shows now: the blank everywhere, or, cleared in its
  // own colours, nothing that the screen's cells hold.
  drawn_.Rows = screen.Rows;
  drawn_.Cells.resize(screen.Cells.size());
  if (ground) {
    std::fill(drawn_.Cells.begin(), drawn_.Cells.end(), *ground);
  } else {
    std::transform(screen.Cells.begin(), screen.Cells.end(), drawn_.Cells.begin(),
                   [](uint16_t cell) { return static_cast<uint16_t>(~cell); });
  }
  return ground.has_value();
}

int ScreenPainter::PaintRun(const ScreenView& screen, int column, int row, int last,
                            const RowChanges& changed, const TerminalCodes& codes,
                            std::string& out) {
  const uint16_t* cells = &screen.At(1, row);
  const uint16_t cell = cells[column - 1];
  // The last cell of the run, and the last changed one.
  const int same = static_cast<int>(RunEnd(cells, column, last, cell));
  int end = same;
  while (end > column && !changed[end]) --end;
  const Look& look = LookOf(cell);
  const bool blank = ShowsBackgroundOnly(cell);
  const Utf8Bytes glyph = Utf8Of(GlyphOf(look.Invisible ? ' ' : static_cast<uint8_t>(cell)));
  const int count = end - column + 1;
  // Blanks to the end of the row: cleared, where that fills them in the
  // background (a blank shows only its background unless underlined or
  // reversed) in fewer bytes than writing them.
  if (blank && erasesRowEnds_ && place_.FillsWidth() && same == ScreenColumns) {
    const std::string clear = codes.ClearToEndOfLine();
    if (!clear.empty()) {
      written_.clear();
      codes.Repeat(glyph.View(), count - 1, written_);
      if (clear.size() < glyph.Size + written_.size()) {
        MoveTo({column, row}, codes, out);
        SetStyle(look.Number, StyleUse::Clearing, codes, out);
        out += clear;
        return ScreenColumns + 1;
      }
    }
  }
  MoveTo({column, row}, codes, out, true);
  SetStyle(look.Number, blank ? StyleUse::Blank : StyleUse::Glyph, codes, out);
  out += glyph.View();
  if (count > 1) codes.Repeat(glyph.View(), count - 1, out);
  if (end == ScreenColumns) {
    // After the last column the terminal may wrap or stay: not known.
    afterWrap_ =
        wrapsToNextRow_ && place_.FillsWidth() && row < screen.Rows ? Cell{1, row + 1} : Cell{};
    cursor_ = {};
    return end + 1;
  }
  afterWrap_ = {};
  // Text: the changed cells after it of the same attribute, each unlike the
  // next, go straight on where the cursor stands, in the style the
  // terminal has (unless it took another that shows the same for the run).
  int next = end + 1;
  if (styleNumber_ == look.Number) {
    const uint8_t attr = static_cast<uint8_t>(cell >> 8);
    // Gathered, then written at once.
    char text[4 * ScreenColumns];
    size_t size = 0;
    for (; next < ScreenColumns && next <= last && changed[next]; ++next) {
      const uint16_t after = cells[next - 1];
      if (static_cast<uint8_t>(after >> 8) != attr || (next < last && cells[next] == after)) break;
      const Utf8Bytes bytes = Utf8Of(GlyphOf(look.Invisible ? ' ' : static_cast<uint8_t>(after)));
      std::memcpy(text + size, bytes.Bytes, sizeof bytes.Bytes);
      size += bytes.Size;
    }
    out.append(text, size);
  }
  cursor_ = {next, row};
  return next;
}

std::string ScreenPainter::Paint(const ScreenView& screen, bool cursorHidden,
                                 const StyleRules& rules, const TerminalCodes& codes) {
  std::string out;
  Paint(screen, cursorHidden, rules, codes, out);
  return out;
}

void ScreenPainter::Paint(const ScreenView& screen, bool cursorHidden, const StyleRules& rules,
                          const TerminalCodes& codes, std::string& out) {
  // A first paint writes some kilobytes.
  if (!known_) out.reserve(out.size() + 8192);
  LearnLooks(rules);
  if (drawn_.Rows != screen.Rows) known_ = false;
  bool everything = !known_ || !(rules == drawnRules_);
  if (!known_) {
    // Cleared in the terminal's own colours, no cell shows as it should
    // unless the rules make some text invisible (monochrome): then every
    // cell is drawn, without comparing.
    everything = !Clear(screen, codes, out) && !rules.Monochrome;
  }
  RowChanges changed{};
  for (int row = 1; row <= screen.Rows; ++row) {
    const int last = bottomRightScrolls_ && place_.FillsTerminal() && row == screen.Rows
                         ? ScreenColumns - 1
                         : ScreenColumns;
    const uint16_t* now = &screen.At(1, row);
    const uint16_t* was = &drawn_.At(1, row);
    // A row the terminal shows already has nothing to be drawn.
    if (!everything && std::equal(now, now + last, was)) continue;
    // A screen is mostly runs of one cell over runs of another: each pair
    // of cells is compared once for its run.
    if (everything) std::fill(changed.begin() + 1, changed.begin() + last + 1, true);
    for (int column = 1; column <= last && !everything;) {
      const uint16_t cell = now[column - 1], shown = was[column - 1];
      const int end = static_cast<int>(
          std::min(RunEnd(now, column, last, cell), RunEnd(was, column, last, shown)));
      const bool differs = !LookAlike(cell, shown);
      std::fill(changed.begin() + column, changed.begin() + end + 1, differs);
      column = end + 1;
    }
    for (int column = 1; column <= last;) {
      column =
          changed[column] ? PaintRun(screen, column, row, last, changed, codes, out) : column + 1;
    }
  }
  drawn_.Rows = screen.Rows;
  drawn_.Cells.assign(screen.Cells.begin(), screen.Cells.end());
  drawnRules_ = rules;
  known_ = true;

  bool onScreen = screen.OnScreen(screen.CursorColumn, screen.CursorRow);
  bool canHide = !codes.HideCursor().empty();
  if ((cursorHidden || !onScreen) && canHide) {
    if (cursorShown_ != false) out += codes.HideCursor();
    cursorShown_ = false;
    return;
  }
  MoveTo({std::clamp(screen.CursorColumn, 1, ScreenColumns),
          std::clamp(screen.CursorRow, 1, screen.Rows)},
         codes, out);
  if (cursorShown_ != true) out += codes.ShowCursor();
  cursorShown_ = true;
}

std::string ScreenPainter::PaintMessage(const std::vector<std::string>& lines,
                                        const TerminalCodes& codes) {
  Forget();
  std::string out = codes.Style(CellStyle{}) + codes.ClearScreen();
  for (size_t i = 0; i < lines.size(); ++i)
    out += codes.MoveTo(1, static_cast<int>(i) + 1) + lines[i];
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
