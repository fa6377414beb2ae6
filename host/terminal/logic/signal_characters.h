// The terminal's interrupt and suspend characters (stty intr, stty susp:
// Ctrl-C and Ctrl-Z unless the user changed them) do what they do in
// every program: the terminal turns them into SIGINT and SIGTSTP, at any
// moment of the run. Every other character reaches the program as a key,
// the quit character (Ctrl-\) among them.
#pragma once

#include <termios.h>

#include <string>

namespace term {

// The program's raw modes `raw` with the shell's interrupt and suspend
// characters working, where the shell's modes `shell` have them working.
termios WithSignalCharacters(termios raw, const termios& shell);

// How a user types the interrupt character of `modes`, for a message
// ("Ctrl-C"); empty when it does nothing there.
std::string InterruptCharacterName(const termios& modes);

}  // namespace term
