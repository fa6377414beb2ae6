// What the front end knows of the terminal: every capability it uses, named
// in one table and read once (terminfo.h reads a real description into
// it; tests fill one in by hand), and what follows from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/logic/display_choice.h"
#include "host/terminal/logic/keys.h"
#include "host/terminal/logic/screen_painter.h"

namespace term {

enum class CapabilityType : uint8_t { Flag, Number, String };

// The capabilities the front end uses, in the order of CapabilityTable.
enum class Capability : uint8_t {
  // Flags.
  HardCopy,
  AutoMargins,
  EatsNewline,
  BackColourErase,
  DirectColourFlag,
  // Numbers.
  Columns,
  Lines,
  Colours,
  DirectColourNumber,
  NoColourVideo,
  // Strings: the screen.
  Clear,
  ClearToEndOfLine,
  CursorAddress,
  Up1,
  Right1,
  ParmUp,
  ParmRight,
  CarriageReturn,
  ScrollForward,
  Bell,
  Flash,
  HideCursor,
  ShowCursor,
  KeypadOn,
  KeypadOff,
  EnterAlternateScreen,
  ExitAlternateScreen,
  // Strings: the start of the terminal's mouse reports.
  KeyMouse,
  // Strings: styles.
  ExitAttributes,
  OriginalPair,
  Bold,
  Blink,
  Underline,
  Reverse,
  ExitStandout,
  Repeat,
  SetForeground,
  SetBackground,
  DirectColourString,
  Count
};

// Where a capability stands among terminfo's standard ones of its type:
// the order of the compiled description, which its format fixes; none for
// an extended name (RGB, kUP5 and the like). The description is read by
// place, and a place is checked against the name there.
inline constexpr int16_t ExtendedName = -1;

struct CapabilityName {
  Capability Code;
  CapabilityType Type;
  const char* Name;  // terminfo's
  int16_t Place;
};

// Every capability of the enum, by its terminfo name and place.
namespace capability_table {
using C = Capability;
inline constexpr CapabilityType F = CapabilityType::Flag, N = CapabilityType::Number,
                                S = CapabilityType::String;
inline constexpr CapabilityName CapabilityTable[static_cast<int>(Capability::Count)] = {
    {C::HardCopy, F, "hc", 7},
    {C::AutoMargins, F, "am", 1},
    {C::EatsNewline, F, "xenl", 4},
    {C::BackColourErase, F, "bce", 28},
    {C::DirectColourFlag, F, "RGB", ExtendedName},
    {C::Columns, N, "cols", 0},
    {C::Lines, N, "lines", 2},
    {C::Colours, N, "colors", 13},
    {C::DirectColourNumber, N, "RGB", ExtendedName},
    {C::NoColourVideo, N, "ncv", 15},
    {C::Clear, S, "clear", 5},
    {C::ClearToEndOfLine, S, "el", 6},
    {C::CursorAddress, S, "cup", 10},
    {C::Up1, S, "cuu1", 19},
    {C::Right1, S, "cuf1", 17},
    {C::ParmUp, S, "cuu", 114},
    {C::ParmRight, S, "cuf", 112},
    {C::CarriageReturn, S, "cr", 2},
    {C::ScrollForward, S, "ind", 129},
    {C::Bell, S, "bel", 1},
    {C::Flash, S, "flash", 45},
    {C::HideCursor, S, "civis", 13},
    {C::ShowCursor, S, "cnorm", 16},
    {C::KeypadOn, S, "smkx", 89},
    {C::KeypadOff, S, "rmkx", 88},
    {C::EnterAlternateScreen, S, "smcup", 28},
    {C::ExitAlternateScreen, S, "rmcup", 40},
    {C::KeyMouse, S, "kmous", 355},
    {C::ExitAttributes, S, "sgr0", 39},
    {C::OriginalPair, S, "op", 297},
    {C::Bold, S, "bold", 27},
    {C::Blink, S, "blink", 26},
    {C::Underline, S, "smul", 36},
    {C::Reverse, S, "rev", 34},
    {C::ExitStandout, S, "rmso", 43},
    {C::Repeat, S, "rep", 121},
    {C::SetForeground, S, "setaf", 359},
    {C::SetBackground, S, "setab", 360},
    {C::DirectColourString, S, "RGB", ExtendedName},
};
}  // namespace capability_table
using capability_table::CapabilityTable;

// A key's sequence capability, by its terminfo name.
struct KeyCapability {
  char Name[6];
  TerminalKey Key;
  int16_t Place = ExtendedName;  // among terminfo's standard strings
};
// The key capabilities the front end knows: the cursor and editing keys,
// with the modifiers as terminfo's extended names carry them (kUP5 and so
// on), the keypad's corners, and F1 to F60 as the banks of F1 to F12 with
// Shift, Ctrl, Ctrl+Shift and Alt. A table made when the program is built.
std::span<const KeyCapability> KeyCapabilities();
// How many there are: 29 named keys, F1 to F60, and 10 keys with each of
// the modifier parameters 2 to 8.
inline constexpr size_t KeyCapabilityCount = 29 + 60 + 10 * 7;

class TerminalDescription {
 public:
  bool Flag(Capability code) const { return flags_[Index(code)]; }
  int Number(Capability code) const { return numbers_[Index(code)]; }  // negative: none
  const std::string& String(Capability code) const { return strings_[Index(code)]; }
  bool Has(Capability code) const { return !strings_[Index(code)].empty(); }

  void SetFlag(Capability code, bool value) { flags_[Index(code)] = value; }
  void SetNumber(Capability code, int value) { numbers_[Index(code)] = value; }
  void SetString(Capability code, std::string value) { strings_[Index(code)] = std::move(value); }

 private:
  static int Index(Capability code) { return static_cast<int>(code); }
  bool flags_[static_cast<int>(Capability::Count)] = {};
  int numbers_[static_cast<int>(Capability::Count)] = {};
  std::string strings_[static_cast<int>(Capability::Count)];
};

// Why the screen cannot be shown on the terminal `name` (already fit for a
// message: "the terminal 'xterm'") as described; empty when it can.
std::string RefusalOf(const TerminalDescription& description, const std::string& name);

// The colours the description offers, with what the environment says.
ColourReport ReportColours(const TerminalDescription& description, const char* colorTerm,
                           const char* noColor);

// Whether the program turns the terminal's mouse reports on: where its
// description says that it reports the mouse (kmous), unless the setting
// (TOLKAR_MOUSE, null when not set) is "off", in any case.
bool UsesMouseReports(const TerminalDescription& description, const char* setting);

// What the painter may count on the terminal doing.
PainterSettings PainterSettingsFor(const TerminalDescription& description);

}  // namespace term
