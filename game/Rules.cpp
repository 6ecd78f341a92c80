#include "game/Rules.h"

#include <algorithm>
#include <cmath>

#include "game/PricePasses.h"

namespace tradevane {

void Rules::openMarket(Stocks& stocks) const {
  if (!challenge_) openingUpdate(stocks);
}

bool Rules::endDay(Stocks& stocks, int& day) const {
  if (over(day)) return false;
  if (challenge_) {
    // A copy, because moveWholeMarket counts day up through its reference; the rolls belong to the
    // day that is ending.
    const int ending = day;
    moveWholeMarket(stocks, day,
                    [this, ending](int slot) { return draw(ending, slot, Stream::kRoll); });
  } else {
    advanceDay(stocks, day);
  }
  return true;
}

int Rules::draw(int day, int slot, Stream stream) const {
  return withDraws([&](const MarketDraws& draws) { return draws.draw(day, slot, stream); });
}

bool Rules::over(int day) const { return challenge_ && day > challenge_->days; }

bool Rules::provesSaves() const { return challenge_.has_value(); }

bool Rules::savesEveryDay() const { return challenge_.has_value(); }

// One past the last day is the finished state: ending day 30 of 30 leaves day 31, which is allowed
// and over, while 32 is refused.
bool Rules::dayAllowed(int day) const {
  return !challenge_ || (day >= 1 && day <= challenge_->days + 1);
}

bool Rules::hasNews() const { return challenge_.has_value(); }

bool Rules::dealsByIndustry() const {
  return challenge_ && challenge_->news == NewsRules::kByIndustry;
}

Tips Rules::tips(const Stocks& stocks, int day) const {
  if (!challenge_) return Tips{};
  return withDraws(
      [&](const MarketDraws& draws) { return marketTips(draws, challenge_->news, day, stocks); });
}

std::vector<LetterRecords> Rules::history(int day) const {
  if (!challenge_) return {};
  return withDraws(
      [&](const MarketDraws& draws) { return newsHistory(draws, challenge_->news, day); });
}

std::vector<IndustryRecords> Rules::industryHistory(int day) const {
  if (!challenge_) return {};
  return withDraws([&](const MarketDraws& draws) {
    return tradevane::industryHistory(draws, challenge_->news, day);
  });
}

LetterRecords Rules::records(int day) const { return newsRecords(history(day)); }

Deal Rules::chances(int day) const {
  if (!challenge_) return Deal{};
  return withDraws(
      [&](const MarketDraws& draws) { return dealtChances(draws, challenge_->news, day); });
}

std::vector<Deal> Rules::deals(int day) const {
  if (!challenge_) return {};
  return withDraws([&](const MarketDraws& draws) { return dealsTo(draws, challenge_->news, day); });
}

std::vector<IndustryTrust> Rules::trustEachDay(int day) const {
  return tradevane::trustEachDay(industryHistory(day), challenge_ ? challenge_->news : kLatestNews);
}

bool Rules::purchaseMovesMarket() const { return !challenge_; }

bool Rules::tradeWeighs() const { return !challenge_; }

bool Rules::capsHoldings() const { return dealsByIndustry(); }

AmountStep Rules::step() const {
  return challenge_ ? AmountStep::kWholeShares : AmountStep::kHundredths;
}

namespace {

// The finite test is needed because infinity equals its own floor.
bool isWhole(double amount) { return std::isfinite(amount) && amount == std::floor(amount); }

// Whether `held` shares at `price` are within the cap of `worth` (never when
// any of them is not a number).
bool withinCap(double held, double price, double worth) {
  return held * price * kHoldingParts <= worth;
}

// The most whole shares at `price` within the cap of `worth` (not a number
// when either is none). The quotient may overshoot the cap by its last
// places: a share less is then within it (the second step is a guard).
double sharesWithinCap(double price, double worth) {
  double shares = std::floor(worth / kHoldingParts / price);
  for (int step = 0; step < 2 && shares >= 1 && !withinCap(shares, price, worth); ++step)
    shares -= 1;
  return shares;
}

}  // namespace

double Rules::mostWeight(double opened, double price, double worth) const {
  if (!capsHoldings()) return 1;
  if (!(price > 0) || !(worth > 0) || !std::isfinite(price) || !std::isfinite(worth))
    return std::max(1.0 / kHoldingParts, opened);
  const double shares = sharesWithinCap(price, worth);
  return std::max(std::min(shares * price / worth, 1.0 / kHoldingParts), opened);
}

Refusal Rules::check(const TradeAsked& trade) const {
  if (!challenge_) return Refusal::kNone;
  if (!isWhole(trade.amount)) return Refusal::kWholeShares;
  if (trade.buying) {
    if (trade.amount > trade.available) return Refusal::kAvailable;
    if (!(trade.amount * trade.price <= trade.cash)) return Refusal::kCash;
    if (capsHoldings() && !withinCap(trade.held + trade.amount, trade.price, trade.worth))
      return Refusal::kOverCap;
  } else if (!(trade.amount <= trade.held)) {
    return Refusal::kShares;
  }
  return Refusal::kNone;
}

Most Rules::mostToBuy(double cash, double price, double available, double held,
                      double worth) const {
  if (!(price > 0) || !std::isfinite(price)) return {0, Most::Limit::kPrice};
  if (!(cash >= 0)) return {0, Most::Limit::kCashUnusable};
  const std::optional<double> affordable = mostAffordable(cash, price);
  if (!affordable) return {0, Most::Limit::kTooMany};
  double most = *affordable;
  if (challenge_) {
    if (!(available >= 1)) return {0, Most::Limit::kAvailable};
    most = std::floor(std::min(most, available));
  }
  if (capsHoldings()) {
    // A challenge holds whole shares, so the room is whole too.
    const double room = sharesWithinCap(price, worth) - held;
    if (!(room >= 1) || !withinCap(held + room, price, worth)) return {0, Most::Limit::kCapped};
    most = std::min(most, room);
  }
  if (!(most > 0)) return {0, Most::Limit::kCash};
  return {most, Most::Limit::kNone};
}

Most Rules::mostToSell(double held) const {
  // A challenge sells whole shares only, so a holding of 0.5 floors to 0 and is reported as none
  // held.
  const double most = challenge_ ? std::floor(held) : held;
  if (!(most > 0)) return {0, Most::Limit::kNoneHeld};
  return {most, Most::Limit::kNone};
}

std::optional<double> mostAffordable(double cash, double price) {
  if (!(price > 0) || !std::isfinite(price) || !(cash >= 0)) return std::nullopt;
  const double shares = cash / price;
  if (!(shares < kMostShares)) return std::nullopt;
  const double perShare = shares < kWholeSharesFrom ? 100 : 1;
  // Below 10^15 units the count is exact, and one unit less costs more than
  // the few last places by which the rounded quotient can overshoot the cash,
  // so at most one step down is ever needed; the second is a guard.
  double units = std::floor(shares * perShare);
  // In hundredths, cash 10 at price 3 starts from 333 units, which cost 9.99, so no step down is
  // taken and 3.33 is returned.
  for (int step = 0; step < 2 && units / perShare * price > cash; ++step) units -= 1;
  if (units < 0 || units / perShare * price > cash) return 0.0;
  return units / perShare;
}

}  // namespace tradevane
