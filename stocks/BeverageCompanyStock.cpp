#include "stocks/BeverageCompanyStock.h"

#include <utility>

BeverageCompanyStock::BeverageCompanyStock(std::string ind, std::string name, double total,
                                           double own, double day_c, double val, double share)
    : Stock(std::move(ind), std::move(name), own, total, day_c, val, share) {
  reseed();
}

double BeverageCompanyStock::stockChange() {
  static constexpr MoveTable kMoves = {5, -5, 1, -1, 1, -1, 2, -2, 2, -2, 0};
  return rollDailyMove(kMoves);
}
