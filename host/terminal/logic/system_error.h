// The system's text for an error number, in the user's language.
#pragma once

#include <string>

namespace term {

// strerror's text. The user's locale is loaded on the first call: nothing
// else depends on it, and loading it is files to read, which a start that
// needs no message does without.
std::string SystemErrorText(int error);

}  // namespace term
