#include "host/terminal/handoff.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/identity.h"
#include "host/terminal/logic/system_error.h"
#include "host/vpc/virtual_pc.h"

namespace term {

namespace {

constexpr const char* FallbackShell = "/bin/sh";
constexpr int CommandNotRun = 127;

// A script this long still fits into one argument (Linux takes 128 KiB).
constexpr size_t MaxScriptArgument = 100000;

void Complain(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", console::LowerCaseName, text.c_str());
}

// Starts `shell` on the script in this process's place: as `-c` text, or,
// when that would be too long an argument, from a file in memory that the
// shell inherits. Returns (with errno set) only when the shell could not be
// started.
void StartShell(const char* shell, const std::string& script) {
  if (script.size() <= MaxScriptArgument) {
    ::execl(shell, shell, "-c", script.c_str(), static_cast<char*>(nullptr));
    return;
  }
  int fd = ::memfd_create("tolkar-lines", 0);
  if (fd < 0) return;
  for (size_t done = 0; done < script.size();) {
    ssize_t put = ::write(fd, script.data() + done, script.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      ::close(fd);
      return;
    }
    done += static_cast<size_t>(put);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  ::execl(shell, shell, path.c_str(), static_cast<char*>(nullptr));
  const int error = errno;
  ::close(fd);
  errno = error;
}

// Runs the lines in the user's shell, in their directory, in this
// process's place; returns only when no shell could be started.
int RunInShell(const BatchRun& run, const std::string& executable) {
  if (::chdir(run.Directory.c_str()) != 0) {
    Complain("cannot enter " + run.Directory.string() + ": " + SystemErrorText(errno) +
             "; nothing was run");
    return 1;
  }
  const std::string lines = ShellScript(run.Lines);
  std::fflush(stdout);
  std::fflush(stderr);
  const char* userShell = std::getenv("SHELL");
  if (userShell && *userShell) {
    StartShell(userShell, ProgramCommand(userShell, executable) + lines);
    Complain(std::string("cannot start ") + userShell + ": " + SystemErrorText(errno) +
             "; trying " + FallbackShell);
  }
  StartShell(FallbackShell, ProgramCommand(FallbackShell, executable) + lines);
  Complain(std::string("cannot start ") + FallbackShell + ": " + SystemErrorText(errno));
  return CommandNotRun;
}

}  // namespace

int HandOff(const vpc::VirtualPc& machine, const ProgramPlace& program,
            const std::string& executable, int programExitCode) {
  std::optional<std::string> commandLine = CommandLineIn(machine.KeyboardRing());
  if (!commandLine) return programExitCode;
  Interpretation interpretation = Interpret(machine, *commandLine, program);
  if (!interpretation.Problem.empty()) {
    Complain(interpretation.Problem);
    return 1;
  }
  if (!interpretation.Run) return programExitCode;
  const char* handOffFile = std::getenv(HandOffVariable);
  struct stat handOffInfo {};
  if (handOffFile && *handOffFile && ::lstat(handOffFile, &handOffInfo) != 0 && errno == ENOENT) {
    // The shell function no longer waits for this run (in bash it goes on
    // when the program is stopped, and removes its file): the lines run in
    // a shell of their own, as they would without the function.
    Complain(std::string("the hand-off file ") + handOffFile +
             " is gone; the lines run in a shell of their own");
    return RunInShell(*interpretation.Run, executable);
  }
  if (handOffFile && *handOffFile) {
    std::string problem = WriteHandOffFile(handOffFile, ShellFunctionCode(*interpretation.Run));
    if (problem.empty()) return programExitCode;
    Complain(problem);
    return 1;
  }
  return RunInShell(*interpretation.Run, executable);
}

}  // namespace term
