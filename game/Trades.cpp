#include "game/Trades.h"

#include <cmath>

#include "game/Figures.h"
#include "game/PricePasses.h"

namespace tradevane {

namespace {

// Puts an accepted trade of `shares` (none is no trade to keep) in the journal.
void keep(Game& game, int slot, bool buying, double shares, double price, double heldBefore) {
  if (!(shares > 0)) return;
  if (buying) {
    game.journal.bought(game.day, slot, shares, price, game.player.getCash());
  } else {
    game.journal.sold(game.day, slot, shares, price, heldBefore, game.player.getCash());
  }
}

bool isWhole(double amount) { return std::isfinite(amount) && amount == std::floor(amount); }

// A challenge's trade: checked before the account sees it, and no price moves.
TradeOutcome challengeTrade(Game& game, int slot, double amount, bool buying) {
  Stock& chosen = *game.stocks[slot];
  TradeOutcome outcome;
  outcome.price = chosen.getvalue();
  outcome.holding = chosen.getOwned();
  if (!isWhole(amount)) {
    outcome.refusal = TradeOutcome::Refusal::kWholeShares;
  } else if (buying && amount > sharesAvailable(chosen)) {
    outcome.refusal = TradeOutcome::Refusal::kAvailable;
  } else if (buying && !(amount * outcome.price <= game.player.getCash())) {
    outcome.refusal = TradeOutcome::Refusal::kCash;
  } else if (!buying && !(amount <= chosen.getOwned())) {
    outcome.refusal = TradeOutcome::Refusal::kShares;
  } else {
    const double held = chosen.getOwned();
    chosen.setOwned(buying ? game.player.buyStock(amount, outcome.price, held)
                           : game.player.sellStock(amount, outcome.price, held));
    outcome.holding = chosen.getOwned();
    keep(game, slot, buying, amount, outcome.price, held);
    noteToday(game);
  }
  return outcome;
}

}  // namespace

TradeOutcome buyShares(Game& game, int slot, double amount) {
  if (game.challenge) return challengeTrade(game, slot, amount, true);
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
  const bool accepted = newOwed != -1;
  if (accepted) keep(game, slot, true, amount, price, before_trade);
  noteToday(game);
  return {accepted ? TradeOutcome::Refusal::kNone : TradeOutcome::Refusal::kCash, price,
          chosen.getOwned()};
}

TradeOutcome sellShares(Game& game, int slot, double amount) {
  if (game.challenge) return challengeTrade(game, slot, amount, false);
  Stock& chosen = *game.stocks[slot];
  const double price = chosen.getvalue();
  const double before_trade = chosen.getOwned();
  const double newOwed = game.player.sellStock(amount, price, before_trade);
  if (newOwed > -1) chosen.setOwned(newOwed);
  const double after_trade = newOwed - before_trade;
  chosen.setChange(after_trade);
  const bool accepted = newOwed != -1;
  if (accepted) keep(game, slot, false, amount, price, before_trade);
  noteToday(game);
  return {accepted ? TradeOutcome::Refusal::kNone : TradeOutcome::Refusal::kShares, price,
          chosen.getOwned()};
}

std::optional<double> mostAffordable(double cash, double price) {
  if (!(price > 0) || !std::isfinite(price) || !(cash >= 0)) return std::nullopt;
  constexpr double kWholeSharesFrom = 1e13, kMostShares = 1e15;
  const double shares = cash / price;
  if (!(shares < kMostShares)) return std::nullopt;
  const double perShare = shares < kWholeSharesFrom ? 100 : 1;
  // Below 10^15 units the count is exact, and one unit less costs more than
  // the few last places by which the rounded quotient can overshoot the cash,
  // so at most one step down is ever needed; the second is a guard.
  double units = std::floor(shares * perShare);
  for (int step = 0; step < 2 && units / perShare * price > cash; ++step) units -= 1;
  if (units < 0 || units / perShare * price > cash) return 0.0;
  return units / perShare;
}

}  // namespace tradevane
