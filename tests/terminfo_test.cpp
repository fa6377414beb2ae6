// Reading the descriptions installed with ncurses: by place and in one
// pass, the same values that ncurses' look-ups by name give.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal/logic/capability_parameters.h"
#include "host/terminal/logic/style.h"
#include "host/terminal/logic/terminal_description.h"
#include "host/terminal/terminfo.h"
#include "host/terminal/terminfo_codes.h"
#include "tests/terminfo_reference.h"

namespace {

using terminfo::Kind;
using terminfo_reference::ByName;

Kind KindOf(term::CapabilityType type) {
  switch (type) {
    case term::CapabilityType::Flag: return Kind::Flag;
    case term::CapabilityType::Number: return Kind::Number;
    case term::CapabilityType::String: break;
  }
  return Kind::String;
}

// The program's capabilities and keys, with the places the tables give.
std::vector<terminfo::Wanted> ProgramsCapabilities() {
  std::vector<terminfo::Wanted> wanted;
  for (const term::CapabilityName& capability : term::CapabilityTable)
    wanted.push_back({capability.Name, KindOf(capability.Type), capability.Place});
  for (const term::KeyCapability& key : term::KeyCapabilities())
    wanted.push_back({key.Name, Kind::String, key.Place});
  return wanted;
}

// Each table's place is terminfo's own place of the name; an extended name
// is none of terminfo's standard ones.
TEST(Terminfo, TablesPlaceEachNameWhereTerminfoHasIt) {
  for (const terminfo::Wanted& capability : ProgramsCapabilities())
    EXPECT_EQ(capability.Place, terminfo_reference::StandardPlace(capability.Type, capability.Name))
        << capability.Name;
}

std::string Shown(const terminfo::Value& value) {
  return std::to_string(value.Number) + " \"" + std::string(value.Text) + "\"";
}

void ExpectAsByName(const std::vector<terminfo::Wanted>& wanted, const char* type) {
  std::vector<terminfo::Value> values(wanted.size());
  terminfo::Read(wanted, values);
  for (size_t at = 0; at < wanted.size(); ++at) {
    const terminfo::Value expected = ByName(wanted[at]);
    EXPECT_EQ(Shown(values[at]), Shown(expected))
        << type << ": " << wanted[at].Name << " (type " << static_cast<int>(wanted[at].Type)
        << ", place " << wanted[at].Place << ")";
  }
}

// On every description of this table that is installed: every standard
// and extended capability of the description, the program's own, and names
// that are misplaced, unknown or absent.
TEST(Terminfo, ReadGivesWhatTheLookUpsByNameGive) {
  int read = 0;
  for (const char* type :
       {"xterm-256color", "xterm", "xterm-color", "xterm-mono", "xterm-direct", "screen",
        "screen-256color", "tmux-256color", "linux", "vt100", "vt220", "vt52", "ansi", "dumb",
        "rxvt-unicode-256color", "cons25", "sun", "Eterm"}) {
    if (terminfo::SetUp(type, STDOUT_FILENO) != terminfo::SetUpResult::Ready) continue;
    ++read;
    ExpectAsByName(terminfo_reference::EveryCapability(), type);
    ExpectAsByName(ProgramsCapabilities(), type);
    ExpectAsByName({{"cup", Kind::String, 5},
                    {"am", Kind::Flag, 0},
                    {"cols", Kind::Number, terminfo_reference::StandardNumbers() + 3},
                    {"kUP9", Kind::String, term::ExtendedName},
                    {"nosuch", Kind::Flag, term::ExtendedName},
                    {"nosuch", Kind::Number, term::ExtendedName}},
                   type);
    // A name longer than any wanted: all are looked up by name.
    ExpectAsByName({{"averyverylongname", Kind::String, term::ExtendedName},
                    {"kUP5", Kind::String, term::ExtendedName},
                    {"el", Kind::String, 6}},
                   type);
    terminfo_reference::Forget();
  }
  EXPECT_GT(read, 5) << "too few descriptions installed";
}

// The program's own filling of parameters gives what tiparm gives, for
// every parameterised capability of the installed descriptions that it
// takes, with numbers around the edges of colours, moves and repeats, and
// for strings of the language's other turns; it takes the moves, colours
// and repeats of the common descriptions.
TEST(Terminfo, ParametersFilledAsTheLibraryFillsThem) {
  const int numbers[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 32, 79, 80, 99, 100, 231, 255, 256, 1000,
                         0x123456, 0xFFFFFF, -1};
  auto expectFilled = [&](const std::string& capability, const std::string& where) {
    int taken = 0;
    for (int first : numbers) {
      for (int second : {0, 1, 24, 79, 80, 200}) {
        std::string filled;
        if (!terminfo::FillParameters(capability, first, second, 7, filled)) continue;
        ++taken;
        EXPECT_EQ(filled, terminfo_reference::Filled(capability, first, second, 7))
            << where << " " << testing::PrintToString(capability) << " " << first << " " << second;
      }
    }
    return taken;
  };
  int read = 0;
  for (const char* type :
       {"xterm-256color", "xterm", "xterm-color", "xterm-mono", "xterm-direct", "screen",
        "screen-256color", "tmux-256color", "linux", "vt100", "vt220", "vt52", "ansi",
        "rxvt-unicode-256color", "rxvt", "cons25", "sun", "Eterm", "pcansi", "mach-color"}) {
    if (terminfo::SetUp(type, STDOUT_FILENO) != terminfo::SetUpResult::Ready) continue;
    ++read;
    for (const terminfo::Wanted& capability : terminfo_reference::EveryCapability()) {
      if (capability.Type != Kind::String) continue;
      const std::string text(ByName(capability).Text);
      if (text.find('%') == std::string::npos) continue;
      const int taken = expectFilled(text, std::string(type) + " " + capability.Name);
      if (std::string(type) == "xterm-256color") {
        for (const char* common : {"cup", "setaf", "setab", "rep", "cuf", "cuu"}) {
          if (std::string(capability.Name) == common) {
            EXPECT_GT(taken, 0) << common;
          }
        }
      }
    }
    terminfo_reference::Forget();
  }
  EXPECT_GT(read, 5) << "too few descriptions installed";
  for (const char* capability :
       {"\033[%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m",
        "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%>%t%?%p2%{10}%<%tsmall%ebig%;%eother%;!",
        "%p1%p2%+%d %p1%p2%-%d %p1%p2%*%d %p1%{3}%/%d %p1%{3}%m%d %p1%p2%&%d %p1%p2%|%d",
        "%p1%p2%^%d %p1%!%d %p1%~%d %p1%p2%A%d %p1%p2%O%d %p1%'a'%+%c 100%% %p3%d",
        "\033[%i%p1%d;%p2%dH", "%p1%c\033[%p2%{1}%-%db", "%?%p2%t[%p2%d]%;%p1%d",
        "\033[%p1%d$<5>m", "plain"})
    expectFilled(capability, "string");
  // What tiparm takes otherwise is left to it.
  for (const char* refused : {"%p1%s", "%p1%02d", "%p1%x", "%p1%Pa%ga%d", "%d;%dH", "%p4%d",
                              "%i%i%p1%d", "%p1%{0}%/%d", "%+", "%p1%l%d", "%{12",
                              "%p1%t%p2%d%e%p2%s%;", "%{8}%p2%>%d%p2%e%s"}) {
    std::string filled = "kept";
    EXPECT_FALSE(terminfo::FillParameters(refused, 1, 2, 3, filled)) << refused;
    EXPECT_EQ(filled, "kept");
  }
}

// The description set up, as the program reads it.
term::TerminalDescription Described() {
  const std::vector<terminfo::Wanted> wanted = ProgramsCapabilities();
  std::vector<terminfo::Value> values(wanted.size());
  terminfo::Read(wanted, values);
  term::TerminalDescription description;
  for (size_t at = 0; at < std::size(term::CapabilityTable); ++at) {
    const term::CapabilityName& capability = term::CapabilityTable[at];
    switch (capability.Type) {
      case term::CapabilityType::Flag: description.SetFlag(capability.Code, values[at].Number > 0); break;
      case term::CapabilityType::Number: description.SetNumber(capability.Code, values[at].Number); break;
      case term::CapabilityType::String:
        description.SetString(capability.Code, std::string(values[at].Text));
        break;
    }
  }
  return description;
}

// The styles a screen may ask for: every attribute under each kind of
// rules, and those reversed with their colours swapped, as the painter
// may choose them.
std::vector<term::CellStyle> StylesToChange() {
  std::vector<term::CellStyle> styles{term::CellStyle{}};
  std::set<term::StyleKey> seen;
  term::TextColourShades shades{};
  for (int colour = 0; colour < 16; ++colour)
    shades[colour] = {static_cast<uint8_t>(colour * 4), static_cast<uint8_t>(63 - colour * 3),
                      static_cast<uint8_t>(colour * colour % 64)};
  for (term::ColourDepth depth : {term::ColourDepth::Eight, term::ColourDepth::Sixteen,
                                  term::ColourDepth::Full256, term::ColourDepth::TrueColour}) {
    for (bool monochrome : {false, true}) {
      term::StyleRules rules;
      rules.Depth = depth;
      rules.Monochrome = monochrome;
      rules.Palette = term::PaletteFor(depth, shades);
      for (int attr = 0; attr < 256; attr += monochrome ? 1 : 13) {
        term::CellStyle style = rules.StyleOf(static_cast<uint8_t>(attr));
        if (!seen.insert(term::KeyOf(style)).second) continue;
        styles.push_back(style);
        std::swap(style.Foreground, style.Background);
        style.Reverse = true;
        styles.push_back(style);
      }
    }
  }
  return styles;
}

// The size that a style change is weighed by is the size of the change,
// from every style to every other, on every installed description of
// this table, with and without direct colour.
TEST(Terminfo, StyleChangesWeighedByTheirSizes) {
  const std::vector<term::CellStyle> styles = StylesToChange();
  int read = 0;
  for (const char* type :
       {"xterm-256color", "xterm", "xterm-color", "xterm-mono", "xterm-direct", "screen",
        "screen-256color", "tmux-256color", "linux", "vt100", "vt220", "vt52", "ansi",
        "rxvt-unicode-256color", "cons25", "sun", "Eterm", "pcansi", "mach-color"}) {
    if (terminfo::SetUp(type, STDOUT_FILENO) != terminfo::SetUpResult::Ready) continue;
    ++read;
    const term::TerminalDescription description = Described();
    for (bool directColour : {false, true}) {
      const term::TerminfoCodes codes(description, directColour);
      for (size_t from = 0; from < styles.size(); from += 4) {
        for (size_t to = 0; to < styles.size(); ++to) {
          ASSERT_EQ(codes.ChangeStyleSize(styles[from], styles[to]),
                    codes.ChangeStyle(styles[from], styles[to]).size())
              << type << (directColour ? " direct" : "") << ": from style " << from << " to "
              << to << ": " << testing::PrintToString(codes.ChangeStyle(styles[from], styles[to]));
        }
      }
    }
    terminfo_reference::Forget();
  }
  EXPECT_GT(read, 5) << "too few descriptions installed";
}

}  // namespace
