#include "fullscreen/Chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "fullscreen/Format.h"

namespace tradevane::fullscreen {
namespace {

// A cell filled from the bottom by 0 to 8 eighths.
constexpr char32_t kEighths[] = {U' ', U'▁', U'▂', U'▃', U'▄', U'▅', U'▆', U'▇', U'█'};

// Ends the label at the axis line by starting it as many cells to the left as it takes.
void writeLabel(Canvas& canvas, int row, int left, double value) {
  const std::string label = moneyIn(value, kAxisWidth);
  canvas.write(row, left + kAxisWidth - cellsOf(label), label, Style::kHeading);
}

}  // namespace

int drawChart(Canvas& canvas, const ChartArea& area, const std::deque<double>& prices) {
  const int plotLeft = area.left + kAxisWidth + 1;
  const int plotWidth = area.width - kAxisWidth - 1;
  if (plotWidth <= 0 || area.height <= 0 || prices.empty()) return 0;
  for (int row = 0; row < area.height; ++row) canvas.put(area.top + row, plotLeft - 1, U'│');

  const int count = pricesFitting(area.width, prices.size());
  const auto first = prices.end() - count;
  double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
  for (auto p = first; p != prices.end(); ++p) {
    if (!std::isfinite(*p)) continue;
    lowest = std::min(lowest, *p);
    highest = std::max(highest, *p);
  }
  if (lowest > highest) return count;  // nothing finite to draw
  writeLabel(canvas, area.top, area.left, highest);
  writeLabel(canvas, area.top + area.height - 1, area.left, lowest);

  const int steps = area.height * 8;
  for (int i = 0; i < count; ++i) {
    const double price = first[i];
    if (!std::isfinite(price)) continue;
    const int level = highest == lowest
                          ? steps / 2
                          : 1 + static_cast<int>(std::lround((price - lowest) / (highest - lowest) *
                                                             (steps - 1)));
    Style style = Style::kNormal;
    if (i > 0 && std::isfinite(first[i - 1]))
      style = price < first[i - 1] ? Style::kFall : Style::kRise;
    for (int fromBottom = 0; fromBottom < area.height; ++fromBottom) {
      const int filled = std::clamp(level - fromBottom * 8, 0, 8);
      canvas.put(area.top + area.height - 1 - fromBottom, plotLeft + i, kEighths[filled],
                 filled == 0 ? Style::kNormal : style);
    }
  }
  return count;
}

}  // namespace tradevane::fullscreen
