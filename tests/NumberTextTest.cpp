/*
 * Holds the number reading and writing of the game to the C library's, and checks how many shares
 * a sum of cash buys. strtod and snprintf follow the locale, so their answers are collected first,
 * before a comma locale is set, and the game's functions must still give those answers under it.
 * Integers are compared with strtoll directly. The affordability test needs no reference: it
 * checks the answer against the cash by multiplying back.
 */
#include "game/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/Trades.h"
#include "tests/CommaLocale.h"

namespace tradevane::testing {
namespace {

// With == a lost minus sign would pass, since -0.0 equals 0.0; the bits tell them apart.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

const std::vector<std::string> kNumberTexts = {
    "0",
    "  12.5xyz",
    "+3",
    "-0",
    "-12",
    ".5",
    "5.",
    "1e5",
    "1E+05",
    "1e",
    "1e+",
    "2.5e-3",
    "1e-400",
    "-1e-400",
    "1e-320",
    "0.0000000000000000000000000000000000000000000000000001e-300",
    "1e400",
    "-1e400",
    "1.8e308",
    "1.7976931348623157e308",
    "179769313486231580000" + std::string(289, '0'),
    "1e99999999999999999999",
    "1e-99999999999999999999",
    "0x1p3",
    "0X.8",
    "-0x1.8p1",
    "0x",
    "0xg",
    "0x1p99999",
    "inf",
    "-Infinity",
    "INF",
    "nan",
    "-nan",
    "nan(123)",
    "\t\n\v\f\r 7",
    "1,5",
    "abc",
    "",
    " ",
    "+-1",
    "- 1",
    "+",
    ".",
    "e5",
    "1028.97",
    "123411.33333333333"};

// An empty value means that no number is read, and then `used` is not compared. Otherwise `used`
// counts from the start of the text, leading blanks included: "  12.5xyz" uses 6.
struct Reference {
  std::optional<double> value;
  std::size_t used = 0;
};

// What strtod makes of `text` in the "C" locale, in readNumber's terms.
Reference strtodReads(const std::string& text) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // spoil the test below.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // ERANGE alone is not enough to refuse a text, as underflow may set it too. "1e400" is refused
  // because it also gives infinity, "1e-400" is kept as a tiny or zero value, and a spelled-out
  // "inf" is kept because it raises no range error.
  if (end == text.c_str() || (errno == ERANGE && std::isinf(value))) return {};
  return {value, static_cast<std::size_t>(end - text.c_str())};
}

// Entries are paired by index, so `expected` must be built from kNumberTexts in its own order.
void expectReadsAsStrtod(const std::vector<Reference>& expected) {
  for (std::size_t i = 0; i < kNumberTexts.size(); ++i) {
    const std::string& text = kNumberTexts[i];
    const std::optional<ReadNumber> read = readNumber(text);
    ASSERT_EQ(read.has_value(), expected[i].value.has_value()) << "'" << text << "'";
    if (!read) continue;
    EXPECT_EQ(read->used, expected[i].used) << "'" << text << "'";
    const double want = *expected[i].value;
    // A NaN's remaining bits may differ between readers, as with "nan(123)", so only its being a
    // NaN and its sign are compared.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(read->value)) << text;
      EXPECT_EQ(std::signbit(read->value), std::signbit(want)) << text;
    } else {
      EXPECT_TRUE(sameBits(read->value, want)) << "'" << text << "' read " << read->value;
    }
  }
}

TEST(NumberTextTest, ReadsNumbersAsTheCLocaleDoesInEveryLocale) {
  std::vector<Reference> expected;
  for (const std::string& text : kNumberTexts) expected.push_back(strtodReads(text));
  {
    SCOPED_TRACE("C");
    expectReadsAsStrtod(expected);
  }
  TRADEVANE_SKIP_WITHOUT_COMMA_LOCALE();
  const InLocale comma(kCommaLocale);
  ASSERT_TRUE(comma.set());
  // Shows that the locale really took hold: strtod now stops at the point and reads 10. Without
  // this, the pass below could succeed with nothing changed.
  ASSERT_EQ(strtodReads("10.5").value, 10.0) << "the comma locale reads a point as the end";
  SCOPED_TRACE(kCommaLocale);
  expectReadsAsStrtod(expected);
}

TEST(NumberTextTest, ReadsIntegersAsStrtollDoes) {
  for (const std::string text :
       {"0", "  42 days", "+7", "-7", "7.9", "0x10", "9223372036854775807", "-9223372036854775808",
        "9223372036854775808", "-9223372036854775809", "99999999999999999999", "", "-", "+ 1",
        "abc", "\t-3"}) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The value cannot show an overflow: "9223372036854775808" returns the same maximum as the
    // valid "9223372036854775807", and only errno separates them.
    const bool reads = end != text.c_str() && errno != ERANGE;
    const std::optional<long long> read = readInteger(text);
    ASSERT_EQ(read.has_value(), reads) << "'" << text << "'";
    if (reads) {
      EXPECT_EQ(*read, value) << "'" << text << "'";
    }
  }
}

TEST(NumberTextTest, WritesAsPrintfDoesInTheCLocaleAndIgnoresTheLocale) {
  const double values[] = {0,
                           -0.0,
                           999,
                           0.01,
                           1e6,
                           2.5e6,
                           5e-5,
                           1028.97,
                           -1234567.891,
                           1e300,
                           5e-324,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  const auto printed = [](const char* format, int precision, double value) {
    // The longest text is 1e300 with two decimals: 301 digits, a point and two more, which fits
    // with room for the ending null.
    char text[400];
    std::snprintf(text, sizeof text, format, precision, value);
    return std::string(text);
  };
  std::vector<std::string> expected;
  for (const double value : values) {
    // The four forms are joined in the order the loop below joins them; 999 gives "999 999 999.00
    // 9.99e+02".
    expected.push_back(printed("%.*g", 6, value) + " " + printed("%.*g", 17, value) + " " +
                       printed("%.*f", 2, value) + " " + printed("%.*e", 2, value));
  }
  TRADEVANE_SKIP_WITHOUT_COMMA_LOCALE();
  for (const char* locale : {"C", kCommaLocale}) {
    const InLocale in(locale);
    ASSERT_TRUE(in.set());
    for (std::size_t i = 0; i < std::size(values); ++i) {
      const double value = values[i];
      EXPECT_EQ(generalText(value, 6) + " " + generalText(value, 17) + " " + fixedText(value, 2) +
                    " " + exponentText(value, 2),
                expected[i])
          << locale;
    }
  }
}

TEST(MostAffordableTest, AnswersAtOnceAndNeverBuysMoreThanTheCash) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double prices[] = {0, 5e-324, 1e-300, 3e-11, 1, 999, 1.1, 1e300, inf, nan, -5};
  const double cashes[] = {0, 1, 99999.99, 100000, 1e300, inf, nan, -1};
  for (const double price : prices) {
    for (const double cash : cashes) {
      SCOPED_TRACE(::testing::Message() << "price " << price << ", cash " << cash);
      const std::optional<double> most = mostAffordable(cash, price);
      const bool priceUsable = price > 0 && std::isfinite(price);
      // Written as a negated comparison so that a NaN cash is refused along with a negative one.
      if (!priceUsable || !(cash >= 0)) {
        EXPECT_FALSE(most);
        continue;
      }
      // The negation also catches an infinite quotient, such as 1 / 5e-324. At a price of 3e-11, a
      // cash of 1 stays under the limit, but 100000 gives about 3.3e15 and must have no answer.
      if (!(cash / price < 1e15)) {
        EXPECT_FALSE(most) << "more shares than the prompt holds";
        continue;
      }
      ASSERT_TRUE(most);
      EXPECT_GE(*most, 0);
      EXPECT_LE(*most * price, cash) << "the account would refuse it";
      // And it is the most: one more step (a hundredth, or a share from 10^13
      // up) costs more than the cash.
      const double step = cash / price < 1e13 ? 0.01 : 1;
      // With no cash the check could not hold for every price: 0.01 * 5e-324 rounds to 0, which is
      // not more than 0.
      if (cash > 0) {
        EXPECT_GT((*most + step) * price, cash);
      }
    }
  }
  // Where the rounded product overshoots the cash, the amount steps down once.
  EXPECT_EQ(mostAffordable(28258.3, 11.06), 2554.99);
  // 100000 / 999 is 100.1001..., cut to hundredths: 100.1 shares cost 99999.9, while 100.11 would
  // cost 100009.89.
  EXPECT_EQ(mostAffordable(100000, 999), 100.1);
  EXPECT_EQ(mostAffordable(1, 3e-11), 33333333333.33);
}

}  // namespace
}  // namespace tradevane::testing
