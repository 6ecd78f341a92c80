// The company table, its marks for the rows out of view, and the chart under
// it.

#include <algorithm>
#include <string>
#include <vector>

#include "fullscreen/Chart.h"
#include "fullscreen/Columns.h"
#include "fullscreen/NewsWords.h"
#include "fullscreen/Regions.h"
#include "game/Figures.h"

namespace tradevane::fullscreen {
namespace {

CompanyFigures figuresOf(const Game& game, int slot, Tip tip) {
  const Stock& stock = *game.stocks[slot];
  return {slot,
          stock.getName(),
          stock.getIndustry(),
          stock.getvalue(),
          stock.getDay_changePer(),
          sharesAvailable(stock),
          stock.getOwned(),
          holdingValue(stock),
          game.journal.averageCost(slot, stock.getOwned()),
          holdingGain(game, slot),
          static_cast<double>(stock.getTotalstock()),
          100 * stock.getShare(),
          tip};
}

// " ↑ 4 more" at the right of `column`'s cell in `row`, when `count` rows are
// out of view that way: arrows, never the news's triangles.
void mark(Canvas& canvas, int row, int right, const char* arrow, int count) {
  if (count == 0) return;
  const std::string text = std::string(" ") + arrow + " " + std::to_string(count) + " more";
  canvas.write(row, right - cellsOf(text), text, Style::kHeading);
}

// Room at the right of the chart's title for the mark under the table.
constexpr int kMarkWidth = 10;

}  // namespace

// The heading and the rows, scrolled so that the selected row is in view; the
// rows above are counted in the company column's heading, those below at the
// right of the line under the table.
void drawTable(const Board& board, Canvas& canvas, const Layout& layout) {
  const TableLayout table(companyColumns(), canvas.width(), board.game().rules.hasNews());
  const Tips tips = board.tips();
  const int top = layout.tableTop, visible = layout.tableRows;
  canvas.write(top, 0, table.heading(), Style::kHeading);
  canvas.restyle(top, 0, canvas.width(), Style::kHeading);

  const std::vector<int> order = board.rows();
  const int at =
      static_cast<int>(std::find(order.begin(), order.end(), board.selected()) - order.begin());
  const int first = std::clamp(at - visible / 2, 0, Max - visible);
  for (int i = 0; i < visible; ++i) {
    const int slot = order[first + i];
    const CompanyFigures figures =
        figuresOf(board.game(), slot, tips[static_cast<std::size_t>(slot)]);
    const int row = top + 1 + i;
    canvas.write(row, 0, table.row([&figures](std::size_t column, int width) {
      return companyCell(figures, column, width);
    }));
    canvas.restyle(row, table.start(kMoveColumn), table.width(kMoveColumn),
                   changeStyle(figures.move));
    if (figures.tip.call != Call::kNone)
      canvas.restyle(row, table.start(kTipColumn), table.width(kTipColumn),
                     figures.tip.call == Call::kRise ? Style::kRise : Style::kFall);
    if (table.shows(kGainColumn))
      canvas.restyle(row, table.start(kGainColumn), table.width(kGainColumn),
                     changeStyle(figures.gain));
    if (slot == board.selected()) canvas.restyle(row, 0, canvas.width(), Style::kSelected);
  }
  mark(canvas, top, table.start(kNameColumn) + table.width(kNameColumn), "↑", first);
  mark(canvas, layout.chartTop, canvas.width(), "↓", Max - first - visible);
}

// The letters' records of the last days that fit, under their title, and
// their whole records at the right:
//   Letters day by day, right of tipped
//       day 5  day 6  day 7   so far
//   A     3/4    2/2    4/4    27/31
// A day on which a letter tipped nothing shows "-".
void drawLetters(const Board& board, Canvas& canvas, const Layout& layout) {
  const std::vector<LetterRecords>& byDay = board.recordsByDayFor(board.selected());
  const LetterRecords& records = board.recordsFor(board.selected());
  const std::string industry = board.recordsIndustry(board.selected());
  constexpr int kLabel = 2, kCell = 7, kWhole = 9;
  const auto shown =
      std::min(byDay.size(),
               static_cast<std::size_t>(std::max(0, (canvas.width() - kLabel - kWhole) / kCell)));
  const int first = board.game().day - static_cast<int>(shown);
  std::string title = "Letters day by day, right of tipped";
  if (!industry.empty()) title = "Letters in " + industry + " day by day, right of tipped";
  if (byDay.empty()) title += ": no day has ended yet";
  canvas.write(layout.chartTop, 0, title, Style::kHeading, canvas.width() - kMarkWidth);
  if (byDay.empty()) return;
  const auto cell = [](const std::string& text, int width) {
    return std::string(static_cast<std::size_t>(std::max(0, width - cellsOf(text))), ' ') + text;
  };
  const auto words = [](const LetterRecord& record) {
    return record.calls == 0 ? std::string("-")
                             : std::to_string(record.right) + "/" + std::to_string(record.calls);
  };
  std::vector<std::string> rows(kLetters + 1, std::string(kLabel, ' '));
  for (int letter = 0; letter < kLetters; ++letter)
    rows[static_cast<std::size_t>(letter) + 1] = letterName(letter) + " ";
  for (std::size_t i = 0; i < shown; ++i) {
    const LetterRecords& day = byDay[byDay.size() - shown + i];
    rows[0] += cell("day " + std::to_string(first + static_cast<int>(i)), kCell);
    for (std::size_t letter = 0; letter < kLetters; ++letter)
      rows[letter + 1] += cell(words(day[letter]), kCell);
  }
  rows[0] += cell("so far", kWhole);
  for (std::size_t letter = 0; letter < kLetters; ++letter)
    rows[letter + 1] += cell(words(records[letter]), kWhole);
  for (int row = 0; row < std::min<int>(layout.chartHeight, kLetters + 1); ++row)
    canvas.write(layout.chartTop + 1 + row, 0, rows[static_cast<std::size_t>(row)],
                 row == 0 ? Style::kHeading : Style::kNormal, canvas.width());
}

// The selected company's price at the end of each day, today's last, under
// its title: "Bank of Mars, days 1 to 32". Where there is news, the letters'
// records stand at the title's right, or on a line of their own under it
// where the title leaves no room.
void drawPrices(const Board& board, Canvas& canvas, const Layout& layout) {
  if (board.chartingLetters()) return drawLetters(board, canvas, layout);
  const Game& game = board.game();
  const bool worth = board.chartingWorth();
  const auto& prices = worth ? game.journal.worthByDay() : game.history.prices(board.selected());
  const int shown = pricesFitting(canvas.width(), prices.size());
  // The selected company's tip, in words beside its name.
  const std::string tip = worth ? ""
                                : tipWords(board.tips()[static_cast<std::size_t>(board.selected())],
                                           board.recordsFor(board.selected()));
  const std::string title =
      (worth ? std::string("Net worth") : game.stocks[board.selected()]->getName()) +
      (shown == 1
           ? ", day " + std::to_string(game.day)
           : ", days " + std::to_string(game.day - shown + 1) + " to " + std::to_string(game.day)) +
      tip;
  const int room = canvas.width() - kMarkWidth;
  canvas.write(layout.chartTop, 0, title, Style::kHeading, room);
  ChartArea chart{layout.chartTop + 1, 0, canvas.width(), layout.chartHeight};
  if (game.rules.hasNews()) {
    const std::string records =
        recordsLine(board.recordsFor(board.selected()), board.recordsIndustry(board.selected()));
    constexpr int kGap = 3;
    if (cellsOf(title) + kGap + cellsOf(records) <= room) {
      canvas.write(layout.chartTop, room - cellsOf(records), records, Style::kHeading);
    } else {
      canvas.write(chart.top, 0, records, Style::kHeading, room);
      ++chart.top;
      --chart.height;
    }
  }
  drawChart(canvas, chart, prices);
}

}  // namespace tradevane::fullscreen
