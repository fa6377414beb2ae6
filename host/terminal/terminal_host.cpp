#include "host/terminal/terminal_host.h"

namespace term {
namespace {

// While the program polls, the screen is brought up to date this often.
constexpr std::chrono::milliseconds PollDrawInterval{30};

}  // namespace

void TerminalHost::WaitForKeystroke(vpc::VirtualPc& machine) {
  Clock::time_point start = Clock::now();
  Draw(machine);
  while (!ReadInto(machine, -1)) {
  }
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  machine.AdvanceClock(static_cast<uint64_t>(waited.count()));
}

void TerminalHost::PassTime(vpc::VirtualPc& machine, uint16_t milliseconds) {
  Draw(machine);
  // A keystroke ends the wait at once: the program's clock still moves on
  // by the whole pause, and the program sees the key when it next looks,
  // as it would have at the pause's end, only without keeping the user
  // waiting for that end.
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    if (ReadInto(machine, static_cast<int>(left.count()))) break;
  }
  machine.AdvanceClock(milliseconds);
}

void TerminalHost::Poll(vpc::VirtualPc& machine) {
  ReadInto(machine, 0);
  if (Clock::now() - lastDraw_ >= PollDrawInterval) Draw(machine);
}

void TerminalHost::SoundStarted(vpc::VirtualPc&) { display_.Bell(); }

bool TerminalHost::ReadInto(vpc::VirtualPc& machine, int milliseconds) {
  TerminalInput::Result input = input_.Read(milliseconds);
  if (input.Resized) {
    display_.Resized();
    Draw(machine);
  }
  if (input.RepaintAsked) {
    display_.Repaint(machine);
    lastDraw_ = Clock::now();
  }
  // Keys typed while the screen cannot be seen do not reach the program.
  if (display_.Hidden()) return false;
  bool typed = false;
  // A key that finds the ring full is lost, as on a PC.
  for (uint16_t keystroke : input.Keystrokes) typed = machine.TypeKey(keystroke) || typed;
  return typed;
}

void TerminalHost::Draw(vpc::VirtualPc& machine) {
  display_.Draw(machine);
  lastDraw_ = Clock::now();
}

}  // namespace term
