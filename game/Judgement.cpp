#include "game/Judgement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "game/Figures.h"

namespace tradevane {

std::array<double, Max> expectedGrowth(const Stocks& stocks, const Tips& tips,
                                       const IndustryTrust& trust) {
  std::array<double, Max> growth{};
  for (int slot = 0; slot < Max; ++slot) {
    const Stock& stock = *stocks[slot];
    double rises = 0, up = 0, down = 0;
    for (int roll = 1; roll <= 100; ++roll) {
      const double move = stock.moveIfRolled(roll);
      const double log = std::log1p(move / 100);
      if (move > 0) {
        ++rises;
        up += log;
      } else {
        down += log;
      }
    }
    const double fallen = 100 - rises;
    double rise = rises / 100;
    // A tip that is right with chance c says the true way, else the other:
    // the chance of a rise given what it says (the chance is the mean over
    // the deals, exact as both sides are linear in it).
    if (const Tip& tip = tips[static_cast<std::size_t>(slot)]; tip.call != Call::kNone) {
      const double c = trust[static_cast<std::size_t>(industryOfSlot(slot))]
                            [static_cast<std::size_t>(tip.letter)];
      const double says = tip.call == Call::kRise ? c : 1 - c;
      const double both = rise * says + (1 - rise) * (1 - says);
      rise = both > 0 ? rise * says / both : rise;
    }
    growth[static_cast<std::size_t>(slot)] =
        (rises > 0 ? rise * up / rises : 0) + (fallen > 0 ? (1 - rise) * down / fallen : 0);
  }
  return growth;
}

Weights mostWeights(const Rules& rules, const std::array<double, Max>& heldAtOpen,
                    const std::array<double, Max>& prices, double cashAtOpen) {
  Weights most{};
  const double worth = netWorthOf(cashAtOpen, heldAtOpen, prices);
  for (std::size_t slot = 0; slot < Max; ++slot) {
    const double opened = worth > 0 ? holdingWorth(heldAtOpen[slot], prices[slot]) / worth : 0;
    most[slot] = rules.mostWeight(opened, prices[slot], worth);
  }
  return most;
}

Weights uncapped() {
  Weights most{};
  most.fill(1);
  return most;
}

JudgedDay judgeDay(const std::array<double, Max>& growth, const std::array<double, Max>& held,
                   const std::array<double, Max>& prices, double cash, const Weights& most) {
  JudgedDay day;
  const double worth = netWorthOf(cash, held, prices);
  if (worth > 0)
    for (std::size_t slot = 0; slot < Max; ++slot)
      if (held[slot] > 0)
        day.value += holdingWorth(held[slot], prices[slot]) / worth * growth[slot];
  // The companies expected to grow, the best first (the first slot of equals).
  std::array<std::size_t, Max> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&growth](std::size_t a, std::size_t b) { return growth[a] > growth[b]; });
  // The share of net worth not yet spent; a billionth left by the rounding of
  // thirds is none.
  constexpr double kSpent = 1e-9;
  double left = 1;
  for (const std::size_t slot : order) {
    if (!(growth[slot] > 0) || !(left > kSpent)) break;
    const double weight = std::min(most[slot], left);
    if (!(weight > 0)) continue;
    if (day.bestSlot < 0) day.bestSlot = static_cast<int>(slot);
    day.best += weight * growth[slot];
    left -= weight;
    ++day.bestCompanies;
  }
  return day;
}

std::optional<double> judgement(std::span<const JudgedDay> days) {
  double value = 0, best = 0;
  for (const JudgedDay& day : days) {
    value += day.value;
    best += day.best;
  }
  if (!(best > 0)) return std::nullopt;
  return value / best;
}

}  // namespace tradevane
