#ifndef TRADEVANE_GAME_GAME_H_
#define TRADEVANE_GAME_GAME_H_

#include <iosfwd>
#include <optional>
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

// Everything a game holds for the whole run. Every front end plays it through
// the operations below, in Trades.h and in SaveFile.h, so that the rules run
// in one place.
struct Game {
  // A new game: 100000 in cash, the opening market, day 1. The account writes
  // its trade outcomes to `out`.
  explicit Game(std::ostream& out);

  Portfolio player;
  Market stocks;
  int day = 1;
  // The challenge the game is, under its rules; free play when empty.
  std::optional<Challenge> challenge;
  // Each company's prices, added to by every pass that moves the market.
  PriceHistory history;
  // The trades, the holdings' costs and the net worth by day.
  Journal journal;
  // The save file, resolved against the working directory.
  std::string saveFile = "Tradevane-Save.txt";
  // The system calls that reading and writing the save go through; tests put
  // failing ones in.
  FileCalls fileCalls = realFileCalls();
};

struct LoadOutcome;

// New Game: the opening update moves stocks 2 to 23 once (a challenge starts
// at the opening prices).
void startNewGame(Game& game);

// Continue Game: loads the save file when it can, and then, loaded or not,
// the opening update moves stocks 2 to 23 once (a challenge moves nothing).
// Says what the load found.
LoadOutcome continueGame(Game& game);

// Today's prices and net worth, after anything moved them, for the charts.
void noteToday(Game& game);

// End the day of trade: stocks 2 to 23 move (in a challenge all 23, by the
// rolls of its seed and the day) and the day counts up (held at the largest
// int).
void endDay(Game& game);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_GAME_H_
