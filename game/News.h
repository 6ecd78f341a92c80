#ifndef TRADEVANE_GAME_NEWS_H_
#define TRADEVANE_GAME_NEWS_H_

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "game/Challenge.h"
#include "game/OpeningMarket.h"

namespace tradevane {

// The news of a challenge's day: four newsletters tip some companies to rise
// or to fall when the day ends. Whether a company is tipped, and by which
// letter, is drawn apart from the rolls; a letter's tip tells the true way
// with the letter's own chance, else the other. The four chances are dealt
// to the letters at the start of each challenge and never shown, so a player
// learns whom to trust from each letter's record. Under the news's second
// rules (NewsRules::kRedealt) they are dealt again, unannounced, on any night
// before a day from kFirstRedealDay on with a chance of kRedealPercent, so a
// record's older days may no longer hold. Under the third
// (NewsRules::kByIndustry) each industry has its own deal: a letter's tips on
// one industry's companies say nothing of its chance in another's, and each
// industry's deal is dealt again on its own nights, from day 2 on, with a
// chance of kIndustryRedealPercent. The news changes no move's odds: it only
// tells the player something, never for sure, about the day's end to come.

// The first day whose deal may be new under NewsRules::kRedealt (the first
// deal holds for the days before it), and the chance, in percent, that a
// day's is.
inline constexpr int kFirstRedealDay = 6;
inline constexpr int kRedealPercent = 20;
// The same for each industry's deal under NewsRules::kByIndustry.
inline constexpr int kFirstIndustryRedealDay = 2;
inline constexpr int kIndustryRedealPercent = 10;

inline constexpr int kLetters = 4;
// The letters' names, A to D, as the board and the league show them.
inline constexpr std::array<char, kLetters> kLetterNames = {'A', 'B', 'C', 'D'};
inline std::string letterName(int letter) {
  return std::string(1, kLetterNames[static_cast<std::size_t>(letter)]);
}
// The chances, in percent, that the letters' tips are right, best first; each
// challenge deals them to the letters in an order of its own.
inline constexpr std::array<int, kLetters> kLetterChances = {95, 90, 60, 10};
// The chance, in percent, that a company is tipped on a day (by one letter).
inline constexpr int kTippedPercent = 70;

enum class Call : unsigned char {
  kNone,
  kRise,  // the price ends the day higher
  kFall,  // the price ends the day lower, or where it was
};

struct Tip {
  Call call = Call::kNone;
  int letter = 0;  // 0 to kLetters - 1: the letter that tipped it, if any

  bool operator==(const Tip&) const = default;
};
using Tips = std::array<Tip, Max>;

// The chance dealt to each letter, A first.
using Chances = std::array<int, kLetters>;
// The chances a day's tips are right at, for the companies of each industry
// (industryOfSlot's order): one deal for all four before kByIndustry.
using Deal = std::array<Chances, kIndustries>;
// Whether every industry has the same chances.
bool dealtAlike(const Deal& deal);
// Industry `industry`'s chances on each day of `deals`.
std::vector<Chances> industryDeals(std::span<const Deal> deals, int industry);
// The deal standing on each day from 1 to `day`, day 1's first.
//  - Before kByIndustry, day 1's from the deal stream's draws of day 1 (slot
//    by slot); under kRedealt, a later day's is dealt anew when the deal
//    stream's draw of that day for the last slot is at most kRedealPercent,
//    from that day's draws of the other slots, and is else the day before's.
//  - Under kByIndustry, industry i's chances on day 1 are one of the 24 orders
//    of kLetterChances (in lexicographic order of the letters' places in it):
//    the first of the deal stream's draws for slots 4i to 4i + 3 of day 1 that
//    is at most 96, less one, modulo 24 (the last of them when none is: one
//    deal in 390,625); on a later day from kFirstIndustryRedealDay they are
//    dealt anew, from that day's draws of the same slots, when the draw for
//    slot 16 + i is at most kIndustryRedealPercent, and are else the day
//    before's.
std::vector<Deal> dealsTo(const MarketDraws& draws, NewsRules rules, int day);
// The deal standing on `day` alone.
Deal dealtChances(const MarketDraws& draws, NewsRules rules, int day);

// The tips for the end of `day` on `stocks`, as they stand before it ends,
// from `draws`' tipped, letter and right streams and the roll they foretell.
Tips marketTips(const MarketDraws& draws, NewsRules rules, int day, const Stocks& stocks);

// A letter's record: its tips on the days ended so far, and how many came true.
struct LetterRecord {
  int calls = 0;
  int right = 0;

  bool operator==(const LetterRecord&) const = default;
};
using LetterRecords = std::array<LetterRecord, kLetters>;
// The letters' records on the companies of each industry, apart.
using IndustryRecords = std::array<LetterRecords, kIndustries>;

// Each letter's record on each day before `day` (days 1 to day - 1), day 1's
// first: by the industry of the companies tipped, and over all of them.
std::vector<IndustryRecords> industryHistory(const MarketDraws& draws, NewsRules rules, int day);
std::vector<LetterRecords> newsHistory(const MarketDraws& draws, NewsRules rules, int day);
// A day's records over every industry.
LetterRecords pooled(const IndustryRecords& records);
// Those records summed: each letter's over every day of `history`, and each
// industry's letters' over every day of an industry history.
LetterRecords newsRecords(std::span<const LetterRecords> history);
IndustryRecords industryRecords(std::span<const IndustryRecords> history);
// A day's records added to `total`, letter by letter.
void addRecords(LetterRecords& total, const LetterRecords& day);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_NEWS_H_
