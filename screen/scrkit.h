// The screen and keyboard kit: direct text-screen output, cursor, window,
// keystrokes, delays and the speaker, over the PC's video memory and its
// BIOS services.
//
// Coordinates are 1-based, column first; rectangles are left, top, right,
// bottom, inclusive. Output is clipped to the screen.
#pragma once

#include <cstdint>

#include "screen/pc.h"
#include "screen/pstring.h"

namespace kit {

using rt::StrView;

enum class Adapter : uint8_t { Mda, Cga, Ega, Mcga, Vga };

// Eight frame characters: top-left, bottom-left, top-right, bottom-right,
// top edge, bottom edge, left edge, right edge.
struct FrameSet {
  uint8_t Chars[8];
};
constexpr FrameSet StartFrameSet = {{213, 212, 184, 190, 205, 205, 179, 179}};

// The BIOS video mode of monochrome adapters.
constexpr uint8_t MonochromeMode = 7;

// Kit state.
extern Adapter CurrentAdapter;
extern uint8_t CurrentVideoMode;  // 7 is monochrome
extern uint8_t ScreenColumns;
extern uint8_t ScreenRows;
extern FrameSet CurrentFrameSet;
extern uint8_t TextAttr;  // attribute of ClearScreen

// Program start: detects the adapter and the text mode and sets every kit
// variable to its start value.
void StartScreenKit();
// Re-reads the video mode and the screen size; the window becomes the
// whole screen.
void ResetScreen();

// The colour value on colour displays, the monochrome value otherwise.
uint8_t PickColour(uint8_t colour, uint8_t mono);

// Text output.
void PutText(StrView text, uint8_t col, uint8_t row, uint8_t attr);
void PutChars(StrView text, uint8_t col, uint8_t row);  // keeps the attributes
void PutCentred(StrView text, uint8_t row, uint8_t attr);
// Characters 1, 2 and 3 select attribute a2, a3 and a4; the same character
// again goes back to the attribute in force before it, however deep the
// codes nest. They take no cell.
void PutCoded(StrView text, uint8_t col, uint8_t row, uint8_t a1, uint8_t a2, uint8_t a3,
              uint8_t a4);
void RecolourRun(uint8_t col, uint8_t row, uint8_t count, uint8_t attr);
void ClearArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t ch, uint8_t attr);
// Frames the rectangle with CurrentFrameSet; the header, cut to the inner
// width, is centred on the top edge.
void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frameAttr, StrView header,
               uint8_t headerAttr);

// Copies of screen rectangles, one cell per position, row by row, kept in
// one of the machine's cell blocks. Cells off the screen are copied as 0.
struct CellArea {
  uint8_t Columns;
  uint8_t Rows;
  uint16_t Block;
};
// A new copy of the rectangle, or null when memory is short.
CellArea* SaveArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Writes a copy to a rectangle of the same size (the copy is kept).
void RestoreArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const CellArea* area);
// Releases a copy; the pointer becomes null. Null is allowed.
void ReleaseArea(CellArea*& area);

// Cursor. Position words are as the BIOS gives them: zero-based row in the
// high byte, column in the low byte. Shape words: start line high, end low.
void GetCursor(uint16_t& position, uint16_t& shape);
void SetCursor(uint16_t position, uint16_t shape);
uint16_t GetCursorShape();
void SetCursorShape(uint8_t startLine, uint8_t endLine);
// Position within the window, 1-based.
uint8_t CursorColumn();
uint8_t CursorRow();
void MoveCursor(uint8_t col, uint8_t row);

// The text window (screen coordinates).
void GetWindow(uint8_t& x1, uint8_t& y1, uint8_t& x2, uint8_t& y2);
// Sets the window and moves the cursor to its top-left corner. Ignored when
// the rectangle does not fit the screen.
void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Clears the window in TextAttr and moves the cursor to its top-left corner.
void ClearScreen();

void SetBlinking(bool on);

// The display combination code of the active display (BIOS video service
// 1A00h, BL); 0 when the service does not answer.
uint8_t ActiveDisplayCode();
// One of the VGA's 256 DAC colour registers; red, green and blue run from 0
// to 63 (BIOS video services 1015h and 1010h).
pc::DacColour ReadDacRegister(uint8_t reg);
void WriteDacRegister(uint8_t reg, pc::DacColour colour);

// Keystrokes.
// One character; an extended key gives 0, and its scan code on the next call.
char GetKey();
// One whole keystroke: character low, scan code high.
uint16_t GetKeyWord();
bool KeyWaiting();
// The waiting keystroke, left waiting; false when none is.
bool PeekKey(uint16_t& keystroke);
// Places up to 15 characters into the BIOS keyboard buffer, scan code 0.
void QueueKeys(StrView keys);

// The mouse, through the PC's driver; StartScreenKit resets the driver.
// Without one, none of these calls reaches the PC.
extern bool MousePresent;
// The pointer shows while the program waits for input. Every write to the
// screen and every copy of a screen area hides it meanwhile, so that no
// copy holds it and it leaves no mark.
void ShowPointer();
void HidePointer();
bool PointerShown();
// Shows the pointer for its lifetime unless it shows already.
class PointerWhileWaiting {
 public:
  PointerWhileWaiting() : showed_(!PointerShown()) {
    if (showed_) ShowPointer();
  }
  ~PointerWhileWaiting() {
    if (showed_) HidePointer();
  }
  PointerWhileWaiting(const PointerWhileWaiting&) = delete;
  PointerWhileWaiting& operator=(const PointerWhileWaiting&) = delete;

 private:
  bool showed_;
};
enum class MouseButton : uint8_t { Left, Right };
// Presses of a button since the last look; the cell of the last one,
// 1-based, when there were any.
uint8_t TakeMousePresses(MouseButton button, uint8_t& col, uint8_t& row);
// Wheel steps since the last look, toward the user positive; 0 without a
// wheel.
int8_t TakeWheelSteps();
// Nothing to do until a keystroke or a mouse action comes.
void IdleForInput();

// Delays and the speaker.
void CalibratePause();
void Pause(uint16_t milliseconds);
void Tone(uint16_t hertz);
void ToneOff();

}  // namespace kit
