#include "host/terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "host/terminal/terminal_signals.h"

namespace term {
namespace {

// Repaints the terminal, as in full-screen terminal programs.
constexpr char32_t CtrlL = 0x0C;
// How long the rest of a key's sequence may take after its start (an ESC
// alone is Esc once this has passed).
constexpr int SequenceWaitMilliseconds = 25;

// SIGWINCH wakes the wait through this pipe.
int resizePipe[2] = {-1, -1};
volatile std::sig_atomic_t resized = 0;

extern "C" void NoteResized(int) {
  int savedErrno = errno;
  resized = 1;
  if (resizePipe[1] >= 0) {
    char byte = 0;
    ssize_t ignored = write(resizePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void WatchResizes() {
  if (resizePipe[0] >= 0) return;
  if (pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) resizePipe[0] = resizePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = NoteResized;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

bool TakeResized() {
  if (!resized) return false;
  resized = 0;
  char drained[64];
  while (resizePipe[0] >= 0 && read(resizePipe[0], drained, sizeof drained) > 0) {
  }
  return true;
}

}  // namespace

void TerminalInput::Open(const TerminalDescription& description) {
  decoder_ = KeyDecoder(description.Keys);
  WatchResizes();
}

bool TerminalInput::ReadBytes(int milliseconds, Result& result) {
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
  int ready = poll(watched, resizePipe[0] >= 0 ? 2 : 1, milliseconds);
  if (TakeResized()) result.Resized = true;
  if (ready <= 0 || watched[0].revents == 0) return false;
  char bytes[4096];
  ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (count <= 0) throw TerminalLost();
  decoder_.Bytes(bytes, static_cast<size_t>(count));
  return true;
}

TerminalInput::Result TerminalInput::Read(int milliseconds) {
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
