// Message boxes, the box drawer, the warning beep, cursor styles and
// upper-casing.
#pragma once

#include <cstdint>

#include "screen/pstring.h"
#include "screen/scrkit.h"

namespace console {

constexpr kit::FrameSet DoubleFrameSet = {{201, 200, 187, 188, 205, 205, 186, 186}};

void MessageBox(rt::StrView line1, rt::StrView line2, uint8_t attr, bool waitForKey);
void DrawBox(rt::StrView header, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
             uint8_t interiorAttr, uint8_t headerAttr, uint8_t frameAttr, uint8_t shadowAttr,
             uint8_t inset, bool framed);
// Waiting box for a file that is missing or damaged; takes the pending
// file result first.
void FileErrorBox(rt::StrView fileName);
void Beep();
// 0 lower half block, 1 underline, 2 hidden; any other value does nothing.
void SetCursorStyle(uint8_t style);
rt::String UpperCase(rt::StrView s);
// Reports a command parameter that the program does not recognise, in a
// waiting box, and ends the program: the error exit of the main line's
// dispatch and of the colour parameters.
[[noreturn]] void ReportBadParameter(rt::StrView param);

}  // namespace console
