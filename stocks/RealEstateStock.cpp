/*
 * Supplies this industry's daily moves to Stock, which picks one by roll and adds the base move.
 */
#include "stocks/RealEstateStock.h"

#include <utility>

RealEstateStock::RealEstateStock(std::string ind, std::string name, double total, double own,
                                 double day_c, double val, double share)
    : Stock(std::move(ind), std::move(name), own, total, day_c, val, share) {
  reseed();
}

namespace {

// Rolls 1-10 give 5, while the equally likely 11-20 give -2.
constexpr Stock::MoveTable kMoves = {5, -2, 2, -1, 10, -10, 6, -6, 2, -2, 0};

}  // namespace

double RealEstateStock::stockChange() { return rollDailyMove(kMoves); }

const Stock::MoveTable& RealEstateStock::moveTable() const { return kMoves; }
