// The help path: the question whether to print the manual, the print job
// of MANUAL.DOC with a printer whose states the input scripts, keys typed
// while it prints, faults, and the help screen afterwards.
//
// Input: byte 0 chooses the display (bits 0-1), a fault (bits 2-4: 1 the
// heap fails after byte 1 requests, 2 reads of MANUAL.DOC fail, 3 the file
// operation after byte 1 others fails, 4 there is no MANUAL.DOC) and the
// command (bit 5: "?" instead of none). The rest is split at "\n@@": part 0
// answers the question (a key per byte, from the prompt's keys); part 1 is
// keys that arrive while the program looks for one without waiting (pairs:
// how many looks later, which key); part 2 scripts the printer (a state per
// byte, taken each time the program asks whether the printer is ready);
// everything after is MANUAL.DOC.
//
// Checked: exit code 0; the printer's output is always a beginning of the
// whole printout of the file as an independent model pages it (no line
// lost, doubled or out of place; after a line that could not be read, of
// the printout of the lines before it), nothing when the answer was No, and
// all of it when nothing (no Esc, no failing write, no fault) stopped the job;
// no cell written outside the screen; every saved screen given back; and
// the help screen drawn exactly, with the cursor below it, whatever the
// printing did.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/savedscreens.h"
#include "fuzz/check.h"
#include "fuzz/support.h"
#include "host/vpc/printer_port.h"
#include "screen/pc.h"

namespace {

using fuzzing::Machine;
namespace keys = vpc::keys;

constexpr const char* ManualName = "MANUAL.DOC";

// The keys the prompt knows, and some it ignores.
const uint16_t PromptKeys[] = {keys::Enter,        keys::Esc,          keys::Left,
                               keys::Right,        keys::ForChar('y'), keys::ForChar('n'),
                               keys::ForChar('Y'), keys::ForChar('N'), keys::ForChar('x'),
                               keys::Up,           keys::Down,         keys::F(10)};

// The answer the prompt gives to these keys (Enter after them).
bool AnswersYes(const std::vector<uint16_t>& typed) {
  bool yes = true;
  for (uint16_t key : typed) {
    switch (key) {
      case keys::Enter: return yes;
      case keys::Esc: return false;
      case keys::Left: yes = true; break;
      case keys::Right: yes = false; break;
      default: {
        char ch = static_cast<char>(key & 0xFF);
        if (ch == 'y' || ch == 'Y') return true;
        if (ch == 'n' || ch == 'N') return false;
      }
    }
  }
  return yes;
}

// The lines of the manual as the job reads them (80 characters each).
std::vector<std::string> ManualLines(const std::string& manual) {
  std::vector<std::string> lines;
  fuzzing::TextModel text(manual);
  while (!text.AtEnd()) lines.push_back(text.ReadLine(80));
  return lines;
}

// The printout of the first `count` lines, paged as the job pages them: a
// header and two blank lines on top of every page, 54 lines, two blank
// lines and the footer with the page number, the last page filled up.
std::string Printout(const std::vector<std::string>& lines, size_t count) {
  const std::string header = "          TOLKAR  Mini-Manual";
  std::string footer = "           C:\\TOLKAR\\MANUAL.DOC";
  footer.resize(std::max<size_t>(footer.size(), 68), ' ');
  footer += "p. ";
  std::string out;
  int line = 1, page = 1;
  auto pageEnd = [&] {
    out += "\r\n\r\n" + footer + std::to_string(page).substr(0, 3) + "\f\r";
    ++page;
    line = 1;
  };
  for (size_t i = 0; i < count; ++i) {
    if (line > 57) pageEnd();
    if (line == 1) {
      out += header + "\r\n\r\n\r\n";
      line += 3;
    }
    out += lines[i] + "\r\n";
    ++line;
  }
  if (line != 1) {
    for (; line <= 57; ++line) out += "\r\n";
    pageEnd();
  }
  return out;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// A printer that goes through the scripted states: each question whether
// it is ready takes the next one; after the script it is ready for good.
class ScriptedPrinter : public vpc::PrinterPort {
 public:
  explicit ScriptedPrinter(std::string script) : script_(std::move(script)) {}
  std::string Output;
  size_t FailedPrints = 0;

  bool Ready() override {
    if (next_ < script_.size()) {
      auto entry = static_cast<uint8_t>(script_[next_++]);
      state_ = entry % 5;
      printsLeft_ = entry / 5;
    } else {
      state_ = 0;
    }
    return state_ == 0 || state_ == 4;
  }
  uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) override {
    done = 0;
    switch (state_) {
      case 1:
      case 2: ++FailedPrints; return pc::DosGeneralFailure;  // busy, off line
      case 3: ++FailedPrints; return pc::DosPrinterOutOfPaper;
      case 4:  // ready, but a write fault after some bytes
        for (; done < count && printsLeft_ > 0; ++done, --printsLeft_) Output += bytes[done];
        if (done < count) {
          ++FailedPrints;
          return pc::DosWriteFault;
        }
        return 0;
      default:
        Output.append(bytes, count);
        done = count;
        return 0;
    }
  }

 private:
  std::string script_;
  size_t next_ = 0;
  uint8_t state_ = 0;
  size_t printsLeft_ = 0;
};

// Answers the waits from the prompt's keys (Enter after them) and types
// the scripted keys while the program looks without waiting.
class HelpHost : public fuzzing::ScriptedHost {
 public:
  // Besides the answer's keys, waits for the boxes that need a key: a few,
  // and short of memory a few more for each time the printer is not ready
  // (its window's screen not saved, and then not found).
  HelpHost(std::vector<uint16_t> answer, std::string lookKeys, size_t printerStates)
      : ScriptedHost(answer, keys::Enter, answer.size() + 16 + 4 * printerStates),
        lookKeys_(std::move(lookKeys)) {}
  bool EscTypedWhileLooking = false;

  void Poll(vpc::VirtualPc& pc) override {
    ++looks_;
    while (next_ + 1 < lookKeys_.size() &&
           looks_ >= nextAt_ + static_cast<uint8_t>(lookKeys_[next_])) {
      uint16_t key = fuzzing::KeystrokeOfByte(static_cast<uint8_t>(lookKeys_[next_ + 1]));
      if ((key & 0xFF) == 27) EscTypedWhileLooking = true;
      pc.TypeKey(key);
      nextAt_ = looks_;
      next_ += 2;
    }
  }

 private:
  std::string lookKeys_;
  size_t next_ = 0;
  uint64_t looks_ = 0, nextAt_ = 0;
};

// The help screen as it must stand at the end.
std::vector<uint16_t> HelpScreen(bool mono) {
  const std::vector<std::pair<int, std::string>> lines = {
      {3, "To start Tolkar, type:   tolkar /go   and press <Enter> while in the"},
      {4, "drive and directory where Tolkar resides."},
      {6, "To start Tolkar when in a different drive/directory, type the pathname"},
      {7, "of Tolkar.  For instance, if Tolkar resides on Drive C, directory"},
      {8, "\\TOLKAR, then type:   c:\\tolkar\\tolkar /go   and press <Enter>."},
      {10, "In any case, Tolkar will look for the file, 'TOLKAR.TXT', an ASCII"},
      {11, "file containing your menu title, menu options, and the related batch"},
      {12, "file commands."},
      {14, "Other command parameters can be given to designate menu colors."},
      {16, "See Tolkar's mini-manual for explicit instructions."},
  };
  const uint16_t attr = mono ? 0x0F : 0x1F;
  std::vector<uint16_t> cells(80 * 25, 0x0720);
  for (int i = 0; i < 80 * 18; ++i) cells[i] = static_cast<uint16_t>(attr << 8 | ' ');
  for (const auto& [row, text] : lines)
    for (size_t i = 0; i < text.size(); ++i)
      cells[(row - 1) * 80 + 3 + i] =
          static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(text[i]));
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t config = data[0], parameter = data[1];
  std::vector<std::string> parts =
      fuzzing::Split(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), "\n@@");
  parts.resize(std::max<size_t>(parts.size(), 3));
  std::string manual;
  for (size_t i = 3; i < parts.size(); ++i) manual += (i > 3 ? "\n@@" : "") + parts[i];

  std::vector<uint16_t> answer;
  for (char ch : parts[0])
    answer.push_back(PromptKeys[static_cast<uint8_t>(ch) % std::size(PromptKeys)]);
  const bool yes = AnswersYes(answer);
  const int fault = config >> 2 & 7;

  Machine machine(static_cast<vpc::Display>(config & 3));
  if (fault != 4) machine.WriteProgramFile(ManualName, manual);
  ScriptedPrinter printer(parts[2]);
  machine.pc.PlugPrinter(&printer);
  HelpHost host(answer, parts[1], parts[2].size());
  machine.pc.SetHost(&host);
  const uint16_t cursorShape = machine.pc.CursorType();
  switch (fault) {
    case 1: machine.pc.FailHeapAfter(parameter); break;
    case 2: machine.pc.FailReadsOf(std::string("\\") + ManualName); break;
    case 3: machine.pc.FailFileOperationAfter(parameter, pc::DosWriteFault); break;
    default: break;
  }
  uint8_t exitCode = 255;
  try {
    exitCode = machine.RunProgram(config & 0x20 ? "?" : "");
  } catch (const fuzzing::TooManyWaits&) {
    FUZZ_CHECK(!"the help path does not end");
  }
  machine.pc.ClearFaults();
  machine.pc.PlugPrinter(nullptr);

  FUZZ_CHECK(exitCode == 0);
  FUZZ_CHECK(machine.pc.StrayCellWrites() == 0);
  FUZZ_CHECK(console::SavedScreens.ScreenCount == 0);

  const std::vector<std::string> lines =
      fault == 4 ? std::vector<std::string>() : ManualLines(manual);
  const std::string whole = Printout(lines, lines.size());
  if (fault == 2 || fault == 3) {
    // A line that cannot be read ends the input: the lines before it are
    // printed, their last page filled up.
    bool some = false;
    for (size_t count = 0; count <= lines.size() && !some; ++count)
      some = StartsWith(Printout(lines, count), printer.Output);
    FUZZ_CHECK(some);
  } else {
    FUZZ_CHECK(StartsWith(whole, printer.Output));
  }
  // Short of memory, a failed save's report takes a key of the answer.
  if (!yes && fault != 1) FUZZ_CHECK(printer.Output.empty());
  const bool undisturbed = fault == 0 && !host.EscTypedWhileLooking && printer.FailedPrints == 0;
  if (yes && undisturbed) FUZZ_CHECK(printer.Output == whole);

  FUZZ_CHECK(fuzzing::ScreenOf(machine.pc).Cells ==
             HelpScreen(vpc::IsMonochrome(machine.pc.DisplayKind())));
  FUZZ_CHECK(machine.pc.CursorColumn() == 1 && machine.pc.CursorRow() == 20);
  FUZZ_CHECK(machine.pc.CursorType() == cursorShape);
  FUZZ_CHECK(!machine.pc.SpeakerSounding());
  return 0;
}
