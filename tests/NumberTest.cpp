#include "console/Number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace tradevane {
namespace {

std::string viaNumber(double value) {
  std::ostringstream out;
  out << Number{value};
  return out.str();
}

std::string viaStream(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(NumberTest, WritesWhatTheStreamsDefaultFormatWrites) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {999, "999"},
      {0.01, "0.01"},
      {0, "0"},
      {-0.0, "-0"},
      {1e6, "1e+06"},
      {999999.5, "1e+06"},
      {123456.5, "123456"},
      {2.5e6, "2.5e+06"},
      {1e-4, "0.0001"},
      {5e-5, "5e-05"},
      {229.99999999999997, "230"},
      {-2, "-2"},
      {1e100, "1e+100"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  // The stream is held to the table as well, so a wrong entry shows up too. Six digits are kept:
  // 123456.5 gives 123456, while 999999.5 rounds up to 1e+06.
  for (const auto& c : cases) {
    EXPECT_EQ(viaNumber(c.value), c.text);
    EXPECT_EQ(viaStream(c.value), c.text);
  }
  EXPECT_EQ(viaNumber(std::numeric_limits<double>::quiet_NaN()),
            viaStream(std::numeric_limits<double>::quiet_NaN()));
}

TEST(NumberTest, AgreesWithTheStreamOnRandomDoubles) {
  std::mt19937_64 bits(11);
  std::uniform_real_distribution<double> prices(-1e7, 1e7);
  for (int i = 0; i < 100000; ++i) {
    // Any 64 bits make some double, so subnormals, infinities and NaNs can turn up. Comparing text
    // lets a NaN match, which comparing values would not.
    const std::uint64_t pattern = bits();
    double any;
    std::memcpy(&any, &pattern, sizeof any);
    for (const double value : {any, prices(bits), prices(bits) / 1e6})
      ASSERT_EQ(viaNumber(value), viaStream(value)) << value;
  }
}

TEST(NumberTest, AgreesWithTheStreamWhereItWorksTheDigitsOutItself) {
  // Every place of a double, at and around its edges, halves at the sixth
  // digit, prices as repricing leaves them, and doubles of any size. Each
  // edge is read from its decimal text, as near it as a double comes (a
  // power of ten multiplied up from another drifts from the edge it stands
  // for, and may miss it).
  std::vector<double> values;
  const auto decimal = [](const std::string& text) {
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(read.ec, std::errc()) << text;
    return value;
  };
  for (int exponent = -320; exponent < 300; ++exponent) {
    // Appended: "e" + ... draws a false -Wrestrict from GCC 12 in Release.
    std::string power = "e";
    power += std::to_string(exponent);
    for (const char* digits : {"1", "9.999994", "9.999995", "9.999996", "1.000005", "1.0000050001",
                               "1.0000049999", "1.234565", "2.5"})
      values.push_back(decimal(digits + power));
    const double exact = decimal("1" + power);
    values.push_back(exact * 0.99999999999999989);
    values.push_back(std::nextafter(exact, 0.0));
    values.push_back(std::nextafter(exact, 1e300));
  }
  std::mt19937_64 bits(29);
  std::uniform_real_distribution<double> price(0.0001, 999999.0);
  std::uniform_int_distribution<int> move(-29, 31);
  for (int i = 0; i < 200000; ++i) {
    double p = price(bits);
    for (int day = 0; day < 3; ++day) p = (1 + move(bits) / 100.0) * p;
    values.push_back(p);
    values.push_back(std::round(p * 100) / 100);  // two decimals
    values.push_back(std::ldexp(static_cast<double>(bits() >> 11),
                                std::uniform_int_distribution<int>(-1100, 1000)(bits)));
  }
  for (const double value : values) {
    ASSERT_EQ(viaNumber(value), viaStream(value)) << value;
    ASSERT_EQ(viaNumber(-value), viaStream(-value)) << -value;
  }
}

}  // namespace
}  // namespace tradevane
