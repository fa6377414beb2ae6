/*
 * Asks ncurses directly about terminal descriptions, so that another reader's values can be
 * checked against its answers. One table of ncurses' standard names serves both the search for a
 * name's place and the listing of capabilities. Extended names and look-ups by name depend on
 * cur_term, so a description has to be set up before them and released before the next one.
 */
#include "tests/terminfo_reference.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace terminfo_reference {
namespace {

using terminfo::Kind;

struct Standard {
  Kind Type;
  NCURSES_CONST char* const* Names;
  int Count;
};
const Standard StandardNames[] = {{Kind::Flag, boolnames, BOOLCOUNT},
                                  {Kind::Number, numnames, NUMCOUNT},
                                  {Kind::String, strnames, STRCOUNT}};

}  // namespace

int StandardPlace(Kind type, const char* name) {
  for (const Standard& standard : StandardNames) {
    if (standard.Type != type) continue;
    for (int at = 0; at < standard.Count; ++at)
      if (std::strcmp(name, standard.Names[at]) == 0) return at;
  }
  return -1;
}

std::vector<terminfo::Wanted> EveryCapability() {
  std::vector<terminfo::Wanted> wanted;
  for (const Standard& standard : StandardNames)
    for (int at = 0; at < standard.Count; ++at)
      wanted.push_back({standard.Names[at], standard.Type, at});
  const TERMTYPE& entry = cur_term->type;
  const std::pair<Kind, int> extended[] = {{Kind::Flag, entry.ext_Booleans},
                                           {Kind::Number, entry.ext_Numbers},
                                           {Kind::String, entry.ext_Strings}};
  // ext_Names holds the flags' names, then the numbers', then the strings', so this offset grows
  // by each count: with 2 flags and 3 numbers, the first string's name is at 5. These pointers
  // belong to the description and must not be used after Forget.
  int name = 0;
  for (const auto& [type, count] : extended) {
    for (int at = 0; at < count; ++at) wanted.push_back({entry.ext_Names[name + at], type, -1});
    name += count;
  }
  return wanted;
}

terminfo::Value ByName(const terminfo::Wanted& wanted) {
  switch (wanted.Type) {
    case Kind::Flag: return {tigetflag(wanted.Name), {}};
    case Kind::Number: return {tigetnum(wanted.Name), {}};
    case Kind::String: break;
  }
  const char* text = tigetstr(wanted.Name);
  // tigetstr gives null for an absent string and -1 for a name that is no string capability; both
  // become an empty text.
  if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {-1, {}};
  return {-1, text};
}

int StandardNumbers() { return NUMCOUNT; }

std::string Filled(const std::string& capability, int first, int second, int third) {
  const char* filled = tiparm(capability.c_str(), first, second, third);
  return filled == nullptr ? std::string() : std::string(filled);
}

void Forget() { del_curterm(cur_term); }

}  // namespace terminfo_reference
