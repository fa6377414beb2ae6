// Heap fault injection: the nothrow forms of operator new are replaced so
// that requests made while RunOn runs a virtual PC are counted and, once the
// machine's allowance is spent, fail with a null result. The throwing forms
// are left alone.
#include <new>

#include "host/vpc/state.h"

namespace vpc::heap {

namespace {

// The watch of the machine that RunOn has bound (pc::Pc() cannot tell
// whether any machine is bound).
Watch* boundWatch = nullptr;

}  // namespace

bool Admit() {
  Watch* watch = boundWatch;
  if (!watch) return true;
  ++watch->Requests;
  if (!watch->Allowed) return true;
  if (*watch->Allowed > 0) {
    --*watch->Allowed;
    return true;
  }
  if (watch->Failures == 0) {
    watch->Allowed.reset();
    return true;
  }
  --watch->Failures;
  return false;
}

void Bind(Watch* watch) { boundWatch = watch; }

void Forget(const Watch* watch) {
  if (boundWatch == watch) boundWatch = nullptr;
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
