// The bytes the process holds on the heap right now, for tests and fuzz
// targets that check that memory is given back.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLKAR_HEAP_METER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOLKAR_HEAP_METER_ASAN 1
#endif

#ifdef TOLKAR_HEAP_METER_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace testing_support {

inline size_t LiveHeapBytes() {
#ifdef TOLKAR_HEAP_METER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace testing_support
