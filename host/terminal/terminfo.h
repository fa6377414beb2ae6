// The terminal's description (terminfo), kept apart from the rest: the
// terminfo header defines names that clash with the front end's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace terminfo {

enum class SetUpResult { Ready, NotKnown, PrintsOnPaper, NoDatabase };
// Reads the description of terminal `type` on `fd`, without writing
// anything. Its lines and columns stay the description's own: neither the
// environment (LINES, COLUMNS) nor the terminal's size goes into them.
SetUpResult SetUp(const char* type, int fd);

// What a capability is: a flag, a number or a string.
enum class Kind : uint8_t { Flag, Number, String };
// A capability to read: its name, and its place among the standard ones of
// its type (terminfo's order, which the compiled description's format
// fixes), or -1 for an extended name (RGB, kUP5 and the like).
struct Wanted {
  const char* Name;
  Kind Type;
  int Place;
};
// A capability's value as tigetflag, tigetnum or tigetstr gives it: a flag
// 1 or 0, a number (negative: none), in Number (-1, -2 for a name
// terminfo has not got); a string in Text, empty when absent or
// cancelled. Strings stay where the description is, for the program's run.
struct Value {
  int Number = -1;
  std::string_view Text;
};
// The values of the `wanted` capabilities (each name and type once) of the
// description read, into the same places of `values`: a standard one read
// at its place (where the name there is its own; else looked up by name),
// the extended ones found in one pass over the description's extended
// names. Not one look-up for each name, nor the table of every name that
// ncurses builds for the first.
void Read(std::span<const Wanted> wanted, std::span<Value> values);
// A capability's bytes with its padding done, through tputs.
std::string Put(const std::string& capability);
// A parameterised capability filled in and padded; empty when it is empty.
std::string Fill(const std::string& capability, int first, int second = 0, int third = 0);
// The same, where it is known whether the program's own filling takes the
// capability (terminfo::FillingTakes).
std::string Fill(const std::string& capability, bool ownFillingTakes, int first, int second,
                 int third);

}  // namespace terminfo
