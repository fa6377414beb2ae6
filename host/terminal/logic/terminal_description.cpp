#include "host/terminal/logic/terminal_description.h"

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

std::vector<KeyCapability> MakeKeyCapabilities() {
  std::vector<KeyCapability> keys = {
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
  keys.reserve(keys.size() + 5 * 12 + 10 * 7);
  // Terminals report F13 to F24 for Shift+F1 to F12, F25 to F36 for Ctrl,
  // F37 to F48 for Ctrl+Shift, F49 to F60 for Alt.
  struct Bank {
    int First;
    uint8_t Modifiers;
  };
  for (Bank bank : {Bank{1, 0}, Bank{13, ShiftModifier}, Bank{25, CtrlModifier},
                    Bank{37, CtrlModifier | ShiftModifier}, Bank{49, AltModifier}}) {
    for (int number = 1; number <= 12; ++number) {
      keys.push_back({"kf" + std::to_string(bank.First + number - 1),
                      {NamedKey::Function, bank.Modifiers, number}});
    }
  }
  // Keys with modifiers that extended names carry (kUP5, kLFT3 and so on):
  // the digit is xterm's modifier parameter.
  struct Named {
    const char* Name;
    NamedKey Key;
  };
  constexpr Named names[] = {
      {"kUP", NamedKey::Up},      {"kDN", NamedKey::Down},      {"kLFT", NamedKey::Left},
      {"kRIT", NamedKey::Right},  {"kHOM", NamedKey::Home},     {"kEND", NamedKey::End},
      {"kPRV", NamedKey::PageUp}, {"kNXT", NamedKey::PageDown}, {"kIC", NamedKey::Insert},
      {"kDC", NamedKey::Delete},
  };
  for (const Named& named : names) {
    for (int parameter = 2; parameter <= 8; ++parameter) {
      keys.push_back({named.Name + std::to_string(parameter),
                      {named.Key, static_cast<uint8_t>(parameter - 1), 0},
                      true});
    }
  }
  return keys;
}

}  // namespace

static_assert(TableInOrder(), "CapabilityTable follows the order of Capability");

const std::vector<KeyCapability>& KeyCapabilities() {
  static const std::vector<KeyCapability> keys = MakeKeyCapabilities();
  return keys;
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
