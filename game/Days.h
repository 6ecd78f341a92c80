#ifndef TRADEVANE_GAME_DAYS_H_
#define TRADEVANE_GAME_DAYS_H_

#include "game/Game.h"

namespace tradevane {

// A game's days: how one starts, and how each ends. (Continue Game, which
// starts from the save file, is in SaveFile.h.)

// New Game: the rules' opening move (free play moves stocks 2 to 23 once; a
// challenge starts at the opening prices).
void startNewGame(Game& game);

// Today's prices and net worth, after anything moved them, for the charts.
void noteToday(Game& game);

// End the day of trade: the market moves as the rules say and the day counts
// up (held at the largest int). False, changing nothing, when the game is
// over (a challenge past its last day).
bool endDay(Game& game);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_DAYS_H_
