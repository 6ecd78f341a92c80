#include "fullscreen/Format.h"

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
      {1187190, 8, "1.19e+06"},
      {623330, 10, "623,330.00"},
      {-5, 12, "-5.00"},
      {std::numeric_limits<double>::infinity(), 12, "inf"},
      {1e300, 12, "1.00e+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(moneyIn(c.value, c.width), c.text) << c.value;
}

}  // namespace
}  // namespace tradevane::fullscreen
