#include "game/Trades.h"

#include "game/PricePasses.h"

namespace tradevane {

TradeOutcome buyShares(Game& game, int slot, double amount) {
  Stock& chosen = *game.stocks[slot];
  const double price = chosen.getvalue();
  const double before_trade = chosen.getOwned();
  const double newOwed = game.player.buyStock(amount, price, before_trade);
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double portfolioChange = newOwed - before_trade;
  // The roll a purchase sets off still reads the change of the stock's
  // previous trade; this one first weighs on the next roll.
  rerollAndReprice(game.stocks);
  chosen.setChange(portfolioChange);
  game.history.record(game.stocks);
  return {newOwed != -1, price, chosen.getOwned()};
}

TradeOutcome sellShares(Game& game, int slot, double amount) {
  Stock& chosen = *game.stocks[slot];
  const double price = chosen.getvalue();
  const double before_trade = chosen.getOwned();
  const double newOwed = game.player.sellStock(amount, price, before_trade);
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double after_trade = newOwed - before_trade;
  chosen.setChange(after_trade);
  return {newOwed != -1, price, chosen.getOwned()};
}

}  // namespace tradevane
