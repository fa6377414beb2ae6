// Run-time services: parameters, the heap rule and the random generator.
#include <set>
#include <string>
#include <vector>

#include "screen/runtime.h"
#include "tests/fixture.h"

namespace {

using testing_support::ProgramTest;

class RunTimeTest : public ProgramTest {};

TEST_F(RunTimeTest, ParametersAreSplitAtBlanksAndTabs) {
  machine.SetCommandLine("C:\\UTIL\\TOLKAR.EXE", " /go\tBL  wh \t");
  std::vector<std::string> params;
  Run([&] {
    // Index 0 is the program path. With three parameters the loop runs to index 4, one past the
    // last, which must give an empty string.
    for (uint16_t i = 0; i <= rt::ParamCount() + 1; ++i) params.push_back(rt::ParamStr(i).CStr());
  });
  EXPECT_EQ(params, (std::vector<std::string>{"C:\\UTIL\\TOLKAR.EXE", "/go", "BL", "wh", ""}));
}

std::vector<std::string> steps;
rt::ShutdownStep before = nullptr;
// Puts the earlier step back on the chain before recording itself, so that shutdown goes on with
// that step and does not come here again.
void Step() {
  rt::ShutdownChain = before;
  steps.push_back("step");
}

// Fatal, but like every end of the program with exit code 0.
TEST_F(RunTimeTest, AFailedHeapRequestIsFatalUntilNullResultsAreSwitchedOn) {
  steps.clear();
  machine.FailHeapAfter(0);
  auto code = Run([] {
    before = rt::ShutdownChain;
    rt::ShutdownChain = Step;
    // Start-up switches null results on, so the fatal behaviour has to be chosen here, inside the
    // run.
    rt::SetNullOnHeapFailure(false);
    rt::New<int>();
    ADD_FAILURE() << "the failed request did not end the program";
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(machine.ExitCode(), 0);
  EXPECT_EQ(steps, std::vector<std::string>{"step"});  // the shutdown chain ran

  machine.ClearFaults();
  // No request is granted, as before, but this run leaves the start-up setting alone; the switch
  // made in the first run must not carry over.
  machine.FailHeapAfter(0);
  bool gotNull = false;
  Run([&] { gotNull = rt::New<int>() == nullptr; });  // start-up switched null results on
  EXPECT_TRUE(gotNull);
}

TEST_F(RunTimeTest, RandomNumbersStayInRangeAndFollowTheTimeOfDay) {
  auto draw = [this](pc::TimeOfDay time) {
    machine.SetTimeOfDay(time);
    std::vector<uint16_t> values;
    Run([&] {
      rt::Randomize();
      // With 600 draws from six values, a missing value would point to the generator, not to
      // chance.
      for (int i = 0; i < 600; ++i) values.push_back(rt::Random(6));
      EXPECT_EQ(rt::Random(0), 0);
    });
    return values;
  };
  std::vector<uint16_t> first = draw({10, 20, 30, 40});
  EXPECT_EQ(std::set<uint16_t>(first.begin(), first.end()), (std::set<uint16_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(draw({10, 20, 30, 40}), first);
  // One step in the last time field must already change the sequence.
  EXPECT_NE(draw({10, 20, 30, 41}), first);
}

}  // namespace
