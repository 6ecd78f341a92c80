#ifndef TRADEVANE_LEAGUE_SEASON_H_
#define TRADEVANE_LEAGUE_SEASON_H_

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "wire/Wire.h"

namespace tradevane::league {

// A season's table, from the rounds of its dates: each player's mean
// judgement over the rounds of them it played with a judgement, listed once
// it has played at least `least` (a player who plays one lucky day is not
// on it), best first, means equal to a tenth of a per cent sharing a place
// in the order of the first to reach it; at most `lines` lines.

// The judgement of each player of one finished round, by name.
struct RoundJudgements {
  std::string date;
  std::vector<std::pair<std::string, double>> judged;
};

inline constexpr int kSeasonDates = 30;
inline constexpr int kSeasonLeast = 10;

// `rounds` are the season's, latest first.
wire::Season seasonOf(std::span<const RoundJudgements> rounds, int least, std::size_t lines);

// A round's judgements as the store keeps them, and back: a JSON object of
// each name's judgement. Reading gives none for a text that is not one.
std::string judgementsText(const RoundJudgements& round);
std::vector<std::pair<std::string, double>> judgementsOf(const std::string& text);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_SEASON_H_
