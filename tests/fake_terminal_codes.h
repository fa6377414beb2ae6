// Terminal codes written as readable tokens, so that tests can see what the
// front end asks of the terminal.
#pragma once

#include <cstdio>
#include <string>

#include "host/terminal/logic/terminal_codes.h"

namespace testing_support {

class FakeTerminalCodes : public term::TerminalCodes {
 public:
  // `repeats`: a glyph of one byte is repeated as <repN>.
  explicit FakeTerminalCodes(bool canHideCursor = true, bool repeats = false)
      : canHideCursor_(canHideCursor), repeats_(repeats) {}

  // "{}" for the defaults; else b(old) k (blink) u(nderline) r(everse) and
  // f/g with the foreground and background: a number or #rrggbb.
  std::string Style(const term::CellStyle& style) const override {
    std::string out = "{";
    if (style.Bold) out += 'b';
    if (style.Blink) out += 'k';
    if (style.Underline) out += 'u';
    if (style.Reverse) out += 'r';
    out += Colour('f', style.Foreground) + Colour('g', style.Background);
    return out + "}";
  }
  void Repeat(std::string_view glyph, int count, std::string& out) const override {
    if (repeats_ && glyph.size() == 1 && count > 1) {
      out += "<rep" + std::to_string(count) + ">";
      return;
    }
    term::TerminalCodes::Repeat(glyph, count, out);
  }
  std::string MoveTo(int column, int row) const override {
    return "@" + std::to_string(column) + "," + std::to_string(row);
  }
  std::string ClearScreen() const override { return "<clear>"; }
  std::string ClearToEndOfLine() const override { return "<el>"; }
  std::string Up(int lines) const override { return "<up" + std::to_string(lines) + ">"; }
  std::string Right(int columns) const override { return "<right" + std::to_string(columns) + ">"; }
  std::string CarriageReturn() const override { return "<cr>"; }
  std::string LineFeed() const override { return "<lf>"; }
  std::string HideCursor() const override { return canHideCursor_ ? "<hide>" : ""; }
  std::string ShowCursor() const override { return "<show>"; }

 private:
  static std::string Colour(char which, const term::TerminalColour& colour) {
    using Kind = term::TerminalColour::Kind;
    if (colour.Type == Kind::Default) return {};
    if (colour.Type == Kind::Indexed) return which + std::to_string(colour.Index);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.Red, colour.Green, colour.Blue);
    return which + std::string(hex);
  }

  bool canHideCursor_;
  bool repeats_;
};

}  // namespace testing_support
