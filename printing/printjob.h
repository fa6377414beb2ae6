// The text-file print job: a file printed in pages of 60 lines with a
// header, a footer with the page number and a form feed, while a progress
// window (or, when the printer is not ready, a printer-wait window) covers
// the middle of the screen. Esc cancels.
#pragma once

#include <cstdint>

#include "screen/pstring.h"

namespace printing {

// Prints fileName on the standard printer. False when the printer cannot be
// set up, the file cannot be opened or read, or the printer refuses a line
// while it reports ready (a message box has told the user); true otherwise,
// also when the user cancelled with Esc.
bool PrintTextFile(rt::StrView fileName, rt::StrView headerLine, rt::StrView footerText);

// The same on any printer device: kind StdPrinterKind is the standard
// printer, any other kind the device or file named deviceName.
bool PrintTextFileOn(rt::StrView deviceName, uint8_t kind, rt::StrView fileName,
                     rt::StrView headerLine, rt::StrView footerText);

}  // namespace printing
