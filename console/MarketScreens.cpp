#include "console/MarketScreens.h"

#include <ostream>

#include "console/Number.h"

namespace tradevane {

void writeBalanceLine(const Portfolio& player, std::ostream& out) {
  out << "Current Balance is " << Number{player.getCash()} << std::endl << std::endl;
}

void showStockList(const Market& stocks, Dialogue& dialogue) {
  std::ostream& out = dialogue.out;
  out << " ----------Stock List---------- \n";
  for (const auto& stock : stocks) {
    const double move = stock->getDay_changePer();
    out << "Industry Type:\t\t" << stock->getIndustry() << std::endl;
    out << "Company Name:\t\t" << stock->getName() << std::endl;
    out << "Stock Value:\t\t" << Number{stock->getvalue()} << std::endl;
    out << "Total Stock:\t\t" << Number{stock->getTotalstock()} << std::endl;
    out << "Share Percentage:\t\t" << Number{100 * stock->getShare()} << "%" << std::endl;
    out << "Owned Stock by player:\t\t" << Number{stock->getOwned()} << std::endl;
    out << "Stock changed from yesterday:\t\t" << (move > 0 ? "+" : "") << Number{move} << "%"
        << std::endl;
  }
  out << "\n ----------END of Stock List---------- \n";
  out << "Press any key to go back to the main menu:";
  dialogue.readKey();
}

void showPortfolio(const Market& stocks, const Portfolio& player, std::ostream& out) {
  bool isEmpty = true;
  out << "\nPlayer's Portfolio\n\n";
  for (const auto& stock : stocks) {
    if (!(stock->getOwned() > 0)) continue;
    out << "Industry Type:\t\t" << stock->getIndustry() << std::endl;
    out << "Company Name:\t\t" << stock->getName() << std::endl;
    out << "Stock Value:\t\t" << Number{stock->getvalue()} << std::endl;
    out << "Owned Stock by player:\t\t" << Number{stock->getOwned()} << std::endl;
    isEmpty = false;
  }
  if (isEmpty) out << "Player currently does not own any stock." << std::endl;
  writeBalanceLine(player, out);
}

}  // namespace tradevane
