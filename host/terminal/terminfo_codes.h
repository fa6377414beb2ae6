// The terminal's control sequences, from its terminfo description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/terminal/logic/remembered.h"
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
    bool operator==(const FillKey&) const = default;
  };
  struct FillKeyHash {
    uint64_t operator()(const FillKey& key) const {
      return HashOfNumbers({static_cast<uint64_t>(key.Capability), static_cast<uint32_t>(key.First),
                            static_cast<uint32_t>(key.Second)});
    }
  };
  mutable Memo<FillKey, std::string, FillKeyHash> filled_;
  std::string defaults_, resetAttributes_, bold_, blink_, underline_, reverse_;
  // Reverse video off alone (empty: only the reset to the defaults ends it).
  std::string exitReverse_;
  std::string clear_, clearToEnd_, up_, right_, carriageReturn_, lineFeed_;
  // Changes worked out so far: a screen uses few styles, and each change
  // takes a dozen capability expansions to work out.
  struct ChangeKeyHash {
    uint64_t operator()(const std::pair<StyleKey, StyleKey>& key) const {
      return HashOfNumbers(
          {key.first.first, key.first.second, key.second.first, key.second.second});
    }
  };
  mutable Memo<std::pair<StyleKey, StyleKey>, std::string, ChangeKeyHash> changes_;
  // Styles set from the defaults, by style.
  struct StyleKeyHash {
    uint64_t operator()(const StyleKey& key) const {
      return HashOfNumbers({key.first, key.second});
    }
  };
  mutable Memo<StyleKey, std::string, StyleKeyHash> styles_;
  // Style, as remembered.
  const std::string& StyleText(const CellStyle& style) const;
  // Style worked out afresh.
  std::string WorkOutStyle(const CellStyle& style) const;
  std::string bell_, hideCursor_, showCursor_, keypadOn_, keypadOff_, enterAlternateScreen_,
      leaveAlternateScreen_;
};

}  // namespace term
