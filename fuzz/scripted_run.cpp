// A whole run of the program on the virtual PC: "go" with colour
// parameters, menu files and a key script from the input, through menus,
// submenus, the nesting limit and the hand-off, on the virtual clock.
//
// Input: byte 0 chooses the display (bits 0-1) and a fault (bits 2-3: 1 the
// heap fails after byte 1 + 256 x byte 2 requests, 2 the disk is full
// after byte 1 bytes, 3 reads fail of the file that byte 1 picks); the rest
// is split at "\n@@": part 0 is the command parameters after "go" up to its
// first line feed, then the key script (a keystroke per byte, see
// KeystrokeOfByte; every wait after the script gets Esc); part 1 is
// TOLKAR.TXT, every further part "<name>\n<bytes>" another file.
//
// Checked: exit code 0, and the run ended in one of the program's ways:
// Esc on the top menu (nothing handed off, an earlier batch file as it
// was), a hand-off (TOLKAR$$ and Enter queued, the program directory
// current, the batch file exactly the chosen block's lines), or a message
// box that ends the program (nothing handed off); no cell written outside
// the 80 x 25 screen; every saved screen given back; at the end the screen
// cleared, blinking on, the cursor at the top left in its start shape, the
// speaker off and the colour registers as they were.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/savedscreens.h"
#include "fuzz/check.h"
#include "fuzz/support.h"
#include "menus/menudriver.h"
#include "menus/menufile.h"
#include "menus/menuscreen.h"

namespace {

using fuzzing::Machine;

constexpr const char* BatchFile = "TOLKAR$$.BAT";
constexpr size_t MaxTailLength = 100;
constexpr size_t WaitsAfterTheScript = 40;

// The messages after which the program ends.
constexpr const char* EndingMessages[] = {
    "was not found or is damaged.",
    "does not accept more than 18 menu items.",
    "received an unknown command parameter:",
    "accepts only five parameters",
};

std::vector<uint16_t> HandOffKeys() {
  std::vector<uint16_t> keys;
  for (char ch : std::string("TOLKAR$$\r")) keys.push_back(static_cast<uint8_t>(ch));
  return keys;
}

std::string Str(rt::StrView text) { return std::string(text.Data(), text.Length()); }

bool EndsInABox(const fuzzing::Screen& screen) {
  return std::any_of(std::begin(EndingMessages), std::end(EndingMessages),
                     [&](const char* message) { return screen.Shows(message); });
}

// The chosen block as the batch file must hold it.
std::string ExpectedBatch(const std::string& menuBytes, uint16_t item) {
  fuzzing::MenuModel model = fuzzing::ReadMenuModel(menuBytes);
  std::string batch;
  if (item < 1 || item > model.Blocks.size()) return batch;
  for (const std::string& line : model.Blocks[item - 1]) batch += line + "\r\n";
  return batch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t config = data[0];
  const uint16_t parameter = static_cast<uint16_t>(data[1] | data[2] << 8);
  std::vector<std::string> parts =
      fuzzing::Split(std::string(reinterpret_cast<const char*>(data) + 3, size - 3), "\n@@");
  parts.resize(std::max<size_t>(parts.size(), 2));
  const size_t tailEnd = parts[0].find('\n');
  std::string tail = parts[0].substr(0, std::min(tailEnd, MaxTailLength));
  std::vector<uint16_t> script;
  if (tailEnd != std::string::npos)
    for (size_t i = tailEnd + 1; i < parts[0].size(); ++i)
      script.push_back(fuzzing::KeystrokeOfByte(static_cast<uint8_t>(parts[0][i])));

  Machine machine(static_cast<vpc::Display>(config & 3));
  std::vector<std::string> menuParts(parts.begin() + 1, parts.end());
  std::vector<std::string> names = fuzzing::WriteMenuFiles(machine, menuParts);

  // What the files hold before the run, as DOS reads them.
  std::map<std::string, std::string> before;
  for (const std::string& name : names)
    if (auto file = machine.ReadThroughDos(std::string(Machine::ProgramDir) + "\\" + name))
      before[fuzzing::Upper(name)] = file->Bytes;
  const std::optional<std::string> batchBefore =
      before.count(BatchFile) ? std::optional<std::string>(before[BatchFile]) : std::nullopt;
  std::array<pc::DacColour, 256> dacBefore;
  for (int reg = 0; reg < 256; ++reg) dacBefore[reg] = machine.pc.Dac(static_cast<uint8_t>(reg));
  const uint16_t cursorShape = machine.pc.CursorType();

  switch (config >> 2 & 3) {
    case 1: machine.pc.FailHeapAfter(parameter); break;
    case 2: machine.pc.FailWritesAfter(parameter & 0xFF); break;
    case 3: machine.pc.FailReadsOf("\\" + names[parameter % names.size()]); break;
    default: break;
  }

  fuzzing::ScriptedHost host(script, vpc::keys::Esc, script.size() + WaitsAfterTheScript);
  machine.pc.SetHost(&host);
  uint8_t exitCode = 0;
  try {
    exitCode = machine.RunProgram("go " + tail);
  } catch (const fuzzing::TooManyWaits&) {
    FUZZ_CHECK(!"the program does not end");
  }
  machine.pc.ClearFaults();
  FUZZ_CHECK(exitCode == 0);
  FUZZ_CHECK(machine.pc.StrayCellWrites() == 0);
  FUZZ_CHECK(console::SavedScreens.ScreenCount == 0);

  // The way the run ended.
  const std::vector<uint16_t> ring = machine.pc.KeyboardRing();
  const bool handedOff = !ring.empty();
  if (handedOff) {
    FUZZ_CHECK(ring == HandOffKeys());
    FUZZ_CHECK(menus::MenuDriver.BatchReady);
    FUZZ_CHECK(machine.pc.CurrentDriveLetter() == 'C');
    FUZZ_CHECK(machine.pc.CurrentDirectoryOf('C') == "\\TOLKAR");
    const std::string menuName = fuzzing::Upper(Str(menus::CurrentMenuName()));
    std::optional<std::string> menuBytes;
    if (before.count(menuName)) {
      menuBytes = before[menuName];
    } else if (auto file = machine.ReadThroughDos(std::string(Machine::ProgramDir) + "\\" + menuName)) {
      menuBytes = file->Bytes;
    }
    FUZZ_CHECK(menuBytes.has_value());
    const std::string batch = machine.ReadHostFile(machine.HostProgramDir() / BatchFile);
    FUZZ_CHECK(batch == ExpectedBatch(*menuBytes, menus::MenuScreen.ChosenItem));
  } else {
    FUZZ_CHECK(!menus::MenuDriver.BatchReady);
    FUZZ_CHECK(host.WaitCount() > 0);
    const bool quit = menus::MenuScreen.QuitRequested;
    FUZZ_CHECK(quit ? host.LastKey() == vpc::keys::Esc : EndsInABox(host.LastWait()));
    if (quit) {
      auto batch = machine.ReadThroughDos(std::string(Machine::ProgramDir) + "\\" + BatchFile);
      FUZZ_CHECK(batch.has_value() == batchBefore.has_value());
      FUZZ_CHECK(!batch || batch->Bytes == *batchBefore);
    }
  }

  // The display as the program found it.
  const fuzzing::Screen end = fuzzing::ScreenOf(machine.pc);
  FUZZ_CHECK(std::all_of(end.Cells.begin(), end.Cells.end(),
                         [](uint16_t cell) { return cell == 0x0720; }));
  FUZZ_CHECK(machine.pc.Blinking());
  FUZZ_CHECK(!machine.pc.SpeakerSounding());
  FUZZ_CHECK(machine.pc.CursorType() == cursorShape);
  FUZZ_CHECK(machine.pc.CursorColumn() == 1 && machine.pc.CursorRow() == 1);
  for (int reg = 0; reg < 256; ++reg) {
    pc::DacColour now = machine.pc.Dac(static_cast<uint8_t>(reg));
    FUZZ_CHECK(now.Red == dacBefore[reg].Red && now.Green == dacBefore[reg].Green &&
               now.Blue == dacBefore[reg].Blue);
  }
  return 0;
}
