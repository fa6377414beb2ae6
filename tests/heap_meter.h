// The bytes the process holds on the heap right now, for tests and fuzz
// targets that check that memory is given back.
#pragma once

#include <cstddef>

namespace testing_support {

size_t LiveHeapBytes();

}  // namespace testing_support
