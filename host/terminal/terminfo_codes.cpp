#include "host/terminal/terminfo_codes.h"

#include <string_view>

#include "host/terminal/logic/sgr.h"
#include "host/terminal/terminfo.h"

namespace term {
namespace {

using terminfo::Fill;
using terminfo::Put;

}  // namespace

TerminfoCodes::TerminfoCodes(const TerminalDescription& description, bool directColour)
    : directColour_(directColour) {
  using enum Capability;
  auto text = [&](Capability code) { return description.String(code); };
  auto put = [&](Capability code) { return Put(description.String(code)); };
  auto parameterised = [this](Parameterised which) -> std::string& {
    return parameterised_[static_cast<int>(which)];
  };
  parameterised(Parameterised::CursorAddress) = text(CursorAddress);
  parameterised(Parameterised::SetForeground) = text(SetForeground);
  parameterised(Parameterised::SetBackground) = text(SetBackground);
  parameterised(Parameterised::ParmUp) = text(ParmUp);
  parameterised(Parameterised::ParmRight) = text(ParmRight);
  parameterised(Parameterised::Repeat) = text(Repeat);
  // Colours back to the terminal's own as well, where sgr0 may not do it.
  resetAttributes_ = put(ExitAttributes);
  defaults_ = resetAttributes_ + put(OriginalPair);
  bold_ = put(Bold);
  blink_ = put(Blink);
  underline_ = put(Underline);
  reverse_ = put(Reverse);
  // A description that ends standout with SGR 27 (positive image, reverse
  // off) has the terminal take it.
  if (const std::string exitStandout = put(ExitStandout); exitStandout == "\033[27m")
    exitReverse_ = exitStandout;
  clear_ = put(Clear);
  clearToEnd_ = put(ClearToEndOfLine);
  up_ = put(Up1);
  right_ = put(Right1);
  carriageReturn_ = put(CarriageReturn);
  if (carriageReturn_.empty()) carriageReturn_ = "\r";
  lineFeed_ = put(ScrollForward);
  if (lineFeed_.empty()) lineFeed_ = "\n";
  // The bell, else a flash of the screen.
  bell_ = description.Has(Bell) ? put(Bell) : put(Flash);
  hideCursor_ = put(HideCursor);
  showCursor_ = put(ShowCursor);
  keypadOn_ = put(KeypadOn);
  keypadOff_ = put(KeypadOff);
  enterAlternateScreen_ = put(EnterAlternateScreen);
  leaveAlternateScreen_ = put(ExitAlternateScreen);
}

const std::string& TerminfoCodes::Filled(Parameterised capability, int first, int second) const {
  return filled_.Get({capability, first, second},
                     [&] { return Fill(Text(capability), first, second); });
}

std::string TerminfoCodes::Moved(Parameterised capability, const std::string& step,
                                 int count) const {
  if (count <= 0) return {};
  if (!Text(capability).empty()) return Filled(capability, count);
  std::string steps;
  TerminalCodes::Repeat(step, count, steps);
  return steps;
}

void TerminfoCodes::AddColour(const TerminalColour& colour, bool foreground,
                              std::string& out) const {
  const Parameterised set =
      foreground ? Parameterised::SetForeground : Parameterised::SetBackground;
  switch (colour.Type) {
    case TerminalColour::Kind::Default: return;
    case TerminalColour::Kind::Indexed: out += Filled(set, colour.Index); return;
    case TerminalColour::Kind::Rgb: break;
  }
  if (directColour_) {
    // Direct-colour descriptions take the colour as one number, and read
    // the numbers 0 to 7 as the terminal's own colours.
    int packed = colour.Red << 16 | colour.Green << 8 | colour.Blue;
    out += Filled(set, packed < 8 ? 8 : packed);
    return;
  }
  // COLORTERM promises the ISO 8613-6 colour sequences that no terminfo
  // capability describes.
  out += std::string("\033[") + (foreground ? "38" : "48") + ";2;" + std::to_string(colour.Red) +
         ";" + std::to_string(colour.Green) + ";" + std::to_string(colour.Blue) + "m";
}

std::string TerminfoCodes::Style(const CellStyle& style) const { return StyleText(style); }

const std::string& TerminfoCodes::StyleText(const CellStyle& style) const {
  return styles_.Get(KeyOf(style), [&] { return WorkOutStyle(style); });
}

std::string TerminfoCodes::WorkOutStyle(const CellStyle& style) const {
  // The colours back to the terminal's own as well, where sgr0 may not do
  // it, unless both are set anyway.
  std::string out = style.SetsBothColours() ? resetAttributes_ : defaults_;
  AddTo(CellStyle{}, style, out);
  JoinSgr(out);
  return out;
}

void TerminfoCodes::AddTo(const CellStyle& from, const CellStyle& style, std::string& out) const {
  if (style.Bold && !from.Bold) out += bold_;
  if (style.Blink && !from.Blink) out += blink_;
  if (style.Underline && !from.Underline) out += underline_;
  if (style.Reverse && !from.Reverse) out += reverse_;
  if (style.Foreground != from.Foreground) AddColour(style.Foreground, true, out);
  if (style.Background != from.Background) AddColour(style.Background, false, out);
}

std::string TerminfoCodes::ChangeStyle(const CellStyle& from, const CellStyle& to) const {
  return changes_.Get({KeyOf(from), KeyOf(to)}, [&] { return WorkOutChange(from, to); });
}

std::string TerminfoCodes::WorkOutChange(const CellStyle& from, const CellStyle& to) const {
  const std::string& full = StyleText(to);
  // Attributes can only be switched on (reverse off too, where the
  // terminal can), and a colour set only to another of the terminal's
  // colours; anything else starts from the defaults.
  const bool reverseEnds = from.Reverse && !to.Reverse;
  const bool attributesKept = (!from.Bold || to.Bold) && (!from.Blink || to.Blink) &&
                              (!from.Underline || to.Underline) &&
                              (!reverseEnds || !exitReverse_.empty());
  auto settable = [](const TerminalColour& was, const TerminalColour& now) {
    return was == now || now.Type != TerminalColour::Kind::Default;
  };
  if (!attributesKept || !settable(from.Foreground, to.Foreground) ||
      !settable(from.Background, to.Background))
    return full;
  std::string added = reverseEnds ? exitReverse_ : std::string();
  AddTo(from, to, added);
  JoinSgr(added);
  return added.size() < full.size() ? added : full;
}

void TerminfoCodes::Repeat(std::string_view glyph, int count, std::string& out) const {
  // rep repeats a one-byte character (terminals that take it, tmux among
  // them, repeat nothing after a glyph of several bytes); where it writes
  // the character and then the repeat, the repeat follows the glyph just
  // written.
  if (count >= 2 && glyph.size() == 1 && !Text(Parameterised::Repeat).empty()) {
    const std::string& filled =
        Filled(Parameterised::Repeat, static_cast<unsigned char>(glyph[0]), count + 1);
    if (filled.size() > 1 && filled[0] == glyph[0] &&
        filled.find(glyph[0], 1) == std::string::npos &&
        filled.size() - 1 < static_cast<size_t>(count)) {
      out.append(filled, 1);
      return;
    }
  }
  TerminalCodes::Repeat(glyph, count, out);
}

std::string TerminfoCodes::MoveTo(int column, int row) const {
  return Filled(Parameterised::CursorAddress, row - 1, column - 1);
}

std::string TerminfoCodes::Up(int lines) const { return Moved(Parameterised::ParmUp, up_, lines); }

std::string TerminfoCodes::Right(int columns) const {
  return Moved(Parameterised::ParmRight, right_, columns);
}

namespace {
// xterm's mouse modes: 1000 reports presses and releases (and the wheel),
// 1006 in SGR's form, whose coordinates have no limit.
constexpr const char* MouseReportsOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* MouseReportsOff = "\x1b[?1006l\x1b[?1000l";
}  // namespace

std::string TerminfoCodes::Restore(int lines) const {
  return MoveTo(1, lines) + defaults_ + showCursor_ + keypadOff_ +
         (mouseReports_ ? MouseReportsOff : "") + leaveAlternateScreen_;
}

std::string TerminfoCodes::Resume() const {
  return enterAlternateScreen_ + keypadOn_ + (mouseReports_ ? MouseReportsOn : "");
}

}  // namespace term
