/*
 * Keeps named copies of screen rectangles, each with its text window and cursor, in a doubly
 * linked ring. SaveScreen allocates a record that owns its cell copy and links it in as
 * CurrentScreen; RestoreScreen finds it by name, puts everything back and frees both. ScreenCount,
 * not a null pointer, marks the end of the ring, so it must change together with each link and
 * unlink.
 */
#include "console/savedscreens.h"

#include "console/messages.h"
#include "console/mouse.h"
#include "screen/runtime.h"

namespace console {

SavedScreenState SavedScreens;

namespace {

using Name = rt::PString<12>;

// A failed save says so on row 1 and waits for a keystroke or a click; the
// message stays.
void ReportSaveFailure(rt::StrView message) {
  // Written straight to the screen because MessageBox calls SaveScreen itself: with a full stack,
  // each report would fail and ask for another.
  kit::PutCentred(message, 1, PlainErrorAttr());
  WaitForKeyOrClick();
}

// Names are stored cut to 12 characters; a search cuts the given name the
// same way, so that a screen is always found again under its own name.
SavedScreen* FindScreen(rt::StrView name) {
  // Must come before any use of CurrentScreen, which still points to the freed record once the
  // last screen has been restored.
  if (SavedScreens.ScreenCount == 0) return nullptr;
  Name wanted(name);
  SavedScreen* record = SavedScreens.CurrentScreen;
  for (uint8_t i = 0; i < SavedScreens.ScreenCount; ++i, record = record->Older)
    if (record->Name == wanted) return record;
  return nullptr;
}

void LinkIn(SavedScreen* record) {
  // The caller has already counted the new record, so 1 means the ring was empty and the record
  // becomes its own neighbour on both sides.
  if (SavedScreens.ScreenCount == 1) {
    record->Newer = record->Older = record;
  } else {
    SavedScreen* current = SavedScreens.CurrentScreen;
    SavedScreen* newer = current->Newer;
    record->Older = current;
    record->Newer = newer;
    current->Newer = record;
    newer->Older = record;
  }
  SavedScreens.CurrentScreen = record;
}

void Unlink(SavedScreen* record) {
  record->Newer->Older = record->Older;
  record->Older->Newer = record->Newer;
  // Moves to the older neighbour even when another record was current; the ring stays closed, so
  // FindScreen still reaches the rest. Freeing the record and lowering the count are left to the
  // caller.
  SavedScreens.CurrentScreen = record->Older;
}

}  // namespace

void StartConsole() {
  kit::ResetScreen();
  // Screens an earlier start still held are given back.
  while (SavedScreens.ScreenCount > 0) {
    SavedScreen* record = SavedScreens.CurrentScreen;
    Unlink(record);
    kit::ReleaseArea(record->Cells);
    delete record;
    --SavedScreens.ScreenCount;
  }
  // Clears the pointer that the last Unlink left on a deleted record.
  SavedScreens = SavedScreenState();
}

void SaveViewState(ViewState& view) {
  kit::GetWindow(view.Window[0], view.Window[1], view.Window[2], view.Window[3]);
  kit::GetCursor(view.CursorPos, view.CursorShape);
}

void RestoreViewState(const ViewState& view) {
  kit::SetWindow(view.Window[0], view.Window[1], view.Window[2], view.Window[3]);
  kit::SetCursor(view.CursorPos, view.CursorShape);
}

bool SaveScreen(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, rt::StrView name) {
  if (SavedScreens.ScreenCount > MaxScreens) {  // six held already
    ReportSaveFailure("  Too many screens saved.  ");
    return false;
  }
  // Names that agree in their first 12 characters count as the same here.
  if (FindScreen(name) != nullptr) {
    ReportSaveFailure(rt::Concat("  A screen named '", name, "' has already been saved.  "));
    return false;
  }
  SavedScreen* record = rt::New<SavedScreen>();
  // A null here covers both failures, no record and no cell copy; nothing has been linked or
  // counted yet, so deleting the record is the whole clean-up.
  kit::CellArea* cells = record != nullptr ? kit::SaveArea(x1, y1, x2, y2) : nullptr;
  if (cells == nullptr) {
    delete record;
    ReportSaveFailure(rt::Concat("  Screen ", name, " not saved.  "));
    return false;
  }
  ++SavedScreens.ScreenCount;
  record->Name = name;
  SaveViewState(record->View);
  record->X1 = x1;
  record->Y1 = y1;
  record->X2 = x2;
  record->Y2 = y2;
  record->Cells = cells;
  LinkIn(record);
  return true;
}

void RestoreScreen(rt::StrView name) {
  SavedScreen* record = FindScreen(name);
  if (record == nullptr) {
    MessageBox(rt::Concat("No screen found by the name '", name, "'."), "", PlainErrorAttr(), true);
    return;
  }
  Unlink(record);
  // Puts back the cells as they were at the save, over anything drawn since, so overlapping
  // screens have to be restored newest first.
  kit::RestoreArea(record->X1, record->Y1, record->X2, record->Y2, record->Cells);
  kit::ReleaseArea(record->Cells);
  RestoreViewState(record->View);
  delete record;
  --SavedScreens.ScreenCount;
}

}  // namespace console
