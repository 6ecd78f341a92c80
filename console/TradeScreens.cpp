#include "console/TradeScreens.h"

#include <optional>
#include <ostream>

#include "console/MarketScreens.h"
#include "console/Number.h"
#include "console/Writer.h"
#include "game/Figures.h"
#include "game/Trades.h"

namespace tradevane {
namespace {

// The balance line and the numbered listing that open both screens.
void writeChoices(const Stocks& stocks, const Portfolio& player, Writer& out) {
  writeBalanceLine(player, out);
  out << "Choose Stock from the list \n";
  for (int k = 0; k < Max; ++k) {
    const Stock& stock = *stocks[k];
    out << "(" << k + 1 << ") Company Name:" << stock.getName()
        << ", Stock Price:" << Number{stock.getvalue()}
        << ", Available stocks:" << Number{sharesAvailable(stock)}
        << ", Stock owned by the player:" << Number{stock.getOwned()} << endLine;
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
  int slot;
  double amount;
};

// Shows the screen and asks for a stock and an amount; nullopt after
// reporting a number or an amount that cannot be used.
std::optional<Order> takeOrder(const Stocks& stocks, const Portfolio& player, Dialogue& dialogue,
                               const ScreenTexts& texts) {
  Writer out(dialogue.out);
  out << texts.title;
  writeChoices(stocks, player, out);
  out << "Select the Stock:";
  out.send();
  const std::optional<int> stockNum = dialogue.readStockSlot();
  if (texts.lineEndAfterNumber) out << endLine;
  if (!stockNum) {
    out << "Invalid stock number, choose 1 to 23\n";
    return std::nullopt;
  }
  out << texts.selected << stocks[*stockNum]->getName() << endLine;
  out << "Set the trade amount:";
  out.send();
  const std::optional<double> inputTrade = dialogue.readAmount();
  out << endLine;
  if (!inputTrade) {
    out << "Invalid trade amount\n";
    return std::nullopt;
  }
  return Order{*stockNum, *inputTrade};
}

}  // namespace

void buyScreen(Game& game, Dialogue& dialogue) {
  const std::optional<Order> order = takeOrder(game.stocks, game.player, dialogue, kBuying);
  if (!order) return;
  buyShares(game, order->slot, order->amount);
}

void sellScreen(Game& game, Dialogue& dialogue) {
  const std::optional<Order> order = takeOrder(game.stocks, game.player, dialogue, kSelling);
  if (!order) return;
  sellShares(game, order->slot, order->amount);
}

}  // namespace tradevane
