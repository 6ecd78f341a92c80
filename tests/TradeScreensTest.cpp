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
    text += "(" + std::to_string(slot + 1) + ") Company Name:" + stock.getName() +
            ", Stock Price:" + shown(prices[slot]) +
            ", Available stocks:" + shown(stock.getTotalstock() - holdings[slot]) +
            ", Stock owned by the player:" + shown(holdings[slot]) + "\n";
  }
  return text;
}

TEST_F(TradeScreensTest, BuyingTenOfTheFirstStockMovesTheWholeMarket) {
  const std::string output = play("1\n2\n1\n10\n6\n");
  ExpectedMarket expected(kSeed);
  expected.fromSecondStock();
  const std::string listing = choices(game, 100000, expected.price);
  EXPECT_NE(listing.find("(1) Company Name:Witchcraft Company inc., Stock Price:999, "
                         "Available stocks:121120, Stock owned by the player:0\n"),
            std::string::npos);
  EXPECT_EQ(output, std::string(kTitle) + menu(1) + "Buy Stock \n" + listing +
                        "Select the Stock:\nSelected stock is Witchcraft Company inc.\n"
                        "Set the trade amount:\nTransition was succeed\n" +
                        menu(1) + "Saved.\n");
  EXPECT_EQ(game.player.getCash(), 100000 - 10 * 999);
  EXPECT_EQ(game.stocks[0]->getOwned(), 10);
  EXPECT_EQ(game.stocks[0]->getChange(), 10);
  expected.wholeMarket();
  expectMarket(game, expected);
}

TEST_F(TradeScreensTest, ARefusedPurchaseStillMovesTheWholeMarket) {
  game.stocks[5]->setOwned(3);
  const std::string output = play("1\n2\n6\n1000\n6\n");
  EXPECT_NE(output.find("Select the Stock:\nSelected stock is The Japanese Car inc.\n"
                        "Set the trade amount:\ninsufficient cash\n" +
                        menu(1)),
            std::string::npos);
  EXPECT_EQ(game.player.getCash(), 100000);
  EXPECT_EQ(game.stocks[5]->getOwned(), 3);
  EXPECT_EQ(game.stocks[5]->getChange(), -1 - 3);
  ExpectedMarket expected(kSeed);
  expected.fromSecondStock();
  expected.wholeMarket();
  expectMarket(game, expected);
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

TEST_F(TradeScreensTest, SellingTheWholeHoldingMovesNoPrice) {
  game.stocks[3]->setOwned(10);
  const std::string output = play("1\n3\n4\n10\n5\n6\n");
  ExpectedMarket expected(kSeed);
  expected.fromSecondStock();
  std::array<double, 23> holdings{};
  holdings[3] = 10;
  const std::string listing = choices(game, 100000, expected.price, holdings);
  EXPECT_NE(
      output.find("\n Sell Stock \n" + listing +
                  "Select the Stock:Selected  stock  is Space Water inc.\n"
                  "Set the trade amount:\nTransition was succeed\n" +
                  menu(1) + "\nPlayer's Portfolio\n\nPlayer currently does not own any stock.\n"),
      std::string::npos);
  EXPECT_EQ(game.stocks[3]->getOwned(), 0);
  EXPECT_EQ(game.stocks[3]->getChange(), -10);
  EXPECT_EQ(game.player.getCash(), 100000 + 10 * expected.price[3]);
  expectMarket(game, expected);
}

TEST_F(TradeScreensTest, SellingMoreThanHeldIsRefused) {
  game.stocks[0]->setOwned(2);
  const std::string output = play("1\n3\n1\n2.5\n6\n");
  EXPECT_NE(output.find("Set the trade amount:\ninsufficient stock\n" + menu(1)),
            std::string::npos);
  EXPECT_EQ(game.stocks[0]->getOwned(), 2);
  EXPECT_EQ(game.stocks[0]->getChange(), -1 - 2);
  EXPECT_EQ(game.player.getCash(), 100000);
}

TEST_F(TradeScreensTest, AmountsAreTradedAsTyped) {
  const struct {
    const char* amount;
    double holding, cash;
  } cases[] = {
      {"2.5", 2.5, 100000 - 2.5 * 999},
      // A purchase of nothing is still a purchase: it moves the whole market.
      {"0", 0, 100000},
      {"-0", 0, 100000},
      {"1e2", 100, 100000 - 100 * 999},
  };
  for (const auto& c : cases) {
    std::ostringstream output;
    Game fresh = anotherGame(output);
    std::srand(kSeed);
    std::istringstream in(std::string("1\n2\n1\n") + c.amount + "\n6\n");
    tradevane::play(fresh, in, output);
    EXPECT_NE(output.str().find("Set the trade amount:\nTransition was succeed\n"),
              std::string::npos)
        << c.amount;
    EXPECT_EQ(fresh.stocks[0]->getOwned(), c.holding) << c.amount;
    EXPECT_EQ(fresh.player.getCash(), c.cash) << c.amount;
    EXPECT_EQ(fresh.stocks[0]->getChange(), c.holding) << c.amount;
    ExpectedMarket expected(kSeed);
    expected.fromSecondStock();
    expected.wholeMarket();
    expectMarket(fresh, expected);
  }
}

TEST_F(TradeScreensTest, ANumberAndAnAmountOnOneLineAreTakenWithoutWaiting) {
  const std::string output = play("1\n2\n4 10\n6\n");
  EXPECT_NE(output.find("Select the Stock:\nSelected stock is Space Water inc.\n"
                        "Set the trade amount:\nTransition was succeed\n"),
            std::string::npos);
  EXPECT_EQ(game.stocks[3]->getOwned(), 10);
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
