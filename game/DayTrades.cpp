/*
 * Makes a day's trades through the ordinary buying and selling, and sets up a replayed challenge
 * at its opening.
 */
#include "game/DayTrades.h"

#include "game/Days.h"
#include "game/Trades.h"

namespace tradevane {

std::optional<DayRefusal> makeTrades(Game& game, std::span<const DayTrade> trades) {
  for (std::size_t i = 0; i < trades.size(); ++i) {
    const DayTrade& trade = trades[i];
    const TradeOutcome outcome = trade.buying ? buyShares(game, trade.slot, trade.shares)
                                              : sellShares(game, trade.slot, trade.shares);
    if (!outcome.accepted()) return DayRefusal{i, outcome.refusal};
  }
  return std::nullopt;
}

// nowhere_ is declared before game_, so the stream exists when the game takes it.
ReplayedChallenge::ReplayedChallenge(Rules rules) : game_(nowhere_, std::move(rules)) {
  startNewGame(game_);
}

// Unqualified, the name would find this method itself.
bool ReplayedChallenge::endDay() { return tradevane::endDay(game_); }

}  // namespace tradevane
