#include "game/Rules.h"

#include <ctime>

namespace tradevane {

unsigned daySeed(std::uint32_t seed, int day) {
  // splitmix64 of the two, so that neighbouring days and seeds roll apart.
  std::uint64_t mixed = (std::uint64_t{seed} << 32) ^ static_cast<std::uint32_t>(day);
  mixed += 0x9E3779B97F4A7C15ULL;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
  mixed ^= mixed >> 31;
  return static_cast<unsigned>(mixed);
}

std::uint32_t todaysSeed() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return static_cast<std::uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 +
                                    local.tm_mday);
}

}  // namespace tradevane
