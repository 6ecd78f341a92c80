#include "stocks/Stock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Code outside the game builds stocks with these arguments in this order.
TEST(StockTest, EachConstructorArgumentLandsInItsOwnField) {
  Stock stock("Bank", "Bank of Mars", 3.5, 12130, -2, 112220, 0.143);
  EXPECT_EQ(stock.getIndustry(), "Bank");
  EXPECT_EQ(stock.getName(), "Bank of Mars");
  EXPECT_EQ(stock.getOwned(), 3.5);
  EXPECT_EQ(stock.getTotalstock(), 12130.0);
  EXPECT_EQ(stock.getDay_changePer(), -2);
  EXPECT_EQ(stock.getvalue(), 112220);
  EXPECT_EQ(stock.getShare(), 0.143);
  EXPECT_EQ(stock.getChange(), 0);
}

TEST(StockTest, ShareCountIsTruncatedTowardZeroAndHeldToAnInt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double total;
    double expected;
  } cases[] = {
      {121120.0, 121120}, {12.9, 12},       {-3.7, -3}, {0.99, 0},
      {1e12, INT_MAX},    {-1e12, INT_MIN}, {nan, 0},
  };
  for (const auto& c : cases) {
    Stock stock("Beverage", "x", 0, c.total, 0, 1, 0);
    EXPECT_EQ(stock.getTotalstock(), c.expected) << "total " << c.total;
  }
}

TEST(StockTest, BaseMoveJumpsFromOneToOneHundredAtARatioOfOne) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int totalStock;
    double change;
    double expected;
  } cases[] = {
      {400, 0, 1.0},    {400, 200, 1.0}, {400, 399.9, 1.0}, {400, 400, 100.0},   {400, 600, 150.0},
      {400, -400, 1.0}, {0, 5, inf},     {0, -5, 1.0},      {-400, -800, 200.0},
  };
  for (const auto& c : cases) {
    Stock stock("Beverage", "x", 0, 1, 0, 1, 0);
    stock.setTotalstock(c.totalStock);
    stock.setChange(c.change);
    EXPECT_EQ(stock.stockChange(), c.expected)
        << "change " << c.change << " of " << c.totalStock << " shares";
    EXPECT_EQ(stock.getDay_changePer(), 0) << "the base move writes nothing";
  }
}

TEST(StockTest, BaseMoveOfNoChangeAndNoSharesIsNotANumber) {
  Stock stock("Beverage", "x", 0, 0, 0, 1, 0);
  EXPECT_TRUE(std::isnan(stock.stockChange()));
}

TEST(StockTest, DisplayStockWritesItsTextWithoutALineEnd) {
  const Stock stock("Beverage", "x", 0, 1, 0, 1, 0);
  ::testing::internal::CaptureStdout();
  stock.display_stock();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "show stock price");
}

}  // namespace
