// Faults for the real-terminal tests, in the test build of the program
// (tolkar_faults) only: heap requests that fail from a count on, set from
// the environment, and the count of requests a run made.
#pragma once

namespace vpc {
class VirtualPc;
}

namespace term {

// TOLKAR_TEST_HEAP_FAILS_AFTER=N: every heap request after the first N fails.
void InjectFaults(vpc::VirtualPc& machine);
// TOLKAR_TEST_HEAP_REPORT=path: the run's number of heap requests goes there.
void ReportFaults(const vpc::VirtualPc& machine);

}  // namespace term
