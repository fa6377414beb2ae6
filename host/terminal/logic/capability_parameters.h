// A parameterised capability filled in without the terminfo library: the
// parameter language's common part (what moves, colours and repeats use),
// worked out in some hundred instructions where tiparm takes thousands.
#pragma once

#include <string>
#include <string_view>

namespace terminfo {

// Appends `capability` with the parameters p1 to p3 filled in; false (and
// `out` as it was) for whatever it does not take as tiparm does: a string
// with %s, %l, variables, printf flags and widths or p4 to p9 anywhere (run
// or not), %c of a byte 0, a division by 0, a stack that runs short, %i
// twice, more than 128 bytes filled, or a malformed string. Padding
// ($<...>) stays as it is.
bool FillParameters(std::string_view capability, int first, int second, int third,
                    std::string& out);
// The part of that which depends on the string alone, to be asked once per
// capability: whether every code of it, run or not, is one FillParameters
// takes, and a %p among them.
bool FillingTakes(std::string_view capability);
// FillParameters of a capability that FillingTakes.
bool FillTaken(std::string_view capability, int first, int second, int third, std::string& out);

}  // namespace terminfo
