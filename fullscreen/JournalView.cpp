// The journal of trades, newest first.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "fullscreen/Columns.h"
#include "fullscreen/Format.h"
#include "fullscreen/Regions.h"

namespace tradevane::fullscreen {

// From the board's scroll position: the day, buy or sell, the shares, the
// company (which takes what the figures leave), the price, the amount, the
// cash after it and a sale's gain.
void drawJournal(const Board& board, Canvas& canvas, int top, int rows) {
  const Game& game = board.game();
  // A challenge's days are judged once they end (the "news" columns).
  const std::vector<std::optional<double>>& judged = board.daysJudged();
  const TableLayout table(journalColumns(), canvas.width(), !judged.empty());
  canvas.write(top, 0, table.heading(), Style::kHeading);
  canvas.restyle(top, 0, canvas.width(), Style::kHeading);
  const auto& entries = game.journal.entries();
  if (entries.empty()) canvas.write(top + 1, 0, "No trade yet.");
  for (int i = 0; i < rows; ++i) {
    const int index = static_cast<int>(entries.size()) - 1 - board.journalTop() - i;
    if (index < 0) break;
    const JournalEntry& e = entries[static_cast<std::size_t>(index)];
    const int row = top + 1 + i;
    canvas.write(row, 0, table.row([&](std::size_t column, int width) -> std::string {
      const auto figure = [width](double value, Figure kind) {
        return figureIn(value, static_cast<std::size_t>(width), kind);
      };
      switch (column) {
        case kDayColumn:
          return std::to_string(e.day);
        case kSideColumn:
          return e.buying ? "buy" : "sell";
        case kSharesColumn:
          return figure(e.shares, Figure::kShares);
        case kCompanyColumn:
          return game.stocks[e.slot]->getName();
        case kTradePriceColumn:
          return figure(e.price, Figure::kMoney);
        case kAmountColumn:
          return figure(e.amount(), Figure::kMoney);
        case kCashAfterColumn:
          return figure(e.cashAfter, Figure::kMoney);
        case kTradeGainColumn:
          return e.buying ? std::string() : signedMoneyIn(e.gain, static_cast<std::size_t>(width));
        case kDayJudgedColumn: {
          const auto day = static_cast<std::size_t>(e.day - 1);
          if (day >= judged.size() || !judged[day]) return "";
          return std::to_string(std::lround(*judged[day] * 100)) + "%";
        }
        default:
          return "";
      }
    }));
    if (!e.buying)
      canvas.restyle(row, table.start(kTradeGainColumn), table.width(kTradeGainColumn),
                     changeStyle(e.gain));
  }
}

}  // namespace tradevane::fullscreen
