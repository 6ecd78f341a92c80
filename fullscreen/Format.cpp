#include "fullscreen/Format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "fullscreen/Canvas.h"
#include "game/NumberText.h"

namespace tradevane::fullscreen {

std::string daysText(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

std::string tryText(int attempt) {
  return attempt == 1 ? "first try" : "try " + std::to_string(attempt);
}
std::string money(double value) { return groupedText(value, 2); }

std::string shares(double value) {
  std::string text = groupedText(value, 2);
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

namespace {

// `text`, a sum of money, with the sign of a change: a plus before a rise,
// and a fall too small to show is no change.
std::string withSign(const std::string& text) {
  if (text == "-0.00") return "+0.00";
  return text[0] == '-' || text == "nan" ? text : "+" + text;
}

}  // namespace

std::string signedMoney(double value) { return withSign(money(value)); }

std::string signedMoneyIn(double value, std::size_t width) {
  // Room for the plus sign where one will stand.
  const bool plus = !(value < 0) && !std::isnan(value);
  return withSign(moneyIn(value, width > 1 && plus ? width - 1 : width));
}

namespace {

// `core` signed and marked as `kind` shows it: a move has its sign and a
// percent sign.
std::string marked(const std::string& core, double value, Figure kind) {
  if (kind != Figure::kPercent) return core;
  return (value < 0 ? "" : "+") + core + "%";
}

std::string inFull(double value, Figure kind) {
  switch (kind) {
    case Figure::kMoney:
      return money(value);
    case Figure::kShares:
      return shares(value);
    case Figure::kPercent:
      return percent(value);
  }
  return "";
}

}  // namespace

namespace {

// `value` with the suffix of thousands, millions, billions or trillions: the
// unit of which it holds 1 to 999, or the next when it rounds up to 1000 of
// it (999.999K shows as 1.00M), with `decimals` decimals; nullopt below a
// thousand and past the trillions.
std::optional<std::string> suffixed(double value, int decimals, Figure kind) {
  static constexpr struct {
    double size;
    char letter;
  } kUnits[] = {{1e3, 'K'}, {1e6, 'M'}, {1e9, 'B'}, {1e12, 'T'}, {1e15, '\0'}};
  const double size = std::fabs(value);
  if (!(size >= 1e3)) return std::nullopt;
  std::size_t unit = 0;  // the last, a thousand trillions and more, has no letter
  while (unit + 1 < std::size(kUnits) && size >= kUnits[unit + 1].size) ++unit;
  if (kUnits[unit].letter == '\0') return std::nullopt;
  std::string core = fixedText(value / kUnits[unit].size, decimals);
  if (std::min(core.find('.'), core.size()) - (value < 0 ? 1 : 0) > 3) {
    if (kUnits[++unit].letter == '\0') return std::nullopt;
    core = fixedText(value / kUnits[unit].size, decimals);
  }
  return marked(core + kUnits[unit].letter, value, kind);
}

std::string exponent(double value, int decimals, Figure kind) {
  return marked(exponentText(value, decimals), value, kind);
}

}  // namespace

std::string figureIn(double value, std::size_t width, Figure kind) {
  std::string text = inFull(value, kind);
  if (text.size() <= width || !std::isfinite(value)) return text;
  for (int decimals = 2; decimals >= 0; --decimals) {
    const std::optional<std::string> shorter = suffixed(value, decimals, kind);
    if (!shorter) break;
    text = *shorter;
    if (text.size() <= width) return text;
  }
  // Past the trillions (or where nothing else fits): 1.68e+16, 1.7e+16, 2e+16.
  for (int decimals = 2; decimals >= 0; --decimals) {
    text = exponent(value, decimals, kind);
    if (text.size() <= width) break;
  }
  return text;
}

std::string figureAs(double value, Form form, Figure kind) {
  if (form == Form::kFull || !std::isfinite(value) || std::fabs(value) < 1e3)
    return inFull(value, kind);
  if (form == Form::kSuffixed) {
    if (std::optional<std::string> text = suffixed(value, 2, kind)) return *text;
  }
  return exponent(value, 2, kind);
}

std::string signedMoneyAs(double value, Form form) {
  return withSign(figureAs(value, form, Figure::kMoney));
}

std::string moneyIn(double value, std::size_t width) {
  return figureIn(value, width, Figure::kMoney);
}

std::string figureCell(double value, int width, Figure kind) {
  std::string figure = figureIn(value, static_cast<std::size_t>(width), kind);
  // A figure is ASCII, a character a cell, and the form chosen fits.
  if (width > 0 && figure.size() <= static_cast<std::size_t>(width)) {
    figure.insert(0, static_cast<std::size_t>(width) - figure.size(), ' ');
    return figure;
  }
  return fitCells(figure, width, Align::kRight);
}

}  // namespace tradevane::fullscreen
