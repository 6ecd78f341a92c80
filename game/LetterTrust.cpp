#include "game/LetterTrust.h"

#include <algorithm>
#include <cmath>

namespace tradevane {
namespace {

constexpr std::size_t kDeals = 24;  // the orders of four chances
using Deals = std::array<std::array<int, kLetters>, kDeals>;

// Every deal of kLetterChances to the letters, as indexes into it.
const Deals& allDeals() {
  static const Deals deals = [] {
    Deals all{};
    std::array<int, kLetters> deal{0, 1, 2, 3};
    std::size_t count = 0;
    do all[count++] = deal;
    while (std::next_permutation(deal.begin(), deal.end()));
    return all;
  }();
  return deals;
}

double chanceOf(const std::array<int, kLetters>& deal, std::size_t letter) {
  return kLetterChances[static_cast<std::size_t>(deal[letter])] / 100.0;
}

// Each deal's weight multiplied by how likely it makes `records`, the
// weights then scaled so that the largest is 1.
void weigh(std::array<double, kDeals>& weights, const LetterRecords& records) {
  std::array<double, kDeals> log{};
  for (std::size_t d = 0; d < kDeals; ++d)
    for (std::size_t letter = 0; letter < kLetters; ++letter) {
      const double c = chanceOf(allDeals()[d], letter);
      log[d] += records[letter].right * std::log(c) +
                (records[letter].calls - records[letter].right) * std::log(1 - c);
    }
  double most = -HUGE_VAL;
  for (std::size_t d = 0; d < kDeals; ++d)
    if (weights[d] > 0) most = std::max(most, log[d]);
  for (std::size_t d = 0; d < kDeals; ++d) weights[d] *= std::exp(log[d] - most);
}

std::array<double, kLetters> trustOf(const std::array<double, kDeals>& weights) {
  std::array<double, kLetters> trust{};
  double total = 0;
  for (std::size_t d = 0; d < kDeals; ++d) {
    total += weights[d];
    for (std::size_t letter = 0; letter < kLetters; ++letter)
      trust[letter] +=
          weights[d] * kLetterChances[static_cast<std::size_t>(allDeals()[d][letter])] / 100.0;
  }
  for (double& chance : trust) chance /= total;
  return trust;
}

}  // namespace

std::array<double, kLetters> letterTrust(const LetterRecords& records) {
  std::array<double, kDeals> weights{};
  weights.fill(1);
  weigh(weights, records);
  return trustOf(weights);
}

std::array<double, kLetters> letterTrust(std::span<const LetterRecords> history, NewsRules rules) {
  if (rules == NewsRules::kOneDeal) return letterTrust(newsRecords(history));
  std::array<double, kDeals> weights{};
  weights.fill(1.0 / kDeals);
  constexpr double kAnew = kRedealPercent / 100.0;
  for (std::size_t ended = 1; ended <= history.size(); ++ended) {
    weigh(weights, history[ended - 1]);
    double total = 0;
    for (const double w : weights) total += w;
    const double anew = static_cast<int>(ended) + 1 >= kFirstRedealDay ? kAnew : 0;
    for (double& w : weights) w = (1 - anew) * w / total + anew / kDeals;
  }
  return trustOf(weights);
}

}  // namespace tradevane
