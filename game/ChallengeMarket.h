#ifndef TRADEVANE_GAME_CHALLENGEMARKET_H_
#define TRADEVANE_GAME_CHALLENGEMARKET_H_

#include "game/Rules.h"

namespace tradevane {

// The rolls of a challenge's market, from a generator of the game's own, so
// that a challenge is the same market on every system, whatever the C
// library's rand() draws.
//
// A roll is a function of the challenge (its seed and its length), the day
// that ends and the company's slot alone: the four make a key, and the key's
// counter-based stream (splitmix64's output function of the key plus a
// counter) gives 64-bit draws; a draw at or above the largest multiple of 100
// that fits is passed over, so that each roll from 1 to 100 is equally likely.
int challengeRoll(const Challenge& challenge, int day, int slot);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_CHALLENGEMARKET_H_
