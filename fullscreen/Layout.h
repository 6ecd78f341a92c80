#ifndef TRADEVANE_FULLSCREEN_LAYOUT_H_
#define TRADEVANE_FULLSCREEN_LAYOUT_H_

#include <algorithm>

#include "game/OpeningMarket.h"

namespace tradevane::fullscreen {

// Where the board's regions go on a terminal `width` x `height`: two panel
// lines, the table's heading and rows, the chart's title and bars, the
// status line and the key bar. The least terminal the board plays on is
// kLeastWidth x kLeastHeight.

inline constexpr int kLeastWidth = 80;
inline constexpr int kLeastHeight = 24;

struct Layout {
  int tableTop = 2;     // the table's heading
  int tableRows = 13;   // rows of companies under it
  int chartTop = 16;    // the chart's title
  int chartHeight = 5;  // bars under it
};

inline Layout layoutFor(int height) {
  Layout layout;
  const int free = std::max(height, kLeastHeight) - 6;
  layout.tableRows = std::min(Max, free - 5);
  layout.chartTop = layout.tableTop + 1 + layout.tableRows;
  layout.chartHeight = free - layout.tableRows;
  return layout;
}

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_LAYOUT_H_
