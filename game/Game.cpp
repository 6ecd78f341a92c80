#include "game/Game.h"

#include <cstdlib>

#include "game/PricePasses.h"
#include "game/SaveFile.h"

namespace tradevane {

Game::Game(std::ostream& out) : player(kStartingCash, out), stocks(openingMarket()) {
  history.restart(stocks);
}

void startNewGame(Game& game) {
  if (!game.challenge) openingUpdate(game.stocks);
  game.history.setToday(game.stocks);
}

LoadOutcome continueGame(Game& game) {
  LoadOutcome outcome = readSaveFile(game);
  if (!game.challenge) openingUpdate(game.stocks);
  game.history.setToday(game.stocks);
  return outcome;
}

void endDay(Game& game) {
  if (game.challenge) {
    std::srand(daySeed(game.challenge->seed, game.day));
    moveWholeMarket(game.stocks, game.day);
  } else {
    advanceDay(game.stocks, game.day);
  }
  game.history.beginDay(game.stocks);
}

}  // namespace tradevane
