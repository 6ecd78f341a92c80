#include "game/News.h"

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

}  // namespace

std::vector<Chances> dealsTo(const MarketDraws& draws, NewsRules rules, int day) {
  std::vector<Chances> deals{dealOf(draws, 1)};
  for (int next = 2; next <= day; ++next)
    deals.push_back(rules == NewsRules::kRedealt && next >= kFirstRedealDay &&
                            draws.draw(next, kRedealSlot, Stream::kDeal) <= kRedealPercent
                        ? dealOf(draws, next)
                        : deals.back());
  return deals;
}

Chances dealtChances(const MarketDraws& draws, NewsRules rules, int day) {
  return dealsTo(draws, rules, day).back();
}

Tips marketTips(const MarketDraws& draws, NewsRules rules, int day, const Stocks& stocks) {
  const Chances chances = dealtChances(draws, rules, day);
  Tips tips{};
  for (int slot = 0; slot < Max; ++slot) {
    if (!tipped(draws, day, slot)) continue;
    const int letter = letterOf(draws, day, slot);
    const bool rises = stocks[slot]->moveIfRolled(draws.draw(day, slot, Stream::kRoll)) > 0;
    const bool isRight = right(draws, day, slot, chances[static_cast<std::size_t>(letter)]);
    tips[slot] = {rises == isRight ? Call::kRise : Call::kFall, letter};
  }
  return tips;
}

std::vector<LetterRecords> newsHistory(const MarketDraws& draws, NewsRules rules, int day) {
  std::vector<LetterRecords> history;
  if (day < 2) return history;
  const std::vector<Chances> deals = dealsTo(draws, rules, day - 1);
  for (int ended = 1; ended < day; ++ended) {
    const Chances& chances = deals[static_cast<std::size_t>(ended - 1)];
    LetterRecords& records = history.emplace_back();
    for (int slot = 0; slot < Max; ++slot) {
      if (!tipped(draws, ended, slot)) continue;
      const auto letter = static_cast<std::size_t>(letterOf(draws, ended, slot));
      ++records[letter].calls;
      records[letter].right += right(draws, ended, slot, chances[letter]) ? 1 : 0;
    }
  }
  return history;
}

LetterRecords newsRecords(std::span<const LetterRecords> history) {
  LetterRecords total{};
  for (const LetterRecords& day : history) addRecords(total, day);
  return total;
}

void addRecords(LetterRecords& total, const LetterRecords& day) {
  for (std::size_t letter = 0; letter < kLetters; ++letter) {
    total[letter].calls += day[letter].calls;
    total[letter].right += day[letter].right;
  }
}

}  // namespace tradevane
