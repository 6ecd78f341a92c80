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

// A company of a new game's market, before the opening update.
struct OpeningCompany {
  const char* industry;
  const char* name;
  double total, price, share;
};

// The new game's market, the one copy the tests keep.
inline constexpr std::array<OpeningCompany, 23> kOpeningMarket = {{
    {"Beverage", "Witchcraft Company inc.", 121120, 999, 0.01},
    {"Beverage", "Black Coffee Company inc.", 421420, 1000, 0},
    {"Beverage", "Mr.Green Tea inc.", 12131, 10, 0},
    {"Beverage", "Space Water inc.", 34532, 190, 0.01},
    {"Beverage", "Secret Drinks Company inc.", 150320, 230, 0},
    {"Automotive", "The Japanese Car inc.", 50000, 12200, 0.1},
    {"Automotive", "American truck inc.", 59000, 2200, 0.01},
    {"Automotive", "Super fast cars inc.", 152121, 122, 0.01},
    {"Automotive", "Future cars inc.", 364630, 623330, 0},
    {"Automotive", "Russian Tank inc.", 52411, 12200, 0.001},
    {"Automotive", "Classic Cars Only inc.", 530400, 1324, 0.2},
    {"RealEstate", "LA Real-Estate", 11200, 150, 0.001},
    {"RealEstate", "South Park Real-Estate", 12400, 1120, 0.002},
    {"RealEstate", "SF Real-Estate", 112300, 150, 0.101},
    {"RealEstate", "Space Real-Estate", 12130, 112220, 2.3},
    {"RealEstate", "NYC Real-Estate", 121321, 1230, 0.21},
    {"RealEstate", "Hood Real-Estate", 100000, 150, 0.31},
    {"Bank", "Bank of America", 1300, 1320, 0.0231},
    {"Bank", "Bank of Japan", 123420, 11240, 0.0563},
    {"Bank", "Bank of Singapore", 11230, 132, 0.01324},
    {"Bank", "Bank of Mars", 12130, 112220, 0.143},
    {"Bank", "Bank of China", 121213, 1132, 0.231},
    {"Bank", "Bank of Apple", 121312, 2340, 0.01},
}};

// Its prices.
inline constexpr std::array<double, 23> kOpeningPrices = [] {
  std::array<double, 23> prices{};
  for (std::size_t slot = 0; slot < prices.size(); ++slot)
    prices[slot] = kOpeningMarket[slot].price;
  return prices;
}();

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
