#include "host/terminal/terminfo.h"

// curses.h for use_env alone; nothing of curses draws.
#include <curses.h>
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
  // The size is read from the terminal when it is needed, and LINES and
  // COLUMNS do not count: setupterm need not look at either.
  use_env(FALSE);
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

std::string_view String(const char* name) {
  const char* value = tigetstr(name);
  return Present(value) ? value : std::string_view();
}

int ExtendedStringCount() { return cur_term == nullptr ? 0 : cur_term->type.ext_Strings; }

ExtendedString ExtendedStringAt(int index) {
  // Read only, as the header allows: the extended strings follow the
  // standard ones, and their names those of the extended flags and numbers.
  const TERMTYPE& entry = cur_term->type;
  const char* value = entry.Strings[entry.num_Strings - entry.ext_Strings + index];
  return {entry.ext_Names[entry.ext_Booleans + entry.ext_Numbers + index],
          Present(value) ? value : std::string_view()};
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
