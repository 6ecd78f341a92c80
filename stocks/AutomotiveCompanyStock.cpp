/*
 * Gives this industry its table of daily moves, used by stockChange and, through moveTable, by
 * Stock's own roll methods.
 */
#include "stocks/AutomotiveCompanyStock.h"

#include <utility>

AutomotiveCompanyStock::AutomotiveCompanyStock(std::string ind, std::string name, double total,
                                               double own, double day_c, double val, double share)
    : Stock(std::move(ind), std::move(name), own, total, day_c, val, share) {
  reseed();
}

namespace {

// A roll of 68 falls in the sixth range, 66-70, and gives -15.
constexpr Stock::MoveTable kMoves = {15, -15, 10, -10, 15, -15, 30, -30, 8, -8, 0};

}  // namespace

double AutomotiveCompanyStock::stockChange() { return rollDailyMove(kMoves); }

const Stock::MoveTable& AutomotiveCompanyStock::moveTable() const { return kMoves; }
