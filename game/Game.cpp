#include "game/Game.h"

#include "game/PricePasses.h"
#include "game/SaveFile.h"

namespace tradevane {

Game::Game(std::ostream& out) : player(kStartingCash, out), stocks(openingMarket()) {
  history.restart(stocks);
}

void startNewGame(Game& game) {
  openingUpdate(game.stocks);
  game.history.setToday(game.stocks);
}

LoadOutcome continueGame(Game& game) {
  LoadOutcome outcome = readSaveFile(game);
  openingUpdate(game.stocks);
  game.history.setToday(game.stocks);
  return outcome;
}

void endDay(Game& game) {
  advanceDay(game.stocks, game.day);
  game.history.beginDay(game.stocks);
}

}  // namespace tradevane
