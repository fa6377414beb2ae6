// Keyboard input from the terminal, as BIOS keystrokes.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "host/terminal/logic/keys.h"

namespace term {

// The terminal went away (end of input or a read error).
struct TerminalLost : std::runtime_error {
  TerminalLost() : std::runtime_error("the terminal is gone") {}
};

class TerminalInput {
 public:
  // Learns the key codes of the terminal (the terminal must be open).
  void Open();

  struct Result {
    std::vector<uint16_t> Keystrokes;
    bool Resized = false;
    bool RepaintAsked = false;  // Ctrl-L (which the front end keeps), or back from a stop
  };
  // Waits up to `milliseconds` (negative: as long as it takes) for input,
  // then takes everything that is waiting.
  Result Read(int milliseconds);

 private:
  void Take(int status, wint_t input, Result& result);

  std::map<int, TerminalKey> keyCodes_;  // curses key code -> key
  KeyDecoder decoder_;
};

}  // namespace term
