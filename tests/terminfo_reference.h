// What ncurses itself tells of the description set up, for checking the
// front end's reading against (apart: the terminfo header clashes with the
// front end's names).
#pragma once

#include <string>
#include <vector>

#include "host/terminal/terminfo.h"

namespace terminfo_reference {

// The place of `name` among terminfo's standard capabilities of `type`;
// -1 where it is none of them.
int StandardPlace(terminfo::Kind type, const char* name);
// Every capability of the description set up: the standard ones at their
// places, the extended ones (place -1).
std::vector<terminfo::Wanted> EveryCapability();
// What tigetflag, tigetnum or tigetstr gives for the name.
terminfo::Value ByName(const terminfo::Wanted& wanted);
// The number of standard numbers.
int StandardNumbers();
// tiparm's own filling of a capability of number parameters (as given
// `first`, `second` and `third`); empty where it gives none.
std::string Filled(const std::string& capability, int first, int second, int third);
// Lets the description set up go.
void Forget();

}  // namespace terminfo_reference
