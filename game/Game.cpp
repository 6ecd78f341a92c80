#include "game/Game.h"

#include "game/PricePasses.h"
#include "game/SaveFile.h"

namespace tradevane {

Game::Game(std::ostream& out) : player(kStartingCash, out), stocks(openingMarket()) {
  history.restart(stocks);
}

void startNewGame(Game& game) {
  openingUpdate(game.stocks);
  game.history.record(game.stocks);
}

LoadOutcome continueGame(Game& game) {
  LoadOutcome outcome = readSaveFile(game);
  openingUpdate(game.stocks);
  game.history.record(game.stocks);
  return outcome;
}

void endDay(Game& game) {
  advanceDay(game.stocks, game.day);
  game.history.record(game.stocks);
}

double holdingValue(const Stock& stock) {
  // Nothing held is worth nothing, also at a price that has grown past the
  // largest double (0 times inf would be nan).
  if (stock.getOwned() == 0) return 0;
  return stock.getOwned() * stock.getvalue();
}

double holdingsValue(const Game& game) {
  double value = 0;
  for (const auto& stock : game.stocks) value += holdingValue(*stock);
  return value;
}

double worthChange(double now, double before) {
  // A worth that stayed at the same infinity did not change (inf - inf is nan).
  if (now == before) return 0;
  return now - before;
}

double netWorth(const Game& game) { return game.player.getCash() + holdingsValue(game); }

}  // namespace tradevane
