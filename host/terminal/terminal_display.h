// The virtual screen shown in the terminal: the terminal's description,
// read once, its modes (termios), and every byte written to it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/terminal/logic/display_choice.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/screen_painter.h"
#include "host/terminal/logic/screen_place.h"
#include "host/terminal/logic/style.h"
#include "host/terminal/logic/terminal_description.h"
#include "host/terminal/terminfo_codes.h"

namespace vpc {
class VirtualPc;
}

namespace term {

class TerminalInput;

class TerminalDisplay {
 public:
  TerminalDisplay() = default;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;
  ~TerminalDisplay();

  // Reads the terminal's description and takes over its modes (raw
  // keyboard, no echo); false with a one-line reason when there is no
  // terminal that can show the screen. Nothing is written until the first
  // Draw, which takes the terminal's screen (the alternate screen).
  bool Open(std::string& reason);
  // Gives the terminal back as it was; safe to call more than once.
  void Close();

  const TerminalDescription& Description() const { return description_; }
  // The sequences of the keys, read from the description once asked for
  // (the first paint does without them); none when the display is not open.
  KeySequences ReadKeys() const;
  // The display the virtual PC has, by what the terminal can show.
  vpc::Display MachineDisplay() const { return choice_.Machine; }
  // The rows of the virtual PC's screen, by the terminal's size at the
  // start (kept for the run): 25 where it has as many lines, else 24.
  int MachineTextRows() const { return rows_; }
  // Where the screen stands on the terminal now.
  const ScreenPlace& Place() const { return painter_.Place(); }
  // True when the terminal's mouse reports are on while the program holds
  // the terminal (UsesMouseReports).
  bool MouseReports() const { return mouseReports_; }
  // True when the terminal keeps its own screen while the program runs
  // (and shows it again on Close).
  bool HasAlternateScreen() const { return description_.Has(Capability::EnterAlternateScreen); }
  // The rules for drawing the machine's attributes as things stand now.
  StyleRules RulesFor(const vpc::VirtualPc& machine) const;
  const TerminalCodes& Codes() const { return *codes_; }

  // Before the machine starts: while the terminal is too small for the
  // smallest screen, the message stands there (keys typed meanwhile are
  // dropped); the screen's rows are chosen by the size it then has.
  void WaitForRoom(TerminalInput& input);
  // Brings the terminal up to date with the virtual screen.
  void Draw(const vpc::VirtualPc& machine);
  // Draws the whole terminal afresh (what it showed may have been spoiled).
  void Repaint(const vpc::VirtualPc& machine);
  // The terminal may have changed its size: the next Draw starts afresh.
  void Resized();
  // The terminal is too small: a message stands in place of the screen.
  bool Hidden() const;
  // Rings the terminal's bell.
  void Bell();

 private:
  // The bytes that take the terminal's screen, before the first paint.
  std::string Enter() const;
  // Writes `out`; `entering`: it begins with Enter's bytes. Once those are
  // out (and not before: a signal meanwhile has nothing to put back), the
  // signal handlers have what puts the terminal back, and the rest of them
  // go in.
  void Send(const std::string& out, bool entering);
  // Reads the terminal's size into columns_ and lines_.
  void ReadSize();
  // Places the screen by the size read, to be drawn afresh.
  void PlaceAfresh();
  void ShowTooSmall(std::string& out);
  void PrepareEmergencyRestore();

  bool open_ = false;
  bool entered_ = false;
  TerminalDescription description_;
  DisplayChoice choice_;
  std::unique_ptr<TerminfoCodes> codes_;
  int rows_ = ScreenRows;
  ScreenPainter painter_;
  int columns_ = ScreenColumns, lines_ = ScreenRows;
  bool tooSmallShown_ = false;
  // What the terminal was last brought up to: a draw that finds the
  // machine showing the same has nothing to send, and is skipped.
  struct Shown {
    uint64_t ScreenGeneration = 0;
    int CursorColumn = 0, CursorRow = 0;
    bool CursorHidden = false;
    StyleRules Rules;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown_;
  // The palette of the last rules (RulesFor is asked at every draw).
  mutable PaletteMemo palettes_;
  bool mouseReports_ = false;
  // How the user types the interrupt character ("Ctrl-C"), if it works.
  std::string interruptCharacter_;
};

}  // namespace term
