// A front end for tests that types one keystroke each time the program
// waits for one, and keeps what the screen showed at that moment.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace testing_support {

struct ScreenShot {
  uint64_t AtMs = 0;
  bool CursorHidden = false;
  bool PointerShown = false;
  std::vector<uint16_t> Cells;     // 80 x 25, row by row
  std::vector<pc::DacColour> Dac;  // the 256 DAC colour registers

  uint16_t Cell(int col, int row) const { return Cells[(row - 1) * 80 + (col - 1)]; }
  uint8_t CharAt(int col, int row) const { return static_cast<uint8_t>(Cell(col, row)); }
  uint8_t AttrAt(int col, int row) const { return static_cast<uint8_t>(Cell(col, row) >> 8); }
  std::string Text(int col, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(col + i, row));
    return text;
  }
  std::string Row(int row) const { return Text(1, row, 80); }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (Text(1, row, 80).find(text) != std::string::npos) return true;
    return false;
  }
};

inline ScreenShot TakeScreenShot(const vpc::VirtualPc& pc) {
  ScreenShot shot;
  shot.AtMs = pc.Now();
  shot.CursorHidden = pc.CursorHidden();
  shot.PointerShown = pc.MousePointerShown();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) shot.Cells.push_back(pc.Cell(col, row));
  for (int reg = 0; reg < 256; ++reg) shot.Dac.push_back(pc.Dac(static_cast<uint8_t>(reg)));
  return shot;
}

// One answer to a wait: a keystroke, or something done with the mouse.
struct Input {
  Input(uint16_t keystroke) : Keystroke(keystroke) {}  // NOLINT: keystrokes are inputs
  explicit Input(std::function<void(vpc::VirtualPc&)> mouse) : Mouse(std::move(mouse)) {}
  uint16_t Keystroke = 0;
  std::function<void(vpc::VirtualPc&)> Mouse;
};
inline Input Click(int col, int row) {
  return Input([=](vpc::VirtualPc& pc) { pc.ClickMouse(col, row); });
}
inline Input RightClick(int col, int row) {
  return Input([=](vpc::VirtualPc& pc) { pc.ClickMouse(col, row, pc::MouseRightButton); });
}
inline Input Wheel(int steps) {
  return Input([=](vpc::VirtualPc& pc) { pc.TurnMouseWheel(steps); });
}

class KeyWaitHost : public vpc::Host {
 public:
  explicit KeyWaitHost(std::vector<uint16_t> keys) : inputs_(keys.begin(), keys.end()) {}
  // Answers that may hold mouse actions.
  struct Inputs {
    std::vector<Input> List;
  };
  explicit KeyWaitHost(Inputs inputs) : inputs_(std::move(inputs.List)) {}

  // One shot per wait for a keystroke, in order.
  std::vector<ScreenShot> Waits;
  // Called each time the program looks for a keystroke without waiting,
  // with the count of such looks so far.
  std::function<void(vpc::VirtualPc&, size_t)> OnPoll;
  size_t Polls = 0;

  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    Waits.push_back(TakeScreenShot(pc));
    if (next_ >= inputs_.size()) throw vpc::KeyboardStarved{};
    const Input& input = inputs_[next_++];
    if (input.Mouse)
      input.Mouse(pc);
    else
      pc.TypeKey(input.Keystroke);
  }
  void PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) override {
    pc.AdvanceClock(milliseconds);
  }
  void Poll(vpc::VirtualPc& pc) override {
    // A program that never stops polling would hang the test.
    if (++Polls > 1000000) throw std::runtime_error("the program polls for a key for ever");
    if (OnPoll) OnPoll(pc, Polls);
  }

  size_t KeysTyped() const { return next_; }

 private:
  std::vector<Input> inputs_;
  size_t next_ = 0;
};

}  // namespace testing_support
