// The SGR sequences that end a style's codes, joined into one.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/logic/sgr.h"

namespace {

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

}  // namespace
