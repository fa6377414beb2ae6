#include "host/terminal/curses_display.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <vector>

#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminfo.h"
#include "host/vpc/virtual_pc.h"
#include "shell/program.h"

namespace term {
namespace {

// Whether curses holds the terminal, for the normal ends.
bool cursesActive = false;

void RestoreTerminal() {
  if (!cursesActive) return;
  cursesActive = false;
  signals::Disarm();
  endwin();
}

void InstallNormalEnds() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::set_terminate([] {
    RestoreTerminal();
    std::abort();
  });
  std::atexit(RestoreTerminal);
}

// A text from the environment, fit for a message: control characters shown as "?".
std::string Printable(const char* text) {
  std::string out;
  for (const char* at = text; *at != '\0'; ++at) {
    unsigned char ch = static_cast<unsigned char>(*at);
    out += ch < 0x20 || ch == 0x7F ? '?' : static_cast<char>(ch);
  }
  return out;
}

bool Has(const char* capability) { return !terminfo::String(capability).empty(); }

// Checks the terminal's description before anything is written; false with
// the reason when the screen cannot be shown on it.
bool UsableTerminal(const char* type, std::string& reason) {
  const std::string name = "the terminal '" + Printable(type) + "'";
  switch (terminfo::SetUp(type, STDOUT_FILENO)) {
    case terminfo::SetUpResult::Ready:
      break;
    case terminfo::SetUpResult::PrintsOnPaper:
      reason = name + " prints on paper; " + std::string(shell::DisplayName) + " needs a full-screen terminal";
      return false;
    case terminfo::SetUpResult::NoDatabase:
      reason = "no terminal descriptions (terminfo) were found";
      return false;
    case terminfo::SetUpResult::NotKnown:
      reason = name + " is not known (TERM)";
      return false;
  }
  std::string missing;
  for (const char* capability : {"clear", "el", "cuu1", "cuf1"}) {
    if (!Has(capability)) missing += std::string(missing.empty() ? "" : ", ") + capability;
  }
  if (!Has("cup")) {
    reason = name + " cannot place the cursor; " + std::string(shell::DisplayName) + " needs a full-screen terminal";
  } else if (!missing.empty()) {
    reason = name + " lacks what " + std::string(shell::DisplayName) + " needs (" + missing + ")";
  }
  terminfo::Release();
  return reason.empty();
}

void WriteOut(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<size_t>(written);
  }
}

ColourReport ReportColours() {
  ColourReport report;
  report.Colours = terminfo::Number("colors");
  report.CanSetColours = Has("setaf") && Has("setab");
  report.DirectColour = terminfo::Flag("RGB") || terminfo::Number("RGB") > 0 || Has("RGB");
  report.ColorTerm = std::getenv("COLORTERM");
  report.NoColor = std::getenv("NO_COLOR");
  return report;
}

}  // namespace

CursesDisplay::~CursesDisplay() { Close(); }

bool CursesDisplay::Open(std::string& reason) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    reason = "standard input and output must be a terminal";
    return false;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    reason = "the terminal type is not set (TERM)";
    return false;
  }
  // The size the terminal reports wins over LINES and COLUMNS, at the start
  // and at every resize. The screen's own settings are the ones curses
  // reads on a resize (it does not carry use_tioctl over from the global
  // setting).
  use_env(FALSE);
  use_tioctl(TRUE);
  if (!UsableTerminal(type, reason)) return false;

  signals::NoteInheritedSignals();
  signals::SaveModes(STDIN_FILENO);
  SCREEN* screen = new_prescr();
  if (screen != nullptr) {
    use_env_sp(screen, FALSE);
    use_tioctl_sp(screen, TRUE);
  }
  if (screen == nullptr || newterm_sp(screen, type, stdout, stdin) == nullptr) {
    reason = "the terminal '" + Printable(type) + "' cannot be opened";
    return false;
  }
  open_ = true;
  cursesActive = true;
  InstallNormalEnds();
  hasAlternateScreen_ = Has("smcup");
  ColourReport colours = ReportColours();
  choice_ = ChooseDisplay(colours);
  codes_ = std::make_unique<TerminfoCodes>(colours.DirectColour);
  PrepareEmergencyRestore();
  signals::Arm();

  if (!hasAlternateScreen_) {
    // What the terminal shows goes up into its scroll-back, where it keeps
    // one, instead of being wiped out.
    std::string scroll = codes_->MoveTo(1, LINES);
    for (int line = 0; line < LINES; ++line) scroll += codes_->LineFeed();
    Write(scroll);
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  intrflush(stdscr, FALSE);
  signals::SaveProgramModes(STDIN_FILENO);
  signals::SetResumeBytes(codes_->Resume());
  // Curses starts its screen (the alternate screen, cleared); the painter
  // draws on it from then on.
  erase();
  refresh();
  rows_ = ScreenRowsFor(LINES);
  Resized();
  return true;
}

void CursesDisplay::Close() {
  if (!open_) return;
  open_ = false;
  // Curses knows nothing of what was written: style and cursor back to
  // normal before it leaves.
  Write(codes_->Style(CellStyle{}) + codes_->ShowCursor());
  RestoreTerminal();
}

StyleRules CursesDisplay::RulesFor(const vpc::VirtualPc& machine) const {
  StyleRules rules;
  rules.Monochrome = vpc::IsMonochrome(choice_.Machine);
  rules.Depth = choice_.Depth;
  rules.Blinking = machine.Blinking();
  TextColourShades shades{};
  for (int colour = 0; colour < 16; ++colour) {
    shades[colour] = machine.TextColour(static_cast<uint8_t>(colour));
  }
  rules.Palette = PaletteFor(choice_.Depth, shades);
  return rules;
}

void CursesDisplay::Resized() {
  if (!open_) return;
  // Curses has its own idea of the resized screen to write first.
  refresh();
  painter_.Forget();
  tooSmallShown_ = false;
  painter_.SetPlace(PlaceScreen(COLS, LINES, rows_));
  painter_.SetBottomRightScrolls(terminfo::Flag("am") && !terminfo::Flag("xenl"));
  painter_.SetWrapsToNextRow(terminfo::Flag("am"));
  painter_.SetErasesRowEnds(terminfo::Flag("bce"));
  painter_.SetClearsInBackground(terminfo::Flag("bce"));
  PrepareEmergencyRestore();
}

bool CursesDisplay::Hidden() const { return open_ && !painter_.Place().Fits(); }

void CursesDisplay::Bell() {
  if (open_) beep();
}

void CursesDisplay::ShowTooSmall() {
  if (tooSmallShown_) return;
  tooSmallShown_ = true;
  std::string message = std::string(shell::DisplayName) + " needs a terminal of at least " +
                        std::to_string(ScreenColumns) + " x " + std::to_string(rows_) +
                        " characters; this one has " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
  std::vector<std::string> lines = WrapAtBlanks(message, COLS);
  if (static_cast<int>(lines.size()) > LINES) lines.resize(static_cast<size_t>(std::max(LINES, 0)));
  Write(painter_.PaintMessage(lines, *codes_));
}

void CursesDisplay::Draw(const vpc::VirtualPc& machine) {
  if (!open_) return;
  if (Hidden()) {
    ShowTooSmall();
    return;
  }
  tooSmallShown_ = false;
  Write(painter_.Paint(CaptureScreen(machine), machine.CursorHidden(), RulesFor(machine), *codes_));
}

void CursesDisplay::Repaint(const vpc::VirtualPc& machine) {
  painter_.Forget();
  tooSmallShown_ = false;
  Draw(machine);
}

void CursesDisplay::Write(const std::string& bytes) {
  if (!bytes.empty()) WriteOut(bytes);
}

void CursesDisplay::PrepareEmergencyRestore() { signals::SetRestoreBytes(codes_->Restore(LINES)); }

}  // namespace term
