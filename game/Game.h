#ifndef TRADEVANE_GAME_GAME_H_
#define TRADEVANE_GAME_GAME_H_

#include <iosfwd>
#include <string>

#include "game/FileCalls.h"
#include "game/Journal.h"
#include "game/OpeningMarket.h"
#include "game/PriceHistory.h"
#include "game/Rules.h"
#include "portfolio/Portfolio.h"

namespace tradevane {

// Every game starts with this much cash and no shares.
inline constexpr double kStartingCash = 100000;

// The save file's name when none is given, in the working directory.
inline constexpr const char* kDefaultSaveFile = "Tradevane-Save.txt";

// Everything a game holds for the whole run. Every front end plays it through
// the operations in Days.h, Trades.h and SaveFile.h, so that the rules run in
// one place.
struct Game {
  // A new game under `rules`: 100000 in cash, the opening market, day 1. The
  // account writes its trade outcomes to `out`.
  explicit Game(std::ostream& out, Rules rules = Rules::freePlay());

  // Free play or a challenge, for the whole life of the game: a load never
  // changes them.
  const Rules rules;
  Portfolio player;
  Stocks stocks;
  int day = 1;
  // Each company's prices, added to by every pass that moves the market.
  PriceHistory history;
  // The trades, the holdings' costs and the net worth by day.
  Journal journal;
  // The save file, resolved against the working directory.
  std::string saveFile = kDefaultSaveFile;
  // The system calls that reading and writing the save go through; tests put
  // failing ones in.
  FileCalls fileCalls = realFileCalls();
};

}  // namespace tradevane

#endif  // TRADEVANE_GAME_GAME_H_
