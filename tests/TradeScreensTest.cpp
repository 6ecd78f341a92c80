// Whole sessions through the buying and selling screens.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using TradeScreensTest = SessionTest;

// The balance line and the numbered listing, for the game's names and share
// counts and the given cash, prices and holdings.
std::string choices(const Game& game, double cash, const std::array<double, 23>& prices,
                    const std::array<double, 23>& holdings = {}) {
  std::string text = "Current Balance is " + shown(cash) + "\n\nChoose Stock from the list \n";
  for (int slot = 0; slot < 23; ++slot) {
    const Stock& stock = *game.stocks[slot];
    text += '(';
    text += std::to_string(slot + 1) + ") Company Name:" + stock.getName() +
            ", Stock Price:" + shown(prices[slot]) +
            ", Available stocks:" + shown(stock.getTotalstock() - holdings[slot]) +
            ", Stock owned by the player:" + shown(holdings[slot]) + "\n";
  }
  return text;
}

TEST_F(TradeScreensTest, BothScreensShowTheBalanceAndTheListingBeforeAsking) {
  ExpectedMarket expected(kSeed);
  expected.fromSecondStock();
  std::array<double, 23> holdings{};
  holdings[3] = 10;
  const struct {
    const char* what;
    double spaceWaterHeld;
    std::string input, output;
  } cases[] = {
      {"buying ten of the first stock", 0, "1\n2\n1\n10\n6\n",
       "Buy Stock \n" + choices(game, 100000, expected.price) +
           "Select the Stock:\nSelected stock is Witchcraft Company inc.\n"
           "Set the trade amount:\nTransition was succeed\n"},
      {"selling a holding of ten", 10, "1\n3\n4\n10\n6\n",
       "\n Sell Stock \n" + choices(game, 100000, expected.price, holdings) +
           "Select the Stock:Selected  stock  is Space Water inc.\n"
           "Set the trade amount:\nTransition was succeed\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream output;
    Game fresh = anotherGame(output);
    fresh.stocks[3]->setOwned(c.spaceWaterHeld);
    std::srand(kSeed);
    std::istringstream in(c.input);
    tradevane::play(fresh, in, output);
    EXPECT_EQ(output.str(), std::string(kTitle) + menu(1) + c.output + menu(1) + "Saved.\n")
        << c.what;
    // The listing's first line, as the player reads it.
    EXPECT_NE(output.str().find("(1) Company Name:Witchcraft Company inc., Stock Price:999, "
                                "Available stocks:121120, Stock owned by the player:0\n"),
              std::string::npos)
        << c.what;
  }
}

TEST_F(TradeScreensTest, EachTradeChangesTheCashTheHoldingAndTheMarketAsTheRulesSay) {
  const struct {
    const char* what;
    int slot;
    double heldBefore;
    std::string typed;  // after New Game
    std::string shown;  // what the screen says of the trade
    bool buying, accepted;
    double amount;
  } cases[] = {
      {"ten of the first stock", 0, 0, "2\n1\n10\n",
       "Select the Stock:\nSelected stock is Witchcraft Company inc.\n"
       "Set the trade amount:\nTransition was succeed\n",
       true, true, 10},
      {"a fraction", 0, 0, "2\n1\n2.5\n", "Set the trade amount:\nTransition was succeed\n", true,
       true, 2.5},
      // A purchase of nothing is still a purchase: it moves the whole market.
      {"nothing", 0, 0, "2\n1\n0\n", "Set the trade amount:\nTransition was succeed\n", true, true,
       0},
      {"minus nothing", 0, 0, "2\n1\n-0\n", "Set the trade amount:\nTransition was succeed\n", true,
       true, 0},
      {"an exponent", 0, 0, "2\n1\n1e2\n", "Set the trade amount:\nTransition was succeed\n", true,
       true, 100},
      {"a number and an amount on one line", 3, 0, "2\n4 10\n",
       "Select the Stock:\nSelected stock is Space Water inc.\n"
       "Set the trade amount:\nTransition was succeed\n",
       true, true, 10},
      // A refused purchase still moves the whole market.
      {"more than the cash", 5, 3, "2\n6\n1000\n",
       "Select the Stock:\nSelected stock is The Japanese Car inc.\n"
       "Set the trade amount:\ninsufficient cash\n",
       true, false, 1000},
      {"the whole holding", 3, 10, "3\n4\n10\n",
       "Select the Stock:Selected  stock  is Space Water inc.\n"
       "Set the trade amount:\nTransition was succeed\n",
       false, true, 10},
      {"more than held", 0, 2, "3\n1\n2.5\n", "Set the trade amount:\ninsufficient stock\n", false,
       false, 2.5},
  };
  for (const auto& c : cases) {
    std::ostringstream output;
    Game fresh = anotherGame(output);
    fresh.stocks[c.slot]->setOwned(c.heldBefore);
    std::srand(kSeed);
    std::istringstream in("1\n" + c.typed + "6\n");
    tradevane::play(fresh, in, output);
    EXPECT_NE(output.str().find(c.shown + menu(1) + "Saved.\n"), std::string::npos) << c.what;

    ExpectedMarket expected(kSeed);
    expected.fromSecondStock();
    const double price = expected.price[c.slot];  // a trade is at the listed price
    if (c.buying) expected.wholeMarket();
    expectMarket(fresh, expected);
    const double sign = c.buying ? 1 : -1;
    const Stock& traded = *fresh.stocks[c.slot];
    // A refused trade leaves a change of -1 less the holding.
    EXPECT_EQ(traded.getChange(), c.accepted ? sign * c.amount : -1 - c.heldBefore) << c.what;
    EXPECT_EQ(traded.getOwned(), c.accepted ? c.heldBefore + sign * c.amount : c.heldBefore)
        << c.what;
    EXPECT_EQ(fresh.player.getCash(), c.accepted ? 100000 - sign * c.amount * price : 100000)
        << c.what;
  }
}

TEST_F(TradeScreensTest, TheNewChangeFirstWeighsOnTheRollAfterThePurchase) {
  game.player.setCash(1e12);
  // Buys all 12131 shares of Mr.Green Tea inc., then ends the day.
  play("1\n2\n3\n12131\n4\n6\n");
  EXPECT_EQ(game.stocks[2]->getChange(), 12131);
  ExpectedMarket expected(kSeed);
  expected.fromSecondStock();
  expected.wholeMarket();
  expected.base[2] = 100;
  expected.fromSecondStock();
  expectMarket(game, expected);
}

TEST_F(TradeScreensTest, BadInputTradesNothingMovesNothingAndDiscardsItsLine) {
  struct Case {
    std::string typed;  // after the menu key
    std::string buyingTail, sellingTail;
  };
  std::vector<Case> cases;
  // The 5 on each bad line is discarded, so the portfolio never opens.
  for (const char* number : {"abc", "0", "24", "-3", "99999999999", "+", "."})
    cases.push_back({std::string(number) + " 5\n",
                     "Select the Stock:\nInvalid stock number, choose 1 to 23\n",
                     "Select the Stock:Invalid stock number, choose 1 to 23\n"});
  // A negative amount would buy on credit or sell into cash.
  for (const char* amount : {"abc", "-", "1e999", "-1e999", ".", "e5", "-4", "-0.5", "-1e-300"}) {
    const std::string tail = "Set the trade amount:\nInvalid trade amount\n";
    cases.push_back({"7\n" + std::string(amount) + " 5\n", tail, tail});
  }
  for (const Case& c : cases) {
    for (const bool buying : {true, false}) {
      const std::string what = (buying ? "buying " : "selling ") + c.typed;
      Game fresh = anotherGame(out);
      std::ostringstream output;
      std::srand(kSeed);
      std::istringstream in(std::string("1\n") + (buying ? "2\n" : "3\n") + c.typed + "6\n");
      tradevane::play(fresh, in, output);
      const std::string expected = (buying ? c.buyingTail : c.sellingTail) + menu(1) + "Saved.\n";
      const std::string text = output.str();
      ASSERT_GE(text.size(), expected.size()) << what;
      EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << what;
      ExpectedMarket market(kSeed);
      market.fromSecondStock();
      for (int slot = 0; slot < 23; ++slot) {
        EXPECT_EQ(fresh.stocks[slot]->getvalue(), market.price[slot]) << what;
        EXPECT_EQ(fresh.stocks[slot]->getChange(), 0) << what;
        EXPECT_EQ(fresh.stocks[slot]->getOwned(), 0) << what;
      }
      EXPECT_EQ(fresh.player.getCash(), 100000) << what;
    }
  }
}

TEST_F(TradeScreensTest, EndOfInputAtAnyPromptEndsWithoutSaving) {
  const struct {
    const char* input;
    const char* lastPrompt;
  } cases[] = {
      {"", "(2)Continue Game\n"},
      {"x \n\n", "(2)Continue Game\n"},
      {"1", "Select from the options:"},
      {"1\n1\n", "Press any key to go back to the main menu:"},
      {"1\n2\n  \n", "Select the Stock:"},
      {"1\n2\n1", "Set the trade amount:"},
      {"1\n3\n1\n", "Set the trade amount:"},
      {"1\n2\n1\n5", "Select from the options:"},
      {"1\n2\nabc", "Select from the options:"},
      {"1\n2\n1\n1e999", "Select from the options:"},
  };
  for (const auto& c : cases) {
    Game fresh = anotherGame(out);
    std::ostringstream output;
    std::istringstream in(c.input);
    EXPECT_EQ(tradevane::play(fresh, in, output), 0);
    const std::string text = output.str();
    const std::string ending = std::string(c.lastPrompt) + kEndOfInput;
    ASSERT_GE(text.size(), ending.size()) << c.input;
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << c.input;
    EXPECT_FALSE(std::filesystem::exists(fresh.saveFile)) << c.input;
  }
}

TEST_F(TradeScreensTest, ABrokenInputStreamEndsLikeTheEndOfInput) {
  std::istringstream in("1\n6\n");
  in.setstate(std::ios::badbit);
  EXPECT_EQ(tradevane::play(game, in, out), 0);
  EXPECT_EQ(out.str(), std::string(kTitle) + kEndOfInput);
}

}  // namespace
}  // namespace tradevane::testing
