#include "fullscreen/Format.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/NumberText.h"

namespace tradevane::fullscreen {
namespace {

// printf's %.*f of `value`, with a comma between each group of three digits
// of its whole part.
std::string grouped(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const std::string text = fixedText(value, decimals);
  const std::string_view plain = text;
  const std::size_t sign = plain[0] == '-' ? 1 : 0;
  const std::size_t point = std::min(plain.find('.'), plain.size());
  std::string out(plain.substr(0, sign));
  for (std::size_t at = sign; at < point; ++at) {
    if (at > sign && (point - at) % 3 == 0) out += ',';
    out += plain[at];
  }
  out += plain.substr(point);
  return out;
}

}  // namespace

std::string money(double value) { return grouped(value, 2); }

std::string moneyIn(double value, std::size_t width) {
  std::string text = grouped(value, 2);
  if (text.size() <= width) return text;
  text = grouped(value, 0);
  if (text.size() <= width) return text;
  return exponentText(value, 2);
}

std::string shares(double value) {
  std::string text = grouped(value, 2);
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? std::string("0") : text;
}

std::string percent(double value) {
  if (std::isnan(value)) return "nan%";
  const std::string text = fixedText(value, 2) + "%";
  // A change too small to show is no change, not a fall.
  if (text == "-0.00%") return "+0.00%";
  return text[0] == '-' ? text : "+" + text;
}

std::string signedMoney(double value) {
  const std::string text = money(value);
  if (text == "-0.00") return "+0.00";
  return text[0] == '-' || text == "nan" ? text : "+" + text;
}

}  // namespace tradevane::fullscreen
