// The terminal and the signals that end or stop the program. The handlers
// do only what is safe in a signal handler: they write bytes prepared in
// advance (as many as the terminal takes at once, never waiting for it)
// and set terminal modes saved in advance. Every signal whose default
// action ends the process puts the terminal back and is raised again with
// that action, but the SIGXFSZ of a write past the file-size limit, which
// only makes that write fail; SIGTSTP puts the terminal back, stops, and
// takes the terminal again when the program goes on. Normal ends put the
// modes back with RestoreModes.
#pragma once

#include <termios.h>

#include <string>

namespace term::signals {

// Keeps `modes`, those the terminal on `fd` has, as the ones to put back.
void SaveModes(int fd, const termios& modes);
// Puts back the modes SaveModes kept.
void RestoreModes();
// Keeps `modes`, those the program has set on `fd`, for going on after a stop.
void SaveProgramModes(int fd, const termios& modes);
// The bytes that put the screen back, and those that take it again after a
// stop; either may be set again (after a resize) while the handlers are armed.
void SetRestoreBytes(const std::string& bytes);
void SetResumeBytes(const std::string& bytes);
// The file a signal that ends the program removes first: the shell
// function's hand-off file, which that signal leaves the function no time
// to remove. Longer paths are not kept.
void RemoveAtEndingSignal(const std::string& path);
// From now on the handlers look after the terminal. Signals ignored when
// the program started (trap '' HUP, nohup) stay ignored. The handlers of
// the signals a fault of the program raises go in at once; the other
// signals (and SIGWINCH) wait, blocked, for FinishArming.
void Arm();
// Puts in the handlers that Arm left waiting, and watches for changes of
// the terminal's size; a signal that came meanwhile is handled now. The
// front end calls it once the bytes that take the terminal's screen are
// out, or before it waits for input; safe to call more than once.
void FinishArming();
// The terminal was given back: a signal only ends or stops the program.
void Disarm();
// The read end of a pipe that has bytes to read once the terminal's size
// may have changed (SIGWINCH), for a wait on input (poll); -1 before
// FinishArming, or when there is none.
int ResizeWakeFd();
// True once after each change of the terminal's size; empties the pipe.
bool TakeResized();
// True once after the program went on from a stop: the terminal's screen
// must be drawn afresh.
bool TakeContinued();

}  // namespace term::signals
