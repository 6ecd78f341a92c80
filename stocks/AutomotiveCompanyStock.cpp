#include "stocks/AutomotiveCompanyStock.h"

#include <utility>

AutomotiveCompanyStock::AutomotiveCompanyStock(std::string ind, std::string name, double total,
                                               double own, double day_c, double val, double share)
    : Stock(std::move(ind), std::move(name), own, total, day_c, val, share) {
  reseed();
}

double AutomotiveCompanyStock::stockChange() {
  static constexpr MoveTable kMoves = {15, -15, 10, -10, 15, -15, 30, -30, 8, -8, 0};
  return rollDailyMove(kMoves);
}
