// The terminal as the virtual PC's outside world: it shows the screen while
// the program waits and types the user's keys into the BIOS ring.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/terminal/terminal_display.h"
#include "host/terminal/terminal_input.h"
#include "host/vpc/virtual_pc.h"

namespace term {

class TerminalHost : public vpc::Host {
 public:
  TerminalHost(TerminalDisplay& display, TerminalInput& input) : display_(display), input_(input) {}

  void WaitForKeystroke(vpc::VirtualPc& machine) override;
  void WaitForInput(vpc::VirtualPc& machine) override;
  void PassTime(vpc::VirtualPc& machine, uint16_t milliseconds) override;
  void Poll(vpc::VirtualPc& machine) override;
  void SoundStarted(vpc::VirtualPc& machine) override;

 private:
  using Clock = std::chrono::steady_clock;
  // Reads the terminal for up to `milliseconds` (negative: until input
  // comes); true when a keystroke went into the ring or the mouse pressed
  // a button or turned its wheel.
  bool ReadInto(vpc::VirtualPc& machine, int milliseconds);
  // Gives a mouse report to the machine's mouse; true for a press or a
  // wheel step.
  bool MouseInto(vpc::VirtualPc& machine, const MouseReport& report);
  // Waits until ReadInto has given the machine something.
  void WaitAndRead(vpc::VirtualPc& machine);
  void Draw(vpc::VirtualPc& machine);

  TerminalDisplay& display_;
  TerminalInput& input_;
  Clock::time_point lastDraw_{};
};

}  // namespace term
