#include "console/identity.h"

namespace console {

ProgramIdentity Program;

}  // namespace console
