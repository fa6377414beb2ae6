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
// Of the ending signals, those that a fault of the program itself raises
// (and abort): blocked, they would end it at once, without their handler.
constexpr std::array<int, 7> FaultSignals = {SIGILL, SIGTRAP, SIGABRT, SIGBUS,
                                             SIGFPE, SIGSEGV, SIGSYS};

bool IsFaultSignal(int signal) {
  return std::find(FaultSignals.begin(), FaultSignals.end(), signal) != FaultSignals.end();
}

// Calls `each` for every signal that ends the process.
template <typename Each>
void ForEachEndingSignal(Each each) {
  for (int signal : EndingSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

// Bytes for a handler to write. Two buffers: the handler reads the one
// `Current` names while the other is filled; the switch to the filled one
// comes after its bytes, as the handler sees them. All zero until the
// first Set (no buffer), so that nothing is written at the program's start.
struct Bytes {
  std::atomic<int> Current{0};  // the buffer in use, plus one
  static_assert(std::atomic<int>::is_always_lock_free, "a handler may read it");
  size_t Lengths[2] = {};
  char Data[2][1024] = {};

  void Set(const std::string& bytes) {
    int next = Current.load(std::memory_order_relaxed) == 1 ? 1 : 0;
    size_t length = std::min(bytes.size(), sizeof Data[next]);
    std::memcpy(Data[next], bytes.data(), length);
    Lengths[next] = length;
    Current.store(next + 1, std::memory_order_release);
  }
  // Writes what the terminal takes at once and drops the rest: a terminal
  // that has stopped reading must not keep the handler, and so the
  // process, from ending. The descriptor's flags are put back after.
  void Write() const {
    int current = Current.load(std::memory_order_acquire);
    if (current == 0) return;
    const char* data = Data[current - 1];
    size_t length = Lengths[current - 1];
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

// SIGWINCH wakes the wait for input through this pipe.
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
  if (pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) resizePipe[0] = resizePipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = NoteResized;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
}

// The handlers go in in two steps: those of the fault signals at once,
// the others (some sixty calls) once the program has drawn. Until then
// their signals wait, blocked, and are handled as soon as the handlers
// are in. Each handled signal is looked at and set once, while it waits,
// so that one ignored at the start, caught meanwhile, is dropped when it
// is ignored again.
enum class Handlers : uint8_t { None, Faults, All };
Handlers handlers = Handlers::None;
// The signals blocked when the program started, blocked again at the end.
sigset_t blockedBefore;

void InstallFaultHandlers() {
  const sigset_t handled = MakeHandledSignals();
  sigset_t waiting = handled;
  sigaddset(&waiting, SIGCONT);
  sigaddset(&waiting, SIGWINCH);
  sigprocmask(SIG_BLOCK, &waiting, &blockedBefore);
  const struct sigaction end = Calling(RestoreAndEnd, handled);
  sigset_t faults;
  sigemptyset(&faults);
  for (int signal : FaultSignals) {
    Install(signal, end);
    if (!sigismember(&blockedBefore, signal)) sigaddset(&faults, signal);
  }
  sigprocmask(SIG_UNBLOCK, &faults, nullptr);
}

void InstallWaitingHandlers() {
  const sigset_t handled = MakeHandledSignals();
  const struct sigaction end = Calling(RestoreAndEnd, handled);
  ForEachEndingSignal([&](int signal) {
    if (!IsFaultSignal(signal)) Install(signal, end);
  });
  // Not restarted: the wait for a key returns, and the screen is drawn again.
  const struct sigaction stop = Calling(RestoreStopAndResume, 0, handled);
  for (int signal : StoppingSignals) Install(signal, stop);
  // Going on is noted whatever the program inherited.
  const struct sigaction goOn = Calling(NoteContinued, 0, handled);
  sigaction(SIGCONT, &goOn, nullptr);
  WatchResizes();
  sigprocmask(SIG_SETMASK, &blockedBefore, nullptr);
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
  if (handlers == Handlers::None) {
    handlers = Handlers::Faults;
    InstallFaultHandlers();
  }
  armed = 1;
}

void FinishArming() {
  if (handlers != Handlers::Faults) return;
  handlers = Handlers::All;
  InstallWaitingHandlers();
}

void Disarm() {
  FinishArming();
  armed = 0;
}

int ResizeWakeFd() { return resizePipe[0]; }

bool TakeResized() {
  if (!resized) return false;
  resized = 0;
  char drained[64];
  while (resizePipe[0] >= 0 && read(resizePipe[0], drained, sizeof drained) > 0) {
  }
  return true;
}

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace term::signals
