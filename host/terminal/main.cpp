// tolkar for Linux: the program on the virtual PC, shown in the terminal.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/terminal_display.h"
#ifdef TOLKAR_FAULT_INJECTION
#include "host/terminal/fault_injection.h"
#endif
#include "console/identity.h"
#include "host/spooler/print_spooler.h"
#include "host/terminal/handoff.h"
#include "host/terminal/logic/host_paths.h"
#include "host/terminal/logic/linux_text.h"
#include "host/terminal/logic/program_home.h"
#include "host/terminal/logic/screen_image.h"
#include "host/terminal/logic/usage.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_signals.h"
#include "host/vpc/virtual_pc.h"
#include "shell/program.h"

namespace {

// How long the end of the program waits for the print command to end, so
// that a command that fails on the end of its input is told of.
constexpr std::chrono::milliseconds PrintCommandEndWait{300};

// The kernel names the executable by an absolute path without "." or ".."
// components; the path it was started by, made so, where it cannot.
std::string OwnExecutable(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length > 0 && static_cast<size_t>(length) < sizeof path)
    return std::string(path, static_cast<size_t>(length));
  std::error_code error;
  return std::filesystem::absolute(argv0, error).lexically_normal().string();
}

// The working directory; empty when it cannot be named.
std::string WorkingDirectory() {
  char* name = ::getcwd(nullptr, 0);
  if (!name) return "";
  std::string directory = name;
  std::free(name);
  return directory;
}

pc::TimeOfDay HostTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
          static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10000000)};
}

// The program directory as the virtual PC names it.
term::ProgramPlace PlaceOf(const std::string& programDirectory) {
  return {programDirectory, term::DosDirectoryOf(programDirectory)};
}

// The name the program was started by, without its directory.
std::string OwnName(const std::string& ownExecutable) { return term::HostFileName(ownExecutable); }

// Drive C: is the host's root, current, with the host's working directory;
// the program lives in its program directory. Both directories are the
// host's own, as named: their DOS names, in capitals, are not looked up.
void SetUpMachine(vpc::VirtualPc& machine, int argc, char** argv, const std::string& ownExecutable,
                  const std::string& programDirectory) {
  machine.MapDrive(term::HostRootDrive, "/");
  machine.SetCurrentDrive(term::HostRootDrive);
  const std::string workingDirectory = WorkingDirectory();
  // Mapped once where it is the program directory.
  if (!workingDirectory.empty() && workingDirectory != programDirectory)
    machine.MapDirectory(term::DosDirectoryOf(workingDirectory), workingDirectory);
  machine.MapDirectory(term::DosDirectoryOf(programDirectory), programDirectory);
  machine.SetCurrentDirectory(term::HostRootDrive,
                              workingDirectory.empty() ? "\\" : term::DosPathOf(workingDirectory));
  std::string programPath = term::DosDirectoryOf(programDirectory + "/" + OwnName(ownExecutable));
  machine.SetCommandLine(programPath,
                         term::CommandTailOf(std::vector<std::string>(argv + 1, argv + argc)));
  machine.SetTimeOfDaySource(HostTimeOfDay);
}

int Run(int argc, char** argv, const std::string& ownExecutable) {
  if (const char* handOffFile = std::getenv(term::HandOffVariable); handOffFile && *handOffFile)
    term::signals::RemoveAtEndingSignal(handOffFile);
  term::TerminalDisplay display;
  std::string reason;
  if (!display.Open(reason)) {
    std::fprintf(stderr, "%s: %s\n", console::LowerCaseName, reason.c_str());
    return 1;
  }
  auto refuse = [&display](const std::string& problem) {
    display.Close();
    std::fprintf(stderr, "%s: %s\n", console::LowerCaseName, problem.c_str());
    return 1;
  };
  const term::ProgramHome home =
      term::ChooseProgramHome(ownExecutable, term::HomeEnvironmentOfProcess());
  if (std::string problem = term::ProgramDirectoryProblem(home.Directory, OwnName(ownExecutable));
      !problem.empty())
    return refuse(problem);
  const term::HomePreparation preparation = term::PrepareProgramHome(home);
  if (!preparation.Problem.empty()) return refuse(preparation.Problem);
  term::TerminalInput input;
  input.Open([&display] { return display.ReadKeys(); });
  display.WaitForRoom(input);
  vpc::VirtualPc machine(display.MachineDisplay(), display.MachineTextRows());
  // The terminal shows its own pointer; the wheel is reported.
  if (display.MouseReports()) machine.InstallMouse(true, false);
  SetUpMachine(machine, argc, argv, ownExecutable, home.Directory);
  const term::LinuxTextCodec utf8Text;
  machine.SetTextCodec(&utf8Text);
  std::optional<term::PrintSpooler> printer(std::in_place, term::SpoolerSettingsFromEnvironment());
  machine.PlugPrinter(&*printer);

  term::TerminalHost host(display, input);
  machine.SetHost(&host);
#ifdef TOLKAR_FAULT_INJECTION
  term::InjectFaults(machine);
#endif
  uint8_t exitCode = vpc::RunOn(machine, shell::ProgramEntry);
  machine.SetHost(nullptr);
#ifdef TOLKAR_FAULT_INJECTION
  term::ReportFaults(machine);
#endif
  machine.PlugPrinter(nullptr);

  // A program that left the screen as it found it leaves the terminal as
  // it was; otherwise the terminal keeps what the program left. A terminal
  // without a screen of its own to go back to is cleared instead, as the
  // program's screen was when it started.
  const term::ScreenImage endScreen = term::CaptureScreen(machine);
  // What the program found: the screen of a machine just switched on (the
  // set-up above writes none of it). Taken here, not copied at the start.
  const term::ScreenImage powerOnScreen =
      term::CaptureScreen(vpc::VirtualPc(machine.DisplayKind(), machine.TextRows()));
  const term::StyleRules rules = display.RulesFor(machine);
  const bool ownScreenComesBack = display.HasAlternateScreen();
  display.Close();
  std::string text;
  if (!ownScreenComesBack) text = display.Codes().ClearScreen();
  if (!ownScreenComesBack || !(endScreen == powerOnScreen)) {
    text += term::EndScreenText(endScreen, rules, display.Codes());
  }
  // Padding the description asks for is NUL bytes: all of it goes out.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  // The print run ends with the program, before a shell may take its place;
  // its command finishes by itself, and is told of if it fails at once.
  for (const std::string& line : printer->Finish(PrintCommandEndWait))
    std::fprintf(stderr, "%s: %s\n", console::LowerCaseName, line.c_str());
  printer.reset();
  if (std::string note = term::PlacedFilesNote(home, preparation); !note.empty())
    std::fprintf(stderr, "%s\n", note.c_str());
  return term::HandOff(machine, PlaceOf(home.Directory), ownExecutable, exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string ownExecutable = OwnExecutable(argv[0]);
    if (std::optional<std::string> answer =
            term::FrontEndAnswer(std::vector<std::string>(argv + 1, argv + argc), ownExecutable,
                                 term::HomeEnvironmentOfProcess)) {
      std::fputs(answer->c_str(), stdout);
      return 0;
    }
    return Run(argc, argv, ownExecutable);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", console::LowerCaseName, failure.what());
  } catch (...) {
    std::fprintf(stderr, "%s: stopped by an unexpected failure\n", console::LowerCaseName);
  }
  return 1;
}
