// TOLKAR.COM: the program on the real DOS PC.
#include "host/dos/dos_machine.h"
#include "host/dos/near_heap.h"
#include "screen/pc.h"
#include "shell/program.h"

namespace {
constinit dos::DosMachine machine;
}

// Called by the start-up code (host/dos/start.S).
extern "C" [[noreturn]] void ComMain() {
  dos::StartNearHeap();
  machine.Start();
  pc::BindMachine(&machine);
  shell::ProgramEntry();
}
