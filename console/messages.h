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
enum CursorStyle : uint8_t { HalfBlockCursor = 0, UnderlineCursor = 1, HiddenCursor = 2 };
// Takes a CursorStyle; any other value does nothing.
void SetCursorStyle(uint8_t style);

// The two error styles: white on red on colour displays; on monochrome ones
// reverse video for the boxes that stop the program or refuse a menu, plain
// text for the file, screen and printer failures.
inline uint8_t ErrorAttr() { return kit::PickColour(0x4F, 0x70); }
inline uint8_t PlainErrorAttr() { return kit::PickColour(0x4F, 0x07); }
rt::String UpperCase(rt::StrView s);
// Reports a command parameter that the program does not recognise, in a
// waiting box, and ends the program: the error exit of the main line's
// dispatch and of the colour parameters.
[[noreturn]] void ReportBadParameter(rt::StrView param);

}  // namespace console
