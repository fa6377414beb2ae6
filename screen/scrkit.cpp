/*
 * Writes characters and attributes straight into the text screen's cells through pc::Pc(), and
 * takes keystrokes, mouse presses and wheel steps from the same machine. The drawing routines turn
 * 1-based coordinates into a cell index and drop whatever falls outside ScreenColumns by
 * ScreenRows. Those that write or copy cells hold a PointerOff while they work. The window, a
 * half-delivered extended key and the pointer's state live in the single kitState. StartScreenKit
 * has to run first, because clipping, the window and the mouse calls rely on the sizes and flags
 * it sets.
 */
#include "screen/scrkit.h"

#include "screen/pc.h"
#include "screen/runtime.h"

namespace kit {

Adapter CurrentAdapter = Adapter::Cga;
uint8_t CurrentVideoMode = 3;
uint8_t ScreenColumns = pc::ScreenColumns;
uint8_t ScreenRows = 25;
FrameSet CurrentFrameSet = StartFrameSet;
uint8_t TextAttr = 0x07;
bool MousePresent = false;

namespace {

// The BIOS ring has 16 slots, and one stays free so that a full ring differs from an empty one;
// that leaves 15.
constexpr uint8_t MaxQueuedKeys = 15;

struct Window {
  uint8_t Left = 1, Top = 1, Right = 80, Bottom = 25;
};

// scanPending and pendingScan carry the second half of an extended key from one GetKey call to the
// next. pointerShown mirrors what the mouse driver was last told, and wheel is true only when a
// mouse is present as well.
struct KitState {
  Window window;
  bool scanPending = false;
  uint8_t pendingScan = 0;
  bool pointerShown = false;
  bool wheel = false;
};
KitState kitState;

// Hides the pointer while the screen is written or copied.
class PointerOff {
 public:
  // Remembers whether the pointer was up, so instances can nest. DrawFrame holds one while PutRun
  // creates another: the inner one finds the pointer already hidden, does nothing, and leaves it
  // hidden until the outer one ends.
  PointerOff() : hid_(kitState.pointerShown) {
    if (hid_) HidePointer();
  }
  ~PointerOff() {
    if (hid_) ShowPointer();
  }
  PointerOff(const PointerOff&) = delete;
  PointerOff& operator=(const PointerOff&) = delete;

 private:
  bool hid_;
};

// The driver's virtual screen: 640 units across, 8 to a row.
constexpr uint16_t MouseWidth = 640;
constexpr uint16_t MouseRowHeight = 8;

// Converts driver units to a 1-based cell. With 80 columns a cell is 640 / 80 = 8 units wide, so X
// = 639 gives 639 / 8 + 1 = 80; with 40 columns it is 16 units wide. Results past the last column
// or row are pulled back onto the screen.
void CellOf(pc::MousePoint point, uint8_t& col, uint8_t& row) {
  uint16_t width = ScreenColumns > 0 ? static_cast<uint16_t>(MouseWidth / ScreenColumns) : 8;
  if (width == 0) width = 1;
  uint16_t x = static_cast<uint16_t>(point.X / width + 1);
  uint16_t y = static_cast<uint16_t>(point.Y / MouseRowHeight + 1);
  col = static_cast<uint8_t>(x > ScreenColumns ? ScreenColumns : x);
  row = static_cast<uint8_t>(y > ScreenRows ? ScreenRows : y);
}

// The display combination code decides first. When it is 0 or not listed, the EGA check comes
// next, and only then does the video mode separate Mda (mode 7) from Cga.
Adapter DetectAdapter() {
  switch (ActiveDisplayCode()) {
    case 1: return Adapter::Mda;
    case 2: return Adapter::Cga;
    case 4:
    case 5: return Adapter::Ega;
    case 7:
    case 8: return Adapter::Vga;
    case 0x0A:
    case 0x0B:
    case 0x0C: return Adapter::Mcga;
    default: break;
  }
  pc::Machine& m = pc::Pc();
  if (m.EgaPresent()) return Adapter::Ega;
  return m.VideoMode() == MonochromeMode ? Adapter::Mda : Adapter::Cga;
}

// Takes int, so that a column below 1 or above 255 is seen as such and does not wrap round to a
// valid one.
bool OnScreen(int col, int row) {
  return col >= 1 && col <= ScreenColumns && row >= 1 && row <= ScreenRows;
}

// The position must be on the screen. At 80 columns, column 5 of row 3 gives 2 * 80 + 4 = 164.
uint16_t CellIndex(int col, int row) {
  return static_cast<uint16_t>((row - 1) * ScreenColumns + (col - 1));
}

// The attribute goes in the high byte and the character in the low byte: 'A' (0x41) in 0x07 gives
// 0x0741.
uint16_t MakeCell(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }

void WriteCellAt(int col, int row, uint16_t cell) {
  if (OnScreen(col, row)) pc::Pc().WriteCell(CellIndex(col, row), cell);
}

uint16_t ReadCellAt(int col, int row) {
  return OnScreen(col, row) ? pc::Pc().ReadCell(CellIndex(col, row)) : 0;
}

// The part of a run of cells from (col, row) on that lies on the screen.
struct ScreenRun {
  uint16_t skipped = 0;  // cells of the run left of the screen
  uint16_t count = 0;    // cells on the screen
  uint16_t screenIndex = 0;

  // Clips the run at both ends; count stays 0 when nothing is visible. At 80 columns, column 78
  // with length 5 keeps 3 cells and skips none. Column 0 with length 5 starts at column 1, with
  // skipped = 1 and count = 4.
  ScreenRun(int col, int row, int length) {
    if (row < 1 || row > ScreenRows) return;
    int first = col < 1 ? 1 : col;
    int last = col + length - 1 > ScreenColumns ? ScreenColumns : col + length - 1;
    if (last < first) return;
    skipped = static_cast<uint16_t>(first - col);
    count = static_cast<uint16_t>(last - first + 1);
    screenIndex = CellIndex(first, row);
  }
};

// Writes text from (col, row) on; cells off the screen are skipped.
void PutRun(StrView text, int col, uint8_t row, uint8_t attr, bool keepAttr) {
  PointerOff pointerOff;
  // The counter is 16 bits wide because an 8-bit one would wrap to 0 after 255 and never end the
  // loop for a text of 255 characters.
  for (uint16_t i = 1; i <= text.Length(); ++i, ++col) {
    if (!OnScreen(col, row)) continue;
    uint8_t cellAttr = keepAttr ? static_cast<uint8_t>(ReadCellAt(col, row) >> 8) : attr;
    WriteCellAt(col, row, MakeCell(static_cast<uint8_t>(text.At(i)), cellAttr));
  }
}

}  // namespace

void StartScreenKit() {
  // This must precede ResetScreen, which stores the real window; done later, it would put back the
  // 80 by 25 default.
  kitState = KitState();
  CurrentFrameSet = StartFrameSet;
  TextAttr = 0x07;
  CurrentAdapter = DetectAdapter();
  ResetScreen();
  MousePresent = pc::Pc().ResetMouse();
  kitState.wheel = MousePresent && pc::Pc().EnableMouseWheel();
}

void ResetScreen() {
  pc::Machine& m = pc::Pc();
  CurrentVideoMode = m.VideoMode();
  ScreenColumns = m.VideoColumns();
  ScreenRows = m.VideoRows();
  kitState.window = Window{1, 1, ScreenColumns, ScreenRows};
}

// Goes by the mode read at the last ResetScreen, not by CurrentAdapter.
uint8_t PickColour(uint8_t colour, uint8_t mono) {
  return CurrentVideoMode == MonochromeMode ? mono : colour;
}

void PutText(StrView text, uint8_t col, uint8_t row, uint8_t attr) {
  PutRun(text, col, row, attr, false);
}

// The attribute 0 passed here is unused: with keepAttr set, PutRun takes each cell's attribute
// from the screen.
void PutChars(StrView text, uint8_t col, uint8_t row) { PutRun(text, col, row, 0, true); }

// At 80 columns a text of 10 starts at 40 + 1 - 5 = 36 and ends at 45, leaving 35 cells on either
// side. A text wider than the screen gets a start below 1, and PutRun cuts it at both ends.
void PutCentred(StrView text, uint8_t row, uint8_t attr) {
  PutRun(text, ScreenColumns / 2 + 1 - text.Length() / 2, row, attr, false);
}

void PutCoded(StrView text, uint8_t col, uint8_t row, uint8_t a1, uint8_t a2, uint8_t a3,
              uint8_t a4) {
  PointerOff pointerOff;
  const uint8_t attrs[4] = {a1, a2, a3, a4};
  // The codes in force, innermost last; a code equal to the innermost one
  // closes it. Every character can open a level, so the text's length bounds
  // the depth.
  uint8_t open[255];
  uint8_t depth = 0;
  int x = col;
  for (uint16_t i = 1; i <= text.Length(); ++i) {
    uint8_t ch = static_cast<uint8_t>(text.At(i));
    if (ch >= 1 && ch <= 3) {
      // Only the innermost code can be closed. For A, 1, B, 2, C, 2, D, 1, E the letters get a1,
      // a2, a3, a2, a1. The same code opens a further level when another one has been opened
      // since.
      if (depth > 0 && open[depth - 1] == ch)
        --depth;
      else
        open[depth++] = ch;
      continue;
    }
    // A code value from 1 to 3 indexes attrs directly, and index 0 (a1) serves when no code is
    // open. x advances only here, so codes leave no gap.
    WriteCellAt(x++, row, MakeCell(ch, attrs[depth > 0 ? open[depth - 1] : 0]));
  }
}

void RecolourRun(uint8_t col, uint8_t row, uint8_t count, uint8_t attr) {
  PointerOff pointerOff;
  for (int x = col; x < col + count; ++x) {
    if (!OnScreen(x, row)) continue;
    // The cast keeps the low byte, the character, and drops the old attribute.
    WriteCellAt(x, row, MakeCell(static_cast<uint8_t>(ReadCellAt(x, row)), attr));
  }
}

void ClearArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t ch, uint8_t attr) {
  PointerOff pointerOff;
  // Each row is clipped once and filled at once, not cell by cell: a clear
  // is most of the cells a screen takes to draw.
  pc::Machine& m = pc::Pc();
  const uint16_t cell = MakeCell(ch, attr);
  for (int row = y1; row <= y2; ++row) {
    // A rectangle with x2 below x1 gives a length of 0 or less, so the run is empty and nothing is
    // filled.
    ScreenRun run(x1, row, x2 - x1 + 1);
    if (run.count != 0) m.FillCells(run.screenIndex, run.count, cell);
  }
}

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t frameAttr, StrView header,
               uint8_t headerAttr) {
  // A frame needs at least two columns and two rows; anything smaller draws nothing, header
  // included.
  if (x2 <= x1 || y2 <= y1) return;
  PointerOff pointerOff;
  const uint8_t* f = CurrentFrameSet.Chars;
  WriteCellAt(x1, y1, MakeCell(f[0], frameAttr));
  WriteCellAt(x1, y2, MakeCell(f[1], frameAttr));
  WriteCellAt(x2, y1, MakeCell(f[2], frameAttr));
  WriteCellAt(x2, y2, MakeCell(f[3], frameAttr));
  for (int col = x1 + 1; col < x2; ++col) {
    WriteCellAt(col, y1, MakeCell(f[4], frameAttr));
    WriteCellAt(col, y2, MakeCell(f[5], frameAttr));
  }
  for (int row = y1 + 1; row < y2; ++row) {
    WriteCellAt(x1, row, MakeCell(f[6], frameAttr));
    WriteCellAt(x2, row, MakeCell(f[7], frameAttr));
  }
  int inner = x2 - x1 - 1;
  StrView shown = header.Sub(1, static_cast<uint16_t>(inner));
  if (shown.Empty()) return;
  // Written after the top edge, over its characters. With x1 = 10 and x2 = 20 the inner width is
  // 9, so a header of 4 starts at 11 + 5 / 2 = 13.
  PutRun(shown, x1 + 1 + (inner - shown.Length()) / 2, y1, headerAttr, false);
}

CellArea* SaveArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x2 < x1 || y2 < y1) return nullptr;
  CellArea* area = rt::New<CellArea>();
  if (area == nullptr) return nullptr;
  area->Columns = static_cast<uint8_t>(x2 - x1 + 1);
  area->Rows = static_cast<uint8_t>(y2 - y1 + 1);
  area->Block = pc::Pc().AllocateCellBlock(static_cast<uint16_t>(area->Columns * area->Rows));
  // RequestMet either ends the program or returns false, depending on NullOnHeapFailure. In the
  // second case the descriptor is deleted before null is returned, so it does not leak.
  if (!rt::RequestMet(area->Block != 0)) {
    delete area;
    return nullptr;
  }
  PointerOff pointerOff;
  for (uint8_t r = 0; r < area->Rows; ++r) {
    // Each visible part is stored at its own place in the full rectangle, skipped cells counted,
    // so that RestoreArea finds it at the same offset.
    ScreenRun run(x1, y1 + r, area->Columns);
    if (run.count > 0)
      pc::Pc().SaveCells(area->Block, static_cast<uint16_t>(r * area->Columns + run.skipped),
                         run.screenIndex, run.count);
  }
  return area;
}

void RestoreArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const CellArea* area) {
  if (area == nullptr) return;
  PointerOff pointerOff;
  // The smaller of the target and the copy is used in each direction, so the block is not read
  // past its end. The offset below still steps by area->Columns, the row length the copy was saved
  // with.
  int columns = x2 - x1 + 1 < area->Columns ? x2 - x1 + 1 : area->Columns;
  int rows = y2 - y1 + 1 < area->Rows ? y2 - y1 + 1 : area->Rows;
  for (int r = 0; r < rows; ++r) {
    ScreenRun run(x1, y1 + r, columns);
    if (run.count > 0)
      pc::Pc().RestoreCells(area->Block, static_cast<uint16_t>(r * area->Columns + run.skipped),
                            run.screenIndex, run.count);
  }
}

void ReleaseArea(CellArea*& area) {
  if (area == nullptr) return;
  // The block goes first, since its number is kept in the descriptor that is deleted next.
  pc::Pc().ReleaseCellBlock(area->Block);
  delete area;
  area = nullptr;
}

void GetCursor(uint16_t& position, uint16_t& shape) {
  position = pc::Pc().CursorPosition();
  shape = pc::Pc().CursorType();
}

void SetCursor(uint16_t position, uint16_t shape) {
  pc::Pc().SetCursorType(shape);
  pc::Pc().SetCursorPosition(position);
}

uint16_t GetCursorShape() { return pc::Pc().CursorType(); }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  pc::Pc().SetCursorType(static_cast<uint16_t>(startLine << 8 | endLine));
}

uint8_t CursorColumn() {
  // The BIOS column is zero-based and the result is 1-based within the window, hence the 2. With
  // Left = 5, BIOS column 9 gives 9 + 2 - 5 = 6.
  return static_cast<uint8_t>((pc::Pc().CursorPosition() & 0xFF) + 2 - kitState.window.Left);
}

uint8_t CursorRow() {
  return static_cast<uint8_t>((pc::Pc().CursorPosition() >> 8) + 2 - kitState.window.Top);
}

// A position outside the window is ignored and the cursor stays put. In a window starting at
// column 5, row 3, MoveCursor(2, 1) means screen column 6, row 3, which is sent as 0x0205.
void MoveCursor(uint8_t col, uint8_t row) {
  const Window& w = kitState.window;
  int x = w.Left + col - 1, y = w.Top + row - 1;
  if (col < 1 || row < 1 || x > w.Right || y > w.Bottom) return;
  pc::Pc().SetCursorPosition(static_cast<uint16_t>((y - 1) << 8 | (x - 1)));
}

void GetWindow(uint8_t& x1, uint8_t& y1, uint8_t& x2, uint8_t& y2) {
  x1 = kitState.window.Left;
  y1 = kitState.window.Top;
  x2 = kitState.window.Right;
  y2 = kitState.window.Bottom;
}

void SetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > ScreenColumns || y2 > ScreenRows) return;
  kitState.window = Window{x1, y1, x2, y2};
  MoveCursor(1, 1);
}

void ClearScreen() {
  const Window& w = kitState.window;
  ClearArea(w.Left, w.Top, w.Right, w.Bottom, ' ', TextAttr);
  MoveCursor(1, 1);
}

void SetBlinking(bool on) { pc::Pc().SetBlinking(on); }

uint8_t ActiveDisplayCode() {
  uint8_t active = 0, alternate = 0;
  return pc::Pc().DisplayCombination(active, alternate) ? active : 0;
}

pc::DacColour ReadDacRegister(uint8_t reg) { return pc::Pc().ReadDacRegister(reg); }

void WriteDacRegister(uint8_t reg, pc::DacColour colour) { pc::Pc().WriteDacRegister(reg, colour); }

// An extended key takes two calls: F1 arrives as 0x3B00, so the first call returns 0 and the next
// 0x3B without reading the keyboard.
char GetKey() {
  if (kitState.scanPending) {
    kitState.scanPending = false;
    return static_cast<char>(kitState.pendingScan);
  }
  uint16_t keystroke = pc::Pc().ReadKeystroke();
  uint8_t ch = static_cast<uint8_t>(keystroke);
  if (ch == 0) {
    kitState.scanPending = true;
    kitState.pendingScan = static_cast<uint8_t>(keystroke >> 8);
  }
  return static_cast<char>(ch);
}

uint16_t GetKeyWord() {
  // If GetKey has already handed out the 0 of an extended key, the whole word is rebuilt from the
  // kept scan code, for example 0x3B00, so the key is not lost.
  if (kitState.scanPending) {
    kitState.scanPending = false;
    return static_cast<uint16_t>(kitState.pendingScan << 8);
  }
  return pc::Pc().ReadKeystroke();
}

bool PeekKey(uint16_t& keystroke) {
  if (kitState.scanPending) {
    keystroke = static_cast<uint16_t>(kitState.pendingScan << 8);
    return true;
  }
  return pc::Pc().PeekKeystroke(keystroke);
}

bool KeyWaiting() {
  uint16_t keystroke = 0;
  return PeekKey(keystroke);
}

void QueueKeys(StrView keys) {
  pc::Machine& m = pc::Pc();
  uint8_t count = keys.Length() < MaxQueuedKeys ? keys.Length() : MaxQueuedKeys;
  for (uint16_t i = 1; i <= count; ++i) {
    uint16_t tail = m.ReadBiosWord(pc::BiosKeyboardTail);
    uint16_t newTail = tail == pc::BiosKeyboardRingLast ? pc::BiosKeyboardRingFirst
                                                        : static_cast<uint16_t>(tail + 2);
    // Moving the tail onto the head would make a full ring look empty, so the character is dropped
    // instead.
    if (newTail == m.ReadBiosWord(pc::BiosKeyboardHead)) continue;
    // The slot is filled before the tail moves, so that a reader does not meet a slot without its
    // key. The cast leaves the scan code 0.
    m.WriteBiosWord(tail, static_cast<uint8_t>(keys.At(i)));
    m.WriteBiosWord(pc::BiosKeyboardTail, newTail);
  }
}

void ShowPointer() {
  // The mouse driver counts hides against shows, so repeated calls must not reach it; the flag
  // keeps the two in step.
  if (!MousePresent || kitState.pointerShown) return;
  pc::Pc().ShowMousePointer();
  kitState.pointerShown = true;
}

void HidePointer() {
  if (!kitState.pointerShown) return;
  pc::Pc().HideMousePointer();
  kitState.pointerShown = false;
}

bool PointerShown() { return kitState.pointerShown; }

// col and row are left unchanged when the result is 0.
uint8_t TakeMousePresses(MouseButton button, uint8_t& col, uint8_t& row) {
  if (!MousePresent) return 0;
  pc::MousePoint point = {0, 0};
  uint16_t presses = pc::Pc().MousePresses(
      button == MouseButton::Left ? pc::MouseLeftButton : pc::MouseRightButton, point);
  if (presses == 0) return 0;
  CellOf(point, col, row);
  // Capped because a plain cast would turn 256 presses into 0.
  return static_cast<uint8_t>(presses > 255 ? 255 : presses);
}

int8_t TakeWheelSteps() {
  if (!kitState.wheel) return 0;
  pc::MousePoint point = {0, 0};
  int8_t steps = 0;
  pc::Pc().ReadMouse(point, steps);
  return steps;
}

void IdleForInput() { pc::Pc().ReleaseTimeSlice(); }

void CalibratePause() { pc::Pc().CalibrateDelay(); }

void Pause(uint16_t milliseconds) { pc::Pc().Delay(milliseconds); }

void Tone(uint16_t hertz) { pc::Pc().SpeakerOn(hertz); }

void ToneOff() { pc::Pc().SpeakerOff(); }

}  // namespace kit
