#ifndef TRADEVANE_GAME_FIGURES_H_
#define TRADEVANE_GAME_FIGURES_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "stocks/Stock.h"

namespace tradevane {

// The figures that both front ends show or test, worked out in one place.

// The shares of `stock` still to be bought: those in issue less the player's.
double sharesAvailable(const Stock& stock);

// What a holding of `owned` shares is worth at `price`; 0 when nothing is
// held, whatever the price (0 times a price grown to inf would be nan).
double holdingWorth(double owned, double price);
// The same for the player's holding in `stock`.
double holdingValue(const Stock& stock);

// Money to the cent, as it is shown; a sum too large for a cent to show (or
// not finite) as it is.
double toTheCent(double money);

// A net worth: `cash` and each company's holding of `owned` shares at its
// price, the sum rounded to the cent once. Every figure made from it (a day's
// change, the worth by day, a score, a league's table) moves by whole cents,
// and a trade at unchanged prices, which only moves money between cash and
// holdings, leaves it as it was.
double netWorthOf(double cash, const std::array<double, Max>& owned,
                  const std::array<double, Max>& prices);
// The player's net worth at current prices.
double netWorth(const Game& game);

// What the player's holding in `slot` would gain if sold at its price: its
// value less what it cost (0 when nothing is held).
double holdingGain(const Game& game, int slot);
// The same for all the holdings.
double holdingsGain(const Game& game);

// How far a net worth moved from `before` to `now`: 0 when it stayed the
// same, infinities included (inf - inf would be nan).
double worthChange(double now, double before);

// What the last day's end did: the day that ended, the net worth just before
// it and now, and the company whose price it moved the most (first of equals)
// with that move in percent (a move that is not finite is passed over). None before a day has ended
// (or when the day before is no longer kept).
struct DayEnd {
  int day = 0;
  double worthBefore = 0, worthNow = 0;
  int biggestMover = 0;
  double biggestMove = 0;
};
std::optional<DayEnd> lastDayEnd(const Game& game);

// What a day's end may move a company of each industry, in percent (its
// table's moves and the base move), in the order the market lists them. A
// company that a large trade weighs on moves by more: each industry's range
// is its least-moved company's.
struct IndustryMoves {
  std::string industry;
  double least = 0, most = 0;
};
std::vector<IndustryMoves> industryMoves(const Stocks& stocks);

// Whether `amount` can be offered for a trade: a number, finite and not below
// zero (zero is a trade). Whether the account then accepts it is the
// account's rule.
bool isUsableAmount(double amount);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_FIGURES_H_
