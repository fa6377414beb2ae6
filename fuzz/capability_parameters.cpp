// The program's own filling of a capability's parameters against the
// terminfo library's: whatever string it takes, it must fill as tiparm does.
//
// The first twelve bytes are the parameters p1 to p3 (four bytes each,
// short inputs padded with zeros); the rest is the capability. The library
// keeps each string it fills: the target's memory grows with the run.
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/check.h"
#include "host/terminal/logic/capability_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t parameters[3] = {};
  const size_t head = std::min(size, sizeof parameters);
  std::memcpy(parameters, data, head);
  const std::string capability(reinterpret_cast<const char*>(data) + head, size - head);
  // The library's strings end at a NUL.
  if (capability.find('\0') != std::string::npos) return 0;
  std::string filled;
  if (!terminfo::FillParameters(capability, parameters[0], parameters[1], parameters[2], filled))
    return 0;
  const char* expected = tiparm(capability.c_str(), parameters[0], parameters[1], parameters[2]);
  FUZZ_CHECK(expected != nullptr);
  FUZZ_CHECK(filled == expected);
  return 0;
}
