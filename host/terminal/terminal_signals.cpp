#include "host/terminal/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace term::signals {
namespace {

// Every signal whose default action ends the process, but the real-time
// ones, which follow from SIGRTMIN to SIGRTMAX.
constexpr std::array<int, 22> EndingSignals = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr std::array<int, 1> StoppingSignals = {SIGTSTP};

// Calls `each` for every signal that ends the process.
template <typename Each>
void ForEachEndingSignal(Each each) {
  for (int signal : EndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

// Bytes for a handler to write. Two buffers: the handler reads the one
// `Current` names while the other is filled; the switch to the filled one
// comes after its bytes, as the handler sees them.
struct Bytes {
  struct Buffer {
    char Data[1024];
    size_t Length;
  };
  Buffer Buffers[2];
  std::atomic<int> Current{-1};
  static_assert(std::atomic<int>::is_always_lock_free, "a handler may read it");

  void Set(const std::string& bytes) {
    int next = Current.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    size_t length = std::min(bytes.size(), sizeof Buffers[next].Data);
    std::memcpy(Buffers[next].Data, bytes.data(), length);
    Buffers[next].Length = length;
    Current.store(next, std::memory_order_release);
  }
  // Writes what the terminal takes at once and drops the rest: a terminal
  // that has stopped reading must not keep the handler, and so the
  // process, from ending. The descriptor's flags are put back after.
  void Write() const {
    int index = Current.load(std::memory_order_acquire);
    if (index < 0) return;
    const char* data = Buffers[index].Data;
    size_t length = Buffers[index].Length;
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) < 0) return;
    while (length > 0) {
      ssize_t written = write(STDOUT_FILENO, data, length);
      if (written < 0) {
        if (errno == EINTR) continue;
        break;
      }
      data += written;
      length -= static_cast<size_t>(written);
    }
    fcntl(STDOUT_FILENO, F_SETFL, flags);
  }
};

Bytes restoreBytes, resumeBytes;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t continued = 0;

struct Modes {
  int Fd = -1;
  termios Saved{};
  bool Known = false;

  void Save(int fd, const termios& modes) {
    Fd = fd;
    Saved = modes;
    Known = true;
  }
  void Set() const {
    if (Known) tcsetattr(Fd, TCSANOW, &Saved);
  }
};

Modes shellModes, programModes;

sigset_t MakeHandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  ForEachEndingSignal([&](int signal) { sigaddset(&set, signal); });
  for (int signal : StoppingSignals) sigaddset(&set, signal);
  return set;
}

// The kernel's own SIGXFSZ for a write past the file-size limit comes from
// this process; that write fails, and the program reports it as it does a
// full disk. A SIGXFSZ sent by another process ends the program.
bool FileSizeLimitMet(int signal, const siginfo_t* info) {
  return signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
         info->si_pid == getpid();
}

// A path for the handler to unlink; empty when there is none.
char fileToRemove[4096];

extern "C" void RestoreAndEnd(int signal, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (FileSizeLimitMet(signal, info)) {
    errno = savedErrno;
    return;
  }
  if (fileToRemove[0] != '\0') unlink(fileToRemove);
  if (armed) {
    armed = 0;
    restoreBytes.Write();
    shellModes.Set();
  }
  // The default action back; the signal is blocked until the handler
  // returns, and then ends the program.
  struct sigaction end {};
  end.sa_handler = SIG_DFL;
  sigemptyset(&end.sa_mask);
  sigaction(signal, &end, nullptr);
  raise(signal);
  errno = savedErrno;
}

extern "C" void RestoreStopAndResume(int signal) {
  int savedErrno = errno;
  bool tookTerminal = armed;
  if (tookTerminal) {
    restoreBytes.Write();
    shellModes.Set();
  }
  // Stop by the default action, then take the handler back.
  struct sigaction stop {
  }, ours{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &ours, nullptr);
  if (tookTerminal && armed) {
    programModes.Set();
    resumeBytes.Write();
  }
  continued = 1;
  errno = savedErrno;
}

extern "C" void NoteContinued(int) { continued = 1; }

// Gives `signal` to `action`, unless it was ignored when the program
// started (trap '' HUP, nohup): that one stays ignored.
void Install(int signal, const struct sigaction& action) {
  struct sigaction before {};
  if (sigaction(signal, &action, &before) != 0) return;
  if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
    sigaction(signal, &before, nullptr);
}

// While one handler runs, the other handled signals (`handled`) wait.
struct sigaction Calling(void (*handler)(int), int flags, const sigset_t& handled) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = handled;
  return action;
}

struct sigaction Calling(void (*handler)(int, siginfo_t*, void*), const sigset_t& handled) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO;
  action.sa_mask = handled;
  return action;
}

// Each handled signal looked at and set once. They wait while the handlers
// go in, so that one ignored at the start, caught meanwhile, is dropped
// when it is ignored again.
void InstallHandlers() {
  const sigset_t handled = MakeHandledSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  const struct sigaction end = Calling(RestoreAndEnd, handled);
  ForEachEndingSignal([&](int signal) { Install(signal, end); });
  // Not restarted: the wait for a key returns, and the screen is drawn again.
  const struct sigaction stop = Calling(RestoreStopAndResume, 0, handled);
  for (int signal : StoppingSignals) Install(signal, stop);
  // Going on is noted whatever the program inherited.
  const struct sigaction goOn = Calling(NoteContinued, 0, handled);
  sigaction(SIGCONT, &goOn, nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void SaveModes(int fd, const termios& modes) { shellModes.Save(fd, modes); }

void RestoreModes() { shellModes.Set(); }

void SaveProgramModes(int fd, const termios& modes) { programModes.Save(fd, modes); }

void SetRestoreBytes(const std::string& bytes) { restoreBytes.Set(bytes); }

void SetResumeBytes(const std::string& bytes) { resumeBytes.Set(bytes); }

void RemoveAtEndingSignal(const std::string& path) {
  if (path.size() >= sizeof fileToRemove) return;
  std::memcpy(fileToRemove, path.c_str(), path.size() + 1);
}

void Arm() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    InstallHandlers();
  }
  armed = 1;
}

void Disarm() { armed = 0; }

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace term::signals
