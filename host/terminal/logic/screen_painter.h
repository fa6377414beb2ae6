// What the terminal shows of the virtual screen, and the bytes that bring
// it up to date.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/logic/remembered.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/screen_place.h"
#include "host/terminal/logic/style.h"
#include "host/terminal/logic/terminal_codes.h"

namespace term {

// What the painter may count on the terminal doing (it does so only where
// the screen's place on the terminal allows).
struct PainterSettings {
  bool BottomRightScrolls = false;
  bool WrapsToNextRow = false;
  bool ErasesRowEnds = false;
  bool ClearsInBackground = false;
  bool ReverseSwapsColours = false;
  bool operator==(const PainterSettings&) const = default;
};

class ScreenPainter {
 public:
  ScreenPainter() = default;
  // `mostStyles`: how many styles are numbered before the numbers (and
  // what is keyed by them) are given up, at the start of a paint; a paint
  // numbers at most some 2,300 new ones, so that the numbers never run out.
  explicit ScreenPainter(size_t mostStyles) : mostStyles_(mostStyles) {}
  // The bytes that make the terminal show `screen` in `rules`: every cell
  // after Forget or a change of the rules, otherwise the cells that changed
  // since the last paint; then the cursor. A hidden cursor is parked on
  // the virtual cursor's cell where the terminal cannot hide it.
  std::string Paint(const ScreenView& screen, bool cursorHidden, const StyleRules& rules,
                    const TerminalCodes& codes);
  // The same, appended to `out`.
  void Paint(const ScreenView& screen, bool cursorHidden, const StyleRules& rules,
             const TerminalCodes& codes, std::string& out);
  // The terminal shows these lines of text instead, from the top left,
  // cursor hidden; the next Paint draws everything.
  std::string PaintMessage(const std::vector<std::string>& lines, const TerminalCodes& codes);
  // What the terminal shows is not known (resized, spoiled): the next
  // Paint clears it and draws everything.
  void Forget();
  // Where the screen stands on the terminal from now on (a change of it
  // forgets what the terminal shows). The screen's cells are drawn there;
  // nothing is drawn around it.
  void SetPlace(const ScreenPlace& place);
  const ScreenPlace& Place() const { return place_; }
  // What the terminal does, wherever the screen stands (set once; the
  // painter counts on each only where the place allows):
  // Writing its last cell scrolls it: where the screen is the whole
  // terminal, that cell is left alone.
  void SetBottomRightScrolls(bool scrolls) { bottomRightScrolls_ = scrolls; }
  // Text written past its last column goes on at the start of the next
  // line: where the screen's rows are whole lines, no move is needed there.
  void SetWrapsToNextRow(bool wraps) { wrapsToNextRow_ = wraps; }
  // Clearing to the end of a line fills it in the current background:
  // used where the screen's rows are whole lines.
  void SetErasesRowEnds(bool erases) { erasesRowEnds_ = erases; }
  // Clearing it fills it in the current background: used where the screen
  // is the whole terminal (elsewhere the cells around the screen stay in
  // the terminal's own colours).
  void SetClearsInBackground(bool clears) { clearsInBackground_ = clears; }
  // Reverse video shows a cell's two colours swapped, whatever they are
  // (neither the terminal's own): a style of two colours, not bold,
  // blinking or underlined, may be given the other way round, reversed,
  // where that takes fewer bytes. (Not with bold: a terminal that shows
  // bold as bright may brighten the colour that reverse makes the
  // background.)
  void SetReverseSwapsColours(bool swaps) {
    if (swaps != reverseSwapsColours_) choices_.Clear();
    reverseSwapsColours_ = swaps;
  }
  // All of them at once.
  void Use(const PainterSettings& settings) {
    SetBottomRightScrolls(settings.BottomRightScrolls);
    SetWrapsToNextRow(settings.WrapsToNextRow);
    SetErasesRowEnds(settings.ErasesRowEnds);
    SetClearsInBackground(settings.ClearsInBackground);
    SetReverseSwapsColours(settings.ReverseSwapsColours);
  }

 private:
  struct Cell {
    int Column = 0, Row = 0;  // of the screen; 0: not known
    bool operator==(const Cell&) const = default;
  };
  // Puts the cursor on `cell` the shortest way; `toPrint`: a glyph is
  // written there next, which a wrap pending from the row above brings
  // there by itself.
  // (Where it stands already, as for most runs, without a call.)
  void MoveTo(Cell cell, const TerminalCodes& codes, std::string& out, bool toPrint = false) {
    if (!(cursor_ == cell)) MoveCursor(cell, codes, out, toPrint);
  }
  void MoveCursor(Cell cell, const TerminalCodes& codes, std::string& out, bool toPrint);
  // What a style is set for: a glyph, a blank (a glyph that shows only
  // its background), or clearing to the end of the row (which fills in
  // the background the terminal has, reversed or not).
  enum class StyleUse : uint8_t { Glyph, Blank, Clearing };
  // The styles met so far, numbered as met: the terminal's defaults, then
  // each look's and each style chosen in a look's place. A number stands
  // for its style for good, so that what is worked out per pair of styles
  // is keyed by two small numbers.
  using StyleNumber = uint16_t;
  static constexpr StyleNumber NoStyle = UINT16_MAX;
  static constexpr StyleNumber Defaults = 0;
  StyleNumber NumberOf(const CellStyle& style);
  const CellStyle& StyleOf(StyleNumber number) const { return styles_[number]; }
  void ForgetStyles();
  // Gives the terminal style `number`, or whatever style shows the same
  // for `use` in fewer bytes.
  // (The style it has already, as for most runs, without a call.)
  void SetStyle(StyleNumber number, StyleUse use, const TerminalCodes& codes, std::string& out) {
    if (styleNumber_ != number) ChangeStyle(number, use, codes, out);
  }
  void ChangeStyle(StyleNumber number, StyleUse use, const TerminalCodes& codes, std::string& out);
  // The bytes from the terminal's style `now` to one that shows `style`
  // for `use`, and that style.
  struct StyleChoice {
    std::string Change;
    StyleNumber Chosen = NoStyle;
  };
  StyleChoice ChooseStyle(StyleNumber now, StyleNumber style, StyleUse use,
                          const TerminalCodes& codes);
  // Clears the terminal for the first paint: in the background of the
  // blank that most of the screen holds, where clearing fills it so (those
  // cells are then drawn), else in the terminal's own colours (false).
  bool Clear(const ScreenView& screen, const TerminalCodes& codes, std::string& out);
  // Which cells of a row are to be drawn, by column.
  using RowChanges = std::array<bool, ScreenColumns + 1>;
  // Brings the cell (column, row) and the same cells after it up to date,
  // up to the last of them that `changed`, and the text that follows them
  // in their attribute; returns the column after them.
  int PaintRun(const ScreenView& screen, int column, int row, int last, const RowChanges& changed,
               const TerminalCodes& codes, std::string& out);

  // How the cells of each attribute show under the rules of the paint,
  // worked out the first time a paint under those rules meets the
  // attribute (a screen holds a few of the 256) instead of for every cell.
  struct Look {
    StyleNumber Number = NoStyle;  // invisible text: a blank in the defaults
    bool Invisible = false;
    bool ShowsBlanksAsBackground = false;  // neither underlined nor reversed
  };
  // The rules of the paint from now on (and room for the looks).
  void LearnLooks(const StyleRules& rules);
  void Learn(uint8_t attr);
  // Valid until another look is learned.
  const Look& LookOf(uint16_t cell);
  // Whether the cell shows its background alone.
  bool ShowsBackgroundOnly(uint16_t cell);
  // Whether two cells look the same: the same, or both blanks (which show
  // only their background, unless underlined or reversed) on one background.
  bool LookAlike(uint16_t a, uint16_t b);

  bool bottomRightScrolls_ = false;
  bool wrapsToNextRow_ = false;
  bool erasesRowEnds_ = false;
  bool clearsInBackground_ = false;
  bool reverseSwapsColours_ = false;
  ScreenPlace place_;
  bool known_ = false;
  ScreenImage drawn_;
  StyleRules drawnRules_;
  // The looks learned, one after another, and each attribute's place among
  // them plus one (0: not learned). Not a table of all 256 looks: that was
  // 12 KB written at every start for the few a screen holds; nor room for
  // all 256 made at once, which put what came after it some pages on. (A
  // look may move when another is learned: none is held across that.)
  std::vector<Look> looks_;
  std::array<uint16_t, 256> lookPlaces_{};
  std::optional<StyleRules> lookRules_;
  size_t mostStyles_ = 8192;
  std::vector<CellStyle> styles_;  // by number
  // How many of the latest styles NumberOf looks among for the same one
  // (one met again further back takes another number: a choice worked out
  // twice, never a byte more).
  static constexpr size_t StylesLookedAt = 64;
  // The choices made so far, for the codes they were made with: a screen
  // changes between few styles, again and again. Keyed by the two styles'
  // numbers and the use.
  static uint64_t ChoiceKey(StyleNumber from, StyleNumber to, StyleUse use) {
    return uint64_t{from} << 32 | uint64_t{to} << 8 | static_cast<uint64_t>(use);
  }
  struct ChoiceKeyHash {
    uint64_t operator()(uint64_t key) const { return HashOfNumbers({key}); }
  };
  Memo<uint64_t, StyleChoice, ChoiceKeyHash> choices_;
  const TerminalCodes* choicesCodes_ = nullptr;
  // The terminal's own state after the last output.
  StyleNumber styleNumber_ = NoStyle;  // not known
  std::optional<bool> cursorShown_;
  Cell cursor_;
  // Where the next glyph goes after one written in the last column, when
  // the terminal wraps there (else not known).
  Cell afterWrap_;
  // Room for the bytes of a run weighed against clearing it.
  std::string written_;
};

// Text cut into lines of at most `width` characters at blanks (a word
// longer than that is cut).
std::vector<std::string> WrapAtBlanks(const std::string& text, int width);

}  // namespace term
