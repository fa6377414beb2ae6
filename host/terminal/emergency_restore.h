// Putting the terminal back when a signal ends the program. The handler
// does only what is safe in a signal handler: it writes bytes prepared in
// advance, sets the terminal modes saved at the start, and raises the
// signal again with its default action. Normal ends use curses' endwin.
#pragma once

#include <string>

namespace term::emergency {

// Notes which of the signals that end a program were ignored when it
// started (trap '' HUP, nohup): those stay ignored. Call before the
// terminal library installs handlers of its own.
void NoteInheritedSignals();
// Keeps the modes of the terminal on `fd` as the ones to put back.
void SaveModes(int fd);
// The bytes that put the screen back; may be called again (after a resize)
// while the handlers are armed.
void SetRestoreBytes(const std::string& bytes);
// From now on a signal puts the terminal back before it ends the program.
void Arm();
// The terminal was given back: a signal only ends the program.
void Disarm();

}  // namespace term::emergency
