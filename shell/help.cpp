/*
 * Offers to print the manual, then fills the screen with a fixed page of help. Each table row is a
 * list of text pieces in which three marker pointers stand for forms of the program's name;
 * HelpText joins them and ShowHelp writes the result at the row's position. The question comes
 * first, so the screen is cleared after it and after any printing.
 */
#include "shell/help.h"

#include "console/identity.h"
#include "console/yesno.h"
#include "printing/printjob.h"
#include "screen/scrkit.h"

namespace shell {

namespace {

constexpr uint8_t HelpColumn = 4;
constexpr uint8_t LastHelpRow = 18;
constexpr uint8_t CursorRowAfterHelp = 20;

// One help line: its row and the pieces written one after another. A null
// piece ends the line; the names stand for the program's three name forms.
constexpr const char* Display = "\x01";
constexpr const char* Lower = "\x02";
constexpr const char* Upper = "\x03";

// Pieces not given in the table are null, which is what ends a shorter line. A line using all nine
// needs no null, as the loop stops at the array's end.
struct HelpLine {
  uint8_t Row;
  const char* Pieces[9];
};

constexpr HelpLine HelpLines[] = {
    {3, {"To start ", Display, ", type:   ", Lower, " /go   and press <Enter> while in the"}},
    {4, {"drive and directory where ", Display, " resides."}},
    {6, {"To start ", Display, " when in a different ", "drive/directory, type the pathname"}},
    {7, {"of ", Display, ".  For instance, if ", Display, " resides ", "on Drive C, directory"}},
    {8, {"\\", Upper, ", then type:   c:\\", Lower, "\\", Lower, " /go   and press <Enter>."}},
    {10, {"In any case, ", Display, " will look for the file, '", Upper, ".TXT', an ASCII"}},
    {11, {"file containing your menu title, menu options, and the related batch"}},
    {12, {"file commands."}},
    {14, {"Other command parameters can be given to designate menu colors."}},
    {16, {"See ", Display, "'s mini-manual for explicit ", "instructions."}},
};

rt::String HelpText(const HelpLine& line) {
  rt::String text;
  for (const char* piece : line.Pieces) {
    if (piece == nullptr) break;
    // Pointers are compared, not characters, so a table row has to use the marker's name; the same
    // text spelled out need not match.
    if (piece == Display)
      text.Append(console::Program.ProgramName);
    else if (piece == Lower)
      text.Append(console::LowerCaseName);
    else if (piece == Upper)
      text.Append(console::UpperCaseName);
    else
      text.Append(piece);
  }
  return text;
}

void OfferManual() {
  const rt::String question = rt::Concat("Do you want to print ", console::Program.ProgramName,
                                         "'s Mini-Manual? (9 pages)");
  // Any answer other than Yes skips the printing and goes straight to the help screen.
  if (console::AskYesNo(question, console::Yes, console::No, kit::PickColour(0x30, 0x70),
                        kit::PickColour(0x4E, 0x07), 15) != console::Yes)
    return;
  // The manual is looked for beside the program, not in the current directory: a ProgramDir of
  // C:\MENU gives C:\MENU\MANUAL.DOC.
  const rt::String manual = rt::Concat(console::Program.ProgramDir, "\\", "MANUAL.DOC");
  const rt::String header = rt::Concat("          ", console::UpperCaseName, "  Mini-Manual");
  const rt::String footer = rt::Concat("           ", manual);
  // Printed, cancelled or failed (and reported): the help screen follows.
  printing::PrintTextFile(manual, header, footer);
}

}  // namespace

void ShowHelp() {
  OfferManual();
  kit::ClearScreen();
  // This has to come before the text, because PutChars keeps the attributes it finds and so takes
  // its colours from this fill. The area ends at row 18, two rows below the last help line.
  kit::ClearArea(1, 1, 80, LastHelpRow, ' ', kit::PickColour(0x1F, 0x0F));
  for (const HelpLine& line : HelpLines) kit::PutChars(HelpText(line), HelpColumn, line.Row);
  // Leaves the cursor beneath the coloured area, so that later output at the cursor does not start
  // inside the help text.
  kit::MoveCursor(1, CursorRowAfterHelp);
}

}  // namespace shell
