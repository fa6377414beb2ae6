// The menu file reader on the virtual PC: TOLKAR.TXT and its submenus from
// the input, walked as the menu driver walks them (every item's block,
// every submenu down to the twelfth level), with the display kind and a
// heap or read fault chosen by the input.
//
// Input: byte 0 chooses the display (bits 0-1) and the fault (bit 2: the
// heap fails after byte 1 requests; bit 3: reads fail of the file that byte
// 1 picks among the input's files; bit 4: that file is not a regular file
// but a FIFO, or with bit 5 a link to /dev/zero, which the program must
// refuse at once as a file it cannot open); then TOLKAR.TXT; then any number of
// "\n@@<name>\n<bytes>" parts, each a further file of the program directory.
//
// Checked against a reference reading of the same bytes: title, items,
// descriptions, item count, widest text, every block line and submenu
// name; the program ends only where the reference has it end (a file that
// cannot be opened or read, too many items), with exit code 0, after a
// beep, with the right box in the right colours, and then gives the screen
// back (or says on row 1 that it could not save it); no saved screen is
// left over.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/savedscreens.h"
#include "fuzz/check.h"
#include "fuzz/support.h"
#include "menus/menufile.h"
#include "screen/runtime.h"
#include "screen/scrkit.h"
#include "screen/textfile.h"

namespace {

using fuzzing::Machine;
using fuzzing::MenuModel;

constexpr size_t MaxLoads = 40;
constexpr uint16_t BlankCell = 0x0720;

std::string Str(rt::StrView text) { return std::string(text.Data(), text.Length()); }

// How the program is to end at the load under way.
struct Expected {
  enum Kind { Nothing, FileError, TooManyItems } End = Nothing;
  std::string Path;
};

struct Walk {
  Machine* machine = nullptr;
  Expected expected;
  size_t loads = 0;
  std::string special;  // the file that is not a regular one, if any

  // Loads the current level's menu, checking it against the reference.
  std::optional<MenuModel> Load() {
    ++loads;
    const std::string name = Str(menus::CurrentMenuName());
    const std::string path = std::string(Machine::ProgramDir) + "\\" + name;
    std::optional<Machine::FileBytes> file;
    if (fuzzing::Upper(name) != fuzzing::Upper(special)) file = machine->ReadThroughDos(path);
    std::optional<MenuModel> model;
    expected = Expected{Expected::FileError, path};
    if (file && !file->ReadFault) {
      model = fuzzing::ReadMenuModel(file->Bytes);
      expected.End =
          model->Count > menus::MaxMenuItems ? Expected::TooManyItems : Expected::Nothing;
    }
    menus::LoadMenu();
    FUZZ_CHECK(expected.End == Expected::Nothing);
    const menus::MenuState& menu = menus::Menu;
    FUZZ_CHECK(menu.MenuItemCount == model->Count);
    FUZZ_CHECK(menu.WidestText == model->Widest);
    for (int i = 0; i <= model->Count; ++i) {
      FUZZ_CHECK(Str(menu.ItemText[i]) == model->Text[i]);
      if (i > 0) FUZZ_CHECK(Str(menu.ItemDescription[i]) == model->Description[i]);
    }
    FUZZ_CHECK(rt::PendingIOResult() == 0);
    return model;
  }

  void CloseMenuFile() {
    menus::Menu.MenuFile.Close();
    FUZZ_CHECK(rt::IOResult() == 0);
  }

  // Every item of the current level's menu, and the submenus they lead to.
  void Menu(uint8_t level) {
    std::optional<MenuModel> model = Load();
    CloseMenuFile();
    for (int item = 1; item <= model->Count && loads < MaxLoads; ++item) {
      Load();
      menus::SkipToBlock(static_cast<uint16_t>(item));
      const std::vector<std::string>& block = model->Blocks[item - 1];
      menus::ReadBlockLine();
      std::string first = block.empty() ? "" : block[0];
      FUZZ_CHECK(Str(menus::Menu.BlockLine) == first);
      if (menus::IsSubmenuLine(menus::Menu.BlockLine)) {
        menus::MenuName name = menus::SubmenuName(menus::Menu.BlockLine);
        FUZZ_CHECK(Str(name) == fuzzing::Upper(first.substr(1)).substr(0, 12));
        CloseMenuFile();
        if (level < menus::MaxMenus) {
          menus::Menu.MenuFileName[level + 1] = name;
          menus::Menu.MenuLevel = static_cast<uint8_t>(level + 1);
          Menu(static_cast<uint8_t>(level + 1));
          menus::Menu.MenuLevel = level;
        }
        continue;
      }
      for (size_t line = 1; line <= block.size(); ++line) {
        menus::ReadBlockLine();
        FUZZ_CHECK(Str(menus::Menu.BlockLine) == (line < block.size() ? block[line] : ""));
      }
      CloseMenuFile();
    }
  }
};

void CheckTheEnd(const Walk& walk, Machine& machine, const fuzzing::ScriptedHost& host) {
  FUZZ_CHECK(walk.expected.End != Expected::Nothing);
  FUZZ_CHECK(host.WaitCount() >= 1 && host.WaitCount() <= 2);
  FUZZ_CHECK(!machine.pc.Tones().empty() && !machine.pc.SpeakerSounding());
  const fuzzing::Screen& box = host.LastWait();
  bool mono = vpc::IsMonochrome(machine.pc.DisplayKind());
  std::string line1 = walk.expected.End == Expected::FileError
                          ? "The file named '" + walk.expected.Path + "'"
                          : "Tolkar does not accept more than 18 menu items.";
  FUZZ_CHECK(box.Row(11).find(line1) != std::string::npos);
  uint8_t attr =
      walk.expected.End == Expected::FileError ? (mono ? 0x07 : 0x4F) : (mono ? 0x70 : 0x4F);
  FUZZ_CHECK(box.Cell(40, 11) >> 8 == attr);
  if (walk.expected.End == Expected::FileError)
    FUZZ_CHECK(box.Row(13).find("was not found or is damaged.  Press a key to continue.") !=
               std::string::npos);

  bool saveFailed = host.WaitCount() == 2;
  if (saveFailed) {
    FUZZ_CHECK(host.FirstWait().Row(1).find("  Screen errscr not saved.  ") != std::string::npos);
  } else {
    fuzzing::Screen end = fuzzing::ScreenOf(machine.pc);
    FUZZ_CHECK(std::all_of(end.Cells.begin(), end.Cells.end(),
                           [](uint16_t cell) { return cell == BlankCell; }));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t config = data[0], parameter = data[1];
  std::vector<std::string> parts =
      fuzzing::Split(std::string(reinterpret_cast<const char*>(data) + 2, size - 2), "\n@@");

  Machine machine(static_cast<vpc::Display>(config & 3));
  std::vector<std::string> names = fuzzing::WriteMenuFiles(machine, parts);
  if (config & 4) machine.pc.FailHeapAfter(parameter);
  // A backslash in front: only a file of exactly that name fails.
  if (config & 8) machine.pc.FailReadsOf("\\" + names[parameter % names.size()]);
  std::string special;
  if (config & 16) {
    special = names[parameter % names.size()];
    machine.MakeSpecialProgramFile(
        special, config & 32 ? Machine::Special::LinkToZero : Machine::Special::Fifo);
  }

  fuzzing::ScriptedHost host({}, vpc::keys::Enter, 8);
  machine.pc.SetHost(&host);
  Walk walk;
  walk.machine = &machine;
  walk.special = special;
  std::optional<uint8_t> ended = machine.Run([&] { walk.Menu(1); });
  FUZZ_CHECK(console::SavedScreens.ScreenCount == 0);
  if (ended) {
    FUZZ_CHECK(*ended == 0);
    CheckTheEnd(walk, machine, host);
  } else {
    FUZZ_CHECK(walk.expected.End == Expected::Nothing);
    FUZZ_CHECK(host.WaitCount() == 0);
  }
  return 0;
}
