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

}  // namespace

Chances dealtChances(const MarketDraws& draws) {
  // Fisher-Yates over the chances, each choice from the deal's draws of day 1
  // (slot by slot), a draw that would favour a choice passed over.
  Chances chances = kLetterChances;
  int slot = 0;
  for (int last = kLetters - 1; last > 0; --last) {
    const int choices = last + 1;
    int pick = 0;
    while (slot < Max) {
      const int draw = draws.draw(1, slot++, Stream::kDeal);
      if (draw <= 100 - 100 % choices) {
        pick = (draw - 1) % choices;
        break;
      }
    }
    std::swap(chances[static_cast<std::size_t>(last)], chances[static_cast<std::size_t>(pick)]);
  }
  return chances;
}

Tips marketTips(const MarketDraws& draws, int day, const Stocks& stocks) {
  const Chances chances = dealtChances(draws);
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

LetterRecords newsRecords(const MarketDraws& draws, int day) {
  const Chances chances = dealtChances(draws);
  LetterRecords records{};
  for (int ended = 1; ended < day; ++ended)
    for (int slot = 0; slot < Max; ++slot) {
      if (!tipped(draws, ended, slot)) continue;
      const auto letter = static_cast<std::size_t>(letterOf(draws, ended, slot));
      ++records[letter].calls;
      records[letter].right += right(draws, ended, slot, chances[letter]) ? 1 : 0;
    }
  return records;
}

}  // namespace tradevane
