/*
 * Puts messages on the text screen and holds the small helpers they need. MessageBox sizes a box
 * to its text and draws it with DrawBox; a waiting box first saves what it covers and puts it back
 * after a key or click, while any other box stays on the screen. FileErrorBox and
 * ReportBadParameter only compose text for a waiting box, and the second then ends the program.
 */
#include "console/messages.h"

#include "console/identity.h"
#include "console/mouse.h"
#include "console/savedscreens.h"
#include "screen/runtime.h"
#include "screen/textfile.h"

namespace console {

namespace {

// The longest line that keeps a box and its shadow on an 80-column screen.
constexpr uint8_t MaxBoxLine = 70;

uint8_t ShadowAttr() { return kit::PickColour(0x08, 0x07); }

}  // namespace

void MessageBox(rt::StrView line1, rt::StrView line2, uint8_t attr, bool waitForKey) {
  uint16_t cursorPos = 0, cursorShape = 0;
  if (waitForKey) {
    kit::GetCursor(cursorPos, cursorShape);
    // Hidden before SaveScreen runs, so the saved view holds the hidden shape; that is why
    // SetCursor must come after RestoreScreen at the end.
    SetCursorStyle(HiddenCursor);
  }
  kit::CurrentFrameSet = DoubleFrameSet;

  // Longer lines are cut so that box and shadow stay whole on the screen.
  rt::StrView first = line1.Sub(1, MaxBoxLine);
  rt::StrView second = line2.Sub(1, MaxBoxLine);
  int width = first.Length() > second.Length() ? first.Length() : second.Length();
  // Centres the box with room for its shadow: a width of 70 gives x1 = 3 and x2 = 78, and the
  // shadow then ends in column 80.
  uint8_t x1 = static_cast<uint8_t>((83 - width) / 2 - 3);
  uint8_t x2 = static_cast<uint8_t>(x1 + width + 5);
  uint8_t y2 = second.Empty() ? 13 : 15;

  // The rectangle takes in the shadow, two columns to the right and one row below.
  bool saved = waitForKey && SaveScreen(x1, 9, static_cast<uint8_t>(x2 + 2),
                                        static_cast<uint8_t>(y2 + 1), "errscr");
  DrawBox("", x1, 9, x2, y2, attr, attr, attr, ShadowAttr(), 0, true);
  kit::PutCentred(first, 11, attr);
  if (!second.Empty()) kit::PutCentred(second, 13, attr);

  if (waitForKey) {
    WaitForKeyOrClick();
    // After a failed save there is nothing to put back.
    if (saved) RestoreScreen("errscr");
    kit::SetCursor(cursorPos, cursorShape);
  }
}

void DrawBox(rt::StrView header, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
             uint8_t interiorAttr, uint8_t headerAttr, uint8_t frameAttr, uint8_t shadowAttr,
             uint8_t inset, bool framed) {
  kit::ClearArea(x1, y1, x2, y2, ' ', interiorAttr);
  if (framed) {
    // Inset 0 puts the frame one column inside the box and on its top and bottom rows; inset 1
    // puts it two columns and one row inside.
    int k = inset > 0 ? 1 : 0;
    kit::DrawFrame(static_cast<uint8_t>(x1 + 2 * inset + 1 - k), static_cast<uint8_t>(y1 + inset),
                   static_cast<uint8_t>(x2 - 2 * inset - 1 + k), static_cast<uint8_t>(y2 - inset),
                   frameAttr, header, headerAttr);
  }
  // The shadow reaches column x2 + 2 and row y2 + 1, so callers must leave that much room on the
  // screen.
  kit::RecolourRun(static_cast<uint8_t>(x1 + 2), static_cast<uint8_t>(y2 + 1),
                   static_cast<uint8_t>(x2 - x1 + 1), shadowAttr);
  for (int row = y1 + 1; row <= y2 + 1; ++row)
    kit::RecolourRun(static_cast<uint8_t>(x2 + 1), static_cast<uint8_t>(row), 2, shadowAttr);
}

void FileErrorBox(rt::StrView fileName) {
  rt::IOResult();
  rt::StrView prefix = "The file named '";
  // A path too long for the box keeps its end, which names the file.
  const uint8_t room = static_cast<uint8_t>(MaxBoxLine - prefix.Length() - 1);
  rt::String line1(prefix);
  if (fileName.Length() > room) {
    line1.Append("...");
    // The prefix has 16 characters, so room is 53. A name of 60 gives the dots and its characters
    // 11 to 60, and the whole line comes to exactly 70.
    line1.Append(fileName.Sub(static_cast<uint16_t>(fileName.Length() - (room - 3) + 1)));
  } else {
    line1.Append(fileName);
  }
  line1.Append('\'');
  MessageBox(line1, "was not found or is damaged.  Press a key to continue.", PlainErrorAttr(),
             true);
}

void Beep() {
  kit::Tone(1000);
  kit::Pause(20);
  kit::Tone(1200);
  kit::Pause(50);
  kit::ToneOff();
}

void SetCursorStyle(uint8_t style) {
  bool mono = kit::CurrentVideoMode == kit::MonochromeMode;
  switch (style) {
    case HalfBlockCursor: mono ? kit::SetCursorShape(7, 13) : kit::SetCursorShape(4, 7); break;
    case UnderlineCursor: mono ? kit::SetCursorShape(12, 13) : kit::SetCursorShape(6, 7); break;
    case HiddenCursor: kit::SetCursorShape(32, 32); break;
    default: break;
  }
}

rt::String UpperCase(rt::StrView s) {
  rt::String result(s);
  // The counter is wider than a byte, so it can pass a length of 255 and end the loop. Letters
  // outside a to z stay as they are.
  for (uint16_t i = 1; i <= result.Length(); ++i) {
    char ch = result.At(i);
    if (ch >= 'a' && ch <= 'z') result.Set(i, static_cast<char>(ch - 'a' + 'A'));
  }
  return result;
}

void ReportBadParameter(rt::StrView param) {
  Beep();
  // With a six-letter ProgramName the fixed text takes 47 characters, so MessageBox cuts the
  // parameter after 23.
  MessageBox(
      rt::Concat(Program.ProgramName, " received an unknown command ", "parameter:  ", param),
      "Please try again.", ErrorAttr(), true);
  rt::Halt(0);
}

}  // namespace console
