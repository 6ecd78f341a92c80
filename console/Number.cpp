#include "console/Number.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tradevane {
namespace {

// 10^-323 to 10^308, each the double nearest to it, indexed by the power
// plus kLeastPower.
constexpr int kLeastPower = -323;
struct PowersOfTen {
  std::array<double, 632> values{};
  PowersOfTen() {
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

// The general conversion: printf's %.6g.
char* writeGeneral(char* out, double value) {
  return std::to_chars(out, out + 32, value, std::chars_format::general, 6).ptr;
}

}  // namespace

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
    return std::to_chars(out, out + 7, static_cast<std::uint32_t>(size)).ptr;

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
  char six[6];
  for (int i = 5; i >= 0; --i) {
    six[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  int kept = 6;  // trailing zeros are dropped
  while (six[kept - 1] == '0') --kept;

  if (place < -4 || place >= 6) {
    // One digit, the point and the rest if any, then the exponent with its
    // sign and at least two digits: 1.23457e+15, 5e-05.
    *out++ = six[0];
    if (kept > 1) {
      *out++ = '.';
      for (int i = 1; i < kept; ++i) *out++ = six[i];
    }
    *out++ = 'e';
    *out++ = place < 0 ? '-' : '+';
    const int exponent = place < 0 ? -place : place;
    if (exponent < 10) *out++ = '0';
    return std::to_chars(out, out + 3, exponent).ptr;
  }
  if (place < 0) {
    // "0.", -place - 1 zeros, the digits.
    *out++ = '0';
    *out++ = '.';
    for (int i = place + 1; i < 0; ++i) *out++ = '0';
    for (int i = 0; i < kept; ++i) *out++ = six[i];
    return out;
  }
  // The point after place + 1 digits, when any digit follows it.
  const int before = place + 1;
  for (int i = 0; i < before; ++i) *out++ = six[i];
  if (kept > before) {
    *out++ = '.';
    for (int i = before; i < kept; ++i) *out++ = six[i];
  }
  return out;
}

}  // namespace tradevane
