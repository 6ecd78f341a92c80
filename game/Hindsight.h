#ifndef TRADEVANE_GAME_HINDSIGHT_H_
#define TRADEVANE_GAME_HINDSIGHT_H_

#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/Judgement.h"

namespace tradevane {

// A finished challenge seen from its end: what the best passive plan made on
// the same market, and how the news the player followed turned out. Worked
// out by playing the challenge's market again from its first day.

struct Hindsight {
  // The best of the passive plans, chosen knowing how the market ended: the
  // cash kept, the cash spread over all 23 companies on the first day and
  // held, or spread over one industry's and held (whole shares, no more than
  // are available, as a player would buy them).
  double bestPassive = 0;
  std::string bestPlan;  // "cash kept", "equal weight", "RealEstate held", ...
  // The trades that followed the news of their day: a purchase of a company
  // tipped to rise or a sale of one tipped to fall, and, of a letter the
  // records then made more likely wrong than right, the other way round (its
  // tip read backwards); and how many went the trade's way at the day's end.
  int tipsFollowed = 0;
  int tipsReversed = 0;  // of those followed, read backwards
  int tipsRight = 0;
  // Each day that ended judged by what was held at its close (Judgement.h),
  // and the round's judgement: the share of the best that could be known
  // (none when no day had anything to take).
  std::vector<JudgedDay> days;
  std::optional<double> judgement;
  // What was held at each judged day's close: the company of the largest
  // holding (-1: cash alone), how many others were held beside it, and the
  // share of net worth in companies.
  struct Held {
    int largest = -1;
    int others = 0;
    double invested = 0;
  };
  std::vector<Held> held;
};

// `game` is a challenge played to its end (its journal whole).
Hindsight hindsightOf(const Game& game);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_HINDSIGHT_H_
