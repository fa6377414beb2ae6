#include "host/terminal/terminfo_codes.h"

#include "host/terminal/terminfo.h"

namespace term {
namespace {

using terminfo::Fill;
using terminfo::Put;

std::string Capability(const char* name) { return terminfo::String(name); }

// A move by `count`: the parameterised capability, or the single step that
// many times.
std::string Moved(const std::string& parameterised, const std::string& step, int count) {
  if (count <= 0) return {};
  if (!parameterised.empty()) return Fill(parameterised, count);
  std::string out;
  for (int i = 0; i < count; ++i) out += step;
  return out;
}

}  // namespace

TerminfoCodes::TerminfoCodes(bool directColour) : directColour_(directColour) {
  cursorAddress_ = Capability("cup");
  setForeground_ = Capability("setaf");
  setBackground_ = Capability("setab");
  parmUp_ = Capability("cuu");
  parmRight_ = Capability("cuf");
  // Colours back to the terminal's own as well, where sgr0 may not do it.
  defaults_ = Put(Capability("sgr0")) + Put(Capability("op"));
  bold_ = Put(Capability("bold"));
  blink_ = Put(Capability("blink"));
  underline_ = Put(Capability("smul"));
  reverse_ = Put(Capability("rev"));
  clear_ = Put(Capability("clear"));
  clearToEnd_ = Put(Capability("el"));
  up_ = Put(Capability("cuu1"));
  right_ = Put(Capability("cuf1"));
  carriageReturn_ = Put(Capability("cr"));
  if (carriageReturn_.empty()) carriageReturn_ = "\r";
  lineFeed_ = Put(Capability("ind"));
  if (lineFeed_.empty()) lineFeed_ = "\n";
  hideCursor_ = Put(Capability("civis"));
  showCursor_ = Put(Capability("cnorm"));
  keypadOn_ = Put(Capability("smkx"));
  keypadOff_ = Put(Capability("rmkx"));
  enterAlternateScreen_ = Put(Capability("smcup"));
  leaveAlternateScreen_ = Put(Capability("rmcup"));
}

std::string TerminfoCodes::Colour(const TerminalColour& colour, bool foreground) const {
  const std::string& set = foreground ? setForeground_ : setBackground_;
  switch (colour.Type) {
    case TerminalColour::Kind::Default:
      return {};
    case TerminalColour::Kind::Indexed:
      return Fill(set, colour.Index);
    case TerminalColour::Kind::Rgb:
      break;
  }
  if (directColour_) {
    // Direct-colour descriptions take the colour as one number, and read
    // the numbers 0 to 7 as the terminal's own colours.
    int packed = colour.Red << 16 | colour.Green << 8 | colour.Blue;
    return Fill(set, packed < 8 ? 8 : packed);
  }
  // COLORTERM promises the ISO 8613-6 colour sequences that no terminfo
  // capability describes.
  return std::string("\033[") + (foreground ? "38" : "48") + ";2;" + std::to_string(colour.Red) + ";" +
         std::to_string(colour.Green) + ";" + std::to_string(colour.Blue) + "m";
}

std::string TerminfoCodes::Style(const CellStyle& style) const {
  std::string out = defaults_;
  if (style.Bold) out += bold_;
  if (style.Blink) out += blink_;
  if (style.Underline) out += underline_;
  if (style.Reverse) out += reverse_;
  out += Colour(style.Foreground, true);
  out += Colour(style.Background, false);
  return out;
}

std::string TerminfoCodes::MoveTo(int column, int row) const {
  return Fill(cursorAddress_, row - 1, column - 1);
}

std::string TerminfoCodes::Up(int lines) const { return Moved(parmUp_, up_, lines); }

std::string TerminfoCodes::Right(int columns) const { return Moved(parmRight_, right_, columns); }

std::string TerminfoCodes::Restore(int lines) const {
  return MoveTo(1, lines) + defaults_ + showCursor_ + keypadOff_ + leaveAlternateScreen_;
}

}  // namespace term
