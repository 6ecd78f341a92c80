#ifndef TRADEVANE_FULLSCREEN_CHART_H_
#define TRADEVANE_FULLSCREEN_CHART_H_

#include <algorithm>
#include <cstddef>
#include <deque>

#include "fullscreen/Canvas.h"

namespace tradevane::fullscreen {

// Where a chart goes on the canvas.
struct ChartArea {
  int top, left, width, height;
};

// The width of the price labels on a chart's axis.
inline constexpr int kAxisWidth = 12;

// How many of `prices` a chart `width` wide draws: the most recent that fit.
inline int pricesFitting(int width, std::size_t prices) {
  const int plotWidth = width - kAxisWidth - 1;
  return plotWidth <= 0 ? 0 : static_cast<int>(std::min<std::size_t>(plotWidth, prices));
}

// Draws the most recent prices that fit as a bar chart of block characters,
// eight steps a cell: a column a price, the oldest on the left, green where a
// price rose from the one before and red where it fell. The axis on the left
// shows the highest price at the top and the lowest at the bottom; prices that
// never moved stand at half height. Returns how many prices were drawn.
int drawChart(Canvas& canvas, const ChartArea& area, const std::deque<double>& prices);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_CHART_H_
