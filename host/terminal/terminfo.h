// The terminal's description (terminfo), kept apart from the rest: the
// terminfo header defines names that clash with the front end's.
#pragma once

#include <string>
#include <string_view>

namespace terminfo {

enum class SetUpResult { Ready, NotKnown, PrintsOnPaper, NoDatabase };
// Reads the description of terminal `type` on `fd`, without writing
// anything. Its lines and columns stay the description's own: neither the
// environment (LINES, COLUMNS) nor the terminal's size goes into them.
SetUpResult SetUp(const char* type, int fd);

// A capability of the description read; empty, false or negative when it
// has none. The strings stay where the description is, for the program's run.
std::string_view String(const char* name);
bool Flag(const char* name);
int Number(const char* name);
// The extended string capabilities (kUP5 and the like) of the description
// read, one by one, to be gone through once: String looks for each such
// name through them all.
struct ExtendedString {
  const char* Name;
  std::string_view Value;  // empty when absent or cancelled
};
int ExtendedStringCount();
ExtendedString ExtendedStringAt(int index);
// A capability's bytes with its padding done, through tputs.
std::string Put(const std::string& capability);
// A parameterised capability filled in and padded; empty when it is empty.
std::string Fill(const std::string& capability, int first, int second = 0, int third = 0);

}  // namespace terminfo
