#include "host/terminal/terminal_display.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/terminal/logic/signal_characters.h"
#include "host/terminal/logic/too_small_message.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminfo.h"
#include "host/vpc/virtual_pc.h"

namespace term {
namespace {

void WriteOut(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<size_t>(written);
  }
}

// What gives the terminal back on a normal end (exit, an uncaught
// exception): empty while the program does not hold the terminal.
std::string normalEndBytes;
bool holdsModes = false;

void RestoreTerminal() {
  if (!holdsModes) return;
  holdsModes = false;
  signals::Disarm();
  WriteOut(normalEndBytes);
  normalEndBytes.clear();
  signals::RestoreModes();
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

enum class Loaded { Ready, NotKnown, NoDatabase };

terminfo::Kind KindOf(CapabilityType type) {
  switch (type) {
    case CapabilityType::Flag: return terminfo::Kind::Flag;
    case CapabilityType::Number: return terminfo::Kind::Number;
    case CapabilityType::String: break;
  }
  return terminfo::Kind::String;
}

// Reads every capability of the table from the description set up into
// `description`, all at once. Not inlined: its lists are then on the
// stack where setupterm's frames were, not below them.
[[gnu::noinline]] void ReadCapabilities(TerminalDescription& description) {
  constexpr size_t capabilities = std::size(CapabilityTable);
  std::array<terminfo::Wanted, capabilities> wanted;
  for (size_t at = 0; at < capabilities; ++at)
    wanted[at] = {CapabilityTable[at].Name, KindOf(CapabilityTable[at].Type),
                  CapabilityTable[at].Place};
  std::array<terminfo::Value, capabilities> values;
  terminfo::Read(wanted, values);
  for (size_t at = 0; at < capabilities; ++at) {
    const CapabilityName& capability = CapabilityTable[at];
    const terminfo::Value& value = values[at];
    switch (capability.Type) {
      case CapabilityType::Flag: description.SetFlag(capability.Code, value.Number > 0); break;
      case CapabilityType::Number: description.SetNumber(capability.Code, value.Number); break;
      case CapabilityType::String:
        description.SetString(capability.Code, std::string(value.Text));
        break;
    }
  }
}

// The sequences of the keys of the description set up, all at once, in
// the key table's order.
KeySequences ReadKeySequences() {
  const std::span<const KeyCapability> keys = KeyCapabilities();
  std::array<terminfo::Wanted, KeyCapabilityCount> wanted;
  for (size_t at = 0; at < keys.size(); ++at)
    wanted[at] = {keys[at].Name, terminfo::Kind::String, keys[at].Place};
  std::array<terminfo::Value, KeyCapabilityCount> values;
  terminfo::Read(wanted, values);
  size_t count = 0, bytes = 0;
  for (const terminfo::Value& sequence : values) {
    count += sequence.Text.empty() ? 0 : 1;
    bytes += sequence.Text.size();
  }
  KeySequences sequences;
  sequences.Reserve(count, bytes);
  for (size_t at = 0; at < keys.size(); ++at) {
    if (!values[at].Text.empty()) sequences.Add(values[at].Text, keys[at].Key);
  }
  return sequences;
}

// Reads the description of terminal `type` once, without writing anything:
// every capability of the table (the keys' wait for ReadKeys). A terminal that prints on paper is read
// as one with the HardCopy flag alone.
Loaded LoadDescription(const char* type, TerminalDescription& description) {
  switch (terminfo::SetUp(type, STDOUT_FILENO)) {
    case terminfo::SetUpResult::Ready: break;
    case terminfo::SetUpResult::PrintsOnPaper:
      description.SetFlag(Capability::HardCopy, true);
      return Loaded::Ready;
    case terminfo::SetUpResult::NotKnown: return Loaded::NotKnown;
    case terminfo::SetUpResult::NoDatabase: return Loaded::NoDatabase;
  }
  ReadCapabilities(description);
  return Loaded::Ready;
}

// The keyboard raw (every byte as it comes, but the interrupt and suspend
// characters, which stay signals), nothing echoed, and no changes to what
// is read or written: carriage returns stay carriage returns, and output
// goes out as written, without the kernel looking at each byte. `shell`:
// the modes found.
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return WithSignalCharacters(modes, shell);
}

}  // namespace

TerminalDisplay::~TerminalDisplay() { Close(); }

bool TerminalDisplay::Open(std::string& reason) {
  // The modes of standard input, read once: that they can be read is what
  // isatty would tell.
  termios shellModes{};
  if (tcgetattr(STDIN_FILENO, &shellModes) != 0 || !isatty(STDOUT_FILENO)) {
    reason = "standard input and output must be a terminal";
    return false;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    reason = "the terminal type is not set (TERM)";
    return false;
  }
  const std::string name = "the terminal '" + Printable(type) + "'";
  switch (LoadDescription(type, description_)) {
    case Loaded::Ready: break;
    case Loaded::NoDatabase:
      reason = "no terminal descriptions (terminfo) were found";
      return false;
    case Loaded::NotKnown: reason = name + " is not known (TERM)"; return false;
  }
  reason = RefusalOf(description_, name);
  if (!reason.empty()) return false;

  signals::SaveModes(STDIN_FILENO, shellModes);
  // From the moment the interrupt character works, its signal puts the
  // modes back.
  signals::Arm();
  const termios programModes = ProgramModes(shellModes);
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &programModes) != 0) {
    signals::Disarm();
    reason = name + " cannot be opened";
    return false;
  }
  interruptCharacter_ = InterruptCharacterName(shellModes);
  signals::SaveProgramModes(STDIN_FILENO, programModes);
  open_ = true;
  holdsModes = true;
  InstallNormalEnds();
  ColourReport colours =
      ReportColours(description_, std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
  choice_ = ChooseDisplay(colours);
  codes_ = std::make_unique<TerminfoCodes>(description_, colours.DirectColour);
  mouseReports_ = UsesMouseReports(description_, std::getenv("TOLKAR_MOUSE"));
  codes_->SetMouseReports(mouseReports_);
  painter_.Use(PainterSettingsFor(description_));
  ReadSize();
  rows_ = ScreenRowsFor(lines_);
  PlaceAfresh();
  return true;
}

std::string TerminalDisplay::Enter() const {
  std::string out;
  if (!HasAlternateScreen()) {
    // What the terminal shows goes up into its scroll-back, where it keeps
    // one, instead of being wiped out.
    out = codes_->MoveTo(1, lines_);
    for (int line = 0; line < lines_; ++line) out += codes_->LineFeed();
  }
  out += codes_->Resume();
  return out;
}

void TerminalDisplay::Send(const std::string& out, bool entering) {
  if (!out.empty()) WriteOut(out);
  if (!entering) return;
  entered_ = true;
  signals::SetResumeBytes(codes_->Resume());
  PrepareEmergencyRestore();
  // Until now they would only have held up the first paint.
  signals::FinishArming();
}

KeySequences TerminalDisplay::ReadKeys() const {
  return open_ ? ReadKeySequences() : KeySequences();
}

void TerminalDisplay::Close() {
  if (!open_) return;
  open_ = false;
  RestoreTerminal();
}

StyleRules TerminalDisplay::RulesFor(const vpc::VirtualPc& machine) const {
  StyleRules rules;
  rules.Monochrome = vpc::IsMonochrome(choice_.Machine);
  rules.Depth = choice_.Depth;
  rules.Blinking = machine.Blinking();
  TextColourShades shades{};
  for (int colour = 0; colour < 16; ++colour) {
    shades[colour] = machine.TextColour(static_cast<uint8_t>(colour));
  }
  rules.Palette = palettes_.For(choice_.Depth, shades);
  return rules;
}

void TerminalDisplay::ReadSize() {
  // The size the terminal reports, else the description's; LINES and
  // COLUMNS do not count.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    lines_ = size.ws_row;
  } else {
    columns_ = description_.Number(Capability::Columns);
    lines_ = description_.Number(Capability::Lines);
  }
}

void TerminalDisplay::Resized() {
  if (!open_) return;
  ReadSize();
  PlaceAfresh();
}

void TerminalDisplay::PlaceAfresh() {
  shown_.reset();
  painter_.Forget();
  painter_.SetPlace(PlaceScreen(columns_, lines_, rows_));
  tooSmallShown_ = false;
  PrepareEmergencyRestore();
}

bool TerminalDisplay::Hidden() const { return open_ && !painter_.Place().Fits(); }

void TerminalDisplay::Bell() {
  if (open_) WriteOut(codes_->Bell());
}

void TerminalDisplay::ShowTooSmall(std::string& out) {
  if (tooSmallShown_) return;
  tooSmallShown_ = true;
  shown_.reset();
  out += painter_.PaintMessage(TooSmallMessage(painter_.Place(), interruptCharacter_), *codes_);
}

void TerminalDisplay::WaitForRoom(TerminalInput& input) {
  if (!open_) return;
  // The size is the one Open read: a change since then waits, with its
  // signal, to be seen by the input.
  while (!PlaceScreen(columns_, lines_, ShortScreenRows).Fits()) {
    const bool entering = !entered_;
    std::string out = entering ? Enter() : std::string();
    ShowTooSmall(out);
    Send(out, entering);
    const TerminalInput::Result read = input.Read(-1);
    if (read.Resized) Resized();
    if (read.RepaintAsked) tooSmallShown_ = false;
  }
  rows_ = ScreenRowsFor(lines_);
  PlaceAfresh();
}

void TerminalDisplay::Draw(const vpc::VirtualPc& machine) {
  if (!open_) return;
  const bool entering = !entered_;
  std::string out = entering ? Enter() : std::string();
  if (Hidden()) {
    ShowTooSmall(out);
  } else {
    tooSmallShown_ = false;
    Shown now{machine.ScreenGeneration(), machine.CursorColumn(), machine.CursorRow(),
              machine.CursorHidden(), RulesFor(machine)};
    if (shown_ == now) return;
    painter_.Paint(ViewOf(machine), now.CursorHidden, now.Rules, *codes_, out);
    shown_ = now;
  }
  Send(out, entering);
}

void TerminalDisplay::Repaint(const vpc::VirtualPc& machine) {
  shown_.reset();
  painter_.Forget();
  tooSmallShown_ = false;
  Draw(machine);
}

void TerminalDisplay::PrepareEmergencyRestore() {
  if (!entered_) return;
  normalEndBytes = codes_->Restore(lines_);
  signals::SetRestoreBytes(normalEndBytes);
}

}  // namespace term
