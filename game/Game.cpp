/*
 * Starts a new game's history and journal from the opening market and the starting cash.
 */
#include "game/Game.h"

#include <utility>

namespace tradevane {

Game::Game(std::ostream& out, Rules rules)
    : rules(std::move(rules)), player(kStartingCash, out), stocks(openingMarket()) {
  history.restart(stocks);
  // The member, not the parameter of the same name, which has been moved from.
  if (this->rules.provesSaves()) journal.keepWhole();
  journal.setWorthToday(kStartingCash);
}

}  // namespace tradevane
