// Fault injection swept over whole runs of the program: every heap request
// and every file operation made to fail in turn, and the disk filling up at
// every point of the batch file. Each run must keep the properties of
// RunScripted (fuzz/scripted.h): among them, it ends only in one of the
// program's ways and never hands off a batch file that is not complete.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/scripted.h"
#include "screen/pc.h"

namespace {

using fuzzing::RunResult;
using fuzzing::RunScripted;
using fuzzing::ScriptedRun;
namespace keys = vpc::keys;

std::string Joined(const std::vector<std::string>& broken) {
  std::string text;
  for (const std::string& property : broken) text += "\n  broken: " + property;
  return text;
}

// Eight block lines of 80 characters: the batch file takes two writes.
std::string LongBlock() {
  std::string block;
  for (char ch = 'A'; ch < 'A' + 8; ++ch) block += "ECHO " + std::string(75, ch) + "\r\n";
  return block;
}

// A top menu whose first item opens a submenu that opens itself again, and
// whose second item runs the long block.
std::vector<std::string> ChainFiles() {
  return {
      "Main\r\nSub,opens the chain\r\nRun,eight long lines\r\n\r\n^SUB.TXT\r\n\r\n" + LongBlock(),
      "SUB.TXT\nChain\r\nDeeper\r\nBack\r\n\r\n^sub.txt\r\n\r\nECHO BACK\r\n"};
}

// Down to the twelfth menu, the nesting-limit box there, back up to the
// top menu, and the long block chosen.
ScriptedRun ChainRun() {
  ScriptedRun run;
  run.Files = ChainFiles();
  run.Keys.assign(12, keys::Enter);
  run.Keys.push_back(keys::Enter);  // the nesting-limit box
  run.Keys.insert(run.Keys.end(), 11, keys::Esc);
  run.Keys.push_back(keys::Down);
  run.Keys.push_back(keys::Enter);
  return run;
}

TEST(FaultSweep, EveryHeapRequestOfARunFailingInTurn) {
  ScriptedRun run = ChainRun();
  const RunResult clean = RunScripted(run);
  ASSERT_TRUE(clean.Broken.empty()) << Joined(clean.Broken);
  ASSERT_EQ(clean.How, RunResult::End::HandOff);
  ASSERT_GT(clean.HeapRequests, 0u);

  struct Mode {
    const char* Name;
    uint64_t Failures;
  };
  for (const Mode& mode :
       {Mode{"that request alone fails", 1}, Mode{"every request from it on fails", UINT64_MAX}}) {
    SCOPED_TRACE(mode.Name);
    size_t reported = 0;
    for (uint64_t request = 0; request <= clean.HeapRequests; ++request) {
      run.Faults = [&](vpc::VirtualPc& pc) { pc.FailHeapAfter(request, mode.Failures); };
      const RunResult result = RunScripted(run);
      EXPECT_TRUE(result.Broken.empty()) << "request " << request << Joined(result.Broken);
      // Short memory never ends the program: it is reported or done without.
      EXPECT_NE(result.How, RunResult::End::Box)
          << "request " << request << ": " << result.LastWaitRow11;
      if (result.NotSavedReports > 0) ++reported;
    }
    EXPECT_GT(reported, 0u) << "a message box whose screen could not be saved says so on row 1";
  }
}

// The hand-off run: the long block chosen from the top menu.
ScriptedRun HandOffRun() {
  ScriptedRun run;
  run.Files = ChainFiles();
  run.Keys = {keys::Down, keys::Enter};
  return run;
}

bool NamesTheBatchFile(const RunResult& result) {
  return result.LastWaitRow11.find("TOLKAR$$.BAT") != std::string::npos;
}

TEST(FaultSweep, EveryFileOperationOfTheHandOffFailingInTurn) {
  ScriptedRun run = HandOffRun();
  const RunResult clean = RunScripted(run);
  ASSERT_TRUE(clean.Broken.empty()) << Joined(clean.Broken);
  ASSERT_EQ(clean.How, RunResult::End::HandOff);

  size_t batchFailures = 0;
  for (uint64_t operation = 0; operation < clean.FileOperations; ++operation) {
    run.Faults = [&](vpc::VirtualPc& pc) {
      pc.FailFileOperationAfter(operation, pc::DosWriteFault);
    };
    const RunResult result = RunScripted(run);
    EXPECT_TRUE(result.Broken.empty()) << "operation " << operation << Joined(result.Broken);
    EXPECT_EQ(result.How, RunResult::End::Box) << "operation " << operation;
    if (NamesTheBatchFile(result)) ++batchFailures;
  }
  // The batch file's create, its two writes and its close each end the run
  // in the box that names it.
  EXPECT_EQ(batchFailures, 4u);
}

TEST(FaultSweep, TheDiskFullAtEveryPointOfTheBatchFile) {
  ScriptedRun run = HandOffRun();
  const uint64_t size = LongBlock().size();
  for (uint64_t room = 0; room <= size + 1; ++room) {
    run.Faults = [&](vpc::VirtualPc& pc) { pc.FailWritesAfter(room); };
    const RunResult result = RunScripted(run);
    EXPECT_TRUE(result.Broken.empty()) << "room " << room << Joined(result.Broken);
    if (room < size) {
      EXPECT_EQ(result.How, RunResult::End::Box) << "room " << room;
      EXPECT_TRUE(NamesTheBatchFile(result)) << "room " << room << ": " << result.LastWaitRow11;
    } else {
      EXPECT_EQ(result.How, RunResult::End::HandOff) << "room " << room;
    }
  }
}

}  // namespace
