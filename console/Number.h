#ifndef TRADEVANE_CONSOLE_NUMBER_H_
#define TRADEVANE_CONSOLE_NUMBER_H_

#include <ostream>

namespace tradevane {

// A figure as the screens show it: the stream's default format, printf's %g
// with six significant digits (999, 0.01, 1e+06).
struct Number {
  double value;
};

// The room writeNumber needs after `out`: the longest text it writes is 13
// characters ("-1.23457e-308"), and it may write a little past its end.
inline constexpr int kNumberRoom = 32;

// Writes `value` as Number shows it from `out` on; returns the end. The six
// digits are worked out directly, several times faster than the general
// conversion, which takes only what it alone can round right (a sixth digit
// within a hair of a half, the ends of the range, inf and nan).
char* writeNumber(char* out, double value);

inline std::ostream& operator<<(std::ostream& out, Number number) {
  char text[kNumberRoom];
  return out.write(text, writeNumber(text, number.value) - text);
}

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_NUMBER_H_
