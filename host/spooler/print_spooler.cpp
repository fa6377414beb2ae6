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

// How long the answer "lp has no destination" (or "no lp") holds.
constexpr std::chrono::seconds LpCheckInterval{3};
// How long lpstat may take to name the default destination.
constexpr int LpstatTimeoutMs = 3000;
// An off-line answer takes this long, so that a program polling the status
// in a loop does not keep the host's processor busy.
constexpr std::chrono::milliseconds OffLineAnswerTime{10};
// How long a busy answer may wait for the command to take more input.
constexpr std::chrono::milliseconds BusyAnswerTime{10};
// How long the end of the program waits for the print commands to finish.
constexpr std::chrono::seconds FinishWait{10};

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Spawn attributes for a child: default signal actions and an empty mask,
// whatever the front end set for itself.
class ChildAttributes {
 public:
  ChildAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~ChildAttributes() { posix_spawnattr_destroy(&attributes_); }
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Starts argv[0] with its standard input from `in` and its standard output
// to `out` (-1: /dev/null); standard error goes to /dev/null. Returns the
// child's id, or -1.
pid_t Spawn(const std::vector<std::string>& args, int in, int out,
            char** environment = environ) {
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

// Writes all bytes, without SIGPIPE: a pipe whose reader has gone gives
// EPIPE. Returns the bytes written.
size_t WriteAll(int fd, const char* bytes, size_t count) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  size_t written = 0;
  bool broken = false;
  while (written < count) {
    ssize_t put = ::write(fd, bytes + written, count - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      broken = put < 0 && errno == EPIPE;
      break;
    }
    written += static_cast<size_t>(put);
  }
  if (broken) {
    // Take the SIGPIPE this thread raised, unless one was pending before.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&before, SIGPIPE)) {
      timespec now{0, 0};
      sigtimedwait(&pipeSignal, nullptr, &now);
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return written;
}

// Whether `lpstat -d` names a system default destination.
bool LpstatNamesDefault(const std::string& lpstat) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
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
  if (child > 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LpstatTimeoutMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd watch{out[0], POLLIN, 0};
      if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
      char chunk[256];
      ssize_t got = ::read(out[0], chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      answer.append(chunk, static_cast<size_t>(got));
    }
    if (waitpid(child, nullptr, WNOHANG) == 0) {
      ::kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  ::close(out[0]);
  return answer.find("system default destination:") != std::string::npos;
}

}  // namespace

SpoolerSettings SpoolerSettingsFromEnvironment() {
  SpoolerSettings settings;
  settings.printCommand = EnvironmentValue("TOLKAR_PRINT_COMMAND");
  settings.searchPath = EnvironmentValue("PATH");
  settings.destinationNamed =
      !EnvironmentValue("LPDEST").empty() || !EnvironmentValue("PRINTER").empty();
  return settings;
}

std::string FindOnPath(const std::string& name, const std::string& searchPath) {
  size_t start = 0;
  for (;;) {
    size_t end = searchPath.find(':', start);
    std::string directory = searchPath.substr(start, end == std::string::npos ? end : end - start);
    if (directory.empty()) directory = ".";
    std::string candidate = directory + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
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
  wake_.notify_all();
  if (idleWatch_.joinable()) idleWatch_.join();
  ReapEnded(true);
}

bool PrintSpooler::Ready() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (RunFailed()) {
      lastOutput_ = Clock::now();  // the run is still going: the printer stays off line
    } else if (input_ >= 0) {
      // A command that does not take its input as fast as it comes is a
      // busy printer: the program waits in its printer-wait window, where
      // Esc cancels, instead of blocking in a write. A reader that has gone
      // counts as ready, so that the next write reports the fault.
      pollfd room{input_, POLLOUT, 0};
      if (::poll(&room, 1, static_cast<int>(BusyAnswerTime.count())) != 0) return true;
      lastOutput_ = Clock::now();  // the run is waiting, not idle
      return false;
    } else if (!settings_.printCommand.empty() || LpAvailable()) {
      return true;
    }
  }
  std::this_thread::sleep_for(OffLineAnswerTime);
  return false;
}

uint16_t PrintSpooler::Print(const char* bytes, uint16_t count, uint16_t& done) {
  done = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  ReapEnded(false);
  if (RunFailed()) {
    lastOutput_ = Clock::now();
    return pc::DosWriteFault;
  }
  if (input_ < 0) {
    // Not ready: an off-line printer times out.
    if (settings_.printCommand.empty() && !LpAvailable()) return pc::DosGeneralFailure;
    if (!StartJob()) return FailRun();
  }
  // A command that has ended before its input did has not taken the job.
  if (waitpid(job_, nullptr, WNOHANG) == job_) {
    job_ = -1;
    return FailRun();
  }
  done = static_cast<uint16_t>(WriteAll(input_, bytes, count));
  lastOutput_ = Clock::now();
  wake_.notify_all();
  if (done < count) return FailRun();
  return 0;
}

uint16_t PrintSpooler::FailRun() {
  EndJob();
  runFailed_ = true;
  lastOutput_ = Clock::now();
  return pc::DosWriteFault;
}

bool PrintSpooler::RunFailed() {
  if (runFailed_ && Clock::now() - lastOutput_ >= settings_.idleTime) runFailed_ = false;
  return runFailed_;
}

bool PrintSpooler::LpAvailable() {
  Clock::time_point now = Clock::now();
  if (lpAvailable_ && now - lpCheckedAt_ < LpCheckInterval) return *lpAvailable_;
  bool available = false;
  if (!FindOnPath("lp", settings_.searchPath).empty()) {
    std::string lpstat = FindOnPath("lpstat", settings_.searchPath);
    // Without lpstat to ask, lp decides.
    available = settings_.destinationNamed || lpstat.empty() || LpstatNamesDefault(lpstat);
  }
  lpAvailable_ = available;
  lpCheckedAt_ = Clock::now();
  return available;
}

bool PrintSpooler::StartJob() {
  std::vector<std::string> args;
  if (!settings_.printCommand.empty()) {
    args = {"/bin/sh", "-c", settings_.printCommand};
  } else {
    std::string lp = FindOnPath("lp", settings_.searchPath);
    if (lp.empty()) return false;
    args = {lp, "-o", "raw"};
  }
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  pid_t child = Spawn(args, pipeEnds[0], -1);
  ::close(pipeEnds[0]);
  if (child < 0) {
    ::close(pipeEnds[1]);
    return false;
  }
  input_ = pipeEnds[1];
  job_ = child;
  // The watch that ends idle jobs starts with the first job: a run that
  // prints nothing has no thread to start.
  if (!idleWatch_.joinable()) idleWatch_ = std::thread([this] { EndIdleJobs(); });
  return true;
}

void PrintSpooler::EndJob() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (job_ > 0) ended_.push_back(job_);
  job_ = -1;
}

void PrintSpooler::ReapEnded(bool wait) {
  Clock::time_point deadline = Clock::now() + FinishWait;
  for (;;) {
    std::vector<pid_t> running;
    for (pid_t child : ended_)
      if (waitpid(child, nullptr, WNOHANG) == 0) running.push_back(child);
    ended_ = running;
    if (!wait || ended_.empty() || Clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PrintSpooler::EndIdleJobs() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (input_ >= 0 && Clock::now() - lastOutput_ >= settings_.idleTime) EndJob();
    ReapEnded(false);
    if (input_ >= 0)
      wake_.wait_until(lock, lastOutput_ + settings_.idleTime);
    else
      wake_.wait_for(lock, std::chrono::milliseconds(500));
  }
}

}  // namespace term
