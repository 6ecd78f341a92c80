#include "game/Game.h"

#include <utility>

#include "game/Figures.h"
#include "game/SaveFile.h"

namespace tradevane {

Game::Game(std::ostream& out, Rules rules)
    : rules(std::move(rules)), player(kStartingCash, out), stocks(openingMarket()) {
  history.restart(stocks);
  if (this->rules.provesSaves()) journal.keepWhole();
  journal.setWorthToday(kStartingCash);
}

void noteToday(Game& game) {
  game.history.setToday(game.stocks);
  game.journal.setWorthToday(netWorth(game));
}

void startNewGame(Game& game) {
  game.rules.openMarket(game.stocks);
  noteToday(game);
}

LoadOutcome continueGame(Game& game) {
  LoadOutcome outcome = readSaveFile(game);
  game.rules.openMarket(game.stocks);
  noteToday(game);
  return outcome;
}

bool endDay(Game& game) {
  if (!game.rules.endDay(game.stocks, game.day)) return false;
  game.history.beginDay(game.stocks);
  game.journal.beginDay(netWorth(game));
  return true;
}

}  // namespace tradevane
