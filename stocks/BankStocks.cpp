/*
 * Supplies this industry's small daily moves to Stock, which does the rolling and adds the base
 * move.
 */
#include "stocks/BankStocks.h"

#include <utility>

BankStocks::BankStocks(std::string ind, std::string name, double total, double own, double day_c,
                       double val, double share)
    : Stock(std::move(ind), std::move(name), own, total, day_c, val, share) {
  reseed();
}

namespace {

// A roll of 30 falls in 21-40 and gives 2.
constexpr Stock::MoveTable kMoves = {5, -5, 2, -2, 5, -5, 3, -3, 1, -1, 0};

}  // namespace

double BankStocks::stockChange() { return rollDailyMove(kMoves); }

const Stock::MoveTable& BankStocks::moveTable() const { return kMoves; }
