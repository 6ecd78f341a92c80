#include "game/TradeScreens.h"

#include <optional>
#include <ostream>

#include "game/Number.h"

#include "game/MarketScreens.h"
#include "game/PricePasses.h"

namespace tradevane {
namespace {

// The balance line and the numbered listing that open both screens.
void writeChoices(const Market& stocks, const Portfolio& player, std::ostream& out) {
  writeBalanceLine(player, out);
  out << "Choose Stock from the list \n";
  for (int k = 0; k < Max; ++k) {
    const Stock& stock = *stocks[k];
    out << "(" << k + 1 << ") Company Name:" << stock.getName()
        << ", Stock Price:" << Number{stock.getvalue()}
        << ", Available stocks:" << Number{stock.getTotalstock() - stock.getOwned()}
        << ", Stock owned by the player:" << Number{stock.getOwned()} << std::endl;
  }
}

void reportBadStock(std::ostream& out) { out << "Invalid stock number, choose 1 to 23\n"; }

// Asks for the amount once the stock is chosen; nullopt after reporting an
// amount that could not be read.
std::optional<double> askAmount(Dialogue& dialogue) {
  dialogue.out << "Set the trade amount:";
  const std::optional<double> inputTrade = dialogue.readAmount();
  dialogue.out << std::endl;
  if (!inputTrade) dialogue.out << "Invalid trade amount\n";
  return inputTrade;
}

}  // namespace

void buyScreen(Market& stocks, Portfolio& player, Dialogue& dialogue) {
  std::ostream& out = dialogue.out;
  out << "Buy Stock \n";
  writeChoices(stocks, player, out);
  out << "Select the Stock:";
  const std::optional<int> stockNum = dialogue.readStockSlot();
  out << std::endl;
  if (!stockNum) {
    reportBadStock(out);
    return;
  }
  Stock& chosen = *stocks[*stockNum];
  out << "Selected stock is " << chosen.getName() << std::endl;
  const std::optional<double> inputTrade = askAmount(dialogue);
  if (!inputTrade) return;

  const double before_trade = chosen.getOwned();
  const double newOwed = player.buyStock(*inputTrade, chosen.getvalue(), chosen.getOwned());
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double portfolioChange = newOwed - before_trade;
  // The roll a purchase sets off still reads the change of the stock's
  // previous trade; this one first weighs on the next roll.
  rerollAndReprice(stocks);
  const double after_trade = portfolioChange;
  chosen.setChange(after_trade);
}

void sellScreen(Market& stocks, Portfolio& player, Dialogue& dialogue) {
  std::ostream& out = dialogue.out;
  out << "\n Sell Stock \n";
  writeChoices(stocks, player, out);
  out << "Select the Stock:";
  const std::optional<int> stockNum = dialogue.readStockSlot();
  if (!stockNum) {
    reportBadStock(out);
    return;
  }
  Stock& chosen = *stocks[*stockNum];
  out << "Selected  stock  is " << chosen.getName() << std::endl;
  const std::optional<double> inputTrade = askAmount(dialogue);
  if (!inputTrade) return;

  const double before_trade = chosen.getOwned();
  const double newOwed = player.sellStock(*inputTrade, chosen.getvalue(), chosen.getOwned());
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double after_trade = newOwed - before_trade;
  chosen.setChange(after_trade);
}

}  // namespace tradevane
