#ifndef TRADEVANE_GAME_TRADES_H_
#define TRADEVANE_GAME_TRADES_H_

#include <optional>

#include "game/Game.h"

namespace tradevane {

// What a trade came to.
struct TradeOutcome {
  // Why a trade was refused.
  enum class Refusal {
    kNone,        // accepted
    kCash,        // not enough cash
    kShares,      // not enough shares held
    kAvailable,   // a challenge: more than are available
    kWholeShares  // a challenge: not a whole number of shares
  };
  Refusal refusal = Refusal::kNone;
  double price = 0;    // the price a share was traded at, before any move
  double holding = 0;  // the player's holding in the stock afterwards

  bool accepted() const { return refusal == Refusal::kNone; }
};

// A purchase of `amount` shares of the stock in `slot` (0 to 22) at its
// price. The account takes the cash and prints its outcome line; a holding
// above -1 is stored. Accepted or refused, every stock then rolls a fresh
// move and is repriced; last, the change in holding is recorded on the stock,
// where it weighs on that stock's later moves.
//
// In a challenge no price moves and nothing weighs on later moves; a purchase
// of a fraction of a share, or of more shares than are available, is refused
// before the account sees it, and a refused purchase changes nothing.
TradeOutcome buyShares(Game& game, int slot, double amount);

// A sale through the account: the same, but no price moves. In a challenge,
// whole shares only, and a refused sale changes nothing.
TradeOutcome sellShares(Game& game, int slot, double amount);

// The most shares that `cash` pays for at `price` under the account's rule
// (the cost is at most the cash), in whole hundredths of a share, or in whole
// shares from 10^13 shares up, where hundredths are past a double's
// precision. Worked out at once, whatever the figures; nullopt when there is
// no such amount to give: a price that is not above zero or not finite, cash
// below zero or not a number, or cash that buys 10^15 shares or more.
std::optional<double> mostAffordable(double cash, double price);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_TRADES_H_
