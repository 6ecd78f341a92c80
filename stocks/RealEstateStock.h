#ifndef TRADEVANE_STOCKS_REALESTATESTOCK_H_
#define TRADEVANE_STOCKS_REALESTATESTOCK_H_

#include <string>

#include "stocks/Stock.h"

// A company of the RealEstate industry: its two most common pairs rise more than
// they fall (5 against -2, 2 against -1).
class RealEstateStock : public Stock {
 public:
  // The share count comes before the holding here, the reverse of Stock's
  // constructor; each value still reaches the field of its own meaning. Reseeds
  // the C library generator (from the clock, or the fixed seed) once the Stock
  // part is built.
  RealEstateStock(std::string ind, std::string name, double total, double own, double day_c,
                  double val, double share);

  // Rolls this industry's daily move, leaves the table move in day_changePer
  // and returns it plus the base move.
  double stockChange() override;

 protected:
  const MoveTable& moveTable() const override;
};

#endif  // TRADEVANE_STOCKS_REALESTATESTOCK_H_
