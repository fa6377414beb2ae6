// What the front end takes from a terminal's description, filled in by
// hand: the refusals, the colours, how the painter may use the terminal.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "host/terminal/logic/terminal_description.h"

namespace {

using term::Capability;
using term::TerminalDescription;

// A description with what a full-screen terminal needs.
TerminalDescription FullScreen() {
  TerminalDescription description;
  for (Capability code : {Capability::Clear, Capability::ClearToEndOfLine,
                          Capability::CursorAddress, Capability::Up1, Capability::Right1})
    description.SetString(code, "x");
  return description;
}

TEST(TerminalDescription, EveryCapabilityOnceInTheTable) {
  std::set<std::pair<term::CapabilityType, std::string>> seen;
  for (const term::CapabilityName& capability : term::CapabilityTable)
    EXPECT_TRUE(seen.insert({capability.Type, capability.Name}).second) << capability.Name;
  std::set<std::string> keys;
  for (const term::KeyCapability& key : term::KeyCapabilities())
    EXPECT_TRUE(keys.insert(key.Name).second) << key.Name;
  EXPECT_TRUE(keys.count("kf60") && keys.count("kUP5") && keys.count("kcuu1"));
}

TEST(TerminalDescription, Refusals) {
  const std::string name = "the terminal 't'";
  EXPECT_EQ(term::RefusalOf(FullScreen(), name), "");
  TerminalDescription paper = FullScreen();
  paper.SetFlag(Capability::HardCopy, true);
  EXPECT_EQ(term::RefusalOf(paper, name),
            "the terminal 't' prints on paper; Tolkar needs a full-screen terminal");
  TerminalDescription noCursor = FullScreen();
  noCursor.SetString(Capability::CursorAddress, "");
  EXPECT_EQ(term::RefusalOf(noCursor, name),
            "the terminal 't' cannot place the cursor; Tolkar needs a full-screen terminal");
  TerminalDescription lacking = FullScreen();
  lacking.SetString(Capability::ClearToEndOfLine, "");
  lacking.SetString(Capability::Right1, "");
  EXPECT_EQ(term::RefusalOf(lacking, name), "the terminal 't' lacks what Tolkar needs (el, cuf1)");
}

TEST(TerminalDescription, Colours) {
  TerminalDescription description = FullScreen();
  description.SetNumber(Capability::Colours, 256);
  term::ColourReport report = term::ReportColours(description, "truecolor", nullptr);
  EXPECT_EQ(report.Colours, 256);
  EXPECT_FALSE(report.CanSetColours);
  EXPECT_FALSE(report.DirectColour);
  EXPECT_STREQ(report.ColorTerm, "truecolor");
  description.SetString(Capability::SetForeground, "f");
  description.SetString(Capability::SetBackground, "b");
  EXPECT_TRUE(term::ReportColours(description, nullptr, nullptr).CanSetColours);
  // RGB as a flag, a number or a string.
  for (Capability rgb : {Capability::DirectColourFlag, Capability::DirectColourNumber,
                         Capability::DirectColourString}) {
    TerminalDescription direct = description;
    direct.SetFlag(rgb, true);
    direct.SetNumber(rgb, 8);
    direct.SetString(rgb, "8/8/8");
    EXPECT_TRUE(term::ReportColours(direct, nullptr, nullptr).DirectColour);
  }
}

// What the terminal does, whatever its size (the painter counts on it only
// where the screen's place allows).
TEST(TerminalDescription, PainterSettingsOfTheDescription) {
  TerminalDescription description = FullScreen();
  description.SetFlag(Capability::AutoMargins, true);
  description.SetFlag(Capability::BackColourErase, true);
  using Settings = term::PainterSettings;
  EXPECT_EQ(term::PainterSettingsFor(description), (Settings{true, true, true, true}));
  description.SetFlag(Capability::EatsNewline, true);
  EXPECT_EQ(term::PainterSettingsFor(description), (Settings{false, true, true, true}));
  description.SetFlag(Capability::BackColourErase, false);
  EXPECT_EQ(term::PainterSettingsFor(description), (Settings{false, true, false, false}));
  EXPECT_EQ(term::PainterSettingsFor(FullScreen()), (Settings{false, false, false, false}));
  // Reverse video swaps the colours unless ncv says that it does not mix
  // with them (its bit 4).
  description = FullScreen();
  description.SetNumber(Capability::NoColourVideo, -1);
  description.SetString(Capability::Reverse, "\033[7m");
  EXPECT_TRUE(term::PainterSettingsFor(description).ReverseSwapsColours);
  description.SetNumber(Capability::NoColourVideo, 18);  // underline and dim: linux
  EXPECT_TRUE(term::PainterSettingsFor(description).ReverseSwapsColours);
  description.SetNumber(Capability::NoColourVideo, 21);  // standout, reverse and dim: cons25
  EXPECT_FALSE(term::PainterSettingsFor(description).ReverseSwapsColours);
  description.SetNumber(Capability::NoColourVideo, -1);
  description.SetString(Capability::Reverse, "");
  EXPECT_FALSE(term::PainterSettingsFor(description).ReverseSwapsColours);
}

}  // namespace
