#ifndef TRADEVANE_CONSOLE_NUMBER_H_
#define TRADEVANE_CONSOLE_NUMBER_H_

#include <ostream>

namespace tradevane {

// A figure as the screens show it: the stream's default format, printf's %g
// with six significant digits (999, 0.01, 1e+06).
struct Number {
  double value;
};

// The longest text writeNumber writes: a sign, a digit, a point, five digits
// and an exponent of up to three digits ("-1.23457e-308").
inline constexpr int kLongestNumber = 13;

// Writes `value` as Number shows it from `out` on; returns the end. The six
// digits are worked out directly, several times faster than the general
// conversion, which takes only what it alone can round right (a sixth digit
// within a hair of a half, the ends of the range, inf and nan).
char* writeNumber(char* out, double value);

inline std::ostream& operator<<(std::ostream& out, Number number) {
  char text[32];
  return out.write(text, writeNumber(text, number.value) - text);
}

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_NUMBER_H_
