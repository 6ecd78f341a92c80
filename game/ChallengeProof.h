#ifndef TRADEVANE_GAME_CHALLENGEPROOF_H_
#define TRADEVANE_GAME_CHALLENGEPROOF_H_

#include "game/Game.h"

namespace tradevane {

// Whether a loaded game is what its trades make of its market: under rules
// whose saves are proven, its journal's trades, replayed in order from the
// opening market with a day's end between the days, must each be accepted at
// the price and leave the cash it recorded, and must come to exactly the
// loaded day, cash, holdings, prices, moves and net worth by day. A game whose
// rules prove nothing is taken as it is.
bool provenByItsTrades(const Game& loaded);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_CHALLENGEPROOF_H_
