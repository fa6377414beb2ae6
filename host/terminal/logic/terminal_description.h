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

struct CapabilityName {
  Capability Code;
  CapabilityType Type;
  const char* Name;  // terminfo's
};

// Every capability of the enum, by its terminfo name.
namespace capability_table {
using C = Capability;
inline constexpr CapabilityType F = CapabilityType::Flag, N = CapabilityType::Number,
                                S = CapabilityType::String;
inline constexpr CapabilityName CapabilityTable[static_cast<int>(Capability::Count)] = {
    {C::HardCopy, F, "hc"},
    {C::AutoMargins, F, "am"},
    {C::EatsNewline, F, "xenl"},
    {C::BackColourErase, F, "bce"},
    {C::DirectColourFlag, F, "RGB"},
    {C::Columns, N, "cols"},
    {C::Lines, N, "lines"},
    {C::Colours, N, "colors"},
    {C::DirectColourNumber, N, "RGB"},
    {C::NoColourVideo, N, "ncv"},
    {C::Clear, S, "clear"},
    {C::ClearToEndOfLine, S, "el"},
    {C::CursorAddress, S, "cup"},
    {C::Up1, S, "cuu1"},
    {C::Right1, S, "cuf1"},
    {C::ParmUp, S, "cuu"},
    {C::ParmRight, S, "cuf"},
    {C::CarriageReturn, S, "cr"},
    {C::ScrollForward, S, "ind"},
    {C::Bell, S, "bel"},
    {C::Flash, S, "flash"},
    {C::HideCursor, S, "civis"},
    {C::ShowCursor, S, "cnorm"},
    {C::KeypadOn, S, "smkx"},
    {C::KeypadOff, S, "rmkx"},
    {C::EnterAlternateScreen, S, "smcup"},
    {C::ExitAlternateScreen, S, "rmcup"},
    {C::KeyMouse, S, "kmous"},
    {C::ExitAttributes, S, "sgr0"},
    {C::OriginalPair, S, "op"},
    {C::Bold, S, "bold"},
    {C::Blink, S, "blink"},
    {C::Underline, S, "smul"},
    {C::Reverse, S, "rev"},
    {C::ExitStandout, S, "rmso"},
    {C::Repeat, S, "rep"},
    {C::SetForeground, S, "setaf"},
    {C::SetBackground, S, "setab"},
    {C::DirectColourString, S, "RGB"},
};
}  // namespace capability_table
using capability_table::CapabilityTable;

// A key's sequence capability, by its terminfo name.
struct KeyCapability {
  char Name[6];
  TerminalKey Key;
  bool Extended = false;  // one of terminfo's extended names, not a standard one
};
// The key capabilities the front end knows: the cursor and editing keys,
// with the modifiers as terminfo's extended names carry them (kUP5 and so
// on), the keypad's corners, and F1 to F60 as the banks of F1 to F12 with
// Shift, Ctrl, Ctrl+Shift and Alt. A table made when the program is built.
std::span<const KeyCapability> KeyCapabilities();
// How many there are: 29 named keys, F1 to F60, and 10 keys with each of
// the modifier parameters 2 to 8.
inline constexpr size_t KeyCapabilityCount = 29 + 60 + 10 * 7;
// The place in KeyCapabilities() of the key capability called `name`;
// none for a name the front end does not know.
std::optional<size_t> KeyCapabilityIndex(std::string_view name);

class TerminalDescription {
 public:
  bool Flag(Capability code) const { return flags_[Index(code)]; }
  int Number(Capability code) const { return numbers_[Index(code)]; }  // negative: none
  const std::string& String(Capability code) const { return strings_[Index(code)]; }
  bool Has(Capability code) const { return !strings_[Index(code)].empty(); }

  void SetFlag(Capability code, bool value) { flags_[Index(code)] = value; }
  void SetNumber(Capability code, int value) { numbers_[Index(code)] = value; }
  void SetString(Capability code, std::string value) { strings_[Index(code)] = std::move(value); }

  // The sequences the terminal sends for keys, as its description gives them.
  KeySequences Keys;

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
