#include "fullscreen/Format.h"

#include "fullscreen/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tradevane::fullscreen {
namespace {

TEST(FormatTest, MoneySharesAndMoves) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    // The four forms differ at the edges. Percent never groups its thousands, and shares drops
    // trailing zeros, so 2.5 stays "2.5". For -0.001 only money keeps the minus sign; the others
    // show a plain or positive zero. A nan gets no plus sign.
    const char *money, *shares, *percent, *signedMoney;
  } cases[] = {
      {0, "0.00", "0", "+0.00%", "+0.00"},
      {999, "999.00", "999", "+999.00%", "+999.00"},
      {1000, "1,000.00", "1,000", "+1000.00%", "+1,000.00"},
      {1187190, "1,187,190.00", "1,187,190", "+1187190.00%", "+1,187,190.00"},
      {-1234567.891, "-1,234,567.89", "-1,234,567.89", "-1234567.89%", "-1,234,567.89"},
      {2.5, "2.50", "2.5", "+2.50%", "+2.50"},
      {1.0 / 3, "0.33", "0.33", "+0.33%", "+0.33"},
      {-0.001, "-0.00", "0", "+0.00%", "+0.00"},
      {123.456, "123.46", "123.46", "+123.46%", "+123.46"},
      {1e21, "1,000,000,000,000,000,000,000.00", "1,000,000,000,000,000,000,000",
       "+1000000000000000000000.00%", "+1,000,000,000,000,000,000,000.00"},
      {nan, "nan", "nan", "nan%", "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(money(c.value), c.money) << c.value;
    EXPECT_EQ(shares(c.value), c.shares) << c.value;
    EXPECT_EQ(percent(c.value), c.percent) << c.value;
    EXPECT_EQ(signedMoney(c.value), c.signedMoney) << c.value;
  }
}

// Short forms lose decimals until they fit: -1234567.89 is "-1.23M" in 6 characters and "-1.2M" in
// 5. Past the T unit, or below a thousand, the exponent takes over: 500.5 needs 6 characters in
// full, so a width of 5 gives "5e+02".
TEST(FormatTest, AFigureFitsItsColumnInFullThenShortThenAsAnExponent) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    std::size_t width;
    Figure kind;
    const char* text;
  } cases[] = {
      {623330, 10, Figure::kMoney, "623,330.00"},  // exactly as wide as the column
      {999999.99, 10, Figure::kMoney, "999,999.99"},
      {999999.99, 9, Figure::kMoney, "1.00M"},  // rounds up to the next unit
      {1187190, 11, Figure::kMoney, "1.19M"},   // never without its cents
      {-1234567.89, 6, Figure::kMoney, "-1.23M"},
      {-1234567.89, 5, Figure::kMoney, "-1.2M"},
      {1.68e9, 8, Figure::kMoney, "1.68B"},
      {96.98e12, 8, Figure::kMoney, "96.98T"},
      {9.7e16, 11, Figure::kMoney, "9.70e+16"},
      {9.7e16, 7, Figure::kMoney, "9.7e+16"},
      {9.7e16, 6, Figure::kMoney, "1e+17"},
      {1e300, 12, Figure::kMoney, "1.00e+300"},
      {inf, 12, Figure::kMoney, "inf"},
      {0.01, 4, Figure::kMoney, "0.01"},
      {-999.99, 6, Figure::kMoney, "-1e+03"},  // below a thousand: no unit
      {500.5, 5, Figure::kMoney, "5e+02"},     // never "0.50K", nor "1K"
      {123411.33, 9, Figure::kShares, "123.41K"},
      {1000000, 9, Figure::kShares, "1,000,000"},
      {0.5, 9, Figure::kShares, "0.5"},
      {12.5, 8, Figure::kPercent, "+12.50%"},
      {10000, 8, Figure::kPercent, "+10.00K%"},
      {-1e300, 8, Figure::kPercent, "-1e+300%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(figureIn(c.value, c.width, c.kind), c.text) << c.value << " in " << c.width;
    // Holds the table to its own widths too: an expected text longer than its column would pass
    // the comparison above.
    EXPECT_LE(figureIn(c.value, c.width, c.kind).size(), c.width) << c.value;
  }
}

// A gain's column: the sign stands within the width, and nothing, or less
// than a cent lost, shows a plus.
TEST(FormatTest, ASignedFigureFitsItsColumnSignIncluded) {
  const struct {
    double value;
    std::size_t width;
    const char* text;
  } cases[] = {
      {623330, 11, "+623,330.00"}, {623330, 10, "+623.33K"}, {-623330, 11, "-623,330.00"},
      {-623330, 10, "-623.33K"},   {0, 5, "+0.00"},          {-0.001, 5, "+0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(signedMoneyIn(c.value, c.width), c.text) << c.value << " in " << c.width;
    EXPECT_LE(signedMoneyIn(c.value, c.width).size(), c.width) << c.value;
  }
}

TEST(CanvasTest, EachCharacterTakesItsCells) {
  // What each cell of a row shows after one write from column 0 of a
  // canvas 6 wide: kCovered is the right half of a wide character.
  const char32_t covered = kCovered;
  const struct {
    const char* what;
    std::string text;
    // Counts cells, with -1 for no limit but the canvas edge. With limit 4, "a" and one wide
    // character fill 3 cells; the next would need a fifth, so the write ends at 3.
    int limit;
    std::u32string glyphs;
    // The column after the last cell written. Each malformed byte takes one cell as '?', so "ab"
    // and two stray bytes end at 4.
    int end;
  } cases[] = {
      {"narrow characters", "a…b", -1, U"a…b   ", 3},
      {"CJK takes two cells each",
       "株式会社",
       -1,
       {U'株', covered, U'式', covered, U'会', covered},
       6},
      {"a wide character that the edge would cut is left out",
       "ab株式会",
       -1,
       {U'a', U'b', U'株', covered, U'式', covered},
       6},
      {"nor is it cut in two by a limit", "a株式", 4, {U'a', U'株', covered, U' ', U' ', U' '}, 3},
      {"a sequence cut at the end", "ab\xE2\x80", -1, U"ab??  ", 4},
      {"a lead byte last", "ab\xC3", -1, U"ab?   ", 3},
      {"an overlong form", "\xC0\xAFz", -1, U"??z   ", 3},
      {"a control character", "a\tb", -1, U"a?b   ", 3},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 1);
    EXPECT_EQ(canvas.write(0, 0, c.text, Style::kNormal, c.limit), c.end) << c.what;
    for (std::size_t i = 0; i < c.glyphs.size(); ++i)
      EXPECT_EQ(canvas.at(0, static_cast<int>(i)).glyph, c.glyphs[i]) << c.what << " at " << i;
  }
}

TEST(CanvasTest, AMarkGoesOverTheCharacterBeforeIt) {
  Canvas canvas(6, 1);
  // "e" and a combining acute, then a wide character with a mark too.
  EXPECT_EQ(canvas.write(0, 0, "e\u0301x\u682A\u0300"), 4);
  EXPECT_EQ(canvas.at(0, 0).glyph, U'e');
  EXPECT_EQ(canvas.at(0, 0).mark, U'\u0301');
  EXPECT_EQ(canvas.at(0, 1).glyph, U'x');
  // A wide character's mark is kept with its left half, here column 2.
  EXPECT_EQ(canvas.at(0, 2).mark, U'\u0300');
  EXPECT_EQ(canvas.line(0), "e\u0301x\u682A\u0300");
}

TEST(CanvasTest, OverwritingHalfAWideCharacterClearsTheOtherHalf) {
  Canvas canvas(6, 1);
  canvas.write(0, 0, "株式会");
  canvas.put(0, 1, U'a');  // the right half of 株
  canvas.put(0, 2, U'b');  // the left half of 式
  // Each put blanks the orphaned half: column 0 for the first, column 3 for the second.
  EXPECT_EQ(canvas.line(0), " ab 会");
  canvas.write(0, 3, "社");  // over the blank and the left half of 会
  // Column 5, the orphaned right half, is now blank, and line() leaves out trailing blanks.
  EXPECT_EQ(canvas.line(0), " ab社");
  EXPECT_EQ(cellsOf(canvas.line(0)), 5);
}

TEST(CanvasTest, TextFitsItsCellsExactly) {
  const struct {
    std::string text;
    int width;
    Align align;
    // The ellipsis takes one of the cells. Four wide characters in 6 cells leave 5 for text: two
    // fit, a blank fills the odd cell, then comes the ellipsis.
    Cut cut;
    std::string fitted;
  } cases[] = {
      {"Bank", 6, Align::kLeft, Cut::kEllipsis, "Bank  "},
      {"12", 4, Align::kRight, Cut::kEllipsis, "  12"},
      {"Witchcraft", 10, Align::kLeft, Cut::kEllipsis, "Witchcraft"},
      {"Witchcraft Company", 8, Align::kLeft, Cut::kEllipsis, "Witchcr…"},
      {"RealEstate", 4, Align::kLeft, Cut::kPlain, "Real"},
      {"a…bcd", 3, Align::kLeft, Cut::kEllipsis, "a……"},
      {"abc", 0, Align::kLeft, Cut::kEllipsis, ""},
      {"株式会社", 8, Align::kLeft, Cut::kEllipsis, "株式会社"},
      {"株式会社", 9, Align::kRight, Cut::kEllipsis, " 株式会社"},
      {"株式会社", 6, Align::kLeft, Cut::kEllipsis, "株式 …"},
      {"株式会社", 5, Align::kLeft, Cut::kPlain, "株式 "},
      {"Cafe\u0301s", 5, Align::kLeft, Cut::kEllipsis, "Cafe\u0301s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitCells(c.text, c.width, c.align, c.cut), c.fitted) << c.text << " in " << c.width;
  }
}

}  // namespace
}  // namespace tradevane::fullscreen
