/*
 * Puts the terminal back from inside a signal handler, using only data stored beforehand. The
 * screen bytes and terminal modes are saved first, then Arm lets the handler use them; Disarm
 * leaves the handlers installed but reduces them to raising the signal again. NoteInheritedSignals
 * has to run before the first Arm, which reads its notes to decide which signals to leave alone.
 */
#include "host/terminal/emergency_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace term::emergency {
namespace {

constexpr std::array<int, 9> EndingSignals = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGABRT,
                                              SIGSEGV, SIGBUS, SIGFPE, SIGILL};

struct RestoreBytes {
  char Bytes[1024];
  size_t Length;
};

// Two buffers: the handler reads the one `current` names while the other
// is filled.
RestoreBytes buffers[2];
// Stays -1 until the first SetRestoreBytes, so a signal before that writes no bytes.
volatile std::sig_atomic_t current = -1;
volatile std::sig_atomic_t armed = 0;

bool ignoredAtStart[EndingSignals.size()] = {};
int modesFd = -1;
termios savedModes{};
bool modesSaved = false;

void WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

extern "C" void RestoreAndEnd(int signal) {
  int savedErrno = errno;
  if (armed) {
    armed = 0;
    int index = current;
    if (index >= 0) WriteAll(buffers[index].Bytes, buffers[index].Length);
    if (modesSaved) tcsetattr(modesFd, TCSANOW, &savedModes);
  }
  // SA_RESETHAND has put back the default action; the signal is blocked
  // until the handler returns, and then ends the program.
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void NoteInheritedSignals() {
  for (size_t i = 0; i < EndingSignals.size(); ++i) {
    struct sigaction action {};
    // With no new action given, sigaction only reads the present one.
    ignoredAtStart[i] = sigaction(EndingSignals[i], nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
  }
}

void SaveModes(int fd) {
  modesFd = fd;
  modesSaved = tcgetattr(fd, &savedModes) == 0;
}

void SetRestoreBytes(const std::string& bytes) {
  // The first call fills buffer 0 (`current` is -1), the next buffer 1, then 0 again. `current`
  // moves only after the copy, so a signal during it still finds the earlier bytes whole.
  int next = current == 0 ? 1 : 0;
  size_t length = std::min(bytes.size(), sizeof buffers[next].Bytes);
  std::memcpy(buffers[next].Bytes, bytes.data(), length);
  buffers[next].Length = length;
  current = next;
}

void Arm() {
  static bool installed = false;
  // The handlers go in once; a later Arm only sets the flag again.
  if (!installed) {
    installed = true;
    struct sigaction action {};
    action.sa_handler = RestoreAndEnd;
    action.sa_flags = SA_RESETHAND;
    // While one runs, the others wait.
    sigemptyset(&action.sa_mask);
    for (int signal : EndingSignals) sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < EndingSignals.size(); ++i) {
      if (!ignoredAtStart[i]) sigaction(EndingSignals[i], &action, nullptr);
    }
  }
  armed = 1;
}

void Disarm() { armed = 0; }

}  // namespace term::emergency
