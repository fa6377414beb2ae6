// The virtual PC's keyboard: the BIOS ring in the data area and the
// keystrokes that tests and front ends feed into it.
#include <algorithm>

#include "host/vpc/state.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace {

// A slot is a two-byte word, so an offset counts only when it lies in the ring, last slot
// included, and an even distance from the first.
bool ValidSlot(uint16_t offset) {
  return offset >= pc::BiosKeyboardRingFirst && offset <= pc::BiosKeyboardRingLast &&
         (offset - pc::BiosKeyboardRingFirst) % 2 == 0;
}

uint16_t NextSlot(uint16_t offset) {
  return offset == pc::BiosKeyboardRingLast ? pc::BiosKeyboardRingFirst
                                            : static_cast<uint16_t>(offset + 2);
}

// The ring's head and tail; a pointer that the program has bent outside the
// ring empties it, as a BIOS that validates its pointers would.
struct Ring {
  VirtualPc::State& Machine;

  // Head and Tail repair the ring before each read, so no caller works from a pointer outside it.
  uint16_t Head() {
    Repair();
    return Machine.Word(pc::BiosKeyboardHead);
  }
  uint16_t Tail() {
    Repair();
    return Machine.Word(pc::BiosKeyboardTail);
  }
  bool Empty() { return Head() == Tail(); }
  // Equal pointers mean empty, so one slot stays unused: the ring is full when one more step of
  // the tail would meet the head.
  bool Full() { return NextSlot(Tail()) == Head(); }

  bool Put(uint16_t keystroke) {
    uint16_t tail = Tail();
    uint16_t next = NextSlot(tail);
    if (next == Head()) return false;
    Machine.SetWord(tail, keystroke);
    Machine.SetWord(pc::BiosKeyboardTail, next);
    return true;
  }

  uint16_t Front() { return Machine.Word(Head()); }

  // Does not check for an empty ring. The caller must, or the head would step past the tail and
  // stale words would count as keys.
  uint16_t Take() {
    uint16_t head = Head();
    uint16_t keystroke = Machine.Word(head);
    Machine.SetWord(pc::BiosKeyboardHead, NextSlot(head));
    return keystroke;
  }

  // One bad pointer resets both, which drops whatever keys the ring held.
  void Repair() {
    if (ValidSlot(Machine.Word(pc::BiosKeyboardHead)) &&
        ValidSlot(Machine.Word(pc::BiosKeyboardTail)))
      return;
    Machine.SetWord(pc::BiosKeyboardHead, pc::BiosKeyboardRingFirst);
    Machine.SetWord(pc::BiosKeyboardTail, pc::BiosKeyboardRingFirst);
  }
};

}  // namespace

bool VirtualPc::TypeKey(uint16_t keystroke) { return Ring{*state_}.Put(keystroke); }

void VirtualPc::ScheduleKey(uint64_t atMs, uint16_t keystroke) {
  state_->Scheduled.emplace(atMs, keystroke);
  // A key whose time has already come goes into the ring at once if there is room.
  FeedDueKeys();
}

void VirtualPc::QueueKeystrokes(const std::vector<uint16_t>& keystrokes) {
  auto& queued = state_->Queued;
  // Drops the keys already fed before adding new ones: with 5 queued and QueuedNext at 3, the last
  // 2 stay in front and the index returns to 0.
  queued.erase(queued.begin(), queued.begin() + static_cast<long>(state_->QueuedNext));
  state_->QueuedNext = 0;
  queued.insert(queued.end(), keystrokes.begin(), keystrokes.end());
}

std::vector<uint16_t> VirtualPc::KeyboardRing() const {
  Ring ring{*state_};
  std::vector<uint16_t> keys;
  for (uint16_t slot = ring.Head(); slot != ring.Tail(); slot = NextSlot(slot))
    keys.push_back(state_->Word(slot));
  return keys;
}

size_t VirtualPc::PendingScheduledKeys() const { return state_->Scheduled.size(); }

size_t VirtualPc::PendingQueuedKeys() const { return state_->Queued.size() - state_->QueuedNext; }

// Due keys that find the ring full stay scheduled, and a later call feeds them.
void VirtualPc::FeedDueKeys() {
  Ring ring{*state_};
  auto& scheduled = state_->Scheduled;
  while (!scheduled.empty() && scheduled.begin()->first <= state_->NowMs && !ring.Full()) {
    ring.Put(scheduled.begin()->second);
    scheduled.erase(scheduled.begin());
  }
}

void VirtualPc::FeedQueuedKeys(size_t count) {
  Ring ring{*state_};
  for (; count > 0 && PendingQueuedKeys() > 0 && !ring.Full(); --count)
    ring.Put(state_->Queued[state_->QueuedNext++]);
}

// One step of waiting, which need not bring a key, so ReadKeystroke calls it in a loop. An outside
// host comes first, then one queued key, then the clock's move to the earliest scheduled key. With
// none of these no key could come, so it throws instead of looping without end.
void VirtualPc::WaitOnce(void (Host::*outsideWait)(VirtualPc&)) {
  if (state_->Outside) {
    (state_->Outside->*outsideWait)(*this);
  } else if (PendingQueuedKeys() > 0) {
    FeedQueuedKeys(1);
  } else if (!state_->Scheduled.empty()) {
    uint64_t due = state_->Scheduled.begin()->first;
    // With a key due at 500 and the clock at 300 this advances 200. A key already due gives 0,
    // where the unsigned subtraction would wrap.
    AdvanceClock(due > state_->NowMs ? due - state_->NowMs : 0);
  } else {
    throw KeyboardStarved{};
  }
}

uint16_t VirtualPc::ReadKeystroke() {
  Ring ring{*state_};
  FeedDueKeys();
  while (ring.Empty()) WaitOnce(&Host::WaitForKeystroke);
  uint16_t keystroke = ring.Take();
  // The key just taken freed a slot, which a due key held back by a full ring can now fill.
  FeedDueKeys();
  return keystroke;
}

// Leaves the key in the ring for ReadKeystroke, and leaves `keystroke` untouched when there is
// none. It never waits through WaitOnce, so without an outside host it feeds in as many queued
// keys as fit.
bool VirtualPc::PeekKeystroke(uint16_t& keystroke) {
  Ring ring{*state_};
  if (state_->Outside) state_->Outside->Poll(*this);
  FeedDueKeys();
  if (!state_->Outside) FeedQueuedKeys(PendingQueuedKeys());
  if (ring.Empty()) return false;
  keystroke = ring.Front();
  return true;
}

}  // namespace vpc
