#ifndef TRADEVANE_GAME_PRICEPASSES_H_
#define TRADEVANE_GAME_PRICEPASSES_H_

#include <functional>

#include "game/OpeningMarket.h"

namespace tradevane {

// The passes that move prices. A stock is repriced by the multiplier
// 1 + move / 100, where the move is a fresh roll of its industry kind.

// Once at start, after a new game or a load: rolls and reprices stocks 2 to 23
// (slots 1 to 22), each before the next. Stock 1 keeps its price and move.
void openingUpdate(Stocks& stocks);

// "End the day of Trade": the same pass as the opening update, then the day
// counts up. The day stays at the largest int rather than overflow.
void advanceDay(Stocks& stocks, int& day);

// A challenge's day end: all 23 stocks, from the first, each moved by the
// roll that `rollOf` gives its slot (1 to 100) and repriced before the next;
// then the day counts up as in advanceDay. Nothing is drawn from rand().
void moveWholeMarket(Stocks& stocks, int& day, const std::function<int(int slot)>& rollOf);

// After every purchase, accepted or refused: all 23 stocks roll a fresh move,
// and only then are all 23 repriced.
void rerollAndReprice(Stocks& stocks);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_PRICEPASSES_H_
