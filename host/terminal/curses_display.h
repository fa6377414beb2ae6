// The virtual screen shown in the terminal through curses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/style.h"

namespace vpc {
class VirtualPc;
}

namespace term {

class CursesDisplay {
 public:
  CursesDisplay() = default;
  CursesDisplay(const CursesDisplay&) = delete;
  CursesDisplay& operator=(const CursesDisplay&) = delete;
  ~CursesDisplay();

  // Takes over the terminal (alternate screen, raw keyboard); false with a
  // reason when there is no usable terminal.
  bool Open(std::string& reason);
  // Gives the terminal back as it was; safe to call more than once.
  void Close();

  // True when the terminal shows at least eight colours.
  bool HasColours() const { return hasColours_; }
  // True when the terminal keeps its own screen while curses runs (and
  // shows it again on Close).
  bool HasAlternateScreen() const { return hasAlternateScreen_; }
  // Remembers the machine's shades at power-on, against which schemes are told.
  void PowerOn(const vpc::VirtualPc& machine);
  // The rules for drawing the machine's attributes as things stand now.
  StyleRules RulesFor(const vpc::VirtualPc& machine) const;

  // Brings the terminal up to date with the virtual screen, drawing only
  // the cells that changed since the last call.
  void Draw(const vpc::VirtualPc& machine);
  // The terminal changed its size: the next Draw starts afresh.
  void Resized();

 private:
  bool TooSmall() const;
  void ShowTooSmall();
  void DrawCell(int column, int row, uint16_t cell, const StyleRules& rules);
  void PlaceCursor(const vpc::VirtualPc& machine);
  short PairFor(int foreground, int background);

  bool open_ = false;
  bool hasColours_ = false;
  bool hasAlternateScreen_ = false;
  ColourDepth depth_ = ColourDepth::Eight;
  TextColourShades powerOnShades_{};

  // What the terminal shows now.
  bool drawnInFull_ = false;
  bool tooSmallShown_ = false;
  uint64_t drawnGeneration_ = 0;
  StyleRules drawnRules_;
  std::vector<uint16_t> drawnCells_ = std::vector<uint16_t>(ScreenColumns * ScreenRows, 0);

  std::map<std::pair<int, int>, short> pairs_;
  int nextPair_ = 1;
};

}  // namespace term
