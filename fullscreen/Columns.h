#ifndef TRADEVANE_FULLSCREEN_COLUMNS_H_
#define TRADEVANE_FULLSCREEN_COLUMNS_H_

#include <string>

#include "stocks/Stock.h"

namespace tradevane::fullscreen {

// The table's columns: how wide each is at a given width of the terminal, and
// the text of the heading and of each cell of a company's row.

struct Columns {
  // The widths for a table `width` cells wide: the company's name takes what
  // the figures leave; from 100 columns the industry is shown in full with
  // the holding's average cost and gain, from 120 the name stops growing at
  // kLongestName, and from 141 the shares in issue and the share percentage
  // join.
  explicit Columns(int width);

  static constexpr int kLongestName = 28;

  int number = 2, name = 20, industry = 4, price = 11, move = 8, available = 9, held = 9,
      value = 12;
  int cost = 0, gain = 0;     // from 100 columns; 0: not shown
  int issued = 0, share = 0;  // from 141 columns
};

// The heading row, each title fitted to its column, one blank between columns.
std::string headingRow(const Columns& columns);

// A company's row in `slot` (0 to 22), each figure fitted to its column,
// with the holding's average cost and gain where there is room for them.
std::string stockRow(const Columns& columns, int slot, const Stock& stock, double averageCost,
                     double gain);

// Where the gain column starts in a row, for its rise or fall colour; -1
// when it is not shown.
int gainColumnStart(const Columns& columns);

// Where the move column starts in a row, for its rise or fall colour.
int moveColumnStart(const Columns& columns);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_COLUMNS_H_
