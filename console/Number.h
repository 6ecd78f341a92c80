#ifndef TRADEVANE_CONSOLE_NUMBER_H_
#define TRADEVANE_CONSOLE_NUMBER_H_

#include <charconv>
#include <ostream>

namespace tradevane {

// A figure as the screens show it: the stream's default format, printf's %g
// with six significant digits (999, 0.01, 1e+06), written through to_chars,
// which is several times faster than the stream's own conversion.
struct Number {
  double value;
};

inline std::ostream& operator<<(std::ostream& out, Number number) {
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, number.value, std::chars_format::general, 6).ptr;
  return out.write(text, end - text);
}

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_NUMBER_H_
