#include "host/terminal/terminfo.h"

#include <term.h>

namespace terminfo {
namespace {

// tputs hands its bytes to a function; this is where they go.
std::string* tputsTarget = nullptr;

int CollectByte(int ch) {
  tputsTarget->push_back(static_cast<char>(ch));
  return ch;
}

}  // namespace

SetUpResult SetUp(const char* type, int fd) {
  int error = 0;
  if (setupterm(type, fd, &error) == 0) return SetUpResult::Ready;
  if (error == 1) return SetUpResult::PrintsOnPaper;
  if (error == -1) return SetUpResult::NoDatabase;
  return SetUpResult::NotKnown;
}

namespace {

bool Present(const char* value) {
  // Absent, or cancelled (-1) by a later part of the description.
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

std::string String(const char* name) {
  const char* value = tigetstr(name);
  return Present(value) ? value : std::string();
}

ExtendedStrings ExtendedStringsRead() {
  ExtendedStrings strings;
  if (cur_term == nullptr) return strings;
  // Read only, as the header allows: the extended strings follow the
  // standard ones, and their names those of the extended flags and numbers.
  const TERMTYPE& entry = cur_term->type;
  const int firstExtended = entry.num_Strings - entry.ext_Strings;
  const int firstName = entry.ext_Booleans + entry.ext_Numbers;
  strings.reserve(entry.ext_Strings);
  for (int index = 0; index < entry.ext_Strings; ++index) {
    const char* value = entry.Strings[firstExtended + index];
    if (Present(value)) strings.emplace(entry.ext_Names[firstName + index], value);
  }
  return strings;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

int Number(const char* name) { return tigetnum(name); }

std::string Put(const std::string& capability) {
  if (capability.empty()) return {};
  // tputs changes nothing but the padding ($<...>).
  if (capability.find("$<") == std::string::npos) return capability;
  std::string out;
  tputsTarget = &out;
  tputs(capability.c_str(), 1, CollectByte);
  tputsTarget = nullptr;
  return out;
}

std::string Fill(const std::string& capability, int first, int second, int third) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), first, second, third);
  return filled == nullptr ? std::string() : Put(filled);
}

}  // namespace terminfo
