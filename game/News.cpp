#include "game/News.h"

#include <algorithm>
#include <utility>

namespace tradevane {
namespace {

// Whether the company in `slot` is tipped when `day` ends, and by whom.
bool tipped(const MarketDraws& draws, int day, int slot) {
  return draws.draw(day, slot, Stream::kTipped) <= kTippedPercent;
}
int letterOf(const MarketDraws& draws, int day, int slot) {
  return (draws.draw(day, slot, Stream::kLetter) - 1) % kLetters;  // 100 divides evenly by 4
}
// Whether that letter's tip is right, at the chance it was dealt.
bool right(const MarketDraws& draws, int day, int slot, int chance) {
  return draws.draw(day, slot, Stream::kTipRight) <= chance;
}

// The slot whose deal draw says whether the chances are dealt again that day.
constexpr int kRedealSlot = Max - 1;

// A deal from `day`'s deal draws: Fisher-Yates over the chances, each choice
// from the next slot's draw, a draw that would favour a choice passed over.
// (Three choices take a draw each, and only one draw in a hundred is passed
// over, so the slots before kRedealSlot are never all used.)
Chances dealOf(const MarketDraws& draws, int day) {
  Chances chances = kLetterChances;
  int slot = 0;
  for (int last = kLetters - 1; last > 0; --last) {
    const int choices = last + 1;
    int pick = 0;
    while (slot < kRedealSlot) {
      const int draw = draws.draw(day, slot++, Stream::kDeal);
      if (draw <= 100 - 100 % choices) {
        pick = (draw - 1) % choices;
        break;
      }
    }
    std::swap(chances[static_cast<std::size_t>(last)], chances[static_cast<std::size_t>(pick)]);
  }
  return chances;
}

// Under kByIndustry: the deal stream's slots that each industry's chances
// are drawn from, the first of them, and the slot of the first industry's
// draw of whether they are dealt again.
constexpr int kIndustryDealSlots = 4;
constexpr int kIndustryRedealSlot = kIndustries * kIndustryDealSlots;
// The orders of kLetterChances that a draw picks among, and the draws that
// pick one evenly (the 4 above them are passed over).
constexpr int kOrders = 24;
constexpr int kFairDraws = 100 - 100 % kOrders;

// Industry `industry`'s chances from `day`'s draws of its slots.
Chances industryDealOf(const MarketDraws& draws, int day, int industry) {
  const int first = industry * kIndustryDealSlots;
  int draw = 0;
  for (int slot = first; slot < first + kIndustryDealSlots; ++slot) {
    draw = draws.draw(day, slot, Stream::kDeal);
    if (draw <= kFairDraws) break;
  }
  std::array<int, kLetters> places{0, 1, 2, 3};
  for (int order = (draw - 1) % kOrders; order > 0; --order)
    std::next_permutation(places.begin(), places.end());
  Chances chances{};
  for (std::size_t letter = 0; letter < kLetters; ++letter)
    chances[letter] = kLetterChances[static_cast<std::size_t>(places[letter])];
  return chances;
}

Deal alike(const Chances& chances) {
  Deal deal{};
  deal.fill(chances);
  return deal;
}

std::vector<Deal> industryDealsTo(const MarketDraws& draws, int day) {
  Deal first{};
  for (int industry = 0; industry < kIndustries; ++industry)
    first[static_cast<std::size_t>(industry)] = industryDealOf(draws, 1, industry);
  std::vector<Deal> deals{first};
  for (int next = 2; next <= day; ++next) {
    Deal deal = deals.back();
    if (next >= kFirstIndustryRedealDay)
      for (int industry = 0; industry < kIndustries; ++industry)
        if (draws.draw(next, kIndustryRedealSlot + industry, Stream::kDeal) <=
            kIndustryRedealPercent)
          deal[static_cast<std::size_t>(industry)] = industryDealOf(draws, next, industry);
    deals.push_back(deal);
  }
  return deals;
}

}  // namespace

bool dealtAlike(const Deal& deal) {
  return std::all_of(deal.begin(), deal.end(),
                     [&deal](const Chances& chances) { return chances == deal[0]; });
}

std::vector<Chances> industryDeals(std::span<const Deal> deals, int industry) {
  std::vector<Chances> chances;
  chances.reserve(deals.size());
  for (const Deal& deal : deals) chances.push_back(deal[static_cast<std::size_t>(industry)]);
  return chances;
}

std::vector<Deal> dealsTo(const MarketDraws& draws, NewsRules rules, int day) {
  if (rules == NewsRules::kByIndustry) return industryDealsTo(draws, day);
  std::vector<Deal> deals{alike(dealOf(draws, 1))};
  for (int next = 2; next <= day; ++next)
    deals.push_back(rules == NewsRules::kRedealt && next >= kFirstRedealDay &&
                            draws.draw(next, kRedealSlot, Stream::kDeal) <= kRedealPercent
                        ? alike(dealOf(draws, next))
                        : deals.back());
  return deals;
}

Deal dealtChances(const MarketDraws& draws, NewsRules rules, int day) {
  return dealsTo(draws, rules, day).back();
}

namespace {

// The chance that a tip of `letter` on the company in `slot` is right, by `deal`.
int chanceOf(const Deal& deal, int slot, int letter) {
  return deal[static_cast<std::size_t>(industryOfSlot(slot))][static_cast<std::size_t>(letter)];
}

}  // namespace

Tips marketTips(const MarketDraws& draws, NewsRules rules, int day, const Stocks& stocks) {
  const Deal deal = dealtChances(draws, rules, day);
  Tips tips{};
  for (int slot = 0; slot < Max; ++slot) {
    if (!tipped(draws, day, slot)) continue;
    const int letter = letterOf(draws, day, slot);
    const bool rises = stocks[slot]->moveIfRolled(draws.draw(day, slot, Stream::kRoll)) > 0;
    const bool isRight = right(draws, day, slot, chanceOf(deal, slot, letter));
    tips[slot] = {rises == isRight ? Call::kRise : Call::kFall, letter};
  }
  return tips;
}

std::vector<IndustryRecords> industryHistory(const MarketDraws& draws, NewsRules rules, int day) {
  std::vector<IndustryRecords> history;
  if (day < 2) return history;
  const std::vector<Deal> deals = dealsTo(draws, rules, day - 1);
  for (int ended = 1; ended < day; ++ended) {
    const Deal& deal = deals[static_cast<std::size_t>(ended - 1)];
    IndustryRecords& records = history.emplace_back();
    for (int slot = 0; slot < Max; ++slot) {
      if (!tipped(draws, ended, slot)) continue;
      const int letter = letterOf(draws, ended, slot);
      LetterRecord& record =
          records[static_cast<std::size_t>(industryOfSlot(slot))][static_cast<std::size_t>(letter)];
      ++record.calls;
      record.right += right(draws, ended, slot, chanceOf(deal, slot, letter)) ? 1 : 0;
    }
  }
  return history;
}

std::vector<LetterRecords> newsHistory(const MarketDraws& draws, NewsRules rules, int day) {
  std::vector<LetterRecords> history;
  for (const IndustryRecords& records : industryHistory(draws, rules, day))
    history.push_back(pooled(records));
  return history;
}

LetterRecords pooled(const IndustryRecords& records) {
  LetterRecords total{};
  for (const LetterRecords& industry : records) addRecords(total, industry);
  return total;
}

LetterRecords newsRecords(std::span<const LetterRecords> history) {
  LetterRecords total{};
  for (const LetterRecords& day : history) addRecords(total, day);
  return total;
}

IndustryRecords industryRecords(std::span<const IndustryRecords> history) {
  IndustryRecords total{};
  for (const IndustryRecords& day : history)
    for (std::size_t industry = 0; industry < kIndustries; ++industry)
      addRecords(total[industry], day[industry]);
  return total;
}

void addRecords(LetterRecords& total, const LetterRecords& day) {
  for (std::size_t letter = 0; letter < kLetters; ++letter) {
    total[letter].calls += day[letter].calls;
    total[letter].right += day[letter].right;
  }
}

}  // namespace tradevane
