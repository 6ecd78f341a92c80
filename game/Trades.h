#ifndef TRADEVANE_GAME_TRADES_H_
#define TRADEVANE_GAME_TRADES_H_

#include "game/Game.h"

namespace tradevane {

// What a trade came to.
struct TradeOutcome {
  Refusal refusal = Refusal::kNone;
  double price = 0;    // the price a share was traded at, before any move
  double holding = 0;  // the player's holding in the stock afterwards

  bool accepted() const { return refusal == Refusal::kNone; }
};

// A purchase of `amount` shares of the stock in `slot` (0 to 22) at its
// price. A trade the game's rules refuse changes nothing. Otherwise the
// account takes the cash and prints its outcome line, and a holding above -1
// is stored; where the rules say so, every stock then rolls a fresh move and
// is repriced, accepted or refused, and the change in holding is recorded on
// the stock, where it weighs on that stock's later moves.
TradeOutcome buyShares(Game& game, int slot, double amount);

// A sale through the account: the same, but no price moves.
TradeOutcome sellShares(Game& game, int slot, double amount);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_TRADES_H_
