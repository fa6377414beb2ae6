/*
 * Supplies command-line parameters, program shutdown, the heap-failure policy, directory calls and
 * pseudo-random numbers on top of the bound machine. StartRunTime resets the shared state:
 * shutdown chain, heap flag and seed. Run-time errors, and failed heap requests while the flag is
 * off, end in Halt, which runs the chain before terminating.
 */
#include "screen/runtime.h"

#include "screen/pc.h"

namespace rt {

ShutdownStep ShutdownChain = nullptr;

namespace {

bool nullOnHeapFailure = false;
uint32_t RandSeed = 0;  // the pseudo-random generator's state

constexpr uint8_t TailCapacity = 128;

bool IsSeparator(char ch) { return ch == ' ' || ch == '\t'; }

// The command tail and where parameter `index` (1-based) starts in it.
struct CommandTail {
  // Must stay declared before length: members initialise in this order, so text is zeroed before
  // the machine fills it.
  char text[TailCapacity];
  uint8_t length;

  CommandTail() : text{}, length(pc::Pc().CommandTail(text, TailCapacity)) {}

  // Finds parameter `index`: its start and length; false past the last.
  bool Find(uint16_t index, uint8_t& start, uint8_t& count) const {
    uint8_t pos = 0;
    // For the tail " a  bc", index 2 gives start 4 and count 2; index 0 matches nothing and gives
    // false.
    for (uint16_t n = 1;; ++n) {
      while (pos < length && IsSeparator(text[pos])) ++pos;
      if (pos >= length) return false;
      uint8_t begin = pos;
      while (pos < length && !IsSeparator(text[pos])) ++pos;
      if (n == index) {
        start = begin;
        count = static_cast<uint8_t>(pos - begin);
        return true;
      }
    }
  }
};

}  // namespace

void StartRunTime() {
  ShutdownChain = nullptr;
  nullOnHeapFailure = false;
  RandSeed = 0;
}

uint16_t ParamCount() {
  CommandTail tail;
  uint16_t count = 0;
  uint8_t start = 0, length = 0;
  while (tail.Find(static_cast<uint16_t>(count + 1), start, length)) ++count;
  return count;
}

String ParamStr(uint16_t index) {
  String result;
  if (index == 0) {
    result.SetLength(pc::Pc().ProgramPath(result.Buffer(), String::MaxLength));
    return result;
  }
  CommandTail tail;
  uint8_t start = 0, length = 0;
  if (tail.Find(index, start, length)) result = StrView(tail.text + start, length);
  return result;
}

void Halt(uint8_t exitCode) {
  while (ShutdownChain != nullptr) {
    ShutdownStep step = ShutdownChain;
    // Cleared before the call, so a step can install the next one, and a step that halts again is
    // not rerun.
    ShutdownChain = nullptr;
    step();
  }
  pc::Pc().Terminate(exitCode);
  __builtin_unreachable();  // Terminate does not return
}

// The program's only exit code is 0, after a run-time failure too.
void RunError(uint8_t) { Halt(0); }

void SetNullOnHeapFailure(bool on) { nullOnHeapFailure = on; }

bool NullOnHeapFailure() { return nullOnHeapFailure; }

bool RequestMet(bool met) {
  // With the flag off a failed request never returns; with it on the caller gets false.
  if (!met && !nullOnHeapFailure) RunError(HeapOverflowError);
  return met;
}

void* CheckedBlock(void* block) {
  RequestMet(block != nullptr);
  return block;
}

void SelectDrive(uint8_t drive) { pc::Pc().SelectDrive(drive); }

uint16_t ChangeDirectory(StrView path) { return pc::Pc().ChangeDirectory(String(path).CStr()); }

String CurrentPath() {
  pc::Machine& m = pc::Pc();
  char directory[65] = {};
  String path;
  path.Append(static_cast<char>('A' + m.CurrentDrive())).Append(':');
  // At the root, or on an error, only the drive remains, such as "C:".
  if (m.CurrentDirectory(0, directory) == 0 && directory[0] != '\0')
    path.Append('\\').Append(StrView(directory));
  return path;
}

void Randomize() {
  pc::TimeOfDay t = pc::Pc().Time();
  RandSeed = static_cast<uint32_t>(t.Hour) << 24 | static_cast<uint32_t>(t.Minute) << 16 |
             static_cast<uint32_t>(t.Second) << 8 | t.Hundredths;
}

uint16_t Random(uint16_t range) {
  // Linear congruential generator; the high half of the seed is the value.
  RandSeed = RandSeed * 134775813u + 1u;
  // Scales to 0 to range - 1: a high half of 32768 with range 10 gives 327680 >> 16 = 5; range 0
  // gives 0.
  return static_cast<uint16_t>((static_cast<uint32_t>(RandSeed >> 16) * range) >> 16);
}

}  // namespace rt
