/*
 * Proves a loaded game by playing its journal again on a fresh game under the same rules. Each
 * trade is checked as it is made, then the two end states are compared, and the first difference
 * gives false.
 */
#include "game/ChallengeProof.h"

#include "game/DayTrades.h"
#include "game/Trades.h"

namespace tradevane {
namespace {

// The same double, bit for bit in effect: equal, or both not a number.
bool equalOrBothNan(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace

bool provenByItsTrades(const Game& loaded) {
  if (!loaded.rules.provesSaves()) return true;
  if (!loaded.rules.dayAllowed(loaded.day) || !loaded.journal.whole()) return false;
  ReplayedChallenge replayed(loaded.rules);
  Game& replay = replayed.game();
  const auto& entries = loaded.journal.entries();
  auto next = entries.begin();
  for (int day = 1;; ++day) {
    // The iterator only moves forward, so trades must stand in day order. With days 1, 3, 2 in a
    // game on day 3, the last trade is never reached and the check for leftovers below refuses the
    // game.
    for (; next != entries.end() && next->day == day; ++next) {
      // Written as a negation so that a share count that is not a number fails too.
      if (!(next->shares > 0) ||
          !equalOrBothNan(next->price, replay.stocks[next->slot]->getvalue()))
        return false;
      const TradeOutcome outcome = next->buying ? buyShares(replay, next->slot, next->shares)
                                                : sellShares(replay, next->slot, next->shares);
      if (!outcome.accepted() || !equalOrBothNan(next->cashAfter, replay.player.getCash()))
        return false;
      if (!equalOrBothNan(next->gain, replay.journal.entries().back().gain)) return false;
    }
    // Leaves after the loaded day's trades but before its end, since a loaded game stands within
    // that day.
    if (day == loaded.day) break;
    if (!replayed.endDay()) return false;
  }
  if (next != entries.end() || replay.day != loaded.day) return false;
  if (!equalOrBothNan(replay.player.getCash(), loaded.player.getCash())) return false;
  for (int slot = 0; slot < Max; ++slot) {
    const Stock& mine = *replay.stocks[slot];
    const Stock& theirs = *loaded.stocks[slot];
    if (!equalOrBothNan(mine.getvalue(), theirs.getvalue()) ||
        !equalOrBothNan(mine.getOwned(), theirs.getOwned()) ||
        !equalOrBothNan(mine.getDay_changePer(), theirs.getDay_changePer()) ||
        mine.getTotalstock() != theirs.getTotalstock() ||
        !equalOrBothNan(mine.getShare(), theirs.getShare()) || mine.getName() != theirs.getName() ||
        mine.getIndustry() != theirs.getIndustry())
      return false;
  }
  return replay.journal.worthByDay() == loaded.journal.worthByDay();
}

}  // namespace tradevane
