/*
 * Turns a constant table of companies into the market's stock objects. openingMarket walks the
 * table from slot 0, create picks the concrete class from each row's kind, and make hands the
 * row's figures to that class's constructor. A row's position is its slot, and the price history
 * is stored by slot too, so moving a row would attach saved price lines to a different company.
 */
#include "game/OpeningMarket.h"

#include "stocks/AutomotiveCompanyStock.h"
#include "stocks/BankStocks.h"
#include "stocks/BeverageCompanyStock.h"
#include "stocks/RealEstateStock.h"

namespace tradevane {
namespace {

enum class Kind { Beverage, Automotive, RealEstate, Bank };

// kind alone chooses the class, while industry is just text passed to the constructor, so a new
// row has to set both to match.
struct Listing {
  Kind kind;
  const char* industry;
  const char* name;
  double total;
  double price;
  double share;
};

// More rows than Max do not compile, but fewer would leave the last slots with null names and zero
// figures, so the two change together.
constexpr std::array<Listing, Max> kListings = {{
    {Kind::Beverage, "Beverage", "Witchcraft Company inc.", 121120, 999, 0.01},
    {Kind::Beverage, "Beverage", "Black Coffee Company inc.", 421420, 1000, 0},
    {Kind::Beverage, "Beverage", "Mr.Green Tea inc.", 12131, 10, 0},
    {Kind::Beverage, "Beverage", "Space Water inc.", 34532, 190, 0.01},
    {Kind::Beverage, "Beverage", "Secret Drinks Company inc.", 150320, 230, 0},
    {Kind::Automotive, "Automotive", "The Japanese Car inc.", 50000, 12200, 0.1},
    {Kind::Automotive, "Automotive", "American truck inc.", 59000, 2200, 0.01},
    {Kind::Automotive, "Automotive", "Super fast cars inc.", 152121, 122, 0.01},
    {Kind::Automotive, "Automotive", "Future cars inc.", 364630, 623330, 0},
    {Kind::Automotive, "Automotive", "Russian Tank inc.", 52411, 12200, 0.001},
    {Kind::Automotive, "Automotive", "Classic Cars Only inc.", 530400, 1324, 0.2},
    {Kind::RealEstate, "RealEstate", "LA Real-Estate", 11200, 150, 0.001},
    {Kind::RealEstate, "RealEstate", "South Park Real-Estate", 12400, 1120, 0.002},
    {Kind::RealEstate, "RealEstate", "SF Real-Estate", 112300, 150, 0.101},
    {Kind::RealEstate, "RealEstate", "Space Real-Estate", 12130, 112220, 2.3},
    {Kind::RealEstate, "RealEstate", "NYC Real-Estate", 121321, 1230, 0.21},
    {Kind::RealEstate, "RealEstate", "Hood Real-Estate", 100000, 150, 0.31},
    {Kind::Bank, "Bank", "Bank of America", 1300, 1320, 0.0231},
    {Kind::Bank, "Bank", "Bank of Japan", 123420, 11240, 0.0563},
    {Kind::Bank, "Bank", "Bank of Singapore", 11230, 132, 0.01324},
    {Kind::Bank, "Bank", "Bank of Mars", 12130, 112220, 0.143},
    {Kind::Bank, "Bank", "Bank of China", 121213, 1132, 0.231},
    {Kind::Bank, "Bank", "Bank of Apple", 121312, 2340, 0.01},
}};

// The shares held and the move go between total and price, so the constructor's order differs from
// the field order of Listing.
template <class IndustryKind>
std::unique_ptr<Stock> make(const Listing& l) {
  constexpr double kHolding = 0;
  constexpr double kMove = 0;
  return std::make_unique<IndustryKind>(l.industry, l.name, l.total, kHolding, kMove, l.price,
                                        l.share);
}

std::unique_ptr<Stock> create(const Listing& l) {
  switch (l.kind) {
    case Kind::Beverage:
      return make<BeverageCompanyStock>(l);
    case Kind::Automotive:
      return make<AutomotiveCompanyStock>(l);
    case Kind::RealEstate:
      return make<RealEstateStock>(l);
    case Kind::Bank:
      // Leaves the switch rather than returning here, so that the function ends in a return
      // whatever the kind.
      break;
  }
  return make<BankStocks>(l);
}

}  // namespace

Stocks openingMarket() {
  Stocks stocks;
  for (std::size_t slot = 0; slot < stocks.size(); ++slot) stocks[slot] = create(kListings[slot]);
  return stocks;
}

}  // namespace tradevane
