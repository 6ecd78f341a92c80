// The board's table columns and its chart, each drawn from the figures given.

#include "fullscreen/Chart.h"
#include "fullscreen/Columns.h"

#include <gtest/gtest.h>

#include <string>

#include "fullscreen/Canvas.h"
#include "fullscreen/Format.h"

namespace tradevane::testing {
namespace {

using fullscreen::Canvas;
using fullscreen::Style;

TEST(ColumnsTest, EachCellShowsItsFigure) {
  using namespace fullscreen;
  CompanyFigures company;
  // Slots count from 0 but the number column counts from 1, so slot 11 shows as "12".
  company.slot = 11;
  company.industry = "RealEstate";
  company.averageCost = 0.5;
  // The average cost stays at 0.5 for every row, so `held` alone decides whether the cost cell is
  // filled or blank.
  const struct {
    std::size_t column;
    double gain, held;
    const char* shown;
  } cases[] = {
      {kNumberColumn, 0, 0, "12"},       {kShortIndustryColumn, 0, 0, "Real"},
      {kCostColumn, 0, 10, "0.50"},  // a cost below 1 is shown like any other
      {kCostColumn, 0, 0, ""},       // none held: blank, not 0.00
      {kGainColumn, 0, 10, ""},      // no gain: blank
      {kGainColumn, 12.5, 10, "+12.50"}, {kGainColumn, -3, 10, "-3.00"},
  };
  for (const auto& c : cases) {
    company.gain = c.gain;
    company.held = c.held;
    EXPECT_EQ(companyCell(company, c.column, companyColumns()[c.column].width), c.shown)
        << c.column << ", gain " << c.gain << ", held " << c.held;
  }
}

TEST(ChartTest, ScalesPricesBetweenTheLowestAndTheHighest) {
  // Reads one screen column from the top row down, so the glyph at the tip of a bar comes before
  // its full blocks.
  const auto column = [](const Canvas& canvas, int x) {
    std::u32string glyphs;
    for (int row = 0; row < canvas.height(); ++row) glyphs += canvas.at(row, x).glyph;
    return glyphs;
  };
  const int plot = fullscreen::kAxisWidth + 1;  // the first column of bars

  Canvas rising(40, 4);
  // Four rows of eighth blocks give 32 steps. The lowest price still gets one step and the highest
  // all 32; 15 lies midway at 16.5 and is drawn as 17, which is two full blocks with one eighth
  // above them.
  EXPECT_EQ(fullscreen::drawChart(rising, {0, 0, 40, 4}, {10, 15, 20}), 3);
  EXPECT_EQ(rising.line(0), "       20.00│  █");
  EXPECT_EQ(rising.line(3), "       10.00│▁██");
  EXPECT_EQ(column(rising, plot + 1), U" ▁██") << "half way: 17 of 32 eighths";
  EXPECT_EQ(rising.at(3, plot + 1).style, Style::kRise);

  Canvas flat(40, 4);
  // Equal prices leave a range of zero, which cannot be divided by, so every bar stands at 16 of
  // 32 eighths and both labels show the same price.
  EXPECT_EQ(fullscreen::drawChart(flat, {0, 0, 40, 4}, {5, 5, 5, 5}), 4);
  EXPECT_EQ(column(flat, plot + 3), U"  ██") << "no move stands at half height";
  EXPECT_EQ(flat.line(0), "        5.00│");
  EXPECT_EQ(flat.line(3), "        5.00│████");

  Canvas one(40, 4);
  EXPECT_EQ(fullscreen::drawChart(one, {0, 0, 40, 4}, {7}), 1);
  EXPECT_EQ(column(one, plot), U"  ██");
  EXPECT_EQ(one.at(0, plot + 1).glyph, U' ');

  // A thousand prices: only the most recent that fit, scaled among themselves.
  std::deque<double> many;
  for (int i = 0; i < 1000; ++i) many.push_back(i < 900 ? 1e6 : 100 + i);
  Canvas wide(80, 6);
  // The axis and its rule take 13 columns, leaving 67 bars for i = 933 to 999, hence the labels
  // 1,033 and 1,099. Had the old 1e6 prices counted in the scale, the top label would show them.
  EXPECT_EQ(fullscreen::drawChart(wide, {0, 0, 80, 6}, many), 80 - plot);
  EXPECT_EQ(wide.line(0).substr(0, fullscreen::kAxisWidth), "    1,099.00");
  EXPECT_EQ(wide.line(5).substr(0, fullscreen::kAxisWidth), "    1,033.00");
  EXPECT_EQ(column(wide, 79), U"██████");
  EXPECT_EQ(column(wide, plot), U"     ▁");
}

}  // namespace
}  // namespace tradevane::testing
