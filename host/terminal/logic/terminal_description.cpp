#include "host/terminal/logic/terminal_description.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/identity.h"
#include "host/terminal/logic/screen_image.h"

namespace term {

using enum Capability;

namespace {

constexpr bool TableInOrder() {
  for (int i = 0; i < static_cast<int>(Count); ++i) {
    if (static_cast<int>(CapabilityTable[i].Code) != i) return false;
  }
  return true;
}

constexpr size_t NamedKeyCount = 29;

// `prefix` followed by `number` (1 to 99), as a key capability's name.
constexpr void NameWithNumber(char (&name)[6], const char* prefix, int number) {
  int at = 0;
  while (prefix[at] != '\0') {
    name[at] = prefix[at];
    ++at;
  }
  if (number >= 10) name[at++] = static_cast<char>('0' + number / 10);
  name[at++] = static_cast<char>('0' + number % 10);
  name[at] = '\0';
}

constexpr std::array<KeyCapability, KeyCapabilityCount> MakeKeyCapabilities() {
  constexpr KeyCapability named[NamedKeyCount] = {
      {"kcuu1", {NamedKey::Up}},
      {"kcud1", {NamedKey::Down}},
      {"kcub1", {NamedKey::Left}},
      {"kcuf1", {NamedKey::Right}},
      {"khome", {NamedKey::Home}},
      {"kend", {NamedKey::End}},
      {"kpp", {NamedKey::PageUp}},
      {"knp", {NamedKey::PageDown}},
      {"kich1", {NamedKey::Insert}},
      {"kdch1", {NamedKey::Delete}},
      {"kbs", {NamedKey::Backspace}},
      {"kent", {NamedKey::Enter}},
      {"kcbt", {NamedKey::BackTab}},
      // The keypad's corners, and the names some terminals use.
      {"ka1", {NamedKey::Home}},
      {"ka3", {NamedKey::PageUp}},
      {"kc1", {NamedKey::End}},
      {"kc3", {NamedKey::PageDown}},
      {"kfnd", {NamedKey::Home}},
      {"kslt", {NamedKey::End}},
      // Shifted keys: a PC gives the same keystroke as without Shift.
      {"kri", {NamedKey::Up, ShiftModifier}},
      {"kind", {NamedKey::Down, ShiftModifier}},
      {"kLFT", {NamedKey::Left, ShiftModifier}},
      {"kRIT", {NamedKey::Right, ShiftModifier}},
      {"kHOM", {NamedKey::Home, ShiftModifier}},
      {"kEND", {NamedKey::End, ShiftModifier}},
      {"kPRV", {NamedKey::PageUp, ShiftModifier}},
      {"kNXT", {NamedKey::PageDown, ShiftModifier}},
      {"kIC", {NamedKey::Insert, ShiftModifier}},
      {"kDC", {NamedKey::Delete, ShiftModifier}},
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
  for (Bank bank : banks) {
    for (int number = 1; number <= 12; ++number) {
      KeyCapability& key = keys[at++];
      NameWithNumber(key.Name, "kf", bank.First + number - 1);
      key.Key = {NamedKey::Function, bank.Modifiers, number};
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
      KeyCapability& key = keys[at++];
      NameWithNumber(key.Name, name.Name, parameter);
      key.Key = {name.Key, static_cast<uint8_t>(parameter - 1), 0};
      key.Extended = true;
    }
  }
  return keys;
}

constexpr std::array<KeyCapability, KeyCapabilityCount> KeyCapabilityTable = MakeKeyCapabilities();

constexpr bool EveryKeyNamed() {
  for (const KeyCapability& key : KeyCapabilityTable) {
    if (key.Name[0] != 'k') return false;
  }
  return true;
}
static_assert(EveryKeyNamed(), "the key table is filled to its end");

// A key capability's name, of at most five characters, as a number in the
// order of the names: one comparison instead of one for each character.
constexpr uint64_t NameNumber(std::string_view name) {
  uint64_t number = 0;
  for (size_t at = 0; at < sizeof(uint64_t); ++at)
    number = number << 8 | (at < name.size() ? static_cast<unsigned char>(name[at]) : 0u);
  return number;
}

struct NamedPlace {
  uint64_t Name;  // NameNumber's
  uint8_t Place;  // in the key table
};

// The places in the key table, in the order of their names: a name is
// found by halves instead of through them all.
static_assert(KeyCapabilityCount <= 256, "a place in the key table fits a byte");
constexpr std::array<NamedPlace, KeyCapabilityCount> KeysByName() {
  std::array<NamedPlace, KeyCapabilityCount> order{};
  for (size_t at = 0; at < order.size(); ++at)
    order[at] = {NameNumber(KeyCapabilityTable[at].Name), static_cast<uint8_t>(at)};
  std::sort(order.begin(), order.end(),
            [](const NamedPlace& a, const NamedPlace& b) { return a.Name < b.Name; });
  return order;
}

constexpr std::array<NamedPlace, KeyCapabilityCount> KeyNameOrder = KeysByName();

}  // namespace

static_assert(TableInOrder(), "CapabilityTable follows the order of Capability");

std::span<const KeyCapability> KeyCapabilities() { return KeyCapabilityTable; }

std::optional<size_t> KeyCapabilityIndex(std::string_view name) {
  if (name.size() >= sizeof KeyCapability::Name) return std::nullopt;
  const uint64_t number = NameNumber(name);
  const auto found = std::lower_bound(
      KeyNameOrder.begin(), KeyNameOrder.end(), number,
      [](const NamedPlace& place, uint64_t wanted) { return place.Name < wanted; });
  if (found == KeyNameOrder.end() || found->Name != number) return std::nullopt;
  return found->Place;
}

std::string RefusalOf(const TerminalDescription& description, const std::string& name) {
  const std::string program(console::DisplayName);
  if (description.Flag(HardCopy))
    return name + " prints on paper; " + program + " needs a full-screen terminal";
  if (!description.Has(CursorAddress))
    return name + " cannot place the cursor; " + program + " needs a full-screen terminal";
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
  settings.BottomRightScrolls = margins && !description.Flag(EatsNewline);
  settings.WrapsToNextRow = margins;
  settings.ErasesRowEnds = erases;
  settings.ClearsInBackground = erases;
  // ncv: the attributes that do not mix with colours; 4 is reverse video.
  const int noColour = description.Number(NoColourVideo);
  settings.ReverseSwapsColours = description.Has(Reverse) && (noColour < 0 || (noColour & 4) == 0);
  return settings;
}

bool UsesMouseReports(const TerminalDescription& description, const char* setting) {
  if (setting != nullptr) {
    std::string word(setting);
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (word == "off") return false;
  }
  return description.Has(Capability::KeyMouse);
}

}  // namespace term
