#include "console/Number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>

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
    const std::uint64_t pattern = bits();
    double any;
    std::memcpy(&any, &pattern, sizeof any);
    for (const double value : {any, prices(bits), prices(bits) / 1e6})
      ASSERT_EQ(viaNumber(value), viaStream(value)) << value;
  }
}

}  // namespace
}  // namespace tradevane
