// The SGR sequences that end a style's codes, joined into one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/logic/sgr.h"

namespace {

// Only an unbroken run of complete SGR sequences at the very end is merged: the parameter lists
// are put between one "\033[" and one "m", separated by semicolons. A wholly empty list is written
// as 0, since it would otherwise vanish and lose the reset, whereas "\033[12;34m\033[;m" keeps its
// lone semicolon and gives "12;34;;". A trailing "x" or an unfinished "\033[" ends the run, so
// nothing before it is joined.
TEST(TerminalSgr, TrailingSequencesJoined) {
  struct Case {
    const char* Codes;
    const char* Joined;
  };
  const Case cases[] = {
      {"", ""},
      {"\033[1m", "\033[1m"},
      {"\033[0m\033[1m", "\033[0;1m"},
      {"\033[m\033[1m", "\033[0;1m"},
      {"\033[m\033[m", "\033[0;0m"},
      {"\033(B\033[m\033[39;49m\033[38;5;248m", "\033(B\033[0;39;49;38;5;248m"},
      {"\033[0m\033[7m\033[38;5;16m\033[48;5;231m", "\033[0;7;38;5;16;48;5;231m"},
      {"\033[1m\033[?25l", "\033[1m\033[?25l"},
      {"\033[1m\033[?25l\033[2m\033[3m", "\033[1m\033[?25l\033[2;3m"},
      {"\033[1m\033[2", "\033[1m\033[2"},
      {"\033[1m\033[2mx", "\033[1m\033[2mx"},
      {"x\033[1m\033[2m", "x\033[1;2m"},
      {"\033\033[1m\033[2m", "\033\033[1;2m"},
      {"\033[1;\033[2m\033[3m", "\033[1;\033[2;3m"},
      {"\033[1m\033[2m\033[", "\033[1m\033[2m\033["},
      {"\033[12;34m\033[;m", "\033[12;34;;m"},
      {"\033[1m\033[2m\033[1m\033[2m", "\033[1;2;1;2m"},
      {"\033[1x\033[2m\033[3m", "\033[1x\033[2;3m"},
      {"\033[[1m\033[2m", "\033[[1m\033[2m"},
      {"\033[1m\033[2M", "\033[1m\033[2M"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(term::WithJoinedSgr(c.Codes), c.Joined)
        << testing::PrintToString(std::string(c.Codes));
}

// The size of pieces joined, from their shapes alone: that of the pieces
// put together and joined, for every pair and three of them; unknown only
// where a piece ends in what the next could make a sequence.
TEST(TerminalSgr, ShapesGiveTheJoinedSize) {
  // The 22 pieces mix whole sequences, other escapes, plain text and fragments that mean something
  // only together, such as "\033[4;" before "m". Singles, pairs and triples make 22 + 484 + 10648
  // = 11154 checks.
  const std::vector<std::string> pieces = {
      "",           "\033[1m",     "\033[m",       "\033(B\033[m", "\033[39;49m", "\033[38;5;248m",
      "\033[?25l",  "x",           "\033[1;\033[2m", "\033[12;34m", "\033[;m",     "\033[[1m",
      "\033[2M",    "\033[0m\033[7m", "\033[1x",      "\033[38:2::1:2:3m", "\033",   "\033[",
      "\033[4;",    "m",           "\033[5m$<2>",  "\033[m\033(0"};
  auto expectJoined = [](const std::vector<const std::string*>& parts) {
    std::string together;
    term::JoinedSize size;
    bool open = false;
    for (const std::string* part : parts) {
      together += *part;
      const term::SgrShape shape = term::ShapeOf(*part);
      // One open piece makes the whole size unknown, even as the last part with nothing after it.
      open |= shape.Open;
      size.Add(shape);
    }
    EXPECT_EQ(size.Known(), !open);
    if (size.Known()) {
      EXPECT_EQ(size.Size(), term::WithJoinedSgr(together).size())
          << testing::PrintToString(together);
    }
  };
  for (const std::string& a : pieces) {
    expectJoined({&a});
    for (const std::string& b : pieces) {
      expectJoined({&a, &b});
      for (const std::string& c : pieces) expectJoined({&a, &b, &c});
    }
  }
  for (const char* open : {"\033", "\033[", "\033[1;2", "\033[1m\033[", "x\033"})
    EXPECT_TRUE(term::ShapeOf(open).Open) << testing::PrintToString(std::string(open));
  // "\033[?" is unfinished too, yet it is not open: after the question mark no continuation can
  // turn it into an SGR sequence.
  for (const char* closed : {"\033[1m", "\033[?", "\033[1x", "\033(B"})
    EXPECT_FALSE(term::ShapeOf(closed).Open) << testing::PrintToString(std::string(closed));
}

}  // namespace
