#ifndef TRADEVANE_GAME_OPENINGMARKET_H_
#define TRADEVANE_GAME_OPENINGMARKET_H_

#include <array>
#include <memory>

#include "stocks/Stock.h"

namespace tradevane {

// Number of listed stocks. Slot k is shown to the player as number k + 1.
inline constexpr int Max = 23;

// The market: one stock per slot, each of the industry kind the opening market
// gave it. Loading a saved game overwrites figures, never the kinds.
using Stocks = std::array<std::unique_ptr<Stock>, Max>;

// Builds the 23 companies of a new game in slot order: five Beverage, six
// Automotive, six RealEstate and six Bank stocks, each holding 0 shares with a
// move of 0. Every construction reseeds the C library generator from the clock.
Stocks openingMarket();

// The industries, in the order the opening market lists them, and the
// industry of the company in `slot` by that order: the opening market's kinds,
// which no save changes.
inline constexpr int kIndustries = 4;
constexpr int industryOfSlot(int slot) { return slot < 5 ? 0 : slot < 11 ? 1 : slot < 17 ? 2 : 3; }

}  // namespace tradevane

#endif  // TRADEVANE_GAME_OPENINGMARKET_H_
