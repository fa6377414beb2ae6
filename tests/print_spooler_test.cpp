// The Linux program's printer: print runs through a print command or lp,
// readiness, and failing commands.
#include "host/spooler/print_spooler.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "screen/pc.h"

namespace {

using namespace std::chrono_literals;
using term::PrintSpooler;
using term::SpoolerSettings;

// Each test gets a temporary directory of its own. Output files go straight into dir, while bin is
// the one directory on the spooler's SearchPath, so an lp or lpstat found there is a script the
// test wrote and not the machine's.
class PrintSpoolerTest : public ::testing::Test {
 protected:
  PrintSpoolerTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolkar-spool-XXXXXX").string();
    // mkdtemp writes the directory's real name over the XXXXXX, so it needs the string's own
    // writable buffer.
    dir = mkdtemp(pattern.data());
    bin = dir / "bin";
    std::filesystem::create_directories(bin);
  }
  ~PrintSpoolerTest() override {
    // With an error_code, remove_all reports a failed removal there instead of throwing, and a
    // throw out of a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // The temporary stream is closed at the end of its statement, before the file is made
  // executable. Linux refuses to run a file that is still open for writing.
  void Script(const std::string& name, const std::string& body) {
    std::ofstream(bin / name) << body;
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
  }
  // A file that does not exist yet reads as an empty string. The loops that poll for a command's
  // output rely on this.
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // Builds on Lp(), so a test with a print command keeps the same search path and waiting time and
  // differs in PrintCommand alone.
  SpoolerSettings Command(const std::string& command) const {
    SpoolerSettings settings = Lp();
    settings.PrintCommand = command;
    return settings;
  }
  // lp on the test's own PATH; the first answer of lpstat is waited for,
  // however loaded the machine.
  SpoolerSettings Lp() const {
    SpoolerSettings settings;
    settings.SearchPath = bin.string();
    settings.FirstLpAnswerWait = 20s;
    return settings;
  }
  // The program's end, waiting until the commands have ended.
  static std::vector<std::string> Finish(PrintSpooler& spooler) { return spooler.Finish(20s); }

  // On success the count of bytes taken must equal the size. After a failure the count is not
  // looked at and the caller judges the code. The size goes through uint16_t, so one call can
  // carry at most 65535 bytes.
  static uint16_t Print(PrintSpooler& spooler, const std::string& bytes) {
    uint16_t done = 0;
    uint16_t code = spooler.Print(bytes.data(), uint16_t(bytes.size()), done);
    if (code == 0) {
      EXPECT_EQ(done, bytes.size());
    }
    return code;
  }

  std::filesystem::path dir, bin;
};

// Three writes must arrive as one unbroken stream, with all 256 byte values unchanged, NUL and the
// line ends included. The file is read after Finish, when cat has seen the end of its input.
TEST_F(PrintSpoolerTest, APrintCommandGetsTheBytesOnItsInput) {
  {
    PrintSpooler spooler(Command("cat > '" + Path("out") + "'"));
    EXPECT_TRUE(spooler.Ready());
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    EXPECT_EQ(Print(spooler, "line\r\n"), 0);
    EXPECT_EQ(Print(spooler, all), 0);
    EXPECT_EQ(Print(spooler, "\f\r"), 0);
    // An empty list means that there is nothing to report about the run.
    EXPECT_EQ(Finish(spooler), std::vector<std::string>{});
  }
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(Read("out"), "line\r\n" + all + "\f\r");
}

TEST_F(PrintSpoolerTest, OnePrintRunIsOneJob) {
  // cat returns when its input ends, so the echo leaves one "|end" for each job. Both commands
  // append, so a second job adds to the file instead of replacing the first one's output.
  SpoolerSettings settings =
      Command("cat >> '" + Path("out") + "'; echo '|end' >> '" + Path("out") + "'");
  settings.IdleTime = 200ms;
  {
    PrintSpooler spooler(settings);
    EXPECT_EQ(Print(spooler, "a"), 0);
    EXPECT_EQ(Print(spooler, "b"), 0);
    // The run ends after 200 ms without output: the job is handed on.
    for (int i = 0; i < 500 && Read("out") != "ab|end\n"; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Read("out"), "ab|end\n");
    // The first job's end mark has been seen by now, so "c" has to start a second job with a mark
    // of its own.
    EXPECT_EQ(Print(spooler, "c"), 0);
    Finish(spooler);
  }
  EXPECT_EQ(Read("out"), "ab|end\nc|end\n");
}

TEST_F(PrintSpoolerTest, ARunEndsAnIdleTimeAfterItsLastOutputNotItsFirst) {
  SpoolerSettings settings =
      Command("cat >> '" + Path("out") + "'; echo '|end' >> '" + Path("out") + "'");
  // The writes fall at about 0, 400, 800 and 1200 ms. Each gap is shorter than 1000 ms but the
  // whole is longer, so an idle time counted from the first output would cut the run before "d".
  settings.IdleTime = 1000ms;
  {
    PrintSpooler spooler(settings);
    // Output every 400 ms, for longer than the idle time: one run.
    for (const char* bytes : {"a", "b", "c", "d"}) {
      EXPECT_EQ(Print(spooler, bytes), 0);
      if (*bytes != 'd') std::this_thread::sleep_for(400ms);
    }
    // Waits up to about 5 s for the first end mark and then compares the whole text, so a run cut
    // early shows as a mark before the "d".
    for (int i = 0; i < 500 && Read("out").find("|end") == std::string::npos; ++i)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Read("out"), "abcd|end\n");
    Finish(spooler);
  }
  EXPECT_EQ(Read("out"), "abcd|end\n");
}

TEST_F(PrintSpoolerTest, ACommandThatFallsBehindIsABusyPrinterNotABlockedWrite) {
  std::string sent;
  bool seenBusy = false;
  {
    // The command reads nothing for its first second, so the pipe fills while the test goes on
    // writing. From then on Ready() must say no until cat makes room.
    PrintSpooler spooler(Command("sleep 1; cat > '" + Path("out") + "'"));
    const std::string line(126, 'x');
    auto start = std::chrono::steady_clock::now();
    // Lines of 128 bytes are sent until 200000 bytes are reached, that is 1563 lines or 200064
    // bytes, far more than a Linux pipe holds by default. The 20 s limit ends the loop if the
    // printer stays busy.
    while (sent.size() < 200000 && std::chrono::steady_clock::now() - start < 20s) {
      if (!spooler.Ready()) {
        seenBusy = true;
        continue;
      }
      auto before = std::chrono::steady_clock::now();
      ASSERT_EQ(Print(spooler, line + "\r\n"), 0);
      EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms) << "a write blocked";
      // A line is added only after Print returned 0, since the ASSERT leaves the test otherwise.
      // The final comparison therefore finds both lost and repeated bytes.
      sent += line + "\r\n";
    }
    Finish(spooler);
  }
  EXPECT_TRUE(seenBusy);
  EXPECT_EQ(Read("out"), sent) << "one job, every byte once";
}

// The three commands end without reading, end after two bytes, or are not found by the shell. In
// each case nobody is left to read the pipe, and a later write has to report it.
TEST_F(PrintSpoolerTest, ACommandThatStopsTakingTheBytesIsAWriteFault) {
  for (const std::string command : {"exit 3", "head -c 2 >/dev/null", "no-such-command-here"}) {
    SCOPED_TRACE(command);
    PrintSpooler spooler(Command(command));
    EXPECT_TRUE(spooler.Ready());
    uint16_t code = 0;
    // The first writes can still land in the pipe before the command has ended, so the test writes
    // up to 300 times, 10 ms apart, until a fault appears.
    for (int i = 0; i < 300 && code == 0; ++i) {
      code = Print(spooler, "xx");
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(code, pc::DosWriteFault);
  }
}

TEST_F(PrintSpoolerTest, AfterACommandStopsTheRestOfItsRunGetsNoNewJob) {
  // head takes 1000 bytes and ends: 12 lines of 82 bytes make 984, and 16 characters of the next
  // line fill it up. Because the output is appended, a second job for the same run would make the
  // file longer than 1000 bytes.
  SpoolerSettings settings = Command("head -c 1000 >> '" + Path("out") + "'");
  settings.IdleTime = 300ms;
  PrintSpooler spooler(settings);
  const std::string line(80, 'x');
  // As the print job's wait does: write when ready, try again after a fault.
  int faults = 0;
  auto start = std::chrono::steady_clock::now();
  // The loop lasts five idle times, but its attempts follow each other without a pause, so the
  // failed run never counts as over while it goes on.
  while (std::chrono::steady_clock::now() - start < 1500ms) {
    if (spooler.Ready() && Print(spooler, line + "\r\n") != 0) ++faults;
  }
  EXPECT_GE(faults, 1);
  std::string printout;
  while (printout.size() < 1000) printout += line + "\r\n";
  const std::string out = Read("out");
  EXPECT_EQ(out.size(), 1000u) << "the rest of the run went to no second job";
  EXPECT_TRUE(out == printout.substr(0, out.size())) << "the printout is the run's beginning";
  EXPECT_FALSE(spooler.Ready());
  // A run that has passed: the next one is a new job.
  std::this_thread::sleep_for(400ms);
  // After 400 ms without a question or a write, longer than the idle time of 300 ms, the failed
  // run is over and the printer is ready again.
  EXPECT_TRUE(spooler.Ready());
  // The new head gets four bytes and then the end of its input, which is a normal end. The report
  // below therefore holds one line, for the first run.
  EXPECT_EQ(Print(spooler, "next"), 0);
  // The program waited on the failed run: the end says so.
  EXPECT_EQ(Finish(spooler),
            std::vector<std::string>{"the print command 'head -c 1000 >> '" + Path("out") +
                                     "'' failed before the end of the printout"});
}

TEST_F(PrintSpoolerTest, LpPrintsRawToTheDestinationItChooses) {
  Script("lp", "#!/bin/sh\necho \"$@\" > '" + Path("args") + "'\ncat > '" + Path("out") + "'\n");
  Script("lpstat", "#!/bin/sh\necho 'system default destination: office'\n");
  {
    PrintSpooler spooler(Lp());
    EXPECT_TRUE(spooler.Ready());
    EXPECT_EQ(Print(spooler, "page\f\r"), 0);
    Finish(spooler);
  }
  // Although lpstat named "office", no destination is passed on: lp gets the raw option and
  // nothing else.
  EXPECT_EQ(Read("args"), "-o raw\n");
  EXPECT_EQ(Read("out"), "page\f\r");
}

TEST_F(PrintSpoolerTest, WithNoPrintCommandThePrinterIsOffLineAndTheEndSaysWhy) {
  struct Case {
    std::string name;
    bool lp;
    std::string lpstat;  // script body; empty: no lpstat
    bool destinationNamed;
    std::string report;  // the line at the end; empty: printed
  };
  const std::string noLp =
      "nothing was printed: there is no lp on the PATH; install a print system "
      "that gives lp (Debian package cups-client), or set TOLKAR_PRINT_COMMAND";
  const std::string noDestination =
      "nothing was printed: lp has no destination; name one with "
      "LPDEST or lpoptions -d, or set TOLKAR_PRINT_COMMAND";
  // A named destination does not help when lp is missing, but with lp it makes the printer ready
  // even though lpstat fails. Without any lpstat the job is simply given to lp. The printer is off
  // line when lpstat itself says that there is no default.
  const std::vector<Case> cases = {
      {"no lp", false, "", false, noLp},
      {"no lp, a destination named", false, "", true, noLp},
      {"lp without a default destination", true,
       "#!/bin/sh\necho 'no system default destination'\n", false, noDestination},
      {"lp with a default destination", true,
       "#!/bin/sh\necho 'system default destination: office'\n", false, ""},
      {"lp, LPDEST or PRINTER set", true, "#!/bin/sh\nexit 1\n", true, ""},
      {"lp without lpstat: lp decides", true, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripts and the output of the case before are removed, so that a leftover lp is not
    // found and the check for "out" at the end speaks of this case alone.
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    std::filesystem::remove(dir / "out");
    if (c.lp) Script("lp", "#!/bin/sh\ncat > '" + Path("out") + "'\n");
    if (!c.lpstat.empty()) Script("lpstat", c.lpstat);
    SpoolerSettings settings = Lp();
    settings.DestinationNamed = c.destinationNamed;
    // An empty report stands for a case that prints, and this one flag decides the expected
    // readiness, code, report and output file.
    const bool ready = c.report.empty();
    {
      PrintSpooler spooler(settings);
      EXPECT_EQ(spooler.Ready(), ready);
      uint16_t code = Print(spooler, "x");
      // An off-line printer times out: a general failure; nothing starts.
      EXPECT_EQ(code, ready ? 0 : pc::DosGeneralFailure);
      EXPECT_EQ(Finish(spooler),
                ready ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    }
    EXPECT_EQ(std::filesystem::exists(dir / "out"), ready);
  }
}

// The script exists and is executable, so lp is found and the printer is ready, but the system
// cannot run it without its interpreter. This shows at the first write, and as a write fault,
// unlike a missing lp, which is an off-line printer.
TEST_F(PrintSpoolerTest, AnLpThatCannotStartIsAWriteFault) {
  Script("lp", "#!/no/such/interpreter\n");
  SpoolerSettings settings = Lp();
  settings.DestinationNamed = true;
  PrintSpooler spooler(settings);
  EXPECT_TRUE(spooler.Ready());
  EXPECT_EQ(Print(spooler, "x"), pc::DosWriteFault);
}

// These commands read their whole input, so the writes succeed and a failure can show only in the
// way the command ends.
TEST_F(PrintSpoolerTest, AFailureStatusAfterTheWholeJobIsToldAtTheEnd) {
  struct Case {
    std::string command;  // empty: lp, the script below
    std::string report;
  };
  Script("lp", "#!/bin/sh\ncat > /dev/null\nexit 1\n");
  Script("lpstat", "#!/bin/sh\necho 'system default destination: office'\n");
  // $$ is the shell's own process number, so the second command kills itself and must be reported
  // by its signal and not by an exit status. The last case leaves the command empty and so runs
  // the failing lp script.
  const std::vector<Case> cases = {
      {"cat > /dev/null; exit 3",
       "the print command 'cat > /dev/null; exit 3' failed with status 3"},
      {"cat > /dev/null; kill -9 $$",
       "the print command 'cat > /dev/null; kill -9 $$' was ended by signal 9 (Killed)"},
      {"cat > /dev/null", ""},
      {"", "lp -o raw failed with status 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrintSpooler spooler(c.command.empty() ? Lp() : Command(c.command));
    EXPECT_TRUE(spooler.Ready());
    EXPECT_EQ(Print(spooler, "every byte taken\f\r"), 0);
    EXPECT_EQ(Finish(spooler),
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
  }
}

TEST_F(PrintSpoolerTest, TheEndDoesNotWaitForACommandThatNeverEnds) {
  // The command runs in a session of its own (no terminal) and is left to
  // finish by itself.
  const std::string command =
      "echo $$ $(cut -d' ' -f6 /proc/$$/stat) > '" + Path("ids") + "'; exec sleep 100";
  PrintSpooler spooler(Command(command));
  EXPECT_EQ(Print(spooler, "a short job\f\r"), 0);
  // The command runs alongside the test, so its numbers may come late; the loop waits up to about
  // 20 s for them.
  for (int i = 0; i < 2000 && Read("ids").empty(); ++i) std::this_thread::sleep_for(10ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(spooler.Finish(300ms), std::vector<std::string>{});
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  std::istringstream ids(Read("ids"));
  pid_t pid = 0, session = 0;
  ids >> pid >> session;
  // Without numbers in the file pid stays 0, and kill with 0 would reach the test's own process
  // group. The check has to come before both calls of kill.
  ASSERT_GT(pid, 0);
  EXPECT_EQ(session, pid) << "the command leads a session of its own";
  // Signal 0 delivers nothing and only asks whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0) << "the command was left running";
  ::kill(pid, SIGKILL);
}

namespace {
// Does nothing, but has to be there: by default SIGWINCH is ignored, and an ignored signal does
// not interrupt a system call.
void NoteSignal(int) {}
}  // namespace

TEST_F(PrintSpoolerTest, SignalsWhileTheCommandIsBusyNeverLetAWriteBlock) {
  // A command that takes nothing: the pipe fills, the printer is busy; a
  // status question that a signal interrupts is asked again, never taken
  // as ready, and no write waits for room.
  PrintSpooler spooler(Command("echo $$ > '" + Path("pid") + "'; exec sleep 100"));
  const std::string line(126, 'x');
  auto start = std::chrono::steady_clock::now();
  // Fills the pipe until the printer is busy, which is the state the rest of the test needs. The
  // limit of 20 s keeps a printer that stays ready from holding the test.
  while (spooler.Ready() && std::chrono::steady_clock::now() - start < 20s) {
    ASSERT_EQ(Print(spooler, line + "\r\n"), 0);
  }
  ASSERT_FALSE(spooler.Ready());
  struct sigaction note {
  }, before{};
  note.sa_handler = NoteSignal;  // no SA_RESTART: poll() is interrupted
  sigaction(SIGWINCH, &note, &before);
  // The signals are aimed at this thread, because it is the one that calls Ready() and Print().
  const pthread_t self = pthread_self();
  std::atomic<bool> done{false};
  std::thread signaller([&] {
    while (!done) {
      pthread_kill(self, SIGWINCH);
      std::this_thread::sleep_for(1ms);
    }
  });
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(spooler.Ready()) << "an interrupted wait was taken as ready";
    auto before = std::chrono::steady_clock::now();
    uint16_t done = 0;
    uint16_t code = spooler.Print(line.data(), uint16_t(line.size()), done);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << "a write blocked";
    // What fits in the pipe is taken; then a busy printer times out.
    EXPECT_TRUE(code == 0 || code == pc::DosGeneralFailure) << code;
  }
  // The thread must be told to stop before it is joined, or the join would not return. The old
  // handler comes back after the join, when no more signals are being sent.
  done = true;
  signaller.join();
  sigaction(SIGWINCH, &before, nullptr);
  spooler.Finish(0ms);
  ::kill(std::stoi(Read("pid")), SIGKILL);
}

TEST_F(PrintSpoolerTest, AnLpstatThatNeverAnswersHoldsNoQuestionLong) {
  Script("lp", "#!/bin/sh\ncat > /dev/null\n");
  Script("lpstat", "#!/bin/sh\nexec sleep 100\n");
  SpoolerSettings settings = Lp();
  // The printer's first question may wait 50 ms and lpstat is given 1500 ms. The loop runs for
  // 2500 ms, so it covers both the time when the answer is open and the time after it was given
  // up.
  settings.FirstLpAnswerWait = 50ms;
  settings.LpstatTimeout = 1500ms;
  // Held by pointer so that reset() below can run the destructor at a chosen moment and time it.
  auto spooler = std::make_unique<PrintSpooler>(settings);
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 2500ms) {
    auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(spooler->Ready());
    uint16_t done = 0;
    EXPECT_EQ(spooler->Print("x", 1, done), pc::DosGeneralFailure);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "the program was held";
  }
  EXPECT_EQ(
      spooler->Finish(0ms),
      std::vector<std::string>{"nothing was printed: lpstat did not say where lp prints; name "
                               "a destination with LPDEST, or set TOLKAR_PRINT_COMMAND"});
  // A question still under way does not hold the end either.
  EXPECT_FALSE(spooler->Ready());
  auto end = std::chrono::steady_clock::now();
  spooler.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - end, 1s);
}

TEST(FindOnPath, FindsExecutableFilesOnly) {
  EXPECT_EQ(term::FindOnPath("sh", "/nonexistent:/bin"), "/bin/sh");
  EXPECT_EQ(term::FindOnPath("sh", "/nonexistent"), "");
  EXPECT_EQ(term::FindOnPath("passwd", "/etc"), "");  // not executable
  EXPECT_EQ(term::FindOnPath("bin", "/"), "");        // a directory
}

TEST(FindOnPath, NeverLooksInTheCurrentDirectoryUnlessThePathNamesIt) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolkar-path-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(pattern.data());
  std::ofstream(dir / "lp") << "#!/bin/sh\n";
  std::filesystem::permissions(dir / "lp", std::filesystem::perms::owner_all);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // A shell takes an empty element of PATH as the current directory. The four forms put it alone,
  // on both sides of a colon, at the end and at the beginning, while an executable lp lies in the
  // current directory.
  for (const std::string path : {"", ":", "/nonexistent:", "::/nonexistent"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(term::FindOnPath("lp", path), "");
  }
  // The directory is put before the name as the path spells it, so the result stays relative.
  EXPECT_EQ(term::FindOnPath("lp", "."), "./lp");
  // The current directory belongs to the whole process, so it is put back before the temporary one
  // is deleted.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

TEST(SpoolerSettings, WithoutPathTheSystemsDefaultPathIsSearched) {
  const char* path = std::getenv("PATH");
  // The value is copied because the pointer from getenv need not stay valid once the variable is
  // removed.
  const std::string saved = path ? path : "";
  unsetenv("PATH");
  const SpoolerSettings settings = term::SpoolerSettingsFromEnvironment();
  // PATH is restored before the checks, and only if it was set, so the other tests find the
  // environment as it was.
  if (path) setenv("PATH", saved.c_str(), 1);
  char expected[256] = {};
  confstr(_CS_PATH, expected, sizeof expected);
  EXPECT_EQ(settings.SearchPath, expected);
  EXPECT_EQ(settings.SearchPath.find("::"), std::string::npos);
  EXPECT_NE(settings.SearchPath.front(), ':');
}

}  // namespace
