/*
 * Works out figures from a game's cash, holdings, prices and journal without changing the game.
 * Net worth and the gain on holdings share one rule for what a holding is worth, so they agree on
 * a company at any price.
 */
#include "game/Figures.h"

#include <algorithm>
#include <cmath>

namespace tradevane {

double sharesAvailable(const Stock& stock) { return stock.getTotalstock() - stock.getOwned(); }

double holdingWorth(double owned, double price) {
  if (owned == 0) return 0;
  return owned * price;
}

double holdingValue(const Stock& stock) { return holdingWorth(stock.getOwned(), stock.getvalue()); }

double netWorthOf(double cash, const std::array<double, Max>& owned,
                  const std::array<double, Max>& prices) {
  double sum = cash;
  for (std::size_t slot = 0; slot < Max; ++slot) sum += holdingWorth(owned[slot], prices[slot]);
  return toTheCent(sum);
}

double toTheCent(double money) {
  // The limit also keeps the multiplication by 100 from overflowing.
  if (!std::isfinite(money) || std::fabs(money) >= 1e13) return money;
  // Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
  return std::round(money * 100) / 100;
}

double netWorth(const Game& game) {
  std::array<double, Max> owned{}, prices{};
  for (std::size_t slot = 0; slot < Max; ++slot) {
    owned[slot] = game.stocks[slot]->getOwned();
    prices[slot] = game.stocks[slot]->getvalue();
  }
  return netWorthOf(game.player.getCash(), owned, prices);
}

double holdingGain(const Game& game, int slot) {
  const Stock& stock = *game.stocks[slot];
  // The negated test also gives 0 for a holding that is not a number.
  if (!(stock.getOwned() > 0)) return 0;
  return holdingValue(stock) - game.journal.cost(slot);
}

double holdingsGain(const Game& game) {
  double gain = 0;
  for (int slot = 0; slot < Max; ++slot) gain += holdingGain(game, slot);
  return gain;
}

double worthChange(double now, double before) {
  if (now == before) return 0;
  return now - before;
}

std::optional<DayEnd> lastDayEnd(const Game& game) {
  const std::deque<double>& worth = game.journal.worthByDay();
  // The sizes are unsigned, so size - 2 below would wrap round with fewer than two entries.
  if (game.day < 2 || worth.size() < 2 || game.history.days() < 2) return std::nullopt;
  DayEnd end{game.day - 1, worth[worth.size() - 2], netWorth(game), 0, 0};
  bool first = true;
  for (int slot = 0; slot < Max; ++slot) {
    const std::deque<double>& prices = game.history.prices(slot);
    const double before = prices[prices.size() - 2], after = prices.back();
    const double move = (after / before - 1) * 100;
    if (!std::isfinite(move)) continue;  // a price at 0 or grown past the largest double
    // The first finite move is taken whatever its sign; otherwise a day on which every price fell
    // would never beat the starting 0. Moves compare with their signs, so 3 beats -8, and equal
    // moves keep the lower slot.
    if (first || move > end.biggestMove) {
      end.biggestMover = slot;
      end.biggestMove = move;
      first = false;
    }
  }
  return end;
}

std::vector<IndustryMoves> industryMoves(const Stocks& stocks) {
  std::vector<IndustryMoves> moves;
  for (const auto& stock : stocks) {
    IndustryMoves range{stock->getIndustry(), stock->moveIfRolled(1), stock->moveIfRolled(1)};
    // Tries every roll, since the least and the most need not lie at the ends of the table.
    for (int roll = 2; roll <= 100; ++roll) {
      range.least = std::min(range.least, stock->moveIfRolled(roll));
      range.most = std::max(range.most, stock->moveIfRolled(roll));
    }
    const auto same = std::find_if(moves.begin(), moves.end(), [&](const IndustryMoves& m) {
      return m.industry == range.industry;
    });
    // A range is replaced whole and in its place, so its least and most come from one company and
    // the industries keep the order in which they were first met.
    if (same == moves.end()) {
      moves.push_back(range);
    } else if (range.least < same->least) {
      *same = range;
    }
  }
  return moves;
}

bool isUsableAmount(double amount) { return std::isfinite(amount) && !(amount < 0); }

}  // namespace tradevane
