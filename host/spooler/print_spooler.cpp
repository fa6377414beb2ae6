#include "host/spooler/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "screen/pc.h"

extern char** environ;

namespace term {

namespace {

using Clock = std::chrono::steady_clock;

// How long an answer whether lp can print holds; a fresh one is asked for
// in the background after it.
constexpr std::chrono::seconds LpCheckInterval{3};
// An off-line answer takes this long, so that a program polling the status
// in a loop does not keep the host's processor busy.
constexpr std::chrono::milliseconds OffLineAnswerTime{10};
// How long a status or a write may wait for the command to make room.
constexpr std::chrono::milliseconds BusyAnswerTime{10};
// How often the watch looks for ended commands between runs.
constexpr std::chrono::milliseconds ReapInterval{500};

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Spawn attributes for a child: a session of its own (no controlling
// terminal, not in the terminal's foreground group), default signal
// actions and an empty mask, whatever the front end set for itself.
class ChildAttributes {
 public:
  ChildAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~ChildAttributes() { posix_spawnattr_destroy(&attributes_); }
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Starts argv[0] with its standard input from `in` and its standard output
// to `out` (-1: /dev/null); standard error goes to /dev/null. Returns the
// child's id, or -1.
pid_t Spawn(const std::vector<std::string>& args, int in, int out, char** environment = environ) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Nothing else of the program's (its terminal, its files) reaches the command.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ChildAttributes attributes;
  pid_t child = -1;
  int failure = posix_spawn(&child, argv[0], &actions, attributes.Get(), argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  return failure == 0 ? child : -1;
}

// Waits until `fd` takes output or its reader has gone (then a write tells
// which), at most until `deadline`. A signal that interrupts the wait is no
// answer: the wait goes on.
bool WaitForRoom(int fd, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd room{fd, POLLOUT, 0};
    int answer = ::poll(&room, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (answer > 0) return (room.revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    if (answer == 0 || errno != EINTR) return false;
  }
}

enum class WriteResult { Written, NoRoom, Broken };

// Writes the bytes to the job's input, which does not block, waiting at
// most BusyAnswerTime for room; without SIGPIPE (a reader that has gone
// gives EPIPE). `done` counts the bytes written.
WriteResult WriteSome(int fd, const char* bytes, uint16_t count, uint16_t& done) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  const Clock::time_point deadline = Clock::now() + BusyAnswerTime;
  WriteResult result = WriteResult::Written;
  while (done < count) {
    ssize_t put = ::write(fd, bytes + done, count - done);
    if (put > 0) {
      done = static_cast<uint16_t>(done + put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      if (!WaitForRoom(fd, deadline)) {
        result = WriteResult::NoRoom;
        break;
      }
    } else {
      result = WriteResult::Broken;
      break;
    }
  }
  if (result == WriteResult::Broken) {
    // Take the SIGPIPE this thread raised, unless one was pending before.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&before, SIGPIPE)) {
      timespec now{0, 0};
      sigtimedwait(&pipeSignal, nullptr, &now);
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return result;
}

enum class LpstatAnswer { NamesDefault, NoDefault, NoAnswer };

// What `lpstat -d` says of a system default destination, within `timeout`;
// a byte on `stop` ends the question at once.
LpstatAnswer AskLpstat(const std::string& lpstat, std::chrono::milliseconds timeout, int stop) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return LpstatAnswer::NoAnswer;
  int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Its answer in the C locale, whatever the user's language.
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v)
    if (std::strncmp(*v, "LC_ALL=", 7) != 0 && std::strncmp(*v, "LANGUAGE=", 9) != 0)
      variables.push_back(*v);
  variables.push_back("LC_ALL=C");
  std::vector<char*> environment;
  for (std::string& v : variables) environment.push_back(v.data());
  environment.push_back(nullptr);
  pid_t child = Spawn({lpstat, "-d"}, none, out[1], environment.data());
  ::close(out[1]);
  if (none >= 0) ::close(none);
  std::string answer;
  bool ended = false;
  if (child > 0) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd watch[2] = {{out[0], POLLIN, 0}, {stop, POLLIN, 0}};
      int ready = ::poll(watch, 2, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || watch[1].revents != 0) break;
      char chunk[256];
      ssize_t got = ::read(out[0], chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ended = true;
        break;
      }
      answer.append(chunk, static_cast<size_t>(got));
    }
    if (waitpid(child, nullptr, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  ::close(out[0]);
  if (answer.find("system default destination:") != std::string::npos)
    return LpstatAnswer::NamesDefault;
  return ended ? LpstatAnswer::NoDefault : LpstatAnswer::NoAnswer;
}

}  // namespace

SpoolerSettings SpoolerSettingsFromEnvironment() {
  SpoolerSettings settings;
  settings.PrintCommand = EnvironmentValue("TOLKAR_PRINT_COMMAND");
  if (const char* path = std::getenv("PATH")) {
    settings.SearchPath = path;
  } else {
    // As execvp searches without a PATH: the system's default path.
    size_t size = confstr(_CS_PATH, nullptr, 0);
    std::string defaultPath(size, '\0');
    if (size > 0 && confstr(_CS_PATH, defaultPath.data(), size) == size) {
      defaultPath.resize(size - 1);
      settings.SearchPath = defaultPath;
    }
  }
  settings.DestinationNamed =
      !EnvironmentValue("LPDEST").empty() || !EnvironmentValue("PRINTER").empty();
  return settings;
}

std::string FindOnPath(const std::string& name, const std::string& searchPath) {
  size_t start = 0;
  for (;;) {
    size_t end = searchPath.find(':', start);
    std::string directory = searchPath.substr(start, end == std::string::npos ? end : end - start);
    if (!directory.empty()) {
      std::string candidate = directory + "/" + name;
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

PrintSpooler::PrintSpooler(SpoolerSettings settings) : settings_(std::move(settings)) {}

PrintSpooler::~PrintSpooler() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    EndJob();
  }
  if (stopPipe_[1] >= 0) (void)!::write(stopPipe_[1], "", 1);
  wake_.notify_all();
  if (watch_.joinable()) watch_.join();
  ReapEnded();
  for (int end : stopPipe_)
    if (end >= 0) ::close(end);
}

bool PrintSpooler::Ready() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (RunFailed()) {
      lastOutput_ = Clock::now();  // the run is still going: the printer stays off line
      waitedOnFailedRun_ = true;
    } else if (input_ >= 0) {
      // A command that does not take its input as fast as it comes is a
      // busy printer: the program waits in its printer-wait window, where
      // Esc cancels, instead of blocking in a write. A reader that has gone
      // counts as ready, so that the next write reports the fault.
      if (WaitForRoom(input_, Clock::now() + BusyAnswerTime)) return true;
      lastOutput_ = Clock::now();  // the run is waiting, not idle
      return false;
    } else if (CommandAvailable(lock)) {
      return true;
    }
  }
  std::this_thread::sleep_for(OffLineAnswerTime);
  return false;
}

uint16_t PrintSpooler::Print(const char* bytes, uint16_t count, uint16_t& done) {
  done = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  ReapEnded();
  if (RunFailed()) {
    lastOutput_ = Clock::now();
    return pc::DosWriteFault;
  }
  if (input_ < 0) {
    // Not ready: an off-line printer times out.
    if (!CommandAvailable(lock)) return pc::DosGeneralFailure;
    if (!StartJob()) return FailRun();
    // The watch times the run's idle end from now on. Later output only
    // moves that end on, which the watch finds when it wakes: no wake-up
    // for each write.
    wake_.notify_all();
  }
  // A command that has ended before its input did has not taken the job.
  if (waitpid(job_, nullptr, WNOHANG) == job_) {
    job_ = -1;
    return FailRun();
  }
  WriteResult result = WriteSome(input_, bytes, count, done);
  lastOutput_ = Clock::now();
  if (result == WriteResult::Broken) return FailRun();
  // A busy printer that does not take the byte in time: the write times out.
  if (result == WriteResult::NoRoom) return pc::DosGeneralFailure;
  return 0;
}

std::vector<std::string> PrintSpooler::Finish(std::chrono::milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  std::unique_lock<std::mutex> lock(mutex_);
  EndJob();
  for (;;) {
    ReapEnded();
    if (ended_.empty() || Clock::now() >= deadline) break;
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lock.lock();
  }
  std::vector<std::string> lines = std::move(report_);
  report_.clear();
  // The program waited on a printer whose command had failed: no message
  // box said so (the printer-wait window tries again until Esc).
  if (waitedOnFailedRun_) lines.push_back(JobName() + " failed before the end of the printout");
  waitedOnFailedRun_ = false;
  switch (offLineFor_) {
    case NoPrinter::None: break;
    case NoPrinter::NoLp:
      lines.push_back(
          "nothing was printed: there is no lp on the PATH; install a print system that gives lp "
          "(Debian package cups-client), or set TOLKAR_PRINT_COMMAND");
      break;
    case NoPrinter::NoDestination:
      lines.push_back(
          "nothing was printed: lp has no destination; name one with LPDEST or lpoptions -d, "
          "or set TOLKAR_PRINT_COMMAND");
      break;
    case NoPrinter::NoAnswer:
      lines.push_back(
          "nothing was printed: lpstat did not say where lp prints; name a destination with "
          "LPDEST, or set TOLKAR_PRINT_COMMAND");
      break;
  }
  offLineFor_ = NoPrinter::None;
  return lines;
}

uint16_t PrintSpooler::FailRun() {
  EndJob(false);
  runFailed_ = true;
  lastOutput_ = Clock::now();
  return pc::DosWriteFault;
}

bool PrintSpooler::RunFailed() {
  if (runFailed_ && Clock::now() - lastOutput_ >= settings_.IdleTime) runFailed_ = false;
  return runFailed_;
}

bool PrintSpooler::CommandAvailable(std::unique_lock<std::mutex>& lock) {
  if (!settings_.PrintCommand.empty()) return true;
  if (!lpQuestion_ && (!lpAnswer_ || Clock::now() - lpAnsweredAt_ >= LpCheckInterval)) {
    lpQuestion_ = true;
    StartWatch();
    wake_.notify_all();
  }
  if (!lpAnswer_)
    wake_.wait_for(lock, settings_.FirstLpAnswerWait, [this] { return lpAnswer_.has_value(); });
  // Until the first answer comes, the printer is off line for want of one.
  NoPrinter answer = lpAnswer_.value_or(NoPrinter::NoAnswer);
  if (answer != NoPrinter::None) offLineFor_ = answer;
  return answer == NoPrinter::None;
}

PrintSpooler::NoPrinter PrintSpooler::CheckLp() {
  if (FindOnPath("lp", settings_.SearchPath).empty()) return NoPrinter::NoLp;
  if (settings_.DestinationNamed) return NoPrinter::None;
  std::string lpstat = FindOnPath("lpstat", settings_.SearchPath);
  if (lpstat.empty()) return NoPrinter::None;  // without lpstat to ask, lp decides
  switch (AskLpstat(lpstat, settings_.LpstatTimeout, stopPipe_[0])) {
    case LpstatAnswer::NamesDefault: return NoPrinter::None;
    case LpstatAnswer::NoDefault: return NoPrinter::NoDestination;
    case LpstatAnswer::NoAnswer: break;
  }
  return NoPrinter::NoAnswer;
}

bool PrintSpooler::StartJob() {
  std::vector<std::string> args;
  if (!settings_.PrintCommand.empty()) {
    args = {"/bin/sh", "-c", settings_.PrintCommand};
  } else {
    std::string lp = FindOnPath("lp", settings_.SearchPath);
    if (lp.empty()) return false;
    args = {lp, "-o", "raw"};
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  pid_t child = Spawn(args, pipeEnds[0], -1);
  ::close(pipeEnds[0]);
  if (child < 0 || fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK) != 0) {
    ::close(pipeEnds[1]);
    if (child > 0) ended_.push_back({child, ""});
    return false;
  }
  input_ = pipeEnds[1];
  job_ = child;
  offLineFor_ = NoPrinter::None;
  // The watch that ends idle jobs starts with the first job: a run that
  // prints nothing has no thread to start.
  StartWatch();
  return true;
}

void PrintSpooler::StartWatch() {
  if (watch_.joinable()) return;
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  watch_ = std::thread([this] { Watch(); });
}

void PrintSpooler::EndJob(bool reportStatus) {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (job_ > 0) ended_.push_back({job_, reportStatus ? JobName() : ""});
  job_ = -1;
}

std::string PrintSpooler::JobName() const {
  if (settings_.PrintCommand.empty()) return "lp -o raw";
  return "the print command '" + settings_.PrintCommand + "'";
}

void PrintSpooler::ReapEnded() {
  std::vector<EndedJob> running;
  for (EndedJob& job : ended_) {
    int status = 0;
    pid_t reaped = waitpid(job.Pid, &status, WNOHANG);
    if (reaped == 0) {
      running.push_back(std::move(job));
    } else if (reaped == job.Pid && !job.Name.empty()) {
      if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        report_.push_back(job.Name + " failed with status " + std::to_string(WEXITSTATUS(status)));
      else if (WIFSIGNALED(status))
        report_.push_back(job.Name + " was ended by signal " + std::to_string(WTERMSIG(status)) +
                          " (" + strsignal(WTERMSIG(status)) + ")");
    }
  }
  ended_ = std::move(running);
}

void PrintSpooler::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (lpQuestion_) {
      lock.unlock();
      NoPrinter answer = CheckLp();
      lock.lock();
      lpAnswer_ = answer;
      lpAnsweredAt_ = Clock::now();
      lpQuestion_ = false;
      wake_.notify_all();
      continue;
    }
    if (input_ >= 0 && Clock::now() - lastOutput_ >= settings_.IdleTime) EndJob();
    ReapEnded();
    Clock::time_point until =
        input_ >= 0 ? lastOutput_ + settings_.IdleTime : Clock::now() + ReapInterval;
    wake_.wait_until(lock, until, [this] { return stopping_ || lpQuestion_; });
  }
}

}  // namespace term
