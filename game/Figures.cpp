#include "game/Figures.h"

#include <cmath>

namespace tradevane {

double sharesAvailable(const Stock& stock) { return stock.getTotalstock() - stock.getOwned(); }

double holdingWorth(double owned, double price) {
  if (owned == 0) return 0;
  return owned * price;
}

double holdingValue(const Stock& stock) { return holdingWorth(stock.getOwned(), stock.getvalue()); }

double holdingsValue(const Game& game) {
  double value = 0;
  for (const auto& stock : game.stocks) value += holdingValue(*stock);
  return value;
}

double netWorth(const Game& game) { return game.player.getCash() + holdingsValue(game); }

double holdingGain(const Game& game, int slot) {
  const Stock& stock = *game.stocks[slot];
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

bool isUsableAmount(double amount) { return std::isfinite(amount) && !(amount < 0); }

}  // namespace tradevane
