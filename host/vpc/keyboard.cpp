// The virtual PC's keyboard: the BIOS ring in the data area and the
// keystrokes that tests and front ends feed into it.
#include <algorithm>

#include "host/vpc/state.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace {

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
  VirtualPc::State& state;

  uint16_t Head() { Repair(); return state.Word(pc::BiosKeyboardHead); }
  uint16_t Tail() { Repair(); return state.Word(pc::BiosKeyboardTail); }
  bool Empty() { return Head() == Tail(); }
  bool Full() { return NextSlot(Tail()) == Head(); }

  bool Put(uint16_t keystroke) {
    uint16_t tail = Tail();
    uint16_t next = NextSlot(tail);
    if (next == Head()) return false;
    state.SetWord(tail, keystroke);
    state.SetWord(pc::BiosKeyboardTail, next);
    return true;
  }

  uint16_t Front() { return state.Word(Head()); }

  uint16_t Take() {
    uint16_t head = Head();
    uint16_t keystroke = state.Word(head);
    state.SetWord(pc::BiosKeyboardHead, NextSlot(head));
    return keystroke;
  }

  void Repair() {
    if (ValidSlot(state.Word(pc::BiosKeyboardHead)) && ValidSlot(state.Word(pc::BiosKeyboardTail)))
      return;
    state.SetWord(pc::BiosKeyboardHead, pc::BiosKeyboardRingFirst);
    state.SetWord(pc::BiosKeyboardTail, pc::BiosKeyboardRingFirst);
  }
};

}  // namespace

bool VirtualPc::TypeKey(uint16_t keystroke) { return Ring{*state_}.Put(keystroke); }

void VirtualPc::ScheduleKey(uint64_t atMs, uint16_t keystroke) {
  state_->scheduled.emplace(atMs, keystroke);
  FeedDueKeys();
}

void VirtualPc::QueueKeystrokes(const std::vector<uint16_t>& keystrokes) {
  auto& queued = state_->queued;
  queued.erase(queued.begin(), queued.begin() + static_cast<long>(state_->queuedNext));
  state_->queuedNext = 0;
  queued.insert(queued.end(), keystrokes.begin(), keystrokes.end());
}

std::vector<uint16_t> VirtualPc::KeyboardRing() const {
  Ring ring{*state_};
  std::vector<uint16_t> keys;
  for (uint16_t slot = ring.Head(); slot != ring.Tail(); slot = NextSlot(slot))
    keys.push_back(state_->Word(slot));
  return keys;
}

size_t VirtualPc::PendingScheduledKeys() const { return state_->scheduled.size(); }

size_t VirtualPc::PendingQueuedKeys() const {
  return state_->queued.size() - state_->queuedNext;
}

void VirtualPc::FeedDueKeys() {
  Ring ring{*state_};
  auto& scheduled = state_->scheduled;
  while (!scheduled.empty() && scheduled.begin()->first <= state_->nowMs && !ring.Full()) {
    ring.Put(scheduled.begin()->second);
    scheduled.erase(scheduled.begin());
  }
}

void VirtualPc::FeedQueuedKeys(size_t count) {
  Ring ring{*state_};
  for (; count > 0 && PendingQueuedKeys() > 0 && !ring.Full(); --count)
    ring.Put(state_->queued[state_->queuedNext++]);
}

uint16_t VirtualPc::ReadKeystroke() {
  Ring ring{*state_};
  FeedDueKeys();
  while (ring.Empty()) {
    if (state_->host) {
      state_->host->WaitForKeystroke(*this);
    } else if (PendingQueuedKeys() > 0) {
      FeedQueuedKeys(1);
    } else if (!state_->scheduled.empty()) {
      uint64_t due = state_->scheduled.begin()->first;
      AdvanceClock(due > state_->nowMs ? due - state_->nowMs : 0);
    } else {
      throw KeyboardStarved{};
    }
  }
  uint16_t keystroke = ring.Take();
  FeedDueKeys();
  return keystroke;
}

bool VirtualPc::PeekKeystroke(uint16_t& keystroke) {
  Ring ring{*state_};
  if (state_->host) state_->host->Poll(*this);
  FeedDueKeys();
  if (!state_->host) FeedQueuedKeys(PendingQueuedKeys());
  if (ring.Empty()) return false;
  keystroke = ring.Front();
  return true;
}

}  // namespace vpc
