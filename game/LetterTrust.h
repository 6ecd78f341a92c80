#ifndef TRADEVANE_GAME_LETTERTRUST_H_
#define TRADEVANE_GAME_LETTERTRUST_H_

#include <array>
#include <span>
#include <vector>

#include "game/News.h"

namespace tradevane {

// What the letters' records make of them: the reading that a challenge's
// judgement and the best play share.

// The chance that each letter's tip is right, as the records make it likely:
// each deal of kLetterChances to the letters weighed by how likely it makes
// the records, the deals equally likely before any record (each letter then
// at the chances' average).
std::array<double, kLetters> letterTrust(const LetterRecords& records);

// The same for the companies of each industry.
using IndustryTrust = std::array<std::array<double, kLetters>, kIndustries>;
// `trust` for the companies of every industry.
IndustryTrust inEveryIndustry(const std::array<double, kLetters>& trust);
// The same from each day's records (day 1's first) under the news's `rules`:
//  - kOneDeal's from their sum over the days and the industries, the same
//    for every industry;
//  - kRedealt's from the chance of each deal standing the day after the last,
//    each day's records (over every industry) weighing the deals that could
//    stand then, and every night from kFirstRedealDay dealing anew at
//    kRedealPercent (any deal, the one before among them);
//  - kByIndustry's as kRedealt's, for each industry from its own records
//    alone, dealing anew at kIndustryRedealPercent from
//    kFirstIndustryRedealDay.
IndustryTrust letterTrust(std::span<const IndustryRecords> history, NewsRules rules);
// The same for each day from 1 to history.size() + 1, day 1's first, each
// from the days before it, in one pass.
std::vector<IndustryTrust> trustEachDay(std::span<const IndustryRecords> history, NewsRules rules);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_LETTERTRUST_H_
