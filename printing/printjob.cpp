#include "printing/printjob.h"

#include "console/messages.h"
#include "console/mouse.h"
#include "console/savedscreens.h"
#include "printing/printer.h"
#include "screen/scrkit.h"
#include "screen/textfile.h"

namespace printing {

namespace {

// Lines of a page: the header on 1, blanks on 2 and 3, the text on 4 to
// 57, blanks on 58 and 59, the footer on 60.
constexpr uint16_t LastTextLine = 57;
constexpr uint8_t FooterWidth = 68;  // the footer text is padded to this
constexpr uint8_t PageNumberDigits = 3;
// The longest footer text that leaves room in the footer line for "p. ",
// the page number, the form feed and the carriage return.
constexpr uint8_t MaxFooterText = rt::String::MaxLength - 3 - PageNumberDigits - 2;
constexpr uint8_t PrintedLineLength = 80;

constexpr char FormFeed = 12;
constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr uint8_t EscChar = 27;

// The window rows that the job saves: its windows and their shadow.
constexpr uint8_t WindowTop = 9;
constexpr uint8_t WindowBottom = 16;

uint8_t WindowAttr() { return kit::PickColour(0x5E, 0x07); }

class PrintJob {
 public:
  PrintJob(rt::StrView headerLine, rt::StrView footerText) : header_(headerLine) {
    footerPrefix_ = footerText.Sub(1, MaxFooterText);
    while (footerPrefix_.Length() < FooterWidth) footerPrefix_.Append(' ');
    footerPrefix_.Append("p. ");
  }

  bool Run(rt::StrView deviceName, uint8_t kind, rt::StrView fileName);

 private:
  void SetUpFailure();
  void InputFailure();
  void PrinterFailure(rt::StrView message);
  void PrintPages();
  void PrintLine(rt::StrView text, bool lineEnd);
  uint16_t WaitForPrinter(rt::StrView text, bool lineEnd);
  uint16_t Send(rt::StrView text, bool lineEnd, uint16_t& handed);
  void CheckCancel();
  void PageTop();
  void PageEnd();

  rt::StrView header_;
  rt::StrView fileName_;
  rt::String footerPrefix_;
  uint16_t lineNo_ = 1;  // the page's line that the next print fills
  uint16_t pageNo_ = 1;
  bool finished_ = false;
  bool cancelled_ = false;
  bool progressShown_ = false;
  bool succeeded_ = true;
  PrinterDevice* printer_ = nullptr;
  PrinterChannel channel_;
  rt::TextFile input_;
};

bool PrintJob::Run(rt::StrView deviceName, uint8_t kind, rt::StrView fileName) {
  fileName_ = fileName;
  console::SaveScreen(1, WindowTop, kit::ScreenColumns, WindowBottom, "print");
  console::SetCursorStyle(console::HiddenCursor);
  {
    // The job waits for Esc or a right click all along.
    kit::PointerWhileWaiting pointer;
    PrinterDevice printer(deviceName, kind);
    printer_ = &printer;
    if (!printer.Constructed()) {
      SetUpFailure();
    } else {
      input_.Assign(fileName);
      input_.Reset();
      if (rt::IOResult() != 0) {
        InputFailure();
      } else {
        AssignPrinter(channel_, printer);
        channel_.Rewrite();
        if (rt::IOResult() != 0) SetUpFailure();
      }
    }
    PrintPages();
    if (lineNo_ != 1 && !cancelled_) {
      // Fill the last page so that its footer stands on line 60.
      while (lineNo_ <= LastTextLine && !cancelled_) PrintLine("", true);
      PageEnd();
    }
    console::RestoreScreen("print");
    if (input_.IsOpen()) {
      input_.Close();
      rt::IOResult();
    }
    printer_ = nullptr;
  }  // the printer is destroyed: its destructor closes it
  return succeeded_;
}

void PrintJob::PrintPages() {
  rt::PString<PrintedLineLength> line;
  while (!finished_ && !cancelled_) {
    bool atEnd = input_.Eof();
    if (rt::IOResult() != 0) {
      InputFailure();
    } else if (atEnd) {
      finished_ = true;
    } else {
      input_.ReadLine(line);
      if (rt::IOResult() != 0) {
        InputFailure();
      } else {
        if (lineNo_ > LastTextLine) PageEnd();
        if (lineNo_ == 1) PageTop();
        PrintLine(line, true);
      }
    }
    CheckCancel();
  }
}

void PrintJob::SetUpFailure() { PrinterFailure("Could not initialize LPT1"); }

void PrintJob::InputFailure() {
  console::FileErrorBox(fileName_);
  succeeded_ = false;
  finished_ = true;
}

// The printer cannot be set up, or it refused a line while it said it was
// ready (the printout is cut): a box tells the user, and the job stops.
void PrintJob::PrinterFailure(rt::StrView message) {
  console::MessageBox(message, "Press a key to continue", console::PlainErrorAttr(), true);
  succeeded_ = false;
  cancelled_ = true;
}

void PrintJob::PrintLine(rt::StrView text, bool lineEnd) {
  if (cancelled_) return;
  if (!progressShown_) {
    console::MessageBox("Printing ...", "Press <Esc> to cancel.", WindowAttr(), false);
    progressShown_ = true;
  }
  uint16_t status;
  if (printer_->NotReady() != 0) {
    status = WaitForPrinter(text, lineEnd);  // nonzero only when cancelled
  } else {
    uint16_t handed = 0;
    status = Send(text, lineEnd, handed);
    if (status != 0) PrinterFailure("Printing stopped: the printer reported an error");
  }
  if (status == 0) ++lineNo_;
}

// Polls until the printer takes the line or the user presses Esc. A write
// that fails here is resumed where it stopped at the next pass in which the
// printer is ready, so that no character is lost or printed twice.
uint16_t PrintJob::WaitForPrinter(rt::StrView text, bool lineEnd) {
  console::SaveScreen(1, WindowTop, kit::ScreenColumns, WindowBottom, "prtwait");
  console::MessageBox("(Waiting for printer)", "Press <Esc> to cancel.", WindowAttr(), false);
  uint16_t status = 1;
  uint16_t handed = 0;
  do {
    if (printer_->NotReady() == 0) status = Send(text, lineEnd, handed);
    CheckCancel();
  } while (status != 0 && !cancelled_);
  console::RestoreScreen("prtwait");
  return status;
}

// Writes the text (with CR LF when lineEnd) from its character handed + 1
// on: the characters before it went to the channel in an earlier try.
// Returns the statement's I/O result; handed grows by what the channel took.
uint16_t PrintJob::Send(rt::StrView text, bool lineEnd, uint16_t& handed) {
  if (handed < text.Length()) {
    rt::StrView rest = text.Sub(static_cast<uint16_t>(handed + 1));
    lineEnd ? channel_.WriteLine(rest) : channel_.Write(rest);
  } else {
    const char lineEndChars[2] = {CarriageReturn, LineFeed};
    uint16_t endTaken = static_cast<uint16_t>(handed - text.Length());
    uint8_t endLeft = lineEnd && endTaken < 2 ? static_cast<uint8_t>(2 - endTaken) : 0;
    channel_.Write(rt::StrView(lineEndChars + 2 - endLeft, endLeft));
  }
  handed = static_cast<uint16_t>(handed + channel_.Taken());
  return rt::IOResult();
}

// A right click cancels as Esc does; other mouse actions are dropped.
void PrintJob::CheckCancel() {
  uint16_t keystroke = 0;
  if (kit::PeekKey(keystroke)) {
    if ((keystroke & 0xFF) == EscChar) cancelled_ = true;
    while (kit::PeekKey(keystroke)) kit::GetKeyWord();
  } else if (console::MouseActionWaiting() && console::Mouse.RightClicks > 0) {
    cancelled_ = true;
  }
  console::FlushMouse();
}

void PrintJob::PageTop() {
  PrintLine(header_, true);
  PrintLine("", true);
  PrintLine("", true);
}

void PrintJob::PageEnd() {
  rt::PString<PageNumberDigits> pageText;
  pageText.AppendDecimal(pageNo_);
  PrintLine("", true);
  PrintLine("", true);
  rt::String footer(footerPrefix_);
  footer.Append(pageText).Append(FormFeed).Append(CarriageReturn);
  PrintLine(footer, false);
  ++pageNo_;
  lineNo_ = 1;
}

}  // namespace

bool PrintTextFileOn(rt::StrView deviceName, uint8_t kind, rt::StrView fileName,
                     rt::StrView headerLine, rt::StrView footerText) {
  PrintJob job(headerLine, footerText);
  return job.Run(deviceName, kind, fileName);
}

bool PrintTextFile(rt::StrView fileName, rt::StrView headerLine, rt::StrView footerText) {
  return PrintTextFileOn("PRN", StdPrinterKind, fileName, headerLine, footerText);
}

}  // namespace printing
