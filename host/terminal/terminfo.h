// The terminal's description (terminfo), kept apart from the rest: the
// terminfo header defines names that clash with the front end's.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace terminfo {

enum class SetUpResult { Ready, NotKnown, PrintsOnPaper, NoDatabase };
// Reads the description of terminal `type` on `fd`, without writing anything.
SetUpResult SetUp(const char* type, int fd);

// A capability of the description read; empty, false or negative when it
// has none.
std::string String(const char* name);
bool Flag(const char* name);
int Number(const char* name);
// The extended string capabilities (kUP5 and the like) of the description
// read, by name, found in one pass over them: String looks for every such
// name through them all.
using ExtendedStrings = std::unordered_map<std::string_view, const char*>;
ExtendedStrings ExtendedStringsRead();
// A capability's bytes with its padding done, through tputs.
std::string Put(const std::string& capability);
// A parameterised capability filled in and padded; empty when it is empty.
std::string Fill(const std::string& capability, int first, int second = 0, int third = 0);

}  // namespace terminfo
