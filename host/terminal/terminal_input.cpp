#include "host/terminal/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "host/terminal/terminal_signals.h"

namespace term {
namespace {

// Repaints the terminal, as in full-screen terminal programs.
constexpr wint_t CtrlL = 0x0C;

void AddFunctionKeys(std::map<int, TerminalKey>& codes) {
  // Terminals report F13 to F24 for Shift+F1 to F12, F25 to F36 for Ctrl,
  // F49 to F60 for Alt.
  struct Bank {
    int First;
    uint8_t Modifiers;
  };
  for (Bank bank : {Bank{1, 0}, Bank{13, ShiftModifier}, Bank{25, CtrlModifier},
                    Bank{37, CtrlModifier | ShiftModifier}, Bank{49, AltModifier}}) {
    for (int number = 1; number <= 12; ++number) {
      codes[KEY_F(bank.First + number - 1)] = {NamedKey::Function, bank.Modifiers, number};
    }
  }
}

// Keys with modifiers that terminfo names kUP5, kLFT3 and so on: the digit
// is xterm's modifier parameter.
void AddModifiedKeys(std::map<int, TerminalKey>& codes) {
  struct Named {
    const char* Name;
    NamedKey Key;
  };
  constexpr Named names[] = {
      {"kUP", NamedKey::Up},     {"kDN", NamedKey::Down},     {"kLFT", NamedKey::Left},
      {"kRIT", NamedKey::Right}, {"kHOM", NamedKey::Home},    {"kEND", NamedKey::End},
      {"kPRV", NamedKey::PageUp}, {"kNXT", NamedKey::PageDown}, {"kIC", NamedKey::Insert},
      {"kDC", NamedKey::Delete},
  };
  for (const Named& named : names) {
    for (int parameter = 2; parameter <= 8; ++parameter) {
      std::string capability = named.Name + std::to_string(parameter);
      const char* sequence = tigetstr(capability.c_str());
      if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
      int code = key_defined(sequence);
      if (code > 0) codes[code] = {named.Key, static_cast<uint8_t>(parameter - 1), 0};
    }
  }
}

bool InputGone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

void TerminalInput::Open() {
  keyCodes_ = {
      {KEY_UP, {NamedKey::Up}},          {KEY_DOWN, {NamedKey::Down}},
      {KEY_LEFT, {NamedKey::Left}},      {KEY_RIGHT, {NamedKey::Right}},
      {KEY_HOME, {NamedKey::Home}},      {KEY_END, {NamedKey::End}},
      {KEY_PPAGE, {NamedKey::PageUp}},   {KEY_NPAGE, {NamedKey::PageDown}},
      {KEY_IC, {NamedKey::Insert}},      {KEY_DC, {NamedKey::Delete}},
      {KEY_BACKSPACE, {NamedKey::Backspace}}, {KEY_ENTER, {NamedKey::Enter}},
      {KEY_BTAB, {NamedKey::BackTab}},
      // The keypad's corners, and the names some terminals use.
      {KEY_A1, {NamedKey::Home}},        {KEY_A3, {NamedKey::PageUp}},
      {KEY_C1, {NamedKey::End}},         {KEY_C3, {NamedKey::PageDown}},
      {KEY_FIND, {NamedKey::Home}},      {KEY_SELECT, {NamedKey::End}},
      // Shifted keys: a PC gives the same keystroke as without Shift.
      {KEY_SR, {NamedKey::Up, ShiftModifier}},       {KEY_SF, {NamedKey::Down, ShiftModifier}},
      {KEY_SLEFT, {NamedKey::Left, ShiftModifier}},  {KEY_SRIGHT, {NamedKey::Right, ShiftModifier}},
      {KEY_SHOME, {NamedKey::Home, ShiftModifier}},  {KEY_SEND, {NamedKey::End, ShiftModifier}},
      {KEY_SPREVIOUS, {NamedKey::PageUp, ShiftModifier}},
      {KEY_SNEXT, {NamedKey::PageDown, ShiftModifier}},
      {KEY_SIC, {NamedKey::Insert, ShiftModifier}},  {KEY_SDC, {NamedKey::Delete, ShiftModifier}},
  };
  AddFunctionKeys(keyCodes_);
  AddModifiedKeys(keyCodes_);
}

TerminalInput::Result TerminalInput::Read(int milliseconds) {
  Result result;
  wint_t input = 0;
  timeout(milliseconds < 0 ? -1 : milliseconds);
  int status = get_wch(&input);
  // Back from a stop, the terminal has to be drawn afresh.
  result.RepaintAsked = signals::TakeContinued();
  if (status == ERR) {
    // A hung-up terminal answers every read at once: timed waits would spin.
    if (InputGone()) throw TerminalLost();
    return result;
  }
  Take(status, input, result);
  // Whatever came with it belongs to the same burst (escape sequences).
  timeout(0);
  while ((status = get_wch(&input)) != ERR) Take(status, input, result);
  decoder_.EndOfInput();
  result.Keystrokes = decoder_.TakeKeystrokes();
  return result;
}

void TerminalInput::Take(int status, wint_t input, Result& result) {
  if (status == KEY_CODE_YES) {
    if (input == KEY_RESIZE) {
      result.Resized = true;
      return;
    }
    auto found = keyCodes_.find(static_cast<int>(input));
    if (found != keyCodes_.end()) decoder_.Key(found->second);
    return;
  }
  if (input == CtrlL) {
    result.RepaintAsked = true;
    return;
  }
  decoder_.Character(static_cast<char32_t>(input));
}

}  // namespace term
