/*
 * Plays a whole round out in advance and keeps a snapshot of the companies for each day, so later
 * questions about prices read from fixed lists. Accounts are valued from those lists. A trade is
 * judged by loading a day's prices and the account into a throwaway game, which runs the
 * challenge's own trading code.
 */
#include "league/Market.h"

#include "game/DayTrades.h"
#include "game/Figures.h"
#include "league/KeyedDraws.h"

namespace tradevane::league {

Market::Market(const std::string& key, const std::string& date, int days)
    : days_(days),
      rules_(Rules::drawnBy(days, std::make_shared<const KeyedDraws>(key, date, days))) {
  ReplayedChallenge replay(rules_);
  Game& game = replay.game();
  for (int slot = 0; slot < Max; ++slot) issued_[slot] = game.stocks[slot]->getTotalstock();
  companies_.reserve(static_cast<std::size_t>(days) + 1);
  // The snapshot is taken before endDay() moves the game on, and day d lands at index d - 1, where
  // on() looks. A 30-day round stores 31 lists, the last with empty tips.
  for (int day = 1; day <= days + 1; ++day) {
    const Tips tips = day <= days ? rules_.tips(game.stocks, day) : Tips{};
    std::vector<wire::Company> companies;
    companies.reserve(Max);
    for (int slot = 0; slot < Max; ++slot) {
      const Stock& stock = *game.stocks[slot];
      companies.push_back({slot + 1, stock.getName(), stock.getIndustry(), stock.getvalue(),
                           stock.getDay_changePer(), tips[slot]});
    }
    companies_.push_back(std::move(companies));
    replay.endDay();  // after the last day, the market stays as it ended
  }
}

double Account::worth(const Market& market, int day) const {
  const std::vector<wire::Company>& companies = market.on(day);
  std::array<double, Max> prices{};
  for (std::size_t slot = 0; slot < Max; ++slot) prices[slot] = companies[slot].price;
  return netWorthOf(cash, held, prices);
}

Judged judgeTrade(const Market& market, int day, const Account& account, int slot, bool buying,
                  double shares) {
  // A stream without a buffer discards whatever the game prints.
  std::ostream nowhere(nullptr);
  Game game(nowhere, market.rules());
  const std::vector<wire::Company>& companies = market.on(day);
  for (std::size_t at = 0; at < Max; ++at) {
    game.stocks[at]->setValue(companies[at].price);
    game.stocks[at]->setOwned(account.held[at]);
  }
  game.player.setCash(account.cash);
  game.day = day;
  const DayTrade trade{slot, buying, shares};
  if (const std::optional<DayRefusal> refused = makeTrades(game, {&trade, 1}))
    return {std::nullopt, refused->refusal};
  // The result is read back from the game; the caller's account is const and stays as it was.
  Account after{game.player.getCash(), {}};
  for (std::size_t at = 0; at < Max; ++at) after.held[at] = game.stocks[at]->getOwned();
  return {after, Refusal::kNone};
}

}  // namespace tradevane::league
