#include "host/terminal/terminfo_codes.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/terminal/logic/capability_parameters.h"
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
  defaults_ = resetAttributes_.Text + put(OriginalPair);
  bold_ = put(Bold);
  blink_ = put(Blink);
  underline_ = put(Underline);
  reverse_ = put(Reverse);
  // A description that ends standout with SGR 27 (positive image, reverse
  // off) has the terminal take it.
  if (std::string exitStandout = put(ExitStandout); exitStandout == "\033[27m")
    exitReverse_ = std::move(exitStandout);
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

const TerminfoCodes::ShapedCode& TerminfoCodes::FilledCode(Parameterised capability, int first,
                                                           int second) const {
  return filled_.Get({capability, first, second}, [&] {
    Filling& filling = filling_[static_cast<int>(capability)];
    if (filling == Filling::NotAsked)
      filling = terminfo::FillingTakes(Text(capability)) ? Filling::Own : Filling::Library;
    return ShapedCode(Fill(Text(capability), filling == Filling::Own, first, second, 0));
  });
}

const TerminfoCodes::ShapedCode& TerminfoCodes::NewColourCode(bool foreground, int number) const {
  const Parameterised set =
      foreground ? Parameterised::SetForeground : Parameterised::SetBackground;
  const ShapedCode& code = FilledCode(set, number);
  if (number < 0 || number > 255) return code;
  uint8_t& place = colourPlaces_[(foreground ? 0 : 256) + static_cast<size_t>(number)];
  if (colourCodes_.size() < MostColourCodes) {
    if (colourCodes_.empty()) colourCodes_.reserve(16);
    colourCodes_.push_back(&code);
    place = static_cast<uint8_t>(colourCodes_.size());
  }
  return code;
}

std::string TerminfoCodes::Moved(Parameterised capability, const std::string& step,
                                 int count) const {
  if (count <= 0) return {};
  if (!Text(capability).empty()) return Filled(capability, count);
  std::string steps;
  TerminalCodes::Repeat(step, count, steps);
  return steps;
}

void TerminfoCodes::AddColour(const TerminalColour& colour, bool foreground, Pieces& pieces) const {
  switch (colour.Type) {
    case TerminalColour::Kind::Default: return;
    case TerminalColour::Kind::Indexed: pieces.Add(ColourCode(foreground, colour.Index)); return;
    case TerminalColour::Kind::Rgb: break;
  }
  if (directColour_) {
    // Direct-colour descriptions take the colour as one number, and read
    // the numbers 0 to 7 as the terminal's own colours.
    int packed = colour.Red << 16 | colour.Green << 8 | colour.Blue;
    pieces.Add(ColourCode(foreground, packed < 8 ? 8 : packed));
    return;
  }
  // COLORTERM promises the ISO 8613-6 colour sequences that no terminfo
  // capability describes.
  char* text = pieces.Room(foreground);
  std::memcpy(text, "\033[38;2;", 7);
  if (!foreground) text[2] = '4';
  size_t size = 7;
  for (uint8_t level : {colour.Red, colour.Green, colour.Blue}) {
    if (level >= 100) text[size++] = static_cast<char>('0' + level / 100);
    if (level >= 10) text[size++] = static_cast<char>('0' + level / 10 % 10);
    text[size++] = static_cast<char>('0' + level % 10);
    text[size++] = ';';
  }
  text[size - 1] = 'm';
  const std::string_view codes(text, size);
  pieces.Add(codes, ShapeOf(codes));
}

void TerminfoCodes::AddDifferences(const CellStyle& from, const CellStyle& style,
                                   Pieces& pieces) const {
  if (style.Bold && !from.Bold) pieces.Add(bold_);
  if (style.Blink && !from.Blink) pieces.Add(blink_);
  if (style.Underline && !from.Underline) pieces.Add(underline_);
  if (style.Reverse && !from.Reverse) pieces.Add(reverse_);
  if (style.Foreground != from.Foreground) AddColour(style.Foreground, true, pieces);
  if (style.Background != from.Background) AddColour(style.Background, false, pieces);
}

void TerminfoCodes::StylePieces(const CellStyle& style, Pieces& pieces) const {
  // The colours back to the terminal's own as well, where sgr0 may not do
  // it, unless both are set anyway.
  pieces.Add(style.SetsBothColours() ? resetAttributes_ : defaults_);
  AddDifferences(CellStyle{}, style, pieces);
}

bool TerminfoCodes::ChangesInPlace(const CellStyle& from, const CellStyle& to) const {
  // Attributes can only be switched on (reverse off too, where the
  // terminal can), and a colour set only to another of the terminal's
  // colours; anything else starts from the defaults.
  const bool reverseEnds = from.Reverse && !to.Reverse;
  const bool attributesKept = (!from.Bold || to.Bold) && (!from.Blink || to.Blink) &&
                              (!from.Underline || to.Underline) &&
                              (!reverseEnds || !exitReverse_.Text.empty());
  auto settable = [](const TerminalColour& was, const TerminalColour& now) {
    return was == now || now.Type != TerminalColour::Kind::Default;
  };
  return attributesKept && settable(from.Foreground, to.Foreground) &&
         settable(from.Background, to.Background);
}

void TerminfoCodes::ChangePieces(const CellStyle& from, const CellStyle& to, Pieces& pieces) const {
  if (from.Reverse && !to.Reverse) pieces.Add(exitReverse_);
  AddDifferences(from, to, pieces);
}

std::string TerminfoCodes::Pieces::Joined() const {
  std::string out;
  for (size_t index = 0; index < count_; ++index) out.append(texts_[index], sizes_[index]);
  JoinSgr(out);
  return out;
}

std::string TerminfoCodes::Style(const CellStyle& style) const {
  Pieces pieces;
  StylePieces(style, pieces);
  return pieces.Joined();
}

std::string TerminfoCodes::ChangeStyle(const CellStyle& from, const CellStyle& to) const {
  Pieces full;
  StylePieces(to, full);
  if (!ChangesInPlace(from, to)) return full.Joined();
  Pieces added;
  ChangePieces(from, to, added);
  // Only the shorter put together, where the sizes are known without it.
  const JoinedSize &addedSize = added.Size(), &fullSize = full.Size();
  if (addedSize.Known() && fullSize.Known())
    return addedSize.Size() < fullSize.Size() ? added.Joined() : full.Joined();
  std::string addedCodes = added.Joined(), fullCodes = full.Joined();
  return addedCodes.size() < fullCodes.size() ? addedCodes : fullCodes;
}

size_t TerminfoCodes::ChangeStyleSize(const CellStyle& from, const CellStyle& to) const {
  Pieces full;
  StylePieces(to, full);
  if (!full.Size().Known()) return ChangeStyle(from, to).size();
  if (!ChangesInPlace(from, to)) return full.Size().Size();
  Pieces added;
  ChangePieces(from, to, added);
  if (!added.Size().Known()) return ChangeStyle(from, to).size();
  return std::min(added.Size().Size(), full.Size().Size());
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
  if (glyph.size() > 1 && count > 0) {
    // Copied from the glyph written out as many times or more before.
    // (UTF-8 is free of prefixes: the row is of this glyph if it starts
    // with it.)
    const size_t size = glyph.size() * static_cast<size_t>(count);
    if (glyphRow_.size() < size || glyphRow_.compare(0, glyph.size(), glyph) != 0) {
      glyphRow_.clear();
      TerminalCodes::Repeat(glyph, count, glyphRow_);
    }
    out.append(glyphRow_, 0, size);
    return;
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
  return MoveTo(1, lines) + defaults_.Text + showCursor_ + keypadOff_ +
         (mouseReports_ ? MouseReportsOff : "") + leaveAlternateScreen_;
}

std::string TerminfoCodes::Resume() const {
  return enterAlternateScreen_ + keypadOn_ + (mouseReports_ ? MouseReportsOn : "");
}

}  // namespace term
