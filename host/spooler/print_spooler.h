// The Linux program's printer: the virtual PC's standard printer feeds the
// system's print spooler. A print run (the bytes from the first one until a
// few seconds pass without output, or the program ends) is one job: by
// default `lp -o raw`, with the destination that lp itself chooses; with
// TOLKAR_PRINT_COMMAND set, that command, run by /bin/sh, gets the bytes on
// its standard input instead. The command runs in a session of its own,
// without the terminal; when its run ends, its input is closed and it
// finishes by itself: nothing waits for it.
//
// With no print command at hand (no lp on the PATH, or no destination for
// it, and no TOLKAR_PRINT_COMMAND) the printer answers as an off-line PC
// printer does: its status says not ready. So does a command that has not
// yet taken the bytes already sent (a full pipe), as a busy printer. A
// command that cannot be started or stops taking the bytes gives the device
// write fault; after a command has stopped, the rest of that print run gets
// no new job (it would print the end of the printout without its beginning):
// the printer stays off line until the run has passed.
//
// Nothing here blocks the program: writes never wait for the command beyond
// a few milliseconds, and lpstat is asked on a thread of its own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/vpc/printer_port.h"

namespace term {

struct SpoolerSettings {
  // Run by /bin/sh with the bytes on its standard input; empty: lp.
  std::string PrintCommand;
  // Where lp and lpstat are looked for (a PATH value; empty entries name
  // no directory).
  std::string SearchPath;
  // LPDEST or PRINTER names a destination for lp.
  bool DestinationNamed = false;
  // A print run ends after this long without output.
  std::chrono::milliseconds IdleTime{5000};
  // How long lpstat may take to name the default destination.
  std::chrono::milliseconds LpstatTimeout{3000};
  // How long the first question whether lp can print may hold the program
  // (an lpstat that answers at once keeps the printer from looking off line).
  std::chrono::milliseconds FirstLpAnswerWait{50};
};

// The settings from TOLKAR_PRINT_COMMAND, PATH (the system's default path
// when it is unset, as for execvp), LPDEST and PRINTER.
SpoolerSettings SpoolerSettingsFromEnvironment();

class PrintSpooler : public vpc::PrinterPort {
 public:
  explicit PrintSpooler(SpoolerSettings settings);
  // Ends the open print run (as Finish does, without waiting).
  ~PrintSpooler() override;
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  bool Ready() override;
  uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) override;

  // The program has ended its printing: the open run ends (its command's
  // input is closed), the commands get up to `wait` to end, and what the
  // user should hear of is returned, a line each: a command that ended with
  // a failure status after it took its job, a failed run that the program
  // went on waiting for, or a printer that was off line for want of a print
  // command. Commands still running are left to finish.
  std::vector<std::string> Finish(std::chrono::milliseconds wait);

 private:
  using Clock = std::chrono::steady_clock;

  // Why the printer last answered off line for want of a command.
  enum class NoPrinter { None, NoLp, NoDestination, NoAnswer };

  // Whether a print command is at hand, from the latest answer; asks the
  // watch thread for a fresh one when it is due and waits a little for it.
  bool CommandAvailable(std::unique_lock<std::mutex>& lock);
  // On the watch thread, without the lock: whether lp can print.
  NoPrinter CheckLp();
  bool StartJob();
  // Closes the job's input: the command sees the end of its input. Its
  // status is reported when it ends with a failure, unless the failure was
  // told already (a run that failed).
  void EndJob(bool reportStatus = true);
  // Takes the status of every ended command whose input was closed.
  void ReapEnded();
  void Watch();
  // Starts the watch, with the pipe that stops it, unless it runs.
  void StartWatch();
  // A job that stopped taking the run's bytes: the run fails.
  uint16_t FailRun();
  // Whether the run still counts as failed; a failed run passes after the
  // idle time without a look at the printer.
  bool RunFailed();
  std::string JobName() const;

  const SpoolerSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int input_ = -1;  // the running job's standard input, -1 between jobs
  pid_t job_ = -1;
  Clock::time_point lastOutput_{};
  bool runFailed_ = false;
  bool waitedOnFailedRun_ = false;  // asked whether ready while a run failed
  struct EndedJob {
    pid_t Pid;
    std::string Name;
  };
  std::vector<EndedJob> ended_;  // commands whose input is closed, not yet reaped
  std::vector<std::string> report_;
  // The latest answer whether lp can print, and whether one is asked for.
  std::optional<NoPrinter> lpAnswer_;
  Clock::time_point lpAnsweredAt_{};
  bool lpQuestion_ = false;
  NoPrinter offLineFor_ = NoPrinter::None;
  // Written to when the watch must stop at once; made with the watch, so
  // that a run that never prints makes none.
  int stopPipe_[2] = {-1, -1};
  std::thread watch_;
};

// The full path of an executable `name` on `searchPath`; empty when none.
// Empty entries of the path are skipped: never the current directory
// unless the path names it.
std::string FindOnPath(const std::string& name, const std::string& searchPath);

}  // namespace term
