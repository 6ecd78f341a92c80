#include "game/OpeningMarket.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "stocks/AutomotiveCompanyStock.h"
#include "stocks/BankStocks.h"
#include "stocks/BeverageCompanyStock.h"
#include "stocks/RealEstateStock.h"

namespace tradevane {
namespace {

struct Row {
  const std::type_info& kind;
  const char* industry;
  const char* name;
  double total;
  double price;
  double share;
};

TEST(OpeningMarketTest, HoldsTheTwentyThreeCompaniesInSlotOrder) {
  const Row rows[Max] = {
      {typeid(BeverageCompanyStock), "Beverage", "Witchcraft Company inc.", 121120, 999, 0.01},
      {typeid(BeverageCompanyStock), "Beverage", "Black Coffee Company inc.", 421420, 1000, 0},
      {typeid(BeverageCompanyStock), "Beverage", "Mr.Green Tea inc.", 12131, 10, 0},
      {typeid(BeverageCompanyStock), "Beverage", "Space Water inc.", 34532, 190, 0.01},
      {typeid(BeverageCompanyStock), "Beverage", "Secret Drinks Company inc.", 150320, 230, 0},
      {typeid(AutomotiveCompanyStock), "Automotive", "The Japanese Car inc.", 50000, 12200, 0.1},
      {typeid(AutomotiveCompanyStock), "Automotive", "American truck inc.", 59000, 2200, 0.01},
      {typeid(AutomotiveCompanyStock), "Automotive", "Super fast cars inc.", 152121, 122, 0.01},
      {typeid(AutomotiveCompanyStock), "Automotive", "Future cars inc.", 364630, 623330, 0},
      {typeid(AutomotiveCompanyStock), "Automotive", "Russian Tank inc.", 52411, 12200, 0.001},
      {typeid(AutomotiveCompanyStock), "Automotive", "Classic Cars Only inc.", 530400, 1324, 0.2},
      {typeid(RealEstateStock), "RealEstate", "LA Real-Estate", 11200, 150, 0.001},
      {typeid(RealEstateStock), "RealEstate", "South Park Real-Estate", 12400, 1120, 0.002},
      {typeid(RealEstateStock), "RealEstate", "SF Real-Estate", 112300, 150, 0.101},
      {typeid(RealEstateStock), "RealEstate", "Space Real-Estate", 12130, 112220, 2.3},
      {typeid(RealEstateStock), "RealEstate", "NYC Real-Estate", 121321, 1230, 0.21},
      {typeid(RealEstateStock), "RealEstate", "Hood Real-Estate", 100000, 150, 0.31},
      {typeid(BankStocks), "Bank", "Bank of America", 1300, 1320, 0.0231},
      {typeid(BankStocks), "Bank", "Bank of Japan", 123420, 11240, 0.0563},
      {typeid(BankStocks), "Bank", "Bank of Singapore", 11230, 132, 0.01324},
      {typeid(BankStocks), "Bank", "Bank of Mars", 12130, 112220, 0.143},
      {typeid(BankStocks), "Bank", "Bank of China", 121213, 1132, 0.231},
      {typeid(BankStocks), "Bank", "Bank of Apple", 121312, 2340, 0.01},
  };
  const Market stocks = openingMarket();
  for (int slot = 0; slot < Max; ++slot) {
    const Row& row = rows[slot];
    Stock& stock = *stocks[slot];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(typeid(stock), row.kind);
    EXPECT_EQ(stock.getIndustry(), row.industry);
    EXPECT_EQ(stock.getName(), row.name);
    EXPECT_EQ(stock.getTotalstock(), row.total);
    EXPECT_EQ(stock.getvalue(), row.price);
    EXPECT_EQ(stock.getShare(), row.share);
    EXPECT_EQ(stock.getOwned(), 0);
    EXPECT_EQ(stock.getDay_changePer(), 0);
    EXPECT_EQ(stock.getChange(), 0);
    EXPECT_EQ(stock.stockChange() - stock.getDay_changePer(), 1.0) << "first base move";
  }
}

}  // namespace
}  // namespace tradevane
