/*
 * Supplies this industry's daily moves to Stock, which picks one by roll and adds the base move.
 */
#include "stocks/BeverageCompanyStock.h"

#include <utility>

BeverageCompanyStock::BeverageCompanyStock(std::string ind, std::string name, double total,
                                           double own, double day_c, double val, double share)
    : Stock(std::move(ind), std::move(name), own, total, day_c, val, share) {
  reseed();
}

namespace {

// Rolls 21 to 60 give just 1 or -1.
constexpr Stock::MoveTable kMoves = {5, -5, 1, -1, 1, -1, 2, -2, 2, -2, 0};

}  // namespace

double BeverageCompanyStock::stockChange() { return rollDailyMove(kMoves); }

const Stock::MoveTable& BeverageCompanyStock::moveTable() const { return kMoves; }
