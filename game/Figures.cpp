#include "game/Figures.h"

#include <cmath>

namespace tradevane {

double sharesAvailable(const Stock& stock) { return stock.getTotalstock() - stock.getOwned(); }

double holdingValue(const Stock& stock) {
  if (stock.getOwned() == 0) return 0;
  return stock.getOwned() * stock.getvalue();
}

double holdingsValue(const Game& game) {
  double value = 0;
  for (const auto& stock : game.stocks) value += holdingValue(*stock);
  return value;
}

double netWorth(const Game& game) { return game.player.getCash() + holdingsValue(game); }

double worthChange(double now, double before) {
  if (now == before) return 0;
  return now - before;
}

bool isUsableAmount(double amount) { return std::isfinite(amount) && !(amount < 0); }

}  // namespace tradevane
