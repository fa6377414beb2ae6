// Memory stays flat over long runs: a thousand rounds of the nesting-limit
// box, and of opening a submenu and leaving it again.
#include <cstdint>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"
#include "tests/fixture.h"
#include "tests/heap_meter.h"

namespace {

namespace keys = vpc::keys;

// Types the lead-in keys, then the round's keys over and over; takes the
// heap's measure at the start of two rounds, and types Esc once the later
// measure is taken. It allocates nothing itself while the rounds run.
class RoundsHost : public vpc::Host {
 public:
  RoundsHost(std::vector<uint16_t> leadIn, std::vector<uint16_t> round, size_t firstMeasured,
             size_t lastMeasured)
      : leadIn_(std::move(leadIn)),
        round_(std::move(round)),
        first_(firstMeasured),
        last_(lastMeasured) {}

  struct Measure {
    size_t HeapBytes = 0;
    size_t CellBlocks = 0;
  };
  Measure AtFirst, AtLast;
  size_t RoundsDone = 0;
  // Waits at which row 11 showed this text (the box of a round).
  std::string Needle;
  size_t NeedleSeen = 0;

  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    pc.ForgetTones();  // the beeps' log is the test's, not the program's
    if (!Needle.empty() && pc.RowText(11).find(Needle) != std::string::npos) ++NeedleSeen;
    uint16_t key = keys::Esc;
    if (waits_ < leadIn_.size()) {
      key = leadIn_[waits_];
    } else {
      const size_t index = waits_ - leadIn_.size();
      const size_t round = index / round_.size();
      if (index % round_.size() == 0) {
        if (round == first_) AtFirst = {testing_support::LiveHeapBytes(), pc.CellBlocksHeld()};
        if (round == last_) AtLast = {testing_support::LiveHeapBytes(), pc.CellBlocksHeld()};
        if (round <= last_) RoundsDone = round;
      }
      if (round < last_) key = round_[index % round_.size()];
    }
    ++waits_;
    pc.TypeKey(key);
  }
  void PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) override {
    pc.AdvanceClock(milliseconds);
  }
  void Poll(vpc::VirtualPc&) override {}

 private:
  std::vector<uint16_t> leadIn_, round_;
  size_t first_, last_;
  size_t waits_ = 0;
};

class MemoryFlatTest : public testing_support::ProgramTest {
 protected:
  // Runs the menus through the rounds; the measures of round 10 and of
  // round 1010 must agree.
  // The rounds' measures, and how often row 11 showed `needle`.
  size_t ExpectFlat(std::vector<uint16_t> leadIn, std::vector<uint16_t> round,
                    const std::string& needle = "") {
    RoundsHost host(std::move(leadIn), std::move(round), 10, 1010);
    host.Needle = needle;
    machine.SetHost(&host);
    EXPECT_EQ(RunProgram("go"), 0);
    machine.SetHost(nullptr);
    EXPECT_EQ(host.RoundsDone, 1010u);
    EXPECT_EQ(host.AtLast.HeapBytes, host.AtFirst.HeapBytes);
    EXPECT_EQ(host.AtLast.CellBlocks, host.AtFirst.CellBlocks);
    EXPECT_GT(host.AtFirst.CellBlocks, 0u);  // the screens kept on the way down
    return host.NeedleSeen;
  }
};

TEST_F(MemoryFlatTest, TheNestingLimitBoxAThousandTimes) {
  WriteProgramFile("TOLKAR.TXT", "Menu\r\nDeeper\r\n\r\n^tolkar.txt\r\n");
  // Eleven submenus down to the twelfth menu; there each Enter gives the
  // box and the next key takes it away.
  size_t boxes = ExpectFlat(std::vector<uint16_t>(11, keys::Enter), {keys::Enter, keys::Enter},
                            "limits the number of menus to 12.");
  EXPECT_GE(boxes, 1010u);
}

TEST_F(MemoryFlatTest, OpeningAndLeavingASubmenuAThousandTimes) {
  WriteProgramFile("TOLKAR.TXT", "Top\r\nSub\r\n\r\n^sub.txt\r\n");
  WriteProgramFile("SUB.TXT", "Sub\r\nDeeper\r\n\r\n^sub.txt\r\n");
  // One level down first, so that a kept screen is measured too.
  ExpectFlat({keys::Enter}, {keys::Enter, keys::Esc});
}

}  // namespace
