#ifndef TRADEVANE_FULLSCREEN_COLUMNS_H_
#define TRADEVANE_FULLSCREEN_COLUMNS_H_

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fullscreen/Canvas.h"
#include "game/Rules.h"

namespace tradevane::fullscreen {

// The board's tables, each described once as a list of columns, and laid out
// from that description on a terminal of any width: where each column
// starts, how wide it is, and the text of its heading and rows.

// The widths of terminal from which more of the company table shows.
inline constexpr int kIndustryInFullFrom = 100;  // "RealEstate" for "Real"
inline constexpr int kCostAndGainFrom = 110;     // the holding's average cost and gain
inline constexpr int kInIssueFrom = 132;         // the shares in issue and the share
inline constexpr int kDayJudgedFrom = 88;        // the journal's judgement of each day
inline constexpr int kNoEnd = 1 << 30;

// One column of a table.
struct Column {
  std::string_view title;
  int width = 0;  // the least, for the column that takes what the others leave
  Align align = Align::kLeft;
  int from = 0;        // the least terminal width it is shown on
  int until = kNoEnd;  // and the first it is no longer shown on
  int most = 0;        // above zero: this column takes the width the others
                       // leave, up to `most`
  bool news = false;   // shown only in a game with news
};

// A table's columns laid out on a terminal `width` cells wide, one blank
// between columns; the news columns only when `news`.
class TableLayout {
 public:
  TableLayout(std::span<const Column> columns, int width, bool news = false);

  bool shows(std::size_t column) const { return widths_[column] > 0; }
  // Where a column starts and how wide it is; 0 wide when not shown.
  int start(std::size_t column) const { return starts_[column]; }
  int width(std::size_t column) const { return widths_[column]; }
  // The heading: each shown column's title in its width.
  std::string heading() const;
  // A row: `cell(column, width)` of each shown column, each fitted to its
  // width on the column's side.
  std::string row(const std::function<std::string(std::size_t, int)>& cell) const;

 private:
  std::span<const Column> columns_;
  std::vector<int> starts_, widths_;
};

// The company table's columns, in order.
enum TableColumn : std::size_t {
  kNumberColumn,
  kNameColumn,
  kShortIndustryColumn,
  kIndustryColumn,
  kPriceColumn,
  kMoveColumn,
  kTipColumn,
  kAvailableColumn,
  kHeldColumn,
  kValueColumn,
  kCostColumn,
  kGainColumn,
  kIssuedColumn,
  kShareColumn,
};
std::span<const Column> companyColumns();

// The journal's columns, in order.
enum JournalColumn : std::size_t {
  kDayColumn,
  kSideColumn,
  kSharesColumn,
  kCompanyColumn,
  kTradePriceColumn,
  kAmountColumn,
  kCashAfterColumn,
  kTradeGainColumn,
  kDayJudgedColumn,  // a judged game's: the judgement of the trade's day, once it ended
};
std::span<const Column> journalColumns();

// A company's figures as its row shows them.
struct CompanyFigures {
  int slot = 0;
  std::string name, industry;
  double price = 0, move = 0, available = 0, held = 0, value = 0, averageCost = 0, gain = 0,
         issued = 0, share = 0;
  Tip tip;  // the news's tip for the day's end, and its letter
};

// The text of a company's cell in `column`, `width` cells wide.
std::string companyCell(const CompanyFigures& company, std::size_t column, int width);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_COLUMNS_H_
