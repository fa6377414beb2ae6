/*
 * Sets the machine's heap failure point and writes out its request count, each only when its
 * environment variable is set.
 */
#include "host/terminal/fault_injection.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/vpc/virtual_pc.h"

namespace term {

void InjectFaults(vpc::VirtualPc& machine) {
  if (const char* after = std::getenv("TOLKAR_TEST_HEAP_FAILS_AFTER"))
    machine.FailHeapAfter(std::strtoull(after, nullptr, 10));
}

void ReportFaults(const vpc::VirtualPc& machine) {
  // An earlier report at that path is overwritten.
  if (const char* path = std::getenv("TOLKAR_TEST_HEAP_REPORT"))
    std::ofstream(path) << machine.HeapRequests() << "\n";
}

}  // namespace term
