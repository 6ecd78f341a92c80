#ifndef TRADEVANE_CONSOLE_TRADESCREENS_H_
#define TRADEVANE_CONSOLE_TRADESCREENS_H_

#include "console/Dialogue.h"
#include "game/Game.h"

namespace tradevane {

// "Purchase Stock": lists the market, asks for a stock and an amount and
// makes the purchase (which moves the whole market, accepted or refused). A
// stock number or amount that cannot be read trades nothing and moves nothing.
void buyScreen(Game& game, Dialogue& dialogue);

// "Sell Stock": the same dialogue for a sale; no price moves.
void sellScreen(Game& game, Dialogue& dialogue);

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_TRADESCREENS_H_
