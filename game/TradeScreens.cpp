#include "game/TradeScreens.h"

#include <optional>
#include <ostream>

#include "game/MarketScreens.h"
#include "game/Number.h"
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

// What tells the two screens apart before the trade.
struct ScreenTexts {
  const char* title;
  bool lineEndAfterNumber;  // the buying screen leaves an empty line after the number
  const char* selected;
};
constexpr ScreenTexts kBuying = {"Buy Stock \n", true, "Selected stock is "};
constexpr ScreenTexts kSelling = {"\n Sell Stock \n", false, "Selected  stock  is "};

struct Order {
  Stock& stock;
  double amount;
};

// Shows the screen and asks for a stock and an amount; nullopt after
// reporting a number or an amount that cannot be used.
std::optional<Order> takeOrder(Market& stocks, const Portfolio& player, Dialogue& dialogue,
                               const ScreenTexts& texts) {
  std::ostream& out = dialogue.out;
  out << texts.title;
  writeChoices(stocks, player, out);
  out << "Select the Stock:";
  const std::optional<int> stockNum = dialogue.readStockSlot();
  if (texts.lineEndAfterNumber) out << std::endl;
  if (!stockNum) {
    out << "Invalid stock number, choose 1 to 23\n";
    return std::nullopt;
  }
  Stock& chosen = *stocks[*stockNum];
  out << texts.selected << chosen.getName() << std::endl;
  out << "Set the trade amount:";
  const std::optional<double> inputTrade = dialogue.readAmount();
  out << std::endl;
  if (!inputTrade) {
    out << "Invalid trade amount\n";
    return std::nullopt;
  }
  return Order{chosen, *inputTrade};
}

}  // namespace

void buyScreen(Market& stocks, Portfolio& player, Dialogue& dialogue) {
  const std::optional<Order> order = takeOrder(stocks, player, dialogue, kBuying);
  if (!order) return;
  Stock& chosen = order->stock;
  const double before_trade = chosen.getOwned();
  const double newOwed = player.buyStock(order->amount, chosen.getvalue(), chosen.getOwned());
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double portfolioChange = newOwed - before_trade;
  // The roll a purchase sets off still reads the change of the stock's
  // previous trade; this one first weighs on the next roll.
  rerollAndReprice(stocks);
  chosen.setChange(portfolioChange);
}

void sellScreen(Market& stocks, Portfolio& player, Dialogue& dialogue) {
  const std::optional<Order> order = takeOrder(stocks, player, dialogue, kSelling);
  if (!order) return;
  Stock& chosen = order->stock;
  const double before_trade = chosen.getOwned();
  const double newOwed = player.sellStock(order->amount, chosen.getvalue(), chosen.getOwned());
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double after_trade = newOwed - before_trade;
  chosen.setChange(after_trade);
}

}  // namespace tradevane
