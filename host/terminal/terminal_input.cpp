#include "host/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/terminal/terminal_signals.h"

namespace term {
namespace {

// Repaints the terminal, as in full-screen terminal programs.
constexpr char32_t CtrlL = 0x0C;
// How long the rest of a key's sequence may take after its start (an ESC
// alone is Esc once this has passed).
constexpr int SequenceWaitMilliseconds = 25;

}  // namespace

void TerminalInput::Open(std::function<KeySequences()> keys) { keys_ = std::move(keys); }

bool TerminalInput::ReadBytes(int milliseconds, Result& result) {
  const int resizeFd = signals::ResizeWakeFd();
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {resizeFd, POLLIN, 0}};
  int ready = poll(watched, resizeFd >= 0 ? 2 : 1, milliseconds);
  if (signals::TakeResized()) result.Resized = true;
  if (ready <= 0 || watched[0].revents == 0) return false;
  char bytes[4096];
  ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (count <= 0) throw TerminalLost();
  decoder_.Bytes(bytes, static_cast<size_t>(count));
  return true;
}

TerminalInput::Result TerminalInput::Read(int milliseconds) {
  // A wait needs the size watched; a look (0) before the first draw need not.
  if (milliseconds != 0) signals::FinishArming();
  if (keys_) {
    decoder_ = KeyDecoder(keys_());
    keys_ = nullptr;
  }
  Result result;
  bool came = ReadBytes(milliseconds, result);
  // Back from a stop, the terminal has to be drawn afresh, at the size it
  // has now.
  if (signals::TakeContinued()) result.RepaintAsked = result.Resized = true;
  if (!came) return result;
  // Whatever came with it belongs to the same burst; a key's sequence cut
  // short waits a moment for its rest.
  while (ReadBytes(0, result) ||
         (decoder_.Pending() && ReadBytes(SequenceWaitMilliseconds, result))) {
  }
  decoder_.EndOfInput();
  const uint16_t repaintKey = KeystrokeForCharacter(CtrlL);
  for (const DecodedInput& input : decoder_.Take()) {
    if (input.Type == DecodedInput::Kind::Mouse) {
      result.Mouse.push_back(input.Mouse);
    } else if (input.Keystroke == repaintKey) {
      result.RepaintAsked = true;
    } else {
      result.Keystrokes.push_back(input.Keystroke);
    }
  }
  return result;
}

}  // namespace term
