/*
 * Turns a terminal's description into what the front end acts on: the key names to look up,
 * whether the terminal will do at all, what it says of colours, how the painter may draw and
 * whether the mouse reports. The key table is built and checked at compile time, so a mistake in
 * its size stops the build. The other functions keep nothing between calls and may be asked in any
 * order.
 */
#include "host/terminal/logic/terminal_description.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/identity.h"
#include "host/terminal/logic/screen_image.h"

namespace term {

using enum Capability;

namespace {

// RefusalOf finds a capability's name by using its number as an index, so a row out of place would
// name the wrong one.
constexpr bool TableInOrder() {
  for (int i = 0; i < static_cast<int>(Count); ++i) {
    if (static_cast<int>(CapabilityTable[i].Code) != i) return false;
  }
  return true;
}

// A row added to `named` needs this raised with it. The whole table is 29 named keys, 5 banks of
// 12 function keys and 10 names with 7 modifiers: 159 entries.
constexpr size_t NamedKeyCount = 29;

// `prefix` followed by `number` (1 to 99), as a key capability's name.
constexpr void NameWithNumber(char (&name)[6], const char* prefix, int number) {
  // The array holds five characters and the closing zero: "kLFT8" just fits, and a number of two
  // digits leaves room for a prefix of three.
  int at = 0;
  while (prefix[at] != '\0') {
    name[at] = prefix[at];
    ++at;
  }
  if (number >= 10) name[at++] = static_cast<char>('0' + number / 10);
  name[at++] = static_cast<char>('0' + number % 10);
  name[at] = '\0';
}

// Where terminfo's kf`number` (1 to 63) stands among its standard strings:
// kf0, kf1, kf10, kf2 to kf9, and after the others kf11 to kf63.
constexpr int16_t FunctionKeyPlace(int number) {
  // So kf2 is at 68 and kf9 at 75, while kf11 starts the later group at 216 and kf63 ends it at
  // 268.
  if (number == 1) return 66;
  if (number == 10) return 67;
  return static_cast<int16_t>(number < 10 ? 66 + number : 205 + number);
}

constexpr std::array<KeyCapability, KeyCapabilityCount> MakeKeyCapabilities() {
  constexpr KeyCapability named[NamedKeyCount] = {
      {"kcuu1", {NamedKey::Up}, 87},
      {"kcud1", {NamedKey::Down}, 61},
      {"kcub1", {NamedKey::Left}, 79},
      {"kcuf1", {NamedKey::Right}, 83},
      {"khome", {NamedKey::Home}, 76},
      {"kend", {NamedKey::End}, 164},
      {"kpp", {NamedKey::PageUp}, 82},
      {"knp", {NamedKey::PageDown}, 81},
      {"kich1", {NamedKey::Insert}, 77},
      {"kdch1", {NamedKey::Delete}, 59},
      {"kbs", {NamedKey::Backspace}, 55},
      {"kent", {NamedKey::Enter}, 165},
      {"kcbt", {NamedKey::BackTab}, 148},
      // The keypad's corners, and the names some terminals use.
      {"ka1", {NamedKey::Home}, 139},
      {"ka3", {NamedKey::PageUp}, 140},
      {"kc1", {NamedKey::End}, 142},
      {"kc3", {NamedKey::PageDown}, 143},
      {"kfnd", {NamedKey::Home}, 167},
      {"kslt", {NamedKey::End}, 193},
      // Shifted keys: a PC gives the same keystroke as without Shift.
      {"kri", {NamedKey::Up, ShiftModifier}, 85},
      {"kind", {NamedKey::Down, ShiftModifier}, 84},
      {"kLFT", {NamedKey::Left, ShiftModifier}, 201},
      {"kRIT", {NamedKey::Right, ShiftModifier}, 210},
      {"kHOM", {NamedKey::Home, ShiftModifier}, 199},
      {"kEND", {NamedKey::End, ShiftModifier}, 194},
      {"kPRV", {NamedKey::PageUp, ShiftModifier}, 206},
      {"kNXT", {NamedKey::PageDown, ShiftModifier}, 204},
      {"kIC", {NamedKey::Insert, ShiftModifier}, 200},
      {"kDC", {NamedKey::Delete, ShiftModifier}, 191},
  };
  std::array<KeyCapability, KeyCapabilityCount> keys{};
  size_t at = 0;
  for (const KeyCapability& key : named) keys[at++] = key;
  // Terminals report F13 to F24 for Shift+F1 to F12, F25 to F36 for Ctrl,
  // F37 to F48 for Ctrl+Shift, F49 to F60 for Alt.
  struct Bank {
    int First;
    uint8_t Modifiers;
  };
  constexpr Bank banks[] = {{1, 0},
                            {13, ShiftModifier},
                            {25, CtrlModifier},
                            {37, CtrlModifier | ShiftModifier},
                            {49, AltModifier}};
  // The key takes its number within the bank, not the terminal's: kf17 is the fifth of the bank at
  // 13, so it becomes Shift+F5. The banks end at kf60.
  for (Bank bank : banks) {
    for (int number = 1; number <= 12; ++number) {
      KeyCapability& key = keys[at++];
      NameWithNumber(key.Name, "kf", bank.First + number - 1);
      key.Key = {NamedKey::Function, bank.Modifiers, number};
      key.Place = FunctionKeyPlace(bank.First + number - 1);
    }
  }
  // Keys with modifiers that extended names carry (kUP5, kLFT3 and so on):
  // the digit is xterm's modifier parameter.
  struct Named {
    const char* Name;
    NamedKey Key;
  };
  constexpr Named modified[] = {
      {"kUP", NamedKey::Up},      {"kDN", NamedKey::Down},      {"kLFT", NamedKey::Left},
      {"kRIT", NamedKey::Right},  {"kHOM", NamedKey::Home},     {"kEND", NamedKey::End},
      {"kPRV", NamedKey::PageUp}, {"kNXT", NamedKey::PageDown}, {"kIC", NamedKey::Insert},
      {"kDC", NamedKey::Delete},
  };
  for (const Named& name : modified) {
    for (int parameter = 2; parameter <= 8; ++parameter) {
      // Place keeps its default here, as extended names have none among the standard strings.
      KeyCapability& key = keys[at++];
      NameWithNumber(key.Name, name.Name, parameter);
      // The parameter is one more than the sum of Shift 1, Alt 2 and Ctrl 4, so kUP5 gives 4,
      // Ctrl. The modifier constants must keep these bits.
      key.Key = {name.Key, static_cast<uint8_t>(parameter - 1), 0};
    }
  }
  return keys;
}

constexpr std::array<KeyCapability, KeyCapabilityCount> KeyCapabilityTable = MakeKeyCapabilities();

// An entry that was never filled has an empty name, so a KeyCapabilityCount larger than what is
// written fails here; one too small fails earlier, as a write past the array's end is no constant
// expression.
constexpr bool EveryKeyNamed() {
  for (const KeyCapability& key : KeyCapabilityTable) {
    if (key.Name[0] != 'k') return false;
  }
  return true;
}
static_assert(EveryKeyNamed(), "the key table is filled to its end");

}  // namespace

static_assert(TableInOrder(), "CapabilityTable follows the order of Capability");

std::span<const KeyCapability> KeyCapabilities() { return KeyCapabilityTable; }

// An empty result means the terminal will do. The first two checks return at once, since neither
// lack can be made up for.
std::string RefusalOf(const TerminalDescription& description, const std::string& name) {
  const std::string program(console::DisplayName);
  if (description.Flag(HardCopy))
    return name + " prints on paper; " + program + " needs a full-screen terminal";
  if (!description.Has(CursorAddress))
    return name + " cannot place the cursor; " + program + " needs a full-screen terminal";
  // These are gathered before answering, so the message names everything missing at once, parted
  // by commas.
  std::string missing;
  for (Capability needed : {Clear, ClearToEndOfLine, Up1, Right1}) {
    if (!description.Has(needed))
      missing +=
          std::string(missing.empty() ? "" : ", ") + CapabilityTable[static_cast<int>(needed)].Name;
  }
  if (!missing.empty()) return name + " lacks what " + program + " needs (" + missing + ")";
  return {};
}

ColourReport ReportColours(const TerminalDescription& description, const char* colorTerm,
                           const char* noColor) {
  ColourReport report;
  report.Colours = description.Number(Colours);
  report.CanSetColours = description.Has(SetForeground) && description.Has(SetBackground);
  // Descriptions give this capability as a flag, a number or a string, so it is looked for as
  // each; a number counts only above zero.
  report.DirectColour = description.Flag(DirectColourFlag) ||
                        description.Number(DirectColourNumber) > 0 ||
                        description.Has(DirectColourString);
  report.ColorTerm = colorTerm;
  report.NoColor = noColor;
  return report;
}

PainterSettings PainterSettingsFor(const TerminalDescription& description) {
  const bool margins = description.Flag(AutoMargins), erases = description.Flag(BackColourErase);
  PainterSettings settings;
  // With EatsNewline the cursor waits at the margin after the last column is written, so filling
  // the bottom right cell does not scroll.
  settings.BottomRightScrolls = margins && !description.Flag(EatsNewline);
  settings.WrapsToNextRow = margins;
  // Without this flag erased cells may not take the current background, so erasing cannot stand in
  // for coloured blanks.
  settings.ErasesRowEnds = erases;
  settings.ClearsInBackground = erases;
  // ncv: the attributes that do not mix with colours; 4 is reverse video.
  const int noColour = description.Number(NoColourVideo);
  // A negative number means no limit is given, and is tested first because -1 has bit 4 set. A
  // value of 3 leaves reverse usable with colours; 6 (4 + 2) does not.
  settings.ReverseSwapsColours = description.Has(Reverse) && (noColour < 0 || (noColour & 4) == 0);
  return settings;
}

bool UsesMouseReports(const TerminalDescription& description, const char* setting) {
  // The setting can only turn the mouse off: "OFF" does in any case of letters, while any other
  // word, or none, leaves the answer to the description.
  if (setting != nullptr) {
    std::string word(setting);
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 0x7F may have.
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word == "off") return false;
  }
  return description.Has(Capability::KeyMouse);
}

}  // namespace term
