// A picture of the virtual PC's text screen as an SVG image: each cell in
// the colours the VGA shows through its DAC registers, line and block
// characters drawn, other characters as text.
#pragma once

#include <string>

namespace vpc {
class VirtualPc;
}

namespace picture {

std::string ScreenSvg(const vpc::VirtualPc& machine);

}  // namespace picture
