// The terminal's control sequences, from its terminfo description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/logic/remembered.h"
#include "host/terminal/logic/sgr.h"
#include "host/terminal/logic/terminal_codes.h"
#include "host/terminal/logic/terminal_description.h"

namespace term {

class TerminfoCodes : public TerminalCodes {
 public:
  // The codes of `description`, the one terminfo::Load read last.
  // `directColour`: the description itself takes RGB colours.
  TerminfoCodes(const TerminalDescription& description, bool directColour);

  std::string Style(const CellStyle& style) const override;
  std::string ChangeStyle(const CellStyle& from, const CellStyle& to) const override;
  size_t ChangeStyleSize(const CellStyle& from, const CellStyle& to) const override;
  void Repeat(std::string_view glyph, int count, std::string& out) const override;
  std::string MoveTo(int column, int row) const override;
  std::string ClearScreen() const override { return clear_; }
  std::string ClearToEndOfLine() const override { return clearToEnd_; }
  std::string Up(int lines) const override;
  std::string Right(int columns) const override;
  std::string CarriageReturn() const override { return carriageReturn_; }
  std::string LineFeed() const override { return lineFeed_; }
  std::string HideCursor() const override { return hideCursor_; }
  std::string ShowCursor() const override { return showCursor_; }

  // The terminal's mouse reports (press and release, SGR's coordinates)
  // are taken with the terminal and given back with it.
  void SetMouseReports(bool on) { mouseReports_ = on; }
  // What gives the terminal back: the cursor to the bottom line, default
  // style, cursor shown, keypad, mouse reports and alternate screen left.
  std::string Restore(int lines) const;
  // What takes the terminal: the alternate screen, the keypad's codes and
  // the mouse reports.
  std::string Resume() const;
  std::string Bell() const { return bell_; }

 private:
  // The capabilities that take parameters.
  enum class Parameterised : uint8_t {
    CursorAddress,
    SetForeground,
    SetBackground,
    ParmUp,
    ParmRight,
    Repeat,
    Count
  };
  // Codes and their shape (to weigh a style change by its size alone).
  struct ShapedCode {
    std::string Text;
    SgrShape Shape;
    ShapedCode() = default;
    ShapedCode(std::string text) : Text(std::move(text)), Shape(ShapeOf(Text)) {}
  };
  // A parameterised capability filled in and padded, each expansion worked
  // out once: tiparm takes thousands of instructions, and a screen asks
  // for the same few moves, colours and repeats again and again.
  const ShapedCode& FilledCode(Parameterised capability, int first, int second = 0) const;
  const std::string& Filled(Parameterised capability, int first, int second = 0) const {
    return FilledCode(capability, first, second).Text;
  }
  // A colour of the terminal's numbers filled in (setaf or setab): the
  // filled code found by the colour's number, without hashing, after the
  // first time (sizing a style change asks for the same few colours again
  // and again).
  const ShapedCode& ColourCode(bool foreground, int number) const {
    if (number >= 0 && number <= 255) {
      const uint8_t place = colourPlaces_[(foreground ? 0 : 256) + static_cast<size_t>(number)];
      if (place != 0) return *colourCodes_[place - 1u];
    }
    return NewColourCode(foreground, number);
  }
  const ShapedCode& NewColourCode(bool foreground, int number) const;
  // The capability as the description gives it.
  const std::string& Text(Parameterised capability) const {
    return parameterised_[static_cast<int>(capability)];
  }
  // A move by `count`: the parameterised capability, or `step` that many times.
  std::string Moved(Parameterised capability, const std::string& step, int count) const;
  // The pieces of a style's codes, in order, with their joined size: at
  // most reverse off or the reset, four attributes and two colours (the
  // text of a colour given as RGB held here).
  class Pieces {
   public:
    void Add(std::string_view text, const SgrShape& shape) {
      texts_[count_] = text.data();
      sizes_[count_++] = text.size();
      size_.Add(shape);
    }
    void Add(const ShapedCode& code) { Add(code.Text, code.Shape); }
    char* Room(bool foreground) { return rgb_[foreground ? 0 : 1]; }
    const JoinedSize& Size() const { return size_; }
    // Put together and joined.
    std::string Joined() const;

   private:
    // Left as they are until added (a style's change is sized often).
    const char* texts_[8];
    size_t sizes_[8];
    size_t count_ = 0;
    JoinedSize size_;
    char rgb_[2][20];
  };
  // The codes that set `colour` (none for the terminal's own).
  void AddColour(const TerminalColour& colour, bool foreground, Pieces& pieces) const;
  // The pieces that switch on the attributes of `style` that `from` lacks
  // and set the colours that differ (none may go back to the terminal's
  // own).
  void AddDifferences(const CellStyle& from, const CellStyle& style, Pieces& pieces) const;
  // The pieces that set `style` from the defaults.
  void StylePieces(const CellStyle& style, Pieces& pieces) const;
  // Whether the change from `from` to `to` may say only what differs
  // (else `to` is set from the defaults), and then the pieces it takes.
  bool ChangesInPlace(const CellStyle& from, const CellStyle& to) const;
  void ChangePieces(const CellStyle& from, const CellStyle& to, Pieces& pieces) const;

  bool directColour_;
  bool mouseReports_ = false;
  std::array<std::string, static_cast<int>(Parameterised::Count)> parameterised_;
  // Whether the program's own filling takes each (asked at its first fill).
  enum class Filling : uint8_t { NotAsked, Own, Library };
  mutable std::array<Filling, static_cast<int>(Parameterised::Count)> filling_{};
  struct FillKey {
    Parameterised Capability;
    int First, Second;
    bool operator==(const FillKey&) const = default;
  };
  struct FillKeyHash {
    uint64_t operator()(const FillKey& key) const {
      return HashOfNumbers({static_cast<uint64_t>(key.Capability), static_cast<uint32_t>(key.First),
                            static_cast<uint32_t>(key.Second)});
    }
  };
  mutable Memo<FillKey, ShapedCode, FillKeyHash> filled_;
  // Of colours 0 to 255, foreground first: the place of the colour's code
  // in colourCodes_ plus one (0: not found yet). The codes stay where the
  // memo holds them.
  static constexpr size_t MostColourCodes = 255;
  mutable std::array<uint8_t, 2 * 256> colourPlaces_{};
  mutable std::vector<const ShapedCode*> colourCodes_;
  // The last glyph of several bytes that was repeated, as often as most:
  // a run of it is one copy (a screen's backdrop is rows of one).
  mutable std::string glyphRow_;
  ShapedCode defaults_, resetAttributes_, bold_, blink_, underline_, reverse_;
  // Reverse video off alone (empty: only the reset to the defaults ends it).
  ShapedCode exitReverse_;
  std::string clear_, clearToEnd_, up_, right_, carriageReturn_, lineFeed_;
  std::string bell_, hideCursor_, showCursor_, keypadOn_, keypadOff_, enterAlternateScreen_,
      leaveAlternateScreen_;
};

}  // namespace term
