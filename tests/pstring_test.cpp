// Fixed-length strings: values are cut when stored; positions are 1-based.
#include <gtest/gtest.h>

#include <string>

#include "screen/pstring.h"

namespace {

// Copies by length, not up to a NUL, because a view may be a part from the middle of a longer
// string.
std::string Str(rt::StrView v) { return std::string(v.Data(), v.Length()); }

TEST(PString, ALongerValueIsCutWhenStored) {
  rt::PString<5> s("abcdefgh");
  EXPECT_EQ(Str(s), "abcde");
  s = "xy";
  // "xy" and "1234" make six characters, so the 4 is cut; the string is then full and 'z' is
  // dropped.
  s.Append("1234").Append('z');
  EXPECT_EQ(Str(s), "xy123");
  EXPECT_EQ(s.CStr()[5], '\0');
  rt::PString<12> name(rt::String("averylongname.txt"));
  EXPECT_EQ(Str(name), "averylongnam");
  rt::String full(std::string(300, 'q').c_str());
  EXPECT_EQ(full.Length(), 255);
}

TEST(PString, PositionsAndParts) {
  rt::PString<60> line("Games, play a game");
  EXPECT_EQ(line.Pos(','), 6);
  EXPECT_EQ(line.Pos('#'), 0);
  EXPECT_EQ(Str(line.Sub(7)), " play a game");
  EXPECT_EQ(Str(line.Sub(1, 5)), "Games");
  // The text has 18 characters, so position 19 is just past the end: Sub gives an empty part and
  // At gives NUL, as it does for position 0.
  EXPECT_EQ(Str(line.Sub(19)), "");
  EXPECT_EQ(line.At(1), 'G');
  EXPECT_EQ(line.At(0), '\0');
  EXPECT_EQ(line.At(19), '\0');
  line = line.Sub(8);  // a part of itself
  EXPECT_EQ(Str(line), "play a game");
  line.Truncate(4);
  EXPECT_EQ(Str(line), "play");
  line.Set(1, 'P');
  line.Set(9, 'X');  // outside the text: nothing
  EXPECT_EQ(Str(line), "Play");
}

TEST(PString, DecimalsAndComparison) {
  rt::String s("p. ");
  s.AppendDecimal(0).Append(' ').AppendDecimal(18).Append(' ').AppendDecimal(4294967295u);
  EXPECT_EQ(Str(s), "p. 0 18 4294967295");
  // Capacities of 3 and 255 do not matter to equality; the texts decide.
  EXPECT_TRUE(rt::PString<3>("GO") == rt::String("GO"));
  EXPECT_FALSE(rt::PString<3>("GO") == "GO2");
  EXPECT_FALSE(rt::String("go") == "GO");
  EXPECT_EQ(Str(rt::Concat("a", "bc", "", "d")), "abcd");
}

}  // namespace
