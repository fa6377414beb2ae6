// The Linux program's printer: the virtual PC's standard printer feeds the
// system's print spooler. A print run (the bytes from the first one until a
// few seconds pass without output, or the program ends) is one job: by
// default `lp -o raw`, with the destination that lp itself chooses; with
// TOLKAR_PRINT_COMMAND set, that command, run by /bin/sh, gets the bytes on
// its standard input instead.
//
// With no print command at hand (no lp on the PATH, or no destination for
// it, and no TOLKAR_PRINT_COMMAND) the printer answers as an off-line PC
// printer does: its status says not ready. So does a command that has not
// yet taken the bytes already sent (a full pipe), as a busy printer. A
// command that cannot be started or stops taking the bytes gives the device
// write fault; after a command has stopped, the rest of that print run gets
// no new job (it would print the end of the printout without its beginning):
// the printer stays off line until the run has passed.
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
  std::string printCommand;
  // Where lp and lpstat are looked for (a PATH value).
  std::string searchPath;
  // LPDEST or PRINTER names a destination for lp.
  bool destinationNamed = false;
  // A print run ends after this long without output.
  std::chrono::milliseconds idleTime{5000};
};

// The settings from TOLKAR_PRINT_COMMAND, PATH, LPDEST and PRINTER.
SpoolerSettings SpoolerSettingsFromEnvironment();

class PrintSpooler : public vpc::PrinterPort {
 public:
  explicit PrintSpooler(SpoolerSettings settings);
  // Ends the open print run and waits a while for the commands to finish.
  ~PrintSpooler() override;
  PrintSpooler(const PrintSpooler&) = delete;
  PrintSpooler& operator=(const PrintSpooler&) = delete;

  bool Ready() override;
  uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) override;

 private:
  using Clock = std::chrono::steady_clock;

  // Whether lp can print: on the PATH, with a destination. Asked again at
  // most every few seconds.
  bool LpAvailable();
  bool StartJob();
  // Closes the job's input: the command sees the end of its input.
  void EndJob();
  void ReapEnded(bool wait);
  void EndIdleJobs();
  // A job that stopped taking the run's bytes: the run fails.
  uint16_t FailRun();
  // Whether the run still counts as failed; a failed run passes after the
  // idle time without a look at the printer.
  bool RunFailed();

  const SpoolerSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  int input_ = -1;     // the running job's standard input, -1 between jobs
  pid_t job_ = -1;
  Clock::time_point lastOutput_{};
  bool runFailed_ = false;
  std::vector<pid_t> ended_;  // commands whose input is closed, not yet reaped
  std::optional<bool> lpAvailable_;
  Clock::time_point lpCheckedAt_{};
  std::thread idleWatch_;
};

// The full path of an executable `name` on `searchPath`; empty when none.
std::string FindOnPath(const std::string& name, const std::string& searchPath);

}  // namespace term
