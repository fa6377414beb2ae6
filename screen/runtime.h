// Run-time services over the PC: command parameters, ending the program
// with its shutdown chain, heap requests and the pseudo-random generator.
#pragma once

#include <cstdint>
#include <new>

#include "screen/pstring.h"

namespace rt {

// Resets the run time's own state for a fresh program start.
void StartRunTime();

// Command parameters: the command tail split at blanks and tabs.
uint16_t ParamCount();
// Parameter index (1-based); 0 gives the full path of the program's own
// executable file. An index past the last gives an empty string.
String ParamStr(uint16_t index);

// The shutdown chain: a step registers itself by remembering the current
// head and making itself the head; when it runs it first puts the remembered
// head back. Halt runs the head until the chain is empty.
using ShutdownStep = void (*)();
extern ShutdownStep ShutdownChain;

// Ends the program: runs the shutdown chain, then terminates with exitCode.
[[noreturn]] void Halt(uint8_t exitCode);

// A fatal run-time failure (errorCode says which): ends the program, with
// its shutdown chain, and exit code 0 like every other end of the program.
constexpr uint8_t HeapOverflowError = 203;
[[noreturn]] void RunError(uint8_t errorCode);

// Heap requests. Until NullOnHeapFailure is switched on, a request that
// cannot be met is a fatal run-time failure; afterwards it yields null and
// every caller checks.
void SetNullOnHeapFailure(bool on);
bool NullOnHeapFailure();
// Applies the rule above to the outcome of a request.
bool RequestMet(bool met);
// Applies the rule above to the result of a nothrow request.
void* CheckedBlock(void* block);

template <typename T>
T* New() {
  return static_cast<T*>(CheckedBlock(new (std::nothrow) T()));
}

// The current drive (0 = A:) and a drive's current directory; a path that
// begins with a drive letter and a colon sets that drive's directory.
// ChangeDirectory gives 0 or the DOS error code.
void SelectDrive(uint8_t drive);
uint16_t ChangeDirectory(StrView path);
// The current drive with its current directory: "C:" at the root, "C:\WORK"
// elsewhere (as DOS gives the directory; the root when DOS gives none).
String CurrentPath();

// The pseudo-random generator.
void Randomize();                 // seeds it from the time of day
uint16_t Random(uint16_t range);  // 0 to range - 1 (0 when range is 0)

}  // namespace rt
