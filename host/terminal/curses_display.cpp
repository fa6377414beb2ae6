#include "host/terminal/curses_display.h"

#include <curses.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "host/terminal/logic/cp437.h"
#include "host/vpc/virtual_pc.h"
#include "shell/program.h"

namespace term {
namespace {

// Whether curses holds the terminal, for the signal handlers.
volatile std::sig_atomic_t cursesActive = 0;

void RestoreTerminal() {
  if (cursesActive) {
    cursesActive = 0;
    endwin();
  }
}

extern "C" void RestoreAndRaise(int signal) {
  RestoreTerminal();
  // The handler was reset to the default action on entry.
  std::raise(signal);
}

void InstallRestoreHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = RestoreAndRaise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    sigaction(signal, &action, nullptr);
  }
  std::set_terminate([] {
    RestoreTerminal();
    std::abort();
  });
  std::atexit(RestoreTerminal);
}

ColourDepth DepthOf(int colours) {
  if (colours >= 256) return ColourDepth::Full256;
  if (colours >= 16) return ColourDepth::Sixteen;
  return ColourDepth::Eight;
}

attr_t CursesAttributes(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.Bold) attributes |= A_BOLD;
  if (style.Blink) attributes |= A_BLINK;
  if (style.Underline) attributes |= A_UNDERLINE;
  if (style.Reverse) attributes |= A_REVERSE;
  return attributes;
}

}  // namespace

CursesDisplay::~CursesDisplay() { Close(); }

bool CursesDisplay::Open(std::string& reason) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    reason = "standard input and output must be a terminal";
    return false;
  }
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    reason = "the terminal type is not known (TERM)";
    return false;
  }
  open_ = true;
  cursesActive = 1;
  const char* enterAlternateScreen = tigetstr("smcup");
  hasAlternateScreen_ = enterAlternateScreen != nullptr &&
                        enterAlternateScreen != reinterpret_cast<const char*>(-1) &&
                        *enterAlternateScreen != 0;
  InstallRestoreHandlers();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  intrflush(stdscr, FALSE);
  // COLORS is known once start_color has run.
  hasColours_ = has_colors() && start_color() == OK && COLORS >= 8;
  if (hasColours_) depth_ = DepthOf(COLORS);
  erase();
  refresh();
  return true;
}

void CursesDisplay::Close() {
  if (!open_) return;
  open_ = false;
  RestoreTerminal();
}

void CursesDisplay::PowerOn(const vpc::VirtualPc& machine) {
  for (int colour = 0; colour < 16; ++colour) {
    powerOnShades_[colour] = machine.TextColour(static_cast<uint8_t>(colour));
  }
}

StyleRules CursesDisplay::RulesFor(const vpc::VirtualPc& machine) const {
  StyleRules rules;
  rules.Monochrome = !hasColours_;
  rules.Depth = depth_;
  rules.Blinking = machine.Blinking();
  TextColourShades shades{};
  for (int colour = 0; colour < 16; ++colour) {
    shades[colour] = machine.TextColour(static_cast<uint8_t>(colour));
  }
  rules.Palette = PaletteFor(depth_, shades, powerOnShades_);
  return rules;
}

void CursesDisplay::Resized() {
  drawnInFull_ = false;
  tooSmallShown_ = false;
}

bool CursesDisplay::TooSmall() const { return COLS < ScreenColumns || LINES < ScreenRows; }

void CursesDisplay::ShowTooSmall() {
  if (tooSmallShown_) return;
  tooSmallShown_ = true;
  drawnInFull_ = false;
  std::string message = std::string(shell::DisplayName) + " needs a terminal of at least " + std::to_string(ScreenColumns) + " x " +
                        std::to_string(ScreenRows) + " characters; this one has " +
                        std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
  erase();
  attrset(A_NORMAL);
  // Wrapped at blanks to the width there is.
  int row = 0;
  std::string line;
  size_t start = 0;
  while (start < message.size()) {
    size_t end = message.find(' ', start);
    if (end == std::string::npos) end = message.size();
    std::string word = message.substr(start, end - start);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > COLS) {
      mvaddnstr(row++, 0, line.c_str(), COLS);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  mvaddnstr(row, 0, line.c_str(), COLS);
  curs_set(0);
  refresh();
}

void CursesDisplay::Draw(const vpc::VirtualPc& machine) {
  if (!open_) return;
  if (TooSmall()) {
    ShowTooSmall();
    return;
  }
  uint64_t generation = machine.ScreenGeneration();
  if (drawnInFull_ && generation == drawnGeneration_) return;
  StyleRules rules = RulesFor(machine);
  bool everything = !drawnInFull_ || !(rules.Palette == drawnRules_.Palette) ||
                    rules.Blinking != drawnRules_.Blinking;
  if (!drawnInFull_) erase();
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      uint16_t cell = machine.Cell(column, row);
      uint16_t& drawn = drawnCells_[(row - 1) * ScreenColumns + column - 1];
      if (everything || cell != drawn) {
        DrawCell(column, row, cell, rules);
        drawn = cell;
      }
    }
  }
  PlaceCursor(machine);
  refresh();
  drawnInFull_ = true;
  tooSmallShown_ = false;
  drawnGeneration_ = generation;
  drawnRules_ = rules;
}

void CursesDisplay::DrawCell(int column, int row, uint16_t cell, const StyleRules& rules) {
  CellStyle style = rules.StyleOf(static_cast<uint8_t>(cell >> 8));
  wchar_t text[2] = {static_cast<wchar_t>(style.Invisible ? U' ' : GlyphOf(static_cast<uint8_t>(cell))), 0};
  short pair = rules.Monochrome ? 0 : PairFor(style.Foreground, style.Background);
  cchar_t glyph;
  setcchar(&glyph, text, CursesAttributes(style), pair, nullptr);
  // The bottom-right cell cannot move the cursor on; curses says so, and
  // draws it all the same.
  mvadd_wch(row - 1, column - 1, &glyph);
}

void CursesDisplay::PlaceCursor(const vpc::VirtualPc& machine) {
  int column = machine.CursorColumn(), row = machine.CursorRow();
  bool onScreen = column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
  if (machine.CursorHidden() || !onScreen) {
    curs_set(0);
    return;
  }
  move(row - 1, column - 1);
  curs_set(1);
}

short CursesDisplay::PairFor(int foreground, int background) {
  auto found = pairs_.find({foreground, background});
  if (found != pairs_.end()) return found->second;
  // Pairs are made as combinations turn up; when the terminal has no more,
  // the terminal's own colours stand in.
  short pair = 0;
  if (nextPair_ < COLOR_PAIRS && nextPair_ <= SHRT_MAX &&
      init_pair(static_cast<short>(nextPair_), static_cast<short>(foreground),
                static_cast<short>(background)) == OK) {
    pair = static_cast<short>(nextPair_++);
  }
  pairs_[{foreground, background}] = pair;
  return pair;
}

}  // namespace term
