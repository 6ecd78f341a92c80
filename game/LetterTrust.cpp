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

// The log of each chance, and of its complement, worked out once.
struct ChanceLogs {
  std::array<double, kLetters> right{}, wrong{};
};
const ChanceLogs& chanceLogs() {
  static const ChanceLogs logs = [] {
    ChanceLogs all;
    for (std::size_t i = 0; i < kLetters; ++i) {
      const double c = kLetterChances[i] / 100.0;
      all.right[i] = std::log(c);
      all.wrong[i] = std::log(1 - c);
    }
    return all;
  }();
  return logs;
}

// Each deal's weight multiplied by how likely it makes `records`, the
// weights then scaled so that the largest is 1.
void weigh(std::array<double, kDeals>& weights, const LetterRecords& records) {
  const ChanceLogs& logs = chanceLogs();
  std::array<double, kDeals> log{};
  for (std::size_t d = 0; d < kDeals; ++d)
    for (std::size_t letter = 0; letter < kLetters; ++letter) {
      const auto chance = static_cast<std::size_t>(allDeals()[d][letter]);
      log[d] += records[letter].right * logs.right[chance] +
                (records[letter].calls - records[letter].right) * logs.wrong[chance];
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

namespace {

// The deals' weights for the day after `ended`, from theirs for that day and
// its records, under the news dealt again: scaled to a sum of 1, then dealt
// anew at kRedealPercent when that next day may be.
void nextDay(std::array<double, kDeals>& weights, const LetterRecords& records, int ended) {
  constexpr double kAnew = kRedealPercent / 100.0;
  weigh(weights, records);
  double total = 0;
  for (const double w : weights) total += w;
  const double anew = ended + 1 >= kFirstRedealDay ? kAnew : 0;
  for (double& w : weights) w = (1 - anew) * w / total + anew / kDeals;
}

}  // namespace

std::array<double, kLetters> letterTrust(std::span<const LetterRecords> history, NewsRules rules) {
  if (rules == NewsRules::kOneDeal) return letterTrust(newsRecords(history));
  return trustEachDay(history, rules).back();
}

std::vector<std::array<double, kLetters>> trustEachDay(std::span<const LetterRecords> history,
                                                       NewsRules rules) {
  std::vector<std::array<double, kLetters>> trust;
  trust.reserve(history.size() + 1);
  if (rules == NewsRules::kOneDeal) {
    LetterRecords sum{};
    trust.push_back(letterTrust(sum));
    for (const LetterRecords& day : history) {
      addRecords(sum, day);
      trust.push_back(letterTrust(sum));
    }
    return trust;
  }
  std::array<double, kDeals> weights{};
  weights.fill(1.0 / kDeals);
  trust.push_back(trustOf(weights));
  for (std::size_t ended = 1; ended <= history.size(); ++ended) {
    nextDay(weights, history[ended - 1], static_cast<int>(ended));
    trust.push_back(trustOf(weights));
  }
  return trust;
}

}  // namespace tradevane
