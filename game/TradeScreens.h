#ifndef TRADEVANE_GAME_TRADESCREENS_H_
#define TRADEVANE_GAME_TRADESCREENS_H_

#include "game/Dialogue.h"
#include "game/OpeningMarket.h"
#include "portfolio/Portfolio.h"

namespace tradevane {

// "Purchase Stock": lists the market, asks for a stock and an amount and
// passes the purchase to the account. Accepted or refused, every stock then
// rolls a fresh move and is repriced; last, the change in holding is recorded
// on the chosen stock, where it weighs on that stock's later moves. A stock
// number or amount that cannot be read trades nothing and moves nothing.
void buyScreen(Market& stocks, Portfolio& player, Dialogue& dialogue);

// "Sell Stock": the same dialogue through the account's sale; no price moves.
void sellScreen(Market& stocks, Portfolio& player, Dialogue& dialogue);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_TRADESCREENS_H_
