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

TEST(FormatTest, MoneyInAColumnDropsTheCentsThenTurnsToAnExponent) {
  const struct {
    double value;
    std::size_t width;
    const char* text;
  } cases[] = {
      {1187190, 12, "1,187,190.00"},
      {1187190, 11, "1,187,190"},
      {1187190, 9, "1,187,190"},  // exactly as wide as the column
      {1187190, 8, "1.19e+06"},
      {623330, 10, "623,330.00"},  // exactly as wide as the column
      {-5, 12, "-5.00"},
      {std::numeric_limits<double>::infinity(), 12, "inf"},
      {1e300, 12, "1.00e+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(moneyIn(c.value, c.width), c.text) << c.value;
}

TEST(CanvasTest, BytesThatAreNotWholeCharactersStandForThemselves) {
  const struct {
    const char* what;
    std::string text;
    std::u32string glyphs;
  } cases[] = {
      {"whole characters", "a…b", U"a…b"},
      {"a sequence cut at the end", "ab\xE2\x80", U"ab\u00E2\u0080"},
      {"a lead byte last", "ab\xC3", U"ab\u00C3"},
      {"a sequence broken in the middle", "\xE2\x80z", U"\u00E2\u0080z"},
  };
  for (const auto& c : cases) {
    Canvas canvas(10, 1);
    EXPECT_EQ(canvas.write(0, 0, c.text), static_cast<int>(c.glyphs.size())) << c.what;
    for (std::size_t i = 0; i < c.glyphs.size(); ++i)
      EXPECT_EQ(canvas.at(0, static_cast<int>(i)).glyph, c.glyphs[i]) << c.what << " at " << i;
  }
}

TEST(CanvasTest, TextFitsItsCellsExactly) {
  const struct {
    std::string text;
    int width;
    Align align;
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitCells(c.text, c.width, c.align, c.cut), c.fitted) << c.text << " in " << c.width;
  }
}

}  // namespace
}  // namespace tradevane::fullscreen
