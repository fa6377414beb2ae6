#include "host/terminal/handoff.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/identity.h"
#include "host/vpc/virtual_pc.h"

namespace term {

namespace {

constexpr const char* FallbackShell = "/bin/sh";
constexpr int CommandNotRun = 127;

void Complain(const std::string& text) { std::fprintf(stderr, "%s: %s\n", console::LowerCaseName, text.c_str()); }

// Runs the lines in the user's shell, in their directory, in this
// process's place; returns only when no shell could be started.
int RunInShell(const BatchRun& run, const std::string& executable) {
  if (::chdir(run.Directory.c_str()) != 0) {
    Complain("cannot enter " + run.Directory.string() + ": " + std::strerror(errno) + "; nothing was run");
    return 1;
  }
  const std::string lines = ShellScript(run.Lines);
  std::fflush(stdout);
  std::fflush(stderr);
  const char* userShell = std::getenv("SHELL");
  if (userShell && *userShell) {
    const std::string script = ProgramCommand(userShell, executable) + lines;
    ::execl(userShell, userShell, "-c", script.c_str(), static_cast<char*>(nullptr));
    Complain(std::string("cannot start ") + userShell + ": " + std::strerror(errno) + "; trying " + FallbackShell);
  }
  const std::string script = ProgramCommand(FallbackShell, executable) + lines;
  ::execl(FallbackShell, FallbackShell, "-c", script.c_str(), static_cast<char*>(nullptr));
  Complain(std::string("cannot start ") + FallbackShell + ": " + std::strerror(errno));
  return CommandNotRun;
}

}  // namespace

int HandOff(const vpc::VirtualPc& machine, const ProgramPlace& program, const std::string& executable,
            int programExitCode) {
  std::optional<std::string> commandLine = CommandLineIn(machine.KeyboardRing());
  if (!commandLine) return programExitCode;
  Interpretation interpretation = Interpret(machine, *commandLine, program);
  if (!interpretation.Problem.empty()) {
    Complain(interpretation.Problem);
    return 1;
  }
  if (!interpretation.Run) return programExitCode;
  const char* handOffFile = std::getenv(HandOffVariable);
  if (handOffFile && *handOffFile) {
    std::string problem = WriteHandOffFile(handOffFile, ShellFunctionCode(*interpretation.Run));
    if (problem.empty()) return programExitCode;
    Complain(problem);
    return 1;
  }
  return RunInShell(*interpretation.Run, executable);
}

}  // namespace term
