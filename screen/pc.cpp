/*
 * BindMachine must run before Pc(), which dereferences the stored pointer.
 */
#include "screen/pc.h"

namespace pc {

namespace {
Machine* boundMachine = nullptr;
}

Machine& Pc() { return *boundMachine; }

void BindMachine(Machine* machine) { boundMachine = machine; }

}  // namespace pc
