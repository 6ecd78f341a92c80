#ifndef TRADEVANE_GAME_CHALLENGEMARKET_H_
#define TRADEVANE_GAME_CHALLENGEMARKET_H_

#include <cstdint>
#include <memory>

#include "game/Challenge.h"
#include "game/Dates.h"
#include "game/OpeningMarket.h"

namespace tradevane {

// The rolls of a challenge's market and its news, from a generator of the
// game's own, so that a challenge is the same market on every system,
// whatever the C library's rand() draws.
//
// A draw is a function of the challenge (its seed, its length and whether it
// is a daily), the day
// that ends, the company's slot and the stream it is drawn for alone: the five
// make a key, and the key's counter-based stream (splitmix64's output function
// of the key plus a counter) gives 64-bit numbers; a number at or above the
// largest multiple of 100 that fits is passed over, so that each draw from 1
// to 100 is equally likely.
int challengeDraw(const Challenge& challenge, int day, int slot, Stream stream);

// The offline challenge's draws, from its seed and length alone.
class SeededDraws final : public MarketDraws {
 public:
  explicit SeededDraws(const Challenge& challenge) : challenge_(challenge) {}
  int draw(int day, int slot, Stream stream) const override {
    return challengeDraw(challenge_, day, slot, stream);
  }

 private:
  Challenge challenge_;
};

// The roll (1 to 100) that moves the company in `slot` when `day` ends.
inline int challengeRoll(const Challenge& challenge, int day, int slot) {
  return challengeDraw(challenge, day, slot, Stream::kRoll);
}

// The seed of the daily challenge of `date`, drawn from the date under a tag
// of its own. A daily's market is drawn in the daily family, so the seed typed
// as a practice plays another market.
std::uint32_t dailySeed(const Date& date);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_CHALLENGEMARKET_H_
