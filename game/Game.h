#ifndef TRADEVANE_GAME_GAME_H_
#define TRADEVANE_GAME_GAME_H_

#include <iosfwd>
#include <string>

#include "game/FileCalls.h"
#include "game/OpeningMarket.h"
#include "portfolio/Portfolio.h"

namespace tradevane {

// Everything a game holds for the whole run.
struct Game {
  // A new game: 100000 in cash, the opening market, day 1. The account writes
  // its trade outcomes to `out`, the stream the dialogue writes to.
  explicit Game(std::ostream& out);

  Portfolio player;
  Market stocks;
  int day = 1;
  // The save file, resolved against the working directory.
  std::string saveFile = "Tradevane-Save.txt";
  // The system calls a save goes through; tests put failing ones in.
  FileCalls fileCalls = realFileCalls();
};

// Plays the game on `in` and `out`: the New/Continue prompt, the opening price
// update and the menu loop, until Save&Exit succeeds or the input ends.
// Returns the process's exit status, 0.
int play(Game& game, std::istream& in, std::ostream& out);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_GAME_H_
