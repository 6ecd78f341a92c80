#ifndef TRADEVANE_CONSOLE_MARKETSCREENS_H_
#define TRADEVANE_CONSOLE_MARKETSCREENS_H_

#include <iosfwd>

#include "console/Dialogue.h"
#include "console/Writer.h"
#include "game/OpeningMarket.h"
#include "portfolio/Portfolio.h"

namespace tradevane {

// The screens that show the game and change none of its figures.

// "Current Balance is ", the cash, and two line ends.
void writeBalanceLine(const Portfolio& player, Writer& out);

// "Display Stock List": every stock with all its figures, then the return
// prompt, whose key is discarded.
void showStockList(const Stocks& stocks, Dialogue& dialogue);

// "View portfolio": the stocks with a holding above 0, or a line saying there
// are none, then the balance line.
void showPortfolio(const Stocks& stocks, const Portfolio& player, std::ostream& out);

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_MARKETSCREENS_H_
