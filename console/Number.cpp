#include "console/Number.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tradevane {
namespace {

// 10^-323 to 10^308, each the double nearest to it, indexed by the power
// plus kLeastPower.
constexpr int kLeastPower = -323;
struct PowersOfTen {
  std::array<double, 632> values{};
  PowersOfTen() noexcept {
    for (int k = 0; k < 632; ++k)
      values[static_cast<std::size_t>(k)] = std::pow(10.0, k + kLeastPower);
  }
  double operator()(int power) const {
    return values[static_cast<std::size_t>(power - kLeastPower)];
  }
};
const PowersOfTen tenTo;

// The place of the first digit of `size` (finite, above zero): `size` is in
// [10^place, 10^(place + 1)), or within a rounding of it, which the caller
// finds out.
int placeOf(double size) {
  // size is in [2^binary, 2^(binary + 1)) (below that, a subnormal, it is
  // taken for 2^-1023, and the caller finds the place wrong).
  const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(size) >> 52) & 0x7FF) - 1023;
  // log10(2) is about 1233 / 4096: the place of 2^binary, or one less.
  int place = (binary * 1233) >> 12;
  if (place + 1 <= 308 && size >= tenTo(place + 1)) ++place;
  return place;
}

// "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of `value` (below 100).
const char* pairOf(std::uint32_t value) { return kPairs + static_cast<std::size_t>(value) * 2; }

// A whole number below 10^6 in plain decimal, two digits at a time from the
// last.
char* writeWhole(char* out, std::uint32_t value) {
  const int length = value < 10       ? 1
                     : value < 100    ? 2
                     : value < 1000   ? 3
                     : value < 10000  ? 4
                     : value < 100000 ? 5
                                      : 6;
  char* at = out + length;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, pairOf(value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(at - 2, pairOf(value), 2);
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return out + length;
}

// The general conversion: printf's %.6g.
char* writeGeneral(char* out, double value) {
  return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
}

}  // namespace

// Kept whole at some seventy lines: the line dialogue's hot path, measured by
// bench/session_bench, where a call per figure would cost what it saves.
char* writeNumber(char* out, double value) {
  if (value == 0) {
    if (std::signbit(value)) *out++ = '-';
    *out++ = '0';
    return out;
  }
  if (!std::isfinite(value)) return writeGeneral(out, value);
  char* const start = out;
  const double size = std::fabs(value);
  if (value < 0) *out++ = '-';
  // A whole number below 10^6 has at most six digits: written in full.
  if (size < 1e6 && static_cast<double>(static_cast<std::uint32_t>(size)) == size)
    return writeWhole(out, static_cast<std::uint32_t>(size));

  // The six significant digits as a whole number, rounded to nearest, ties to
  // even as printf rounds. The scaled size is within a few units in its last
  // place (about 10^-10 here) of the exact one; a fraction that close to a
  // half could round either way, and a misjudged place shows as a count of
  // digits other than six: the general conversion takes both.
  int place = placeOf(size);
  if (place < -300 || place > 300) return writeGeneral(start, value);
  const double scaled = place <= 5 ? size * tenTo(5 - place) : size / tenTo(place - 5);
  if (!(scaled >= 1e5 && scaled < 1e6)) return writeGeneral(start, value);
  const double whole = static_cast<double>(static_cast<std::uint32_t>(scaled));
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-6) return writeGeneral(start, value);
  auto digits = static_cast<std::uint32_t>(fraction > 0.5 ? whole + 1 : whole);
  if (digits == 1000000) {  // 9.999996 rounds up to 10
    digits = 100000;
    ++place;
  }
  char six[12] = {};  // six digits, and room to copy six from any of them
  std::memcpy(six, pairOf(digits / 10000), 2);
  std::memcpy(six + 2, pairOf(digits / 100 % 100), 2);
  std::memcpy(six + 4, pairOf(digits % 100), 2);
  int kept = 6;  // trailing zeros are dropped
  while (six[kept - 1] == '0') --kept;

  // The pieces are copied six bytes at a time, the most any takes, into the
  // caller's room (kNumberRoom) and cut to length after.
  if (place < -4 || place >= 6) {
    // One digit, the point and the rest if any, then the exponent with its
    // sign and at least two digits: 1.23457e+15, 5e-05.
    out[0] = six[0];
    out[1] = '.';
    std::memcpy(out + 2, six + 1, 5);
    out += kept > 1 ? kept + 1 : 1;
    *out++ = 'e';
    *out++ = place < 0 ? '-' : '+';
    const int exponent = place < 0 ? -place : place;
    if (exponent < 10) *out++ = '0';
    return std::to_chars(out, out + 3, exponent).ptr;
  }
  if (place < 0) {
    // "0.", -place - 1 zeros, the digits: 0.0123457.
    out[0] = '0';
    out[1] = '.';
    std::memset(out + 2, '0', 4);
    std::memcpy(out + 1 - place, six, 6);
    return out + 1 - place + kept;
  }
  // The point after place + 1 digits, when any digit follows it: 1028.97.
  const int before = place + 1;
  std::memcpy(out, six, 6);
  if (kept <= before) return out + before;
  out[before] = '.';
  std::memcpy(out + before + 1, six + before, 6);
  return out + kept + 1;
}

}  // namespace tradevane
