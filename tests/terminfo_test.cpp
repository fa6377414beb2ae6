// Reading the descriptions installed with ncurses: by place and in one
// pass, the same values that ncurses' look-ups by name give.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/logic/terminal_description.h"
#include "host/terminal/terminfo.h"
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

}  // namespace
