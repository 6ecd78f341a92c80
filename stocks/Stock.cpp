/*
 * Holds a company's data and works out its daily move in percent. A roll from 1 to 100 selects an
 * entry of an industry's table, and a base move drawn from the last trade's size is added. The
 * generator and its optional fixed seed are shared by all stocks.
 */
#include "stocks/Stock.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <utility>

namespace {

// Truncates toward zero; a value beyond the range of an int is held at its
// nearest end, so the conversion is always defined.
int toShareCount(double total) {
  // Comes first because NaN fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(total)) return 0;
  if (total <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (total >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(total);
}

// Upper bound of each range of rolls, in the order of a MoveTable.
constexpr std::array<int, 11> kRangeTops = {10, 20, 40, 60, 65, 70, 72, 75, 85, 95, 100};

// The range of a MoveTable that `roll` falls in.
std::size_t rangeOf(int roll) {
  // A roll of 21 passes the tops 10 and 20 and stops at 40, giving index 2. Rolls above 100 stay
  // in the last range.
  std::size_t range = 0;
  while (range + 1 < kRangeTops.size() && roll > kRangeTops[range]) ++range;
  return range;
}

}  // namespace

Stock::Stock(std::string in, std::string na, double own, double total, double dc, double val,
             double sha)
    : industry(std::move(in)),
      name(std::move(na)),
      owned(own),
      day_changePer(dc),
      totalStock(toShareCount(total)),
      value(val),
      change(0),
      share(sha) {}

double Stock::stockChange() { return baseMove(); }

double Stock::baseMove() const {
  double stockowened = change / static_cast<double>(totalStock);
  // With 1000 shares, a change of 500 gives 0.5, which becomes 0.01 and so 1 percent; 2500 gives
  // 250 percent. NaN fails the test and passes through.
  if (1.0 > stockowened) stockowened = 0.01;
  return 100 * stockowened;
}

void Stock::display_stock() const { std::cout << "show stock price"; }

double Stock::rollDailyMove(const MoveTable& moves) {
  return moveFor(std::rand() % 100 + 1, moves);
}

double Stock::moveForRoll(int roll) { return moveFor(roll, moveTable()); }

// Reads the table directly instead of calling moveFor, which would overwrite day_changePer.
double Stock::moveIfRolled(int roll) const { return moveTable()[rangeOf(roll)] + baseMove(); }

const Stock::MoveTable& Stock::moveTable() const {
  static constexpr MoveTable kNoMoves{};
  return kNoMoves;
}

double Stock::moveFor(int roll, const MoveTable& moves) {
  // Only the table move is stored: with -15 and a base move of 1, day_changePer is -15 and -14 is
  // returned.
  setDay_changePer(moves[rangeOf(roll)]);
  return getDay_changePer() + baseMove();
}

namespace {
std::optional<unsigned> fixedSeed;
}  // namespace

// Takes effect at the next reseed; the running sequence is not touched.
void Stock::fixSeed(std::optional<unsigned> seed) { fixedSeed = seed; }

void Stock::reseed() {
  // Restarts the program-wide rand() sequence, so under a fixed seed each call rewinds it to the
  // same start.
  std::srand(fixedSeed ? *fixedSeed : static_cast<unsigned>(std::time(nullptr)));
}

std::string Stock::getIndustry() const { return industry; }
std::string Stock::getName() const { return name; }
double Stock::getOwned() const { return owned; }
double Stock::getvalue() const { return value; }
double Stock::getDay_changePer() const { return day_changePer; }
double Stock::getTotalstock() const { return totalStock; }
void Stock::setTotalstock(int total) { totalStock = total; }
void Stock::setIndustry(std::string in) { industry = std::move(in); }
void Stock::setName(std::string na) { name = std::move(na); }
void Stock::setOwned(double own) { owned = own; }
void Stock::setValue(double val) { value = val; }
void Stock::setDay_changePer(double dc) { day_changePer = dc; }
void Stock::setChange(double change) { this->change = change; }
double Stock::getChange() const { return change; }
void Stock::setShare(double share) { this->share = share; }
double Stock::getShare() const { return share; }
