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
// its records, under news dealt again: scaled to a sum of 1, then dealt anew
// at `anewPercent` when that next day is `firstAnew` or later.
void nextDay(std::array<double, kDeals>& weights, const LetterRecords& records, int ended,
             int anewPercent, int firstAnew) {
  weigh(weights, records);
  double total = 0;
  for (const double w : weights) total += w;
  const double anew = ended + 1 >= firstAnew ? anewPercent / 100.0 : 0;
  for (double& w : weights) w = (1 - anew) * w / total + anew / kDeals;
}

}  // namespace

IndustryTrust inEveryIndustry(const std::array<double, kLetters>& trust) {
  IndustryTrust each{};
  each.fill(trust);
  return each;
}

IndustryTrust letterTrust(std::span<const IndustryRecords> history, NewsRules rules) {
  return trustEachDay(history, rules).back();
}

std::vector<IndustryTrust> trustEachDay(std::span<const IndustryRecords> history, NewsRules rules) {
  std::vector<IndustryTrust> trust;
  trust.reserve(history.size() + 1);
  if (rules == NewsRules::kOneDeal) {
    LetterRecords sum{};
    trust.push_back(inEveryIndustry(letterTrust(sum)));
    for (const IndustryRecords& day : history) {
      addRecords(sum, pooled(day));
      trust.push_back(inEveryIndustry(letterTrust(sum)));
    }
    return trust;
  }
  const bool apart = rules == NewsRules::kByIndustry;
  const int anewPercent = apart ? kIndustryRedealPercent : kRedealPercent;
  const int firstAnew = apart ? kFirstIndustryRedealDay : kFirstRedealDay;
  // One set of weights for every industry, or one for each.
  const std::size_t sets = apart ? kIndustries : 1;
  std::array<std::array<double, kDeals>, kIndustries> weights{};
  for (auto& set : weights) set.fill(1.0 / kDeals);
  const auto trustNow = [&] {
    IndustryTrust now{};
    for (std::size_t industry = 0; industry < kIndustries; ++industry)
      now[industry] = trustOf(weights[apart ? industry : 0]);
    return now;
  };
  trust.push_back(trustNow());
  for (std::size_t ended = 1; ended <= history.size(); ++ended) {
    const IndustryRecords& day = history[ended - 1];
    for (std::size_t set = 0; set < sets; ++set)
      nextDay(weights[set], apart ? day[set] : pooled(day), static_cast<int>(ended), anewPercent,
              firstAnew);
    trust.push_back(trustNow());
  }
  return trust;
}

}  // namespace tradevane
