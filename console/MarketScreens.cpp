/*
 * Writes the stock list and the portfolio as labelled lines through a Writer, with figures
 * formatted by Number. The stock list then waits for a key, while the portfolio returns at once
 * after the balance line.
 */
#include "console/MarketScreens.h"

#include <ostream>

#include "console/Number.h"
#include "console/Writer.h"

namespace tradevane {

void writeBalanceLine(const Portfolio& player, Writer& out) {
  out << "Current Balance is " << Number{player.getCash()} << endLine << endLine;
}

void showStockList(const Stocks& stocks, Dialogue& dialogue) {
  Writer out(dialogue.out);
  out << " ----------Stock List---------- \n";
  for (const auto& stock : stocks) {
    const double move = stock->getDay_changePer();
    out << "Industry Type:\t\t" << stock->getIndustry() << endLine;
    out << "Company Name:\t\t" << stock->getName() << endLine;
    out << "Stock Value:\t\t" << Number{stock->getvalue()} << endLine;
    out << "Total Stock:\t\t" << Number{stock->getTotalstock()} << endLine;
    // getShare is a fraction of one: 0.25 is shown as 25%.
    out << "Share Percentage:\t\t" << Number{100 * stock->getShare()} << "%" << endLine;
    out << "Owned Stock by player:\t\t" << Number{stock->getOwned()} << endLine;
    // Only a rise needs its sign added; a fall brings its own minus, and zero has no plus.
    out << "Stock changed from yesterday:\t\t" << (move > 0 ? "+" : "") << Number{move} << "%"
        << endLine;
  }
  out << "\n ----------END of Stock List---------- \n";
  out << "Press any key to go back to the main menu:";
  // The list and prompt must reach dialogue.out before readKey, which flushes that stream and then
  // waits.
  out.send();
  dialogue.readKey();
}

void showPortfolio(const Stocks& stocks, const Portfolio& player, std::ostream& stream) {
  Writer out(stream);
  bool isEmpty = true;
  out << "\nPlayer's Portfolio\n\n";
  for (const auto& stock : stocks) {
    // Written as a negated test so that a NaN holding is skipped too.
    if (!(stock->getOwned() > 0)) continue;
    out << "Industry Type:\t\t" << stock->getIndustry() << endLine;
    out << "Company Name:\t\t" << stock->getName() << endLine;
    out << "Stock Value:\t\t" << Number{stock->getvalue()} << endLine;
    out << "Owned Stock by player:\t\t" << Number{stock->getOwned()} << endLine;
    isEmpty = false;
  }
  if (isEmpty) out << "Player currently does not own any stock." << endLine;
  writeBalanceLine(player, out);
}

}  // namespace tradevane
