// The virtual screen shown in the terminal. Curses sets the terminal up and
// reads its keys; the screen is written with the terminal's own codes.
#pragma once

#include <memory>
#include <string>

#include "host/terminal/logic/display_choice.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/screen_painter.h"
#include "host/terminal/logic/screen_place.h"
#include "host/terminal/logic/style.h"
#include "host/terminal/terminfo_codes.h"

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
  // one-line reason when there is no terminal that can show the screen.
  bool Open(std::string& reason);
  // Gives the terminal back as it was; safe to call more than once.
  void Close();

  // The display the virtual PC has, by what the terminal can show.
  vpc::Display MachineDisplay() const { return choice_.Machine; }
  // The rows of the virtual PC's screen, by the terminal's size at the
  // start (kept for the run).
  int MachineTextRows() const { return rows_; }
  // Where the screen stands on the terminal now.
  const ScreenPlace& Place() const { return painter_.Place(); }
  // True when the terminal keeps its own screen while the program runs
  // (and shows it again on Close).
  bool HasAlternateScreen() const { return hasAlternateScreen_; }
  // The rules for drawing the machine's attributes as things stand now.
  StyleRules RulesFor(const vpc::VirtualPc& machine) const;
  const TerminalCodes& Codes() const { return *codes_; }

  // Brings the terminal up to date with the virtual screen.
  void Draw(const vpc::VirtualPc& machine);
  // Draws the whole terminal afresh (what it showed may have been spoiled).
  void Repaint(const vpc::VirtualPc& machine);
  // The terminal changed its size: the next Draw starts afresh.
  void Resized();
  // The terminal is too small: a message stands in place of the screen.
  bool Hidden() const;
  // Rings the terminal's bell.
  void Bell();

 private:
  void ShowTooSmall();
  void Write(const std::string& bytes);
  void PrepareEmergencyRestore();

  bool open_ = false;
  bool hasAlternateScreen_ = false;
  DisplayChoice choice_;
  std::unique_ptr<TerminfoCodes> codes_;
  int rows_ = ScreenRows;
  ScreenPainter painter_;
  bool tooSmallShown_ = false;
};

}  // namespace term
