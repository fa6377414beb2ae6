// The Linux program's printer: print runs through a print command or lp,
// readiness, and failing commands.
#include "host/spooler/print_spooler.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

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

class PrintSpoolerTest : public ::testing::Test {
 protected:
  PrintSpoolerTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolkar-spool-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    bin = dir / "bin";
    std::filesystem::create_directories(bin);
  }
  ~PrintSpoolerTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  void Script(const std::string& name, const std::string& body) {
    std::ofstream(bin / name) << body;
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  SpoolerSettings Command(const std::string& command) const {
    SpoolerSettings settings;
    settings.printCommand = command;
    settings.searchPath = bin.string();
    return settings;
  }
  SpoolerSettings Lp() const {
    SpoolerSettings settings;
    settings.searchPath = bin.string();
    return settings;
  }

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

TEST_F(PrintSpoolerTest, APrintCommandGetsTheBytesOnItsInput) {
  {
    PrintSpooler spooler(Command("cat > '" + Path("out") + "'"));
    EXPECT_TRUE(spooler.Ready());
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    EXPECT_EQ(Print(spooler, "line\r\n"), 0);
    EXPECT_EQ(Print(spooler, all), 0);
    EXPECT_EQ(Print(spooler, "\f\r"), 0);
  }  // the program's end closes the run and waits for the command
  std::string all;
  for (int c = 0; c < 256; ++c) all += char(c);
  EXPECT_EQ(Read("out"), "line\r\n" + all + "\f\r");
}

TEST_F(PrintSpoolerTest, OnePrintRunIsOneJob) {
  SpoolerSettings settings = Command("cat >> '" + Path("out") + "'; echo '|end' >> '" + Path("out") + "'");
  settings.idleTime = 200ms;
  {
    PrintSpooler spooler(settings);
    EXPECT_EQ(Print(spooler, "a"), 0);
    EXPECT_EQ(Print(spooler, "b"), 0);
    // The run ends after 200 ms without output: the job is handed on.
    for (int i = 0; i < 500 && Read("out") != "ab|end\n"; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Read("out"), "ab|end\n");
    EXPECT_EQ(Print(spooler, "c"), 0);
  }
  EXPECT_EQ(Read("out"), "ab|end\nc|end\n");
}

TEST_F(PrintSpoolerTest, ACommandThatFallsBehindIsABusyPrinterNotABlockedWrite) {
  std::string sent;
  bool seenBusy = false;
  {
    PrintSpooler spooler(Command("sleep 1; cat > '" + Path("out") + "'"));
    const std::string line(126, 'x');
    auto start = std::chrono::steady_clock::now();
    while (sent.size() < 200000 && std::chrono::steady_clock::now() - start < 20s) {
      if (!spooler.Ready()) {
        seenBusy = true;
        continue;
      }
      auto before = std::chrono::steady_clock::now();
      ASSERT_EQ(Print(spooler, line + "\r\n"), 0);
      EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms) << "a write blocked";
      sent += line + "\r\n";
    }
  }
  EXPECT_TRUE(seenBusy);
  EXPECT_EQ(Read("out"), sent) << "one job, every byte once";
}

TEST_F(PrintSpoolerTest, ACommandThatStopsTakingTheBytesIsAWriteFault) {
  for (const std::string command : {"exit 3", "head -c 2 >/dev/null", "no-such-command-here"}) {
    SCOPED_TRACE(command);
    PrintSpooler spooler(Command(command));
    EXPECT_TRUE(spooler.Ready());
    uint16_t code = 0;
    for (int i = 0; i < 300 && code == 0; ++i) {
      code = Print(spooler, "xx");
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(code, pc::DosWriteFault);
  }
}

TEST_F(PrintSpoolerTest, AfterACommandStopsTheRestOfItsRunGetsNoNewJob) {
  SpoolerSettings settings = Command("head -c 1000 >> '" + Path("out") + "'");
  settings.idleTime = 300ms;
  PrintSpooler spooler(settings);
  const std::string line(80, 'x');
  // As the print job's wait does: write when ready, try again after a fault.
  int faults = 0;
  auto start = std::chrono::steady_clock::now();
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
  EXPECT_TRUE(spooler.Ready());
  EXPECT_EQ(Print(spooler, "next"), 0);
}

TEST_F(PrintSpoolerTest, LpPrintsRawToTheDestinationItChooses) {
  Script("lp", "#!/bin/sh\necho \"$@\" > '" + Path("args") + "'\ncat > '" + Path("out") + "'\n");
  Script("lpstat", "#!/bin/sh\necho 'system default destination: office'\n");
  {
    PrintSpooler spooler(Lp());
    EXPECT_TRUE(spooler.Ready());
    EXPECT_EQ(Print(spooler, "page\f\r"), 0);
  }
  EXPECT_EQ(Read("args"), "-o raw\n");
  EXPECT_EQ(Read("out"), "page\f\r");
}

TEST_F(PrintSpoolerTest, WithNoPrintCommandThePrinterIsOffLine) {
  struct Case {
    std::string name;
    bool lp;
    std::string lpstat;  // script body; empty: no lpstat
    bool destinationNamed;
    bool ready;
  };
  const std::vector<Case> cases = {
      {"no lp", false, "", false, false},
      {"no lp, a destination named", false, "", true, false},
      {"lp without a default destination", true,
       "#!/bin/sh\necho 'no system default destination'\n", false, false},
      {"lp with a default destination", true,
       "#!/bin/sh\necho 'system default destination: office'\n", false, true},
      {"lp, LPDEST or PRINTER set", true, "#!/bin/sh\nexit 1\n", true, true},
      {"lp without lpstat: lp decides", true, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    std::filesystem::remove(dir / "out");
    if (c.lp) Script("lp", "#!/bin/sh\ncat > '" + Path("out") + "'\n");
    if (!c.lpstat.empty()) Script("lpstat", c.lpstat);
    SpoolerSettings settings = Lp();
    settings.destinationNamed = c.destinationNamed;
    {
      PrintSpooler spooler(settings);
      EXPECT_EQ(spooler.Ready(), c.ready);
      uint16_t code = Print(spooler, "x");
      // An off-line printer times out: a general failure; nothing starts.
      EXPECT_EQ(code, c.ready ? 0 : pc::DosGeneralFailure);
    }
    EXPECT_EQ(std::filesystem::exists(dir / "out"), c.ready);
  }
}

TEST_F(PrintSpoolerTest, AnLpThatCannotStartIsAWriteFault) {
  Script("lp", "#!/no/such/interpreter\n");
  SpoolerSettings settings = Lp();
  settings.destinationNamed = true;
  PrintSpooler spooler(settings);
  EXPECT_TRUE(spooler.Ready());
  EXPECT_EQ(Print(spooler, "x"), pc::DosWriteFault);
}

TEST(FindOnPath, FindsExecutableFilesOnly) {
  EXPECT_EQ(term::FindOnPath("sh", "/nonexistent:/bin"), "/bin/sh");
  EXPECT_EQ(term::FindOnPath("sh", "/nonexistent"), "");
  EXPECT_EQ(term::FindOnPath("passwd", "/etc"), "");  // not executable
  EXPECT_EQ(term::FindOnPath("bin", "/"), "");         // a directory
}

}  // namespace
