#ifndef TRADEVANE_GAME_DAYTRADES_H_
#define TRADEVANE_GAME_DAYTRADES_H_

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "game/Game.h"
#include "game/Rules.h"

namespace tradevane {

// A day of a challenge as trades in order and then the day's end: what
// replays a challenge from its first day (to prove a save by its journal, to
// lay out a league's market), and, one trade at a time, what a league's
// player sends to be judged by its server.

// One trade of a day: `shares` of the company in `slot` (0 to 22).
struct DayTrade {
  int slot = 0;
  bool buying = true;
  double shares = 0;

  bool operator==(const DayTrade&) const = default;
};

// The first trade of a day that the rules or the account refused, and why.
struct DayRefusal {
  std::size_t index = 0;  // its place among the day's trades
  Refusal refusal = Refusal::kNone;
};

// Makes `trades` on `game` in order, up to the first that is refused (the
// trades before it stay made: a caller that wants all or nothing plays on a
// game it can throw away). Nullopt when every one was made.
std::optional<DayRefusal> makeTrades(Game& game, std::span<const DayTrade> trades);

// A challenge played again from its first day, with its account's words sent
// nowhere.
class ReplayedChallenge {
 public:
  // A challenge under `rules` (a challenge's, whose draws may come from
  // elsewhere: Rules::drawnBy).
  explicit ReplayedChallenge(Rules rules);
  ReplayedChallenge(const ReplayedChallenge&) = delete;
  ReplayedChallenge& operator=(const ReplayedChallenge&) = delete;

  // Ends the day as the rules end it; false, changing nothing, once the
  // challenge is over.
  bool endDay();

  Game& game() { return game_; }
  const Game& game() const { return game_; }

 private:
  std::ostream nowhere_{nullptr};
  Game game_;
};

}  // namespace tradevane

#endif  // TRADEVANE_GAME_DAYTRADES_H_
