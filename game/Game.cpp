#include "game/Game.h"

#include <cstdlib>

#include "game/Figures.h"
#include "game/PricePasses.h"
#include "game/SaveFile.h"

namespace tradevane {

Game::Game(std::ostream& out) : player(kStartingCash, out), stocks(openingMarket()) {
  history.restart(stocks);
  journal.setWorthToday(kStartingCash);
}

void noteToday(Game& game) {
  game.history.setToday(game.stocks);
  game.journal.setWorthToday(netWorth(game));
}

void startNewGame(Game& game) {
  if (!game.challenge) openingUpdate(game.stocks);
  noteToday(game);
}

LoadOutcome continueGame(Game& game) {
  LoadOutcome outcome = readSaveFile(game);
  if (!game.challenge) openingUpdate(game.stocks);
  noteToday(game);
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
  game.journal.beginDay(netWorth(game));
}

}  // namespace tradevane
