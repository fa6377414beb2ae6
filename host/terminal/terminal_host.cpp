#include "host/terminal/terminal_host.h"

namespace term {
namespace {

// While the program polls, the screen is brought up to date this often.
constexpr std::chrono::milliseconds PollDrawInterval{30};

}  // namespace

void TerminalHost::WaitForKeystroke(vpc::VirtualPc& machine) { WaitAndRead(machine); }

void TerminalHost::WaitForInput(vpc::VirtualPc& machine) { WaitAndRead(machine); }

void TerminalHost::WaitAndRead(vpc::VirtualPc& machine) {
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
  for (const MouseReport& report : input.Mouse) typed = MouseInto(machine, report) || typed;
  return typed;
}

bool TerminalHost::MouseInto(vpc::VirtualPc& machine, const MouseReport& report) {
  if (!machine.MouseInstalled()) return false;
  if (report.What == MouseReport::Action::Release) {
    // Released wherever it is, on the screen or off it.
    if (report.Button == 0 || report.Button == 3) machine.ReleaseMouseButton(pc::MouseLeftButton);
    if (report.Button == 2 || report.Button == 3) machine.ReleaseMouseButton(pc::MouseRightButton);
    return false;
  }
  // Beyond the screen's edge the PC's pointer stands at the edge, as a
  // mouse moved past it leaves the pointer there.
  const ScreenPlace& place = display_.Place();
  machine.MoveMouse(report.Column - place.Left, report.Line - place.Top);
  switch (report.What) {
    case MouseReport::Action::WheelUp: machine.TurnMouseWheel(-1); return true;
    case MouseReport::Action::WheelDown: machine.TurnMouseWheel(1); return true;
    default: break;
  }
  if (report.Button == 1) return false;  // the middle button does nothing
  // A release that never came (the pointer left the terminal) is no reason
  // to lose the press.
  const uint16_t button = report.Button == 0 ? pc::MouseLeftButton : pc::MouseRightButton;
  machine.ReleaseMouseButton(button);
  machine.PressMouseButton(button);
  return true;
}

void TerminalHost::Draw(vpc::VirtualPc& machine) {
  display_.Draw(machine);
  lastDraw_ = Clock::now();
}

}  // namespace term
