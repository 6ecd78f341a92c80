#include "game/Trades.h"

#include "game/Days.h"
#include "game/Figures.h"
#include "game/PricePasses.h"

namespace tradevane {

namespace {

// Puts an accepted trade of `shares` (none is no trade to keep) in the journal.
void journalTrade(Game& game, int slot, bool buying, double shares, double price,
                  double heldBefore) {
  if (!(shares > 0)) return;
  if (buying) {
    game.journal.bought(game.day, slot, shares, price, game.player.getCash());
  } else {
    game.journal.sold(game.day, slot, shares, price, heldBefore, game.player.getCash());
  }
}

TradeOutcome trade(Game& game, int slot, double amount, bool buying) {
  Stock& chosen = *game.stocks[slot];
  const double price = chosen.getvalue();
  const double before_trade = chosen.getOwned();
  TradeOutcome outcome{game.rules.check({buying, amount, price, game.player.getCash(), before_trade,
                                         sharesAvailable(chosen), netWorth(game)}),
                       price, before_trade};
  if (!outcome.accepted()) return outcome;
  const double heldAfter = buying ? game.player.buyStock(amount, price, before_trade)
                                  : game.player.sellStock(amount, price, before_trade);
  if (heldAfter > -1) chosen.setOwned(heldAfter);
  // The roll a purchase sets off still reads the change of the stock's
  // previous trade; this one first weighs on the next roll.
  if (buying && game.rules.purchaseMovesMarket()) rerollAndReprice(game.stocks);
  if (game.rules.tradeWeighs()) chosen.setChange(heldAfter - before_trade);
  if (heldAfter == -1) {
    outcome.refusal = buying ? Refusal::kCash : Refusal::kShares;
  } else {
    journalTrade(game, slot, buying, amount, price, before_trade);
  }
  outcome.holding = chosen.getOwned();
  noteToday(game);
  return outcome;
}

}  // namespace

TradeOutcome buyShares(Game& game, int slot, double amount) {
  return trade(game, slot, amount, true);
}

TradeOutcome sellShares(Game& game, int slot, double amount) {
  return trade(game, slot, amount, false);
}

}  // namespace tradevane
