/*
 * Keeps price history and journal in step with the stocks, which must move first so that both
 * record the new prices.
 */
#include "game/Days.h"

#include "game/Figures.h"

namespace tradevane {

void noteToday(Game& game) {
  game.history.setToday(game.stocks);
  game.journal.setWorthToday(netWorth(game));
}

void startNewGame(Game& game) {
  game.rules.openMarket(game.stocks);
  noteToday(game);
}

bool endDay(Game& game) {
  if (!game.rules.endDay(game.stocks, game.day)) return false;
  game.history.beginDay(game.stocks);
  game.journal.beginDay(netWorth(game));
  return true;
}

}  // namespace tradevane
