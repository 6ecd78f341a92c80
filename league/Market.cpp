#include "league/Market.h"

#include <algorithm>
#include <ostream>

#include "game/DayTrades.h"
#include "game/Figures.h"
#include "game/LeagueDays.h"
#include "league/KeyedDraws.h"
#include "portfolio/Portfolio.h"

namespace tradevane::league {

Market::Market(const std::string& key, const std::string& date, int days)
    : days_(days),
      rules_(Rules::drawnBy(days, std::make_shared<const KeyedDraws>(key, date, days),
                            roundNewsRules(date))) {
  ReplayedChallenge replay(rules_);
  Game& game = replay.game();
  for (int slot = 0; slot < Max; ++slot) issued_[slot] = game.stocks[slot]->getTotalstock();
  companies_.reserve(static_cast<std::size_t>(days) + 1);
  const std::vector<IndustryTrust> trust = rules_.trustEachDay(days);
  for (int day = 1; day <= days + 1; ++day) {
    const Tips tips = day <= days ? rules_.tips(game.stocks, day) : Tips{};
    if (day <= days)
      growth_.push_back(
          expectedGrowth(game.stocks, tips, trust[static_cast<std::size_t>(day - 1)]));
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

std::array<double, Max> Market::prices(int day) const {
  const std::vector<wire::Company>& companies = on(day);
  std::array<double, Max> prices{};
  for (std::size_t slot = 0; slot < Max; ++slot) prices[slot] = companies[slot].price;
  return prices;
}

double Account::worth(const Market& market, int day) const {
  return netWorthOf(cash, held, market.prices(day));
}

Judged judgeTrade(const Market& market, int day, const Account& account, int slot, bool buying,
                  double shares) {
  // The rules first, then the account, as the game judges a trade; no game
  // is made, as a challenge's trade moves no price.
  const auto at = static_cast<std::size_t>(slot);
  const double price = market.on(day).at(at).price;
  const double held = account.held.at(at);
  const Refusal refused =
      market.rules().check({buying, shares, price, account.cash, held, market.issued()[at] - held,
                            account.worth(market, day)});
  if (refused != Refusal::kNone) return {std::nullopt, refused};
  std::ostream nowhere(nullptr);
  Portfolio player(account.cash, nowhere);
  const double after =
      buying ? player.buyStock(shares, price, held) : player.sellStock(shares, price, held);
  if (after == -1) return {std::nullopt, buying ? Refusal::kCash : Refusal::kShares};
  Account made{player.getCash(), account.held};
  made.held[at] = after;
  return {made, Refusal::kNone};
}

RunWay wayOf(const Market& market, int joined, int day, double cash,
             std::vector<wire::Trade> trades) {
  std::stable_sort(
      trades.begin(), trades.end(),
      [](const wire::Trade& one, const wire::Trade& other) { return one.day < other.day; });
  Account account{cash, {}};
  RunWay way;
  auto next = trades.begin();
  for (int shown = joined; shown <= day; ++shown) {
    const std::array<double, Max> prices = market.prices(shown);
    const Weights most = mostWeights(market.rules(), account.held, prices, account.cash);
    for (; next != trades.end() && next->day == shown; ++next) {
      const auto slot = static_cast<std::size_t>(next->company - 1);
      const auto shares = static_cast<double>(next->shares);
      const double amount = shares * prices[slot];
      account.cash += next->buying ? -amount : amount;
      account.held[slot] += next->buying ? shares : -shares;
    }
    way.byDay.push_back(netWorthOf(account.cash, account.held, prices));
    if (shown < day && shown <= market.days())
      way.judged.push_back(
          judgeDay(market.growth(shown), account.held, prices, account.cash, most));
  }
  return way;
}

}  // namespace tradevane::league
