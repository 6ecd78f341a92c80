/*
 * Checks the four industry kinds of Stock against the expected moves from tests/MoveTables.h,
 * through one table of factories so that the same checks run over each kind. Most tests build a
 * stock, seed the C generator and then call stockChange, whose result is the table's move plus a
 * base move. That order matters: constructing a stock reseeds the shared generator, so a seed set
 * earlier would be lost.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "stocks/AutomotiveCompanyStock.h"
#include "stocks/BankStocks.h"
#include "stocks/BeverageCompanyStock.h"
#include "stocks/RealEstateStock.h"
#include "tests/MoveTables.h"

namespace tradevane::testing {
namespace {

using Factory = std::function<std::unique_ptr<Stock>(double total, double own)>;

// Hides the concrete type behind Stock; the share count and the holding are the constructor
// arguments that tests vary.
template <class Kind>
Factory factory() {
  return [](double total, double own) {
    return std::make_unique<Kind>("text", "Company", total, own, 0, 100, 0.01);
  };
}

// Rows must stand in the order of Industry's values, since a test picks one with
// kKinds[kAutomotive].
const struct {
  const char* name;
  Industry industry;
  Factory make;
} kKinds[] = {
    {"Beverage", kBeverage, factory<BeverageCompanyStock>()},
    {"Automotive", kAutomotive, factory<AutomotiveCompanyStock>()},
    {"RealEstate", kRealEstate, factory<RealEstateStock>()},
    {"Bank", kBank, factory<BankStocks>()},
};

TEST(IndustryKindsTest, EveryRollGivesItsTableMovePlusTheBaseMove) {
  for (const auto& kind : kKinds) {
    const std::unique_ptr<Stock> stock = kind.make(1000, 0);
    for (int roll = 1; roll <= 100; ++roll) {
      std::srand(seedForRoll(roll));
      const double expected = tableMove(kind.industry, roll);
      EXPECT_EQ(stock->stockChange(), expected + 1.0) << kind.name << " roll " << roll;
      // getDay_changePer gives the table's move alone, without the base move, and is read after
      // stockChange has made the roll.
      EXPECT_EQ(stock->getDay_changePer(), expected) << kind.name << " roll " << roll;
    }
  }
}

TEST(IndustryKindsTest, DailyMovesSpanTheRangesThePlayerIsTold) {
  // With no large trade the base move is 1, so each range is the table's
  // shifted up by one: these are the figures the README gives.
  const struct { double lowest, highest; } ranges[] = {{-4, 6}, {-29, 31}, {-9, 11}, {-4, 6}};
  for (const auto& kind : kKinds) {
    const std::unique_ptr<Stock> stock = kind.make(1000, 0);
    // Start values far outside any expected move, so the first roll replaces both.
    double lowest = 1e9, highest = -1e9;
    for (int roll = 1; roll <= 100; ++roll) {
      std::srand(seedForRoll(roll));
      const double move = stock->stockChange();
      lowest = std::min(lowest, move);
      highest = std::max(highest, move);
    }
    EXPECT_EQ(lowest, ranges[kind.industry].lowest) << kind.name;
    EXPECT_EQ(highest, ranges[kind.industry].highest) << kind.name;
  }
}

TEST(IndustryKindsTest, ALargeRecordedChangeWeighsOnTheMove) {
  const std::unique_ptr<Stock> stock = kKinds[kAutomotive].make(1000, 0);
  stock->setChange(1000);  // base move 100
  std::srand(seedForRoll(73));
  // The base move of 100 plus the table's -30 gives 70; below, 250 plus 30 gives 280.
  EXPECT_EQ(stock->stockChange(), 70.0);
  EXPECT_EQ(stock->getDay_changePer(), -30);

  stock->setChange(2500);  // base move 250
  std::srand(seedForRoll(71));
  EXPECT_EQ(stock->stockChange(), 280.0);
}

// After two moves the next number must be the third of the seed's sequence. A kind that drew twice
// per move would leave the fifth there, and one that drew none the first.
TEST(IndustryKindsTest, EachRollDrawsExactlyOneNumber) {
  for (const auto& kind : kKinds) {
    const std::unique_ptr<Stock> stock = kind.make(1000, 0);
    std::srand(99);
    stock->stockChange();
    stock->stockChange();
    const int third = std::rand();
    std::srand(99);
    std::rand();
    std::rand();
    EXPECT_EQ(std::rand(), third) << kind.name;
  }
}

// 1300 and 7 differ, so exchanged arguments would show up in both getters.
TEST(IndustryKindsTest, ShareCountComesBeforeTheHoldingWithoutSwappingFields) {
  for (const auto& kind : kKinds) {
    const std::unique_ptr<Stock> stock = kind.make(1300, 7);
    EXPECT_EQ(stock->getTotalstock(), 1300.0) << kind.name;
    EXPECT_EQ(stock->getOwned(), 7.0) << kind.name;
    EXPECT_EQ(stock->getIndustry(), "text") << kind.name;
    EXPECT_EQ(stock->getChange(), 0) << kind.name;
  }
}

TEST(IndustryKindsTest, ConstructionReseedsTheGeneratorFromTheClock) {
  for (const auto& kind : kKinds) {
    // Retried in the rare case that the clock ticks over in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::srand(12345);
      const std::time_t before = std::time(nullptr);
      kind.make(1000, 0);
      const int drawn = std::rand();
      // An unchanged second before and after means the constructor saw the same time, so seeding
      // with `before` must reproduce the number drawn.
      if (std::time(nullptr) != before) continue;
      std::srand(static_cast<unsigned>(before));
      EXPECT_EQ(std::rand(), drawn) << kind.name;
      break;
    }
  }
}

}  // namespace
}  // namespace tradevane::testing
