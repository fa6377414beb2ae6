// Select Graphic Rendition sequences (ESC [ numbers m), the codes that
// set a terminal's style.
#pragma once

#include <string>
#include <string_view>

namespace term {

// `sequences` with the SGR sequences that end it (two or more, and
// nothing else after them) joined into one: the same settings in fewer
// bytes. What comes before them (a character set choice) stays.
std::string WithJoinedSgr(std::string_view sequences);
// The same, in place.
void JoinSgr(std::string& codes);

}  // namespace term
