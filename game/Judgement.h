#ifndef TRADEVANE_GAME_JUDGEMENT_H_
#define TRADEVANE_GAME_JUDGEMENT_H_

#include <array>
#include <optional>
#include <span>

#include "game/LetterTrust.h"
#include "game/News.h"
#include "game/OpeningMarket.h"
#include "game/Rules.h"

namespace tradevane {

// A challenge's judgement: how well a player's holdings used what could be
// known while each day was open (the move tables, the day's tips and the
// letters' records before it), whatever the day's roll then did. Two players
// who hold the same on the same days get the same judgement.

// Each company's expected log growth over the end of a day: the mean of
// log(1 + move / 100) over the rolls of its table as `stocks` stand, the
// rises weighed by the chance of a rise given its tip read by `trust` in its
// industry (a company without a tip by its table alone).
std::array<double, Max> expectedGrowth(const Stocks& stocks, const Tips& tips,
                                       const IndustryTrust& trust);

// The largest share of net worth that each company may have at a day's
// close (Rules::mostWeight): 1 each where holdings are not capped; else the
// whole shares within a third (none of a company whose share costs more),
// or its share at the day's open, of `heldAtOpen` and `cashAtOpen` at the
// day's `prices`, when that was more.
using Weights = std::array<double, Max>;
Weights mostWeights(const Rules& rules, const std::array<double, Max>& heldAtOpen,
                    const std::array<double, Max>& prices, double cashAtOpen);
Weights uncapped();

// A day judged: the expected log growth of the holdings as they stood at the
// close (each company's weight its share of net worth; cash grows by
// nothing), and the best that could be had: each company in turn from the
// best expected to grow, at the most it may weigh (`most`), until the net
// worth is spent; nothing when none is expected to grow.
struct JudgedDay {
  double value = 0;
  double best = 0;
  // The company of the best expected growth that may be bought (-1: cash was
  // the best), and how many companies the best is spread over.
  int bestSlot = -1;
  int bestCompanies = 0;

  // What the day's holdings lost of the best.
  double cost() const { return best - value; }
};
JudgedDay judgeDay(const std::array<double, Max>& growth, const std::array<double, Max>& held,
                   const std::array<double, Max>& prices, double cash, const Weights& most);

// What a run of days took of the best: the sum of their values over the sum
// of their bests (1: always held the best known; below 0: lost more than cash
// would have). None when no day had anything to take.
std::optional<double> judgement(std::span<const JudgedDay> days);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_JUDGEMENT_H_
