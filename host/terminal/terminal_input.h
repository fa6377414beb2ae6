// Keyboard input from the terminal, as BIOS keystrokes, and its mouse
// reports.
#pragma once

#include <cstdint>
#include <functional>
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
  // Learns the key sequences of the terminal (its description's) from
  // `keys`, asked once, at the first Read: what comes before it (the first
  // paint) does without them. Changes of its size are watched for by the
  // signal handlers (signals::FinishArming).
  void Open(std::function<KeySequences()> keys);

  struct Result {
    std::vector<uint16_t> Keystrokes;
    std::vector<MouseReport> Mouse;
    bool Resized = false;
    bool RepaintAsked = false;  // Ctrl-L (which the front end keeps), or back from a stop
  };
  // Waits up to `milliseconds` (negative: as long as it takes) for input,
  // then takes everything that is waiting.
  Result Read(int milliseconds);

 private:
  // Reads what the terminal has sent; false when nothing came in
  // `milliseconds`.
  bool ReadBytes(int milliseconds, Result& result);

  std::function<KeySequences()> keys_;
  KeyDecoder decoder_;
};

}  // namespace term
