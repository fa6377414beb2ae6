// The virtual PC's keyboard: the BIOS ring, typed-ahead and scheduled
// keystrokes, and the virtual clock that delivers them.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace {

using vpc::VirtualPc;

// Gives consecutive key words, so a lost, repeated or reordered key shows up as a mismatch:
// Keys(0x1E61, 3) is 1E61h, 1E62h, 1E63h.
std::vector<uint16_t> Keys(uint16_t first, int count) {
  std::vector<uint16_t> keys;
  for (int i = 0; i < count; ++i) keys.push_back(static_cast<uint16_t>(first + i));
  return keys;
}

TEST(VpcKeyboardRing, StartsEmptyWithHeadAndTailAtTheFirstSlot) {
  VirtualPc machine;
  EXPECT_EQ(machine.ReadBiosWord(pc::BiosKeyboardHead), 0x1E);
  EXPECT_EQ(machine.ReadBiosWord(pc::BiosKeyboardTail), 0x1E);
  uint16_t key = 0;
  EXPECT_FALSE(machine.PeekKeystroke(key));
  // With no host attached and nothing queued or scheduled, no key can ever arrive, so the read
  // throws instead of waiting forever.
  EXPECT_THROW(machine.ReadKeystroke(), vpc::KeyboardStarved);
}

TEST(VpcKeyboardRing, HoldsFifteenKeysAndDropsTheSixteenth) {
  VirtualPc machine;
  for (uint16_t key : Keys(0x1E61, 15)) EXPECT_TRUE(machine.TypeKey(key));
  // The ring has sixteen word slots, but one stays free: with all sixteen filled, the tail would
  // meet the head again, and that state means empty.
  EXPECT_FALSE(machine.TypeKey(0x2D78));
  EXPECT_EQ(machine.KeyboardRing(), Keys(0x1E61, 15));
  for (uint16_t key : Keys(0x1E61, 15)) EXPECT_EQ(machine.ReadKeystroke(), key);
  EXPECT_TRUE(machine.KeyboardRing().empty());
}

TEST(VpcKeyboardRing, WrapsFromTheLastSlotToTheFirst) {
  VirtualPc machine;
  // Walk head and tail round the ring twice, one key at a time.
  for (uint16_t key : Keys(0x0100, 40)) {
    ASSERT_TRUE(machine.TypeKey(key));
    uint16_t peeked = 0;
    ASSERT_TRUE(machine.PeekKeystroke(peeked));
    EXPECT_EQ(peeked, key);
    EXPECT_EQ(machine.ReadKeystroke(), key);
  }
  // 40 keys from 1Eh: the head is 40 % 16 = 8 slots on.
  EXPECT_EQ(machine.ReadBiosWord(pc::BiosKeyboardHead), 0x1E + 8 * 2);
}

TEST(VpcKeyboardRing, ReadsKeysThatTheProgramWroteIntoTheDataArea) {
  VirtualPc machine;
  // The hand-off: tail at the last slot, keys written there and after the wrap.
  machine.WriteBiosWord(pc::BiosKeyboardHead, 0x3C);
  // The last slot is 1Eh + 15 * 2 = 3Ch, so the head must step from here back to 1Eh and not on to
  // 3Eh.
  machine.WriteBiosWord(0x3C, 0x0054);
  machine.WriteBiosWord(0x1E, 0x004F);
  // The tail names the next free slot. With the head at 3Ch and the tail at 20h, exactly the slots
  // 3Ch and 1Eh hold keys.
  machine.WriteBiosWord(pc::BiosKeyboardTail, 0x20);
  EXPECT_EQ(machine.KeyboardRing(), (std::vector<uint16_t>{0x0054, 0x004F}));
  EXPECT_EQ(machine.ReadKeystroke(), 0x0054);
  EXPECT_EQ(machine.ReadBiosWord(pc::BiosKeyboardHead), 0x1E);
  EXPECT_EQ(machine.ReadKeystroke(), 0x004F);
}

TEST(VpcKeyboardRing, PointersBentOutsideTheRingEmptyIt) {
  VirtualPc machine;
  machine.TypeKey(vpc::keys::Enter);
  machine.WriteBiosWord(pc::BiosKeyboardTail, 0x80);
  uint16_t key = 0;
  EXPECT_FALSE(machine.PeekKeystroke(key));
  // Typing works again after the bad pointer, and the earlier Enter is gone: the next read gives
  // Esc.
  EXPECT_TRUE(machine.TypeKey(vpc::keys::Esc));
  EXPECT_EQ(machine.ReadKeystroke(), vpc::keys::Esc);
}

TEST(VpcTypeAhead, QueuedKeysComeInOrderAsTheProgramAsks) {
  VirtualPc machine;
  machine.QueueKeystrokes({vpc::keys::Down, vpc::keys::Enter});
  // Queued keys stay outside the ring until the program peeks or reads.
  EXPECT_TRUE(machine.KeyboardRing().empty());
  EXPECT_EQ(machine.ReadKeystroke(), vpc::keys::Down);
  EXPECT_EQ(machine.PendingQueuedKeys(), 1u);
  EXPECT_EQ(machine.ReadKeystroke(), vpc::keys::Enter);
  EXPECT_THROW(machine.ReadKeystroke(), vpc::KeyboardStarved);
  // Typed-ahead keys are due at once, so reading them leaves the virtual clock where it was.
  EXPECT_EQ(machine.Now(), 0u);
}

TEST(VpcTypeAhead, PeekSeesQueuedKeysAsAlreadyTyped) {
  VirtualPc machine;
  machine.QueueKeystrokes(Keys(0x1E61, 20));
  uint16_t key = 0;
  ASSERT_TRUE(machine.PeekKeystroke(key));
  EXPECT_EQ(key, 0x1E61);
  // The ring takes fifteen; the rest follow as it drains.
  EXPECT_EQ(machine.KeyboardRing().size(), 15u);
  // Five of the twenty keys are still outside the ring here; they must follow the first fifteen
  // without a gap or a change of order.
  for (uint16_t expected : Keys(0x1E61, 20)) EXPECT_EQ(machine.ReadKeystroke(), expected);
}

TEST(VpcScheduledKeys, AFiveSecondDelayCostsNoRealTimeAndDeliversTheKey) {
  VirtualPc machine;
  machine.ScheduleKey(3000, vpc::keys::Esc);
  uint16_t key = 0;
  // A peek does not move the clock: at time 0 the key due at 3000 stays unseen.
  EXPECT_FALSE(machine.PeekKeystroke(key));
  auto start = std::chrono::steady_clock::now();
  machine.Delay(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(machine.Now(), 5000u);
  ASSERT_TRUE(machine.PeekKeystroke(key));
  EXPECT_EQ(key, vpc::keys::Esc);
  EXPECT_EQ(machine.PendingScheduledKeys(), 0u);
}

TEST(VpcScheduledKeys, WaitingForAKeyMovesTheClockToItsTime) {
  VirtualPc machine;
  // Scheduled out of order on purpose: delivery goes by due time, not by order of the calls.
  machine.ScheduleKey(700, vpc::keys::Enter);
  machine.ScheduleKey(250, vpc::keys::Up);
  EXPECT_EQ(machine.ReadKeystroke(), vpc::keys::Up);
  EXPECT_EQ(machine.Now(), 250u);
  EXPECT_EQ(machine.ReadKeystroke(), vpc::keys::Enter);
  // The second wait ends at 700, not at 250 + 700, because the due time does not shift with
  // earlier reads.
  EXPECT_EQ(machine.Now(), 700u);
}

TEST(VpcScheduledKeys, KeysThatFindTheRingFullWaitForRoom) {
  VirtualPc machine;
  for (uint16_t key : Keys(0x1000, 15)) machine.TypeKey(key);
  machine.ScheduleKey(10, 0x2000);
  machine.AdvanceClock(20);
  // The key was due at 10 and the clock stands at 20, but all fifteen places are taken, so it
  // stays pending rather than being dropped.
  EXPECT_EQ(machine.PendingScheduledKeys(), 1u);
  EXPECT_EQ(machine.ReadKeystroke(), 0x1000);
  EXPECT_EQ(machine.KeyboardRing().back(), 0x2000);
}

// Joins the two BIOS words, low word first in memory. The cast comes before the shift because a
// 16-bit value would be promoted to a signed int, which a shift by 16 can overflow.
uint32_t TimerTicks(VirtualPc& machine) {
  return machine.ReadBiosWord(pc::BiosTimerTicks) |
         static_cast<uint32_t>(machine.ReadBiosWord(pc::BiosTimerTicks + 2)) << 16;
}

TEST(VpcClock, TimerTicksAndTimeOfDayFollowTheVirtualClock) {
  VirtualPc machine;
  machine.SetTimeOfDay({23, 59, 59, 50});
  // 23:59:59.50 plus one second passes midnight and wraps to 0:00:00.50.
  machine.AdvanceClock(1000);
  pc::TimeOfDay time = machine.Time();
  EXPECT_EQ(time.Hour, 0);
  EXPECT_EQ(time.Minute, 0);
  EXPECT_EQ(time.Second, 0);
  EXPECT_EQ(time.Hundredths, 50);
  machine.SetTimeOfDay({1, 0, 0, 0});
  // 3600 * 1193180 / 65536 is 65543.3, cut to 65543. That is more than 16 bits hold (high word 1,
  // low word 7), so both words are tested.
  EXPECT_EQ(TimerTicks(machine), 65543u);  // 3600 s at 18.2065 ticks a second
}

int sourceAsked = 0;
pc::TimeOfDay TenPast() {
  ++sourceAsked;
  return {10, 10, 0, 0};
}

// The source is asked once, when the clock is first read, and gives the
// time of day at that moment, however long the machine ran before.
TEST(VpcClock, TimeOfDaySourceIsAskedAtTheFirstReadOfTheClock) {
  // The counter outlives a test, so it is cleared here for runs repeated in one process.
  sourceAsked = 0;
  VirtualPc byTime;
  byTime.SetTimeOfDaySource(TenPast);
  byTime.AdvanceClock(5000);
  // Reading a BIOS word that has nothing to do with the time must not ask the source.
  byTime.ReadBiosWord(pc::BiosKeyboardHead);
  EXPECT_EQ(sourceAsked, 0);
  EXPECT_EQ(byTime.Time().Minute, 10);
  byTime.AdvanceClock(60000);
  pc::TimeOfDay later = byTime.Time();
  EXPECT_EQ(later.Hour, 10);
  EXPECT_EQ(later.Minute, 11);
  // Zero seconds shows that the 5000 ms before the first read were not added; only the 60000 ms
  // after it count.
  EXPECT_EQ(later.Second, 0);
  EXPECT_EQ(sourceAsked, 1);

  VirtualPc byTicks;
  byTicks.SetTimeOfDaySource(TenPast);
  byTicks.AdvanceClock(5000);
  // Reading the tick count is a first read of the clock too. The product, about 43.7 billion,
  // needs the 64-bit constant.
  EXPECT_EQ(TimerTicks(byTicks), 36600ull * 1193180 / 65536);  // 10:10:00
  EXPECT_EQ(sourceAsked, 2);

  // A time of day set before the first read stands.
  VirtualPc set;
  set.SetTimeOfDaySource(TenPast);
  set.SetTimeOfDay({1, 0, 0, 0});
  EXPECT_EQ(set.Time().Hour, 1);
  EXPECT_EQ(TimerTicks(set), 65543u);
  EXPECT_EQ(sourceAsked, 2);
}

// Stands in for a front end: the machine calls it when it needs a key, lets time pass or peeks,
// and it acts on the machine in return.
class RecordingHost : public vpc::Host {
 public:
  void WaitForKeystroke(VirtualPc& pc) override {
    ++waits;
    pc.TypeKey(vpc::keys::Space);
  }
  void PassTime(VirtualPc& pc, uint16_t milliseconds) override {
    passed += milliseconds;
    // The host has to move the clock itself; with one attached, Delay leaves that to this call.
    pc.AdvanceClock(milliseconds);
  }
  void Poll(VirtualPc&) override { ++polls; }
  int waits = 0, polls = 0;
  uint64_t passed = 0;
};

TEST(VpcHost, TheHostTypesTheKeysAndPassesTheTime) {
  VirtualPc machine;
  RecordingHost host;
  machine.SetHost(&host);
  machine.QueueKeystrokes({vpc::keys::Enter});  // left to the host to deliver
  uint16_t key = 0;
  EXPECT_FALSE(machine.PeekKeystroke(key));
  EXPECT_EQ(host.polls, 1);
  // The read gets the Space typed by WaitForKeystroke, not the queued Enter, which the machine no
  // longer feeds in by itself.
  EXPECT_EQ(machine.ReadKeystroke(), vpc::keys::Space);
  EXPECT_EQ(host.waits, 1);
  machine.Delay(120);
  EXPECT_EQ(host.passed, 120u);
  EXPECT_EQ(machine.Now(), 120u);
}

TEST(VpcKeys, CharactersAndAltLettersMakeUsKeyboardWords) {
  struct Case {
    uint16_t actual, expected;
  };
  // The high byte is the scan code and the low byte the character: 'a' and 'A' share 1Eh. A
  // character without a key, such as 82h, has scan code 0; Alt letters have character 0, whatever
  // their case.
  const Case cases[] = {
      {vpc::keys::ForChar('a'), 0x1E61},  {vpc::keys::ForChar('A'), 0x1E41},
      {vpc::keys::ForChar('1'), 0x0231},  {vpc::keys::ForChar(' '), 0x3920},
      {vpc::keys::ForChar('?'), 0x353F},  {vpc::keys::ForChar('~'), 0x297E},
      {vpc::keys::ForChar('$'), 0x0524},  {vpc::keys::ForChar('z'), 0x2C7A},
      {vpc::keys::ForChar(13), 0x1C0D},   {vpc::keys::ForChar(27), 0x011B},
      {vpc::keys::ForChar(0x82), 0x0082}, {vpc::keys::Alt('R'), 0x1300},
      {vpc::keys::Alt('g'), 0x2200},      {vpc::keys::Alt('B'), 0x3000},
      {vpc::keys::Alt('X'), 0x2D00},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << std::hex << c.expected;
}

}  // namespace
