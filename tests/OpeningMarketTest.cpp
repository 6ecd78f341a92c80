#include "game/OpeningMarket.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "stocks/AutomotiveCompanyStock.h"
#include "stocks/BankStocks.h"
#include "stocks/BeverageCompanyStock.h"
#include "stocks/RealEstateStock.h"
#include "tests/MoveTables.h"

namespace tradevane {
namespace {

TEST(OpeningMarketTest, HoldsTheTwentyThreeCompaniesInSlotOrder) {
  // Each industry's companies are of its kind, which moves them by its table.
  const std::type_info* kinds[] = {&typeid(BeverageCompanyStock), &typeid(AutomotiveCompanyStock),
                                   &typeid(RealEstateStock), &typeid(BankStocks)};
  const Stocks stocks = openingMarket();
  for (int slot = 0; slot < Max; ++slot) {
    const testing::OpeningCompany& company = testing::kOpeningMarket[slot];
    Stock& stock = *stocks[slot];
    SCOPED_TRACE(company.name);
    EXPECT_EQ(typeid(stock), *kinds[testing::industryOfSlot(slot)]);
    EXPECT_EQ(industryOfSlot(slot), testing::industryOfSlot(slot)) << "the news's industry";
    EXPECT_EQ(stock.getIndustry(), company.industry);
    EXPECT_EQ(stock.getName(), company.name);
    EXPECT_EQ(stock.getTotalstock(), company.total);
    EXPECT_EQ(stock.getvalue(), company.price);
    EXPECT_EQ(stock.getShare(), company.share);
    EXPECT_EQ(stock.getOwned(), 0);
    EXPECT_EQ(stock.getDay_changePer(), 0);
    EXPECT_EQ(stock.getChange(), 0);
    EXPECT_EQ(stock.stockChange() - stock.getDay_changePer(), 1.0) << "first base move";
  }
}

}  // namespace
}  // namespace tradevane
