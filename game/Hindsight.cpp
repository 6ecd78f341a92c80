#include "game/Hindsight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "game/DayTrades.h"
#include "game/Figures.h"

namespace tradevane {
namespace {

using Prices = std::array<double, Max>;

Prices pricesOf(const Stocks& stocks) {
  Prices prices{};
  for (int slot = 0; slot < Max; ++slot) prices[slot] = stocks[slot]->getvalue();
  return prices;
}

// What `cash` spread evenly over the companies `slots` at `opening` prices
// and held is worth at `closing` prices.
double heldToTheEnd(const std::vector<int>& slots, const Stocks& stocks, const Prices& opening,
                    const Prices& closing) {
  double cash = kStartingCash;
  // Over 23 companies this is about 4347.83 each. At a price of 100 that buys 43 shares for 4300,
  // and the odd 47.83 stays in `cash` and counts at the end.
  const double budget = kStartingCash / static_cast<double>(slots.size());
  double worth = 0;
  for (const int slot : slots) {
    const double price = opening[slot];
    // Written as a negation so that NaN is passed over too; the budget of a company passed over
    // stays in cash.
    if (!(price > 0) || !std::isfinite(price)) continue;
    const double bought = std::min(std::floor(budget / price), sharesAvailable(*stocks[slot]));
    cash -= bought * price;
    worth += holdingWorth(bought, closing[slot]);
  }
  return toTheCent(cash + worth);
}

}  // namespace

Hindsight hindsightOf(const Game& game) {
  ReplayedChallenge replay(game.rules);
  const Stocks& stocks = replay.game().stocks;
  const Prices opening = pricesOf(stocks);
  // Each day's news, and the prices just before and after its end.
  std::vector<Tips> news;
  std::vector<Prices> before, after;
  // Each day's trust in the letters, from the records before it, and the
  // growth it made each company's expected.
  const std::vector<IndustryTrust> trust = game.rules.trustEachDay(game.rules.challenge()->days);
  std::vector<std::array<double, Max>> growth;
  for (int day = 1; !game.rules.over(day); ++day) {
    news.push_back(game.rules.tips(stocks, day));
    before.push_back(pricesOf(stocks));
    growth.push_back(expectedGrowth(stocks, news.back(), trust[static_cast<std::size_t>(day - 1)]));
    if (!replay.endDay()) break;
    after.push_back(pricesOf(stocks));
  }
  const Prices closing = pricesOf(stocks);

  Hindsight seen{kStartingCash, "cash kept", 0, 0, 0, {}, std::nullopt, {}};
  std::vector<int> all(Max);
  std::iota(all.begin(), all.end(), 0);
  const auto consider = [&](const std::vector<int>& slots, const std::string& plan) {
    const double worth = heldToTheEnd(slots, stocks, opening, closing);
    if (worth > seen.bestPassive) {
      seen.bestPassive = worth;
      seen.bestPlan = plan;
    }
  };
  consider(all, "equal weight");
  // Each industry's companies, the industries in the order the market lists them.
  std::vector<std::pair<std::string, std::vector<int>>> industries;
  for (int slot = 0; slot < Max; ++slot) {
    const std::string industry = stocks[slot]->getIndustry();
    if (industries.empty() || industries.back().first != industry)
      industries.push_back({industry, {}});
    industries.back().second.push_back(slot);
  }
  for (const auto& [industry, slots] : industries) consider(slots, industry + " held");

  // What was held at each ended day's close: the journal's trades of that
  // day and before, at the day's prices before its end.
  std::array<double, Max> held{};
  double cash = kStartingCash;
  const auto& entries = game.journal.entries();
  std::size_t next = 0;
  for (std::size_t day = 0; game.journal.whole() && day < after.size(); ++day) {
    const Weights most = mostWeights(game.rules, held, before[day], cash);
    for (; next < entries.size() && entries[next].day <= static_cast<int>(day) + 1; ++next) {
      const JournalEntry& trade = entries[next];
      held[static_cast<std::size_t>(trade.slot)] += trade.buying ? trade.shares : -trade.shares;
      cash = trade.cashAfter;
    }
    seen.days.push_back(judgeDay(growth[day], held, before[day], cash, most));
    Hindsight::Held kept;
    double largest = 0, invested = 0;
    for (int slot = 0; slot < Max; ++slot) {
      const double worth = holdingWorth(held[static_cast<std::size_t>(slot)], before[day][slot]);
      if (!(worth > 0)) continue;
      invested += worth;
      if (kept.largest >= 0) ++kept.others;
      if (worth > largest) largest = worth, kept.largest = slot;
    }
    const double total = netWorthOf(cash, held, before[day]);
    kept.invested = total > 0 ? invested / total : 0;
    seen.held.push_back(kept);
  }
  if (game.journal.whole()) seen.judgement = judgement(seen.days);

  for (const JournalEntry& trade : game.journal.entries()) {
    const auto day = static_cast<std::size_t>(trade.day - 1);
    if (day >= after.size()) continue;  // traded on a day that has not ended
    const Tip& tip = news[day][static_cast<std::size_t>(trade.slot)];
    if (tip.call == Call::kNone) continue;
    const bool backwards = trust[day][static_cast<std::size_t>(industryOfSlot(trade.slot))]
                                [static_cast<std::size_t>(tip.letter)] < 0.5;
    const bool wantsRise = (tip.call == Call::kRise) != backwards;
    if (trade.buying != wantsRise) continue;
    ++seen.tipsFollowed;
    seen.tipsReversed += backwards ? 1 : 0;
    const bool rose = after[day][trade.slot] > before[day][trade.slot];
    seen.tipsRight += rose == wantsRise ? 1 : 0;
  }
  return seen;
}

}  // namespace tradevane
