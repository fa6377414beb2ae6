/*
 * Plays one scripted session on a fresh Machine and notes by name each property that does not
 * hold, going on to the next check instead of stopping. RunScripted first records the files,
 * colour registers, cursor shape and counters, then lets the program run against an ObservingHost
 * and compares what is left with that record. Keys still queued in the keyboard ring mark a
 * hand-off; without them QuitRequested tells a quit from an ending box. The expected batch file
 * comes from ReadMenuModel, not from the program's own reader.
 */
#include "fuzz/scripted.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "console/savedscreens.h"
#include "fuzz/support.h"
#include "menus/menudriver.h"
#include "menus/menufile.h"
#include "menus/menuscreen.h"

namespace fuzzing {

namespace {

// In capitals, because the record of the files before the run is keyed by Upper(name) and is
// searched with this constant.
constexpr const char* BatchFile = "TOLKAR$$.BAT";

// The messages after which the program ends.
constexpr const char* EndingMessages[] = {
    "was not found or is damaged.",
    "does not accept more than 18 menu items.",
    "received an unknown command parameter:",
    "accepts only five parameters",
};

// Each word is the bare character with a zero high byte (T is 0x0054), nine words in all with the
// carriage return for Enter. The ring must match them exactly, in order.
std::vector<uint16_t> HandOffKeys() {
  std::vector<uint16_t> keys;
  for (char ch : std::string("TOLKAR$$\r")) keys.push_back(static_cast<uint8_t>(ch));
  return keys;
}

std::string Str(rt::StrView text) { return std::string(text.Data(), text.Length()); }

// Shows searches row by row, so a message counts only when it stands whole on one row.
bool EndsInABox(const Screen& screen) {
  return std::any_of(std::begin(EndingMessages), std::end(EndingMessages),
                     [&](const char* message) { return screen.Shows(message); });
}

// The chosen block as the batch file must hold it.
std::string ExpectedBatch(const std::string& menuBytes, uint16_t item) {
  MenuModel model = ReadMenuModel(menuBytes);
  std::string batch;
  // Items count from 1 and Blocks from 0, so item 2 reads Blocks[1]. Item 0 or one past the last
  // block gives an empty text, the same as a block without lines.
  if (item < 1 || item > model.Blocks.size()) return batch;
  for (const std::string& line : model.Blocks[item - 1]) batch += line + "\r\n";
  return batch;
}

// Counts the waits whose row 1 reports a screen that was not saved.
class ObservingHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  size_t NotSavedReports = 0;
  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    // The base call comes first because it takes the screen that LastWait returns; before it,
    // LastWait would still be the previous wait's screen.
    ScriptedHost::WaitForKeystroke(pc);
    if (LastWait().Row(1).find(" not saved.  ") != std::string::npos) ++NotSavedReports;
  }
};

}  // namespace

RunResult RunScripted(const ScriptedRun& run) {
  RunResult result;
  auto expect = [&](bool holds, const char* property) {
    if (!holds) result.Broken.push_back(property);
  };

  Machine machine(run.Display);
  std::vector<std::string> files = run.Files;
  // WriteMenuFiles reads entry 0 unconditionally, so a run without files gets an empty TOLKAR.TXT.
  files.resize(std::max<size_t>(files.size(), 1));
  std::vector<std::string> names = WriteMenuFiles(machine, files);

  // What the files hold before the run, as DOS reads them.
  std::map<std::string, std::string> before;
  // This reading comes before the faults are set, so they cannot spoil the record. A file that
  // cannot be opened gets no entry.
  for (const std::string& name : names)
    if (auto file = machine.ReadThroughDos(std::string(Machine::ProgramDir) + "\\" + name))
      before[Upper(name)] = file->Bytes;
  const bool batchExisted = before.count(BatchFile) != 0;
  std::array<pc::DacColour, 256> dacBefore;
  for (int reg = 0; reg < 256; ++reg) dacBefore[reg] = machine.pc.Dac(static_cast<uint8_t>(reg));
  const uint16_t cursorShape = machine.pc.CursorType();
  // The counters already include the set-up and the reads above; subtracting these start values
  // leaves the program's own share.
  const uint64_t heapBefore = machine.pc.HeapRequests();
  const uint64_t fileOperationsBefore = machine.pc.FileOperations();

  // The limit counts answered waits: with 3 keys and 40 waits after them, 43 waits are answered
  // and the 44th throws TooManyWaits.
  ObservingHost host(run.Keys, vpc::keys::Esc, run.Keys.size() + run.WaitsAfterTheKeys);
  if (run.Mouse) machine.pc.InstallMouse();
  machine.pc.SetHost(&host);
  // Set last, so that writing the menu files and recording the state do not meet the faults.
  if (run.Faults) run.Faults(machine.pc);
  uint8_t exitCode = 0;
  try {
    exitCode = machine.RunProgram("go " + run.Parameters);
  } catch (const TooManyWaits&) {
    // A run cut off here has no end state to compare, so only this one property is reported and
    // the counts stay 0.
    result.Broken.push_back("the program does not end");
    machine.pc.ClearFaults();
    return result;
  }
  // The checks below read files through the same DOS; a read fault left on would show up in them
  // as a wrong batch file.
  machine.pc.ClearFaults();
  result.HeapRequests = machine.pc.HeapRequests() - heapBefore;
  result.FileOperations = machine.pc.FileOperations() - fileOperationsBefore;
  result.Waits = host.WaitCount();
  result.NotSavedReports = host.NotSavedReports;
  // Before the first wait LastWait has no cells, and Row would index an empty vector.
  if (host.WaitCount() > 0) result.LastWaitRow11 = host.LastWait().Row(11);

  expect(exitCode == 0, "exit code 0");
  expect(machine.pc.StrayCellWrites() == 0, "no cell written outside the screen");
  expect(machine.pc.PointerCellTouches() == 0,
         "no cell read or written under the shown mouse pointer");
  expect(!machine.pc.MousePointerShown(), "the mouse pointer is hidden at the end");
  expect(console::SavedScreens.ScreenCount == 0, "every saved screen given back");

  // The way the run ended.
  const std::vector<uint16_t> ring = machine.pc.KeyboardRing();
  // The host types a key only at a wait, so keys left in the ring are taken as queued by the
  // program itself.
  if (!ring.empty()) {
    result.How = RunResult::End::HandOff;
    expect(ring == HandOffKeys(), "the hand-off queues TOLKAR$$ and Enter");
    expect(menus::MenuDriver.BatchReady, "a hand-off only after the batch file is written");
    expect(
        machine.pc.CurrentDriveLetter() == 'C' && machine.pc.CurrentDirectoryOf('C') == "\\TOLKAR",
        "the hand-off makes the program directory current");
    const std::string menuName = Upper(Str(menus::CurrentMenuName()));
    std::optional<std::string> menuBytes;
    // The bytes from before the run take precedence: the chosen menu may itself be TOLKAR$$.BAT,
    // which the hand-off has overwritten by now.
    if (before.count(menuName)) {
      menuBytes = before[menuName];
    } else if (auto file =
                   machine.ReadThroughDos(std::string(Machine::ProgramDir) + "\\" + menuName)) {
      menuBytes = file->Bytes;
    }
    expect(menuBytes.has_value(), "the chosen menu's file exists");
    // A missing file reads as empty, so it passes the next check only if the chosen block is empty
    // too.
    const std::string batch = machine.ReadHostFile(machine.HostProgramDir() / BatchFile);
    expect(menuBytes && batch == ExpectedBatch(*menuBytes, menus::MenuScreen.ChosenItem),
           "the batch file handed off holds exactly the chosen block's lines");
  } else {
    // The counterpart of the check in the other branch: BatchReady must be set exactly when keys
    // were queued.
    expect(!menus::MenuDriver.BatchReady, "a written batch file is handed off");
    expect(host.WaitCount() > 0, "the program waits for a key before it ends");
    if (menus::MenuScreen.QuitRequested) {
      result.How = RunResult::End::Quit;
      const uint16_t last = host.LastKey();
      // A right click on column 1 of row 1 is 0xE800; shifted right by 11 and masked with 3 it
      // gives 1, RightClick.
      expect(last == vpc::keys::Esc ||
                 (IsMouseAction(last) &&
                  static_cast<MouseKind>(last >> 11 & 3) == MouseKind::RightClick),
             "the menus end on Esc or a right click");
      auto batch = machine.ReadThroughDos(std::string(Machine::ProgramDir) + "\\" + BatchFile);
      // Existence is compared first, so the old bytes are looked up only when the file was there
      // both before and after.
      expect(batch.has_value() == batchExisted && (!batch || batch->Bytes == before[BatchFile]),
             "Esc leaves an earlier batch file as it was");
    } else {
      result.How = RunResult::End::Box;
      expect(host.WaitCount() > 0 && EndsInABox(host.LastWait()),
             "the program ends after a message box that ends it");
    }
  }

  // The display as the program found it.
  const Screen end = ScreenOf(machine.pc);
  // The low byte of a cell is its character: 0x0720 is a space (20h) with attribute 07h.
  expect(
      std::all_of(end.Cells.begin(), end.Cells.end(), [](uint16_t cell) { return cell == 0x0720; }),
      "the screen is cleared at the end");
  expect(machine.pc.Blinking(), "blinking is on at the end");
  expect(!machine.pc.SpeakerSounding(), "the speaker is off at the end");
  expect(machine.pc.CursorType() == cursorShape, "the cursor has its start shape at the end");
  expect(machine.pc.CursorColumn() == 1 && machine.pc.CursorRow() == 1,
         "the cursor is at the top left at the end");
  // One flag gathers all 256 registers, so a changed palette is reported once and not once per
  // register.
  bool dacAsBefore = true;
  for (int reg = 0; reg < 256; ++reg) {
    pc::DacColour now = machine.pc.Dac(static_cast<uint8_t>(reg));
    dacAsBefore = dacAsBefore && now.Red == dacBefore[reg].Red &&
                  now.Green == dacBefore[reg].Green && now.Blue == dacBefore[reg].Blue;
  }
  expect(dacAsBefore, "the colour registers are as they were at the end");
  return result;
}

}  // namespace fuzzing
