#ifndef TRADEVANE_GAME_RULES_H_
#define TRADEVANE_GAME_RULES_H_

#include <cstdint>

namespace tradevane {

// A challenge: a game of a fixed number of days on a market that its seed
// alone moves, played by fair rules beside free play's:
//  - prices move only when a day ends, and then all 23 companies, the first
//    one too, by rolls that the seed and the day decide; a new or continued
//    challenge moves nothing;
//  - a purchase or a sale moves no price and does not weigh on later moves,
//    and a refused trade changes nothing at all;
//  - whole shares only, and no more than are available.
// So every player of a challenge sees the same prices on the same day,
// whatever they trade, and a challenge saved and continued meets the prices of
// one played in one sitting.
struct Challenge {
  std::uint32_t seed = 0;
  int days = 30;

  // The challenge has been played to its end: its last day has ended.
  bool finishedOn(int day) const { return day > days; }
};

inline constexpr int kChallengeDays = 30;
inline constexpr int kLongestChallenge = 3650;

// The seed of the rolls that end `day` of the challenge of `seed`.
unsigned daySeed(std::uint32_t seed, int day);

// Today's challenge's seed: the local date as a number, 20261214.
std::uint32_t todaysSeed();

}  // namespace tradevane

#endif  // TRADEVANE_GAME_RULES_H_
