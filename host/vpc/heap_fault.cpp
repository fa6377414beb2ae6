// Heap fault injection: the nothrow forms of operator new are replaced so
// that requests made while a virtual PC is bound are counted and, once the
// machine's allowance is spent, fail with a null result. The throwing forms
// are left alone.
#include <array>
#include <new>

#include "host/vpc/state.h"

namespace vpc::heap {

namespace {

struct Watch {
  const VirtualPc* machine = nullptr;
  uint64_t requests = 0;
  bool armed = false;
  uint64_t allowed = 0;  // requests that may still succeed while armed
};

// Fixed storage: operator new must not allocate to find its watch.
constexpr size_t MaxMachines = 64;
std::array<Watch, MaxMachines> watches;
size_t liveMachines = 0;

Watch* WatchOf(const VirtualPc* machine) {
  for (Watch& watch : watches)
    if (watch.machine == machine) return &watch;
  return nullptr;
}

// The watch of the bound machine when that is a live virtual PC.
Watch* BoundWatch() {
  if (liveMachines == 0) return nullptr;
  const pc::Machine* bound = &pc::Pc();
  for (Watch& watch : watches)
    if (watch.machine && static_cast<const pc::Machine*>(watch.machine) == bound) return &watch;
  return nullptr;
}

// False when the request has to fail.
bool Admit() {
  Watch* watch = BoundWatch();
  if (!watch) return true;
  ++watch->requests;
  if (!watch->armed) return true;
  if (watch->allowed == 0) return false;
  --watch->allowed;
  return true;
}

}  // namespace

void Register(VirtualPc* machine) {
  if (Watch* free = WatchOf(nullptr)) {
    *free = Watch{machine};
    ++liveMachines;
  }
}

void Unregister(VirtualPc* machine) {
  if (Watch* watch = WatchOf(machine)) {
    *watch = Watch{};
    --liveMachines;
  }
}

void Arm(VirtualPc* machine, std::optional<uint64_t> allowedRequests) {
  Watch* watch = WatchOf(machine);
  if (!watch) return;
  watch->armed = allowedRequests.has_value();
  watch->allowed = allowedRequests.value_or(0);
}

uint64_t Requests(const VirtualPc* machine) {
  const Watch* watch = WatchOf(machine);
  return watch ? watch->requests : 0;
}

}  // namespace vpc::heap

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (!vpc::heap::Admit()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (!vpc::heap::Admit()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
