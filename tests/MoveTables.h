#ifndef TRADEVANE_TESTS_MOVETABLES_H_
#define TRADEVANE_TESTS_MOVETABLES_H_

// The daily move tables as the tests know them, written out independently of
// the game's code, and a way to find a seed for any roll.

#include <array>
#include <cstdlib>
#include <map>

namespace tradevane::testing {

enum Industry { kBeverage, kAutomotive, kRealEstate, kBank };

struct MoveRange {
  int first, last;
  std::array<double, 4> move;  // by Industry
};

inline constexpr std::array<MoveRange, 11> kMoveRanges = {{
    {1, 10, {5, 15, 5, 5}},
    {11, 20, {-5, -15, -2, -5}},
    {21, 40, {1, 10, 2, 2}},
    {41, 60, {-1, -10, -1, -2}},
    {61, 65, {1, 15, 10, 5}},
    {66, 70, {-1, -15, -10, -5}},
    {71, 72, {2, 30, 6, 3}},
    {73, 75, {-2, -30, -6, -3}},
    {76, 85, {2, 8, 2, 1}},
    {86, 95, {-2, -8, -2, -1}},
    {96, 100, {0, 0, 0, 0}},
}};

inline double tableMove(Industry industry, int roll) {
  for (const MoveRange& range : kMoveRanges)
    if (roll >= range.first && roll <= range.last) return range.move[industry];
  std::abort();
}

// The industry of each slot of a new game's market.
inline Industry industryOfSlot(int slot) {
  if (slot < 5) return kBeverage;
  if (slot < 11) return kAutomotive;
  if (slot < 17) return kRealEstate;
  return kBank;
}

// The prices of a new game's market, before the opening update.
inline constexpr std::array<double, 23> kOpeningPrices = {
    999,  1000, 10,     190,  230, 12200, 2200,  122, 623330, 12200, 1324, 150,
    1120, 150,  112220, 1230, 150, 1320,  11240, 132, 112220, 1132,  2340,
};

// The next roll of the C library generator, 1 to 100.
inline int nextRoll() { return std::rand() % 100 + 1; }

// A seed whose first roll is `roll`.
inline unsigned seedForRoll(int roll) {
  static const std::map<int, unsigned> seeds = [] {
    std::map<int, unsigned> found;
    for (unsigned seed = 1; found.size() < 100; ++seed) {
      std::srand(seed);
      found.emplace(nextRoll(), seed);
    }
    return found;
  }();
  return seeds.at(roll);
}

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_MOVETABLES_H_
