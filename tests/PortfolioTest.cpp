/*
 * Checks an account's buying and selling against a table of worked cases. Each row gets a fresh
 * account that writes to its own string stream, makes one trade, and is compared by the returned
 * holding, the cash left and the line printed. A refused trade returns -1 and leaves the cash as
 * it was. The holding lives outside the account: the caller passes it in and gets the new one
 * back.
 */
#include "portfolio/Portfolio.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

enum Trade { kBuy, kSell };

struct Case {
  const char* what;
  Trade trade;
  // Shares to trade, price of one share, and shares held before: buying 10 at 999 costs 9990, so
  // 100000 leaves 90010.
  double cash, input, value, ownval;
  double result, cashAfter;
  const char* line;
};

// A result of -1 does not prove a refusal: buying -1 with none held also gives -1, and just the
// printed line tells them apart. Negative amounts run the trade backwards, so selling -2 at 50
// takes 100 from a cash of 10.
const Case kCases[] = {
    {"buy within the cash", kBuy, 100000, 10, 999, 0, 10, 90010, "Transition was succeed\n"},
    {"buy the whole balance", kBuy, 9990, 10, 999, 5, 15, 0, "Transition was succeed\n"},
    {"buy a cent too much", kBuy, 9989.99, 10, 999, 5, -1, 9989.99, "insufficient cash\n"},
    {"buy nothing", kBuy, 0, 0, 999, 4, 4, 0, "Transition was succeed\n"},
    {"buy nothing with debt", kBuy, -1, 0, 999, 4, -1, -1, "insufficient cash\n"},
    {"buy a fraction", kBuy, 100, 2.5, 10, 0, 2.5, 75, "Transition was succeed\n"},
    {"buy a negative amount", kBuy, 0, -3, 10, 1, -2, 30, "Transition was succeed\n"},
    {"buy back to exactly -1", kBuy, 0, -1, 10, 0, -1, 10, "Transition was succeed\n"},
    {"sell part", kSell, 100, 4, 50, 10, 6, 300, "Transition was succeed\n"},
    {"sell the whole holding", kSell, 100, 10, 50, 10, 0, 600, "Transition was succeed\n"},
    {"sell more than held", kSell, 100, 11, 50, 10, -1, 100, "insufficient stock\n"},
    {"sell more than held for nothing", kSell, 100, 1, 0, 0, -1, 100, "insufficient stock\n"},
    {"sell nothing", kSell, 100, 0, 50, 0, 0, 100, "Transition was succeed\n"},
    {"sell a negative amount", kSell, 10, -2, 50, 0, 2, -90, "Transition was succeed\n"},
};

TEST(PortfolioTest, TradesFollowTheirTwoRules) {
  for (const Case& c : kCases) {
    std::ostringstream out;
    Portfolio account(c.cash, out);
    const double result = c.trade == kBuy ? account.buyStock(c.input, c.value, c.ownval)
                                          : account.sellStock(c.input, c.value, c.ownval);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(account.getCash(), c.cashAfter) << c.what;
    EXPECT_EQ(out.str(), c.line) << c.what;
  }
}

// A loaded game sets its cash, whatever it is; the next trade is judged by it.
TEST(PortfolioTest, TheCashSetIsWhatTheNextTradeIsJudgedBy) {
  std::ostringstream out;
  Portfolio account(100000, out);
  account.setCash(-2.5e6);
  EXPECT_EQ(account.buyStock(1, 1, 0), -1) << "below zero buys nothing";
  EXPECT_EQ(account.sellStock(1, 1, 1), 0);
  // The refused purchase took nothing, and the sale adds its 1 even to a cash below zero.
  EXPECT_EQ(account.getCash(), -2.5e6 + 1);
  EXPECT_EQ(out.str(), "insufficient cash\nTransition was succeed\n");
}

TEST(PortfolioTest, OutcomeLinesGoToStandardOutputByDefault) {
  Portfolio account(10);
  ::testing::internal::CaptureStdout();
  account.buyStock(1, 20, 0);
  account.sellStock(1, 20, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "insufficient cash\nTransition was succeed\n");
}

}  // namespace
