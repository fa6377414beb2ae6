// Where the screen stands on the terminal, and the rows it has.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/terminal/logic/screen_place.h"

namespace {

// Each margin is half the space left over, rounded down: 83 x 28 with 24 rows leaves 3 columns and
// 4 lines, so Left is 1 and Top is 2. If either direction is too small, nothing fits and both
// offsets are 0.
TEST(ScreenPlace, CentredAcrossAndDownOrNotShown) {
  struct Case {
    int Columns, Lines, Rows;
    bool Fits;
    int Left, Top;
  };
  const std::vector<Case> cases = {
      {80, 25, 25, true, 0, 0},  {80, 24, 24, true, 0, 0},  {120, 40, 25, true, 20, 7},
      {81, 26, 25, true, 0, 0},  {83, 28, 24, true, 1, 2},  {200, 60, 24, true, 60, 18},
      {80, 24, 25, false, 0, 0}, {79, 40, 24, false, 0, 0}, {70, 20, 24, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Lines) + ", " +
                 std::to_string(c.Rows) + " rows");
    const term::ScreenPlace place = term::PlaceScreen(c.Columns, c.Lines, c.Rows);
    EXPECT_EQ(place.Fits(), c.Fits);
    EXPECT_EQ(place.Left, c.Left);
    EXPECT_EQ(place.Top, c.Top);
    // Without a fit the offsets are 0 and the space left over is negative in at least one
    // direction, so the margin checks below would fail.
    if (!c.Fits) continue;
    // The margins are equal, give or take one cell (the odd one right and below).
    const int right = c.Columns - 80 - place.Left, bottom = c.Lines - c.Rows - place.Top;
    EXPECT_TRUE(right - place.Left == 0 || right - place.Left == 1);
    EXPECT_TRUE(bottom - place.Top == 0 || bottom - place.Top == 1);
    EXPECT_EQ(place.FillsTerminal(), c.Columns == 80 && c.Lines == c.Rows);
  }
}

TEST(ScreenPlace, TerminalCellsAndScreenCells) {
  const term::ScreenPlace place = term::PlaceScreen(120, 40, 25);
  EXPECT_EQ(place.TerminalColumn(1), 21);
  EXPECT_EQ(place.TerminalLine(25), 32);
  const std::optional<term::ScreenPlace::Cell> corner = place.ScreenCellAt(100, 32);
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->Column, 80);
  EXPECT_EQ(corner->Row, 25);
  // One cell beyond each edge: left, above, right, below.
  for (auto [column, line] :
       {std::pair{20, 8}, std::pair{21, 7}, std::pair{101, 20}, std::pair{50, 33}})
    EXPECT_FALSE(place.ScreenCellAt(column, line).has_value()) << column << ", " << line;
  // Offsets of 0 would map this cell to itself, so the missing fit has to be checked too.
  EXPECT_FALSE(term::PlaceScreen(70, 20, 24).ScreenCellAt(1, 1).has_value());
}

TEST(ScreenPlace, TwentyFiveRowsWhereTheyFitElseTwentyFour) {
  EXPECT_EQ(term::ScreenRowsFor(25), 25);
  EXPECT_EQ(term::ScreenRowsFor(60), 25);
  EXPECT_EQ(term::ScreenRowsFor(24), 24);
  EXPECT_EQ(term::ScreenRowsFor(10), 24);
}

}  // namespace
