#include "game/ChallengeMarket.h"

#include <cstdint>
#include <limits>

namespace tradevane {
namespace {

// splitmix64: the golden-ratio step, then its output function.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

int challengeDraw(const Challenge& challenge, int day, int slot, Stream stream) {
  std::uint64_t market =
      mix(std::uint64_t{challenge.seed} << 32 | static_cast<std::uint32_t>(challenge.days));
  // A daily's markets are a family apart from the practices'.
  constexpr std::uint64_t kDailyFamily = 0x4441494C59ULL;  // "DAILY"
  if (challenge.daily) market = mix(market ^ kDailyFamily);
  // The roll's stream is number 0, so its keys are the day and the slot alone.
  const std::uint64_t key = mix(market ^ (std::uint64_t{static_cast<std::uint8_t>(stream)} << 40 |
                                          std::uint64_t{static_cast<std::uint32_t>(day)} << 8 |
                                          static_cast<std::uint8_t>(slot)));
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kFair = kMax - kMax % 100;  // draws below it divide evenly by 100
  for (std::uint64_t counter = 0;; ++counter) {
    const std::uint64_t draw = mix(key + counter);
    if (draw < kFair) return static_cast<int>(draw % 100) + 1;
  }
}

std::uint32_t dailySeed(const Date& date) {
  // "daily2": dailies played before their markets had a family of their own
  // were drawn from seeds under "daily", and their scores stay apart.
  constexpr std::uint64_t kDailyTag = 0x6461696C7932ULL;
  return static_cast<std::uint32_t>(
      mix(kDailyTag << 24 ^ static_cast<std::uint64_t>(dayNumber(date))) >> 32);
}

}  // namespace tradevane
