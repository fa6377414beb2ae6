#include "tests/heap_meter.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLKAR_HEAP_METER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLKAR_HEAP_METER_ASAN 1
#endif

#ifdef TOLKAR_HEAP_METER_ASAN

#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// g++ ships no header for the allocator's interface; its run time has the call.
#include <cstddef>
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testing_support {

size_t LiveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }

}  // namespace testing_support

#else

// Without the sanitizer's allocator, the process's operator new and delete
// count what they hand out (the C library's own figures count blocks held
// in its caches as in use).
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> liveBytes{0};

void* Allocate(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += malloc_usable_size(block);
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }

namespace testing_support {

size_t LiveHeapBytes() { return liveBytes; }

}  // namespace testing_support

#endif
