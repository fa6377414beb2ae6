// The terminal's control sequences, from its terminfo description.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>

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
  // A parameterised capability filled in and padded, each expansion worked
  // out once: tiparm takes thousands of instructions, and a screen asks
  // for the same few moves, colours and repeats again and again.
  const std::string& Filled(Parameterised capability, int first, int second = 0) const;
  // The capability as the description gives it.
  const std::string& Text(Parameterised capability) const {
    return parameterised_[static_cast<int>(capability)];
  }
  // A move by `count`: the parameterised capability, or `step` that many times.
  std::string Moved(Parameterised capability, const std::string& step, int count) const;
  void AddColour(const TerminalColour& colour, bool foreground, std::string& out) const;
  // ChangeStyle worked out afresh.
  std::string WorkOutChange(const CellStyle& from, const CellStyle& to) const;
  // Appends the attributes of `style` that `from` lacks, and the colours
  // that differ (none may go back to the terminal's own).
  void AddTo(const CellStyle& from, const CellStyle& style, std::string& out) const;

  bool directColour_;
  bool mouseReports_ = false;
  std::array<std::string, static_cast<int>(Parameterised::Count)> parameterised_;
  struct FillKey {
    Parameterised Capability;
    int First, Second;
    auto operator<=>(const FillKey&) const = default;
  };
  mutable std::map<FillKey, std::string> filled_;
  std::string defaults_, resetAttributes_, bold_, blink_, underline_, reverse_;
  // Reverse video off alone (empty: only the reset to the defaults ends it).
  std::string exitReverse_;
  std::string clear_, clearToEnd_, up_, right_, carriageReturn_, lineFeed_;
  // Changes worked out so far: a screen uses few styles, and each change
  // takes a dozen capability expansions to work out.
  mutable std::map<std::pair<StyleKey, StyleKey>, std::string> changes_;
  // Styles set from the defaults, by style.
  mutable std::map<StyleKey, std::string> styles_;
  // Style, as remembered.
  const std::string& StyleText(const CellStyle& style) const;
  // Style worked out afresh.
  std::string WorkOutStyle(const CellStyle& style) const;
  std::string bell_, hideCursor_, showCursor_, keypadOn_, keypadOff_, enterAlternateScreen_,
      leaveAlternateScreen_;
};

}  // namespace term
