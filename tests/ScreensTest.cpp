// Whole sessions through the menu, the market screens and the price passes.

#include <gtest/gtest.h>

#include <string>

#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using ScreensTest = SessionTest;

const std::string kNewGame = std::string(kTitle) + menu(1);

TEST_F(ScreensTest, SessionsShowExactlyTheirScreens) {
  const struct {
    const char* what;
    std::string input, output;
  } cases[] = {
      {"New Game, then Save&Exit", "1\n6\n", kNewGame + "Saved.\n"},
      // Continue Game with no save file goes on as a new game.
      {"start-up passes over other keys and blank lines", "x\n\n \t\n3 2\n6\n",
       std::string(kTitle) + "No saveData found Starting a New Game\n" + menu(1) + "Saved.\n"},
      {"unknown menu keys show the menu again", "1\n7\n0\na\n\n6\n",
       kNewGame + menu(1) + menu(1) + menu(1) + "Saved.\n"},
      {"the portfolio of a new game", "15\n6\n",
       kNewGame +
           "\nPlayer's Portfolio\n\nPlayer currently does not own any stock.\n"
           "Current Balance is 100000\n\n" +
           menu(1) + "Saved.\n"},
      {"each day advance counts the day", "1\n4\n4\n4\n6\n",
       kNewGame + "\nMove to the next day\n" + menu(2) + "\nMove to the next day\n" + menu(3) +
           "\nMove to the next day\n" + menu(4) + "Saved.\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(game.saveFile);
    std::ostringstream output;
    Game fresh = anotherGame(output);
    std::istringstream in(c.input);
    EXPECT_EQ(tradevane::play(fresh, in, output), 0) << c.what;
    EXPECT_EQ(output.str(), c.output) << c.what;
  }
}

TEST_F(ScreensTest, OpeningUpdateMovesEveryStockButTheFirst) {
  const std::string output = play("1\n1\nq\n6\n");
  ExpectedMarket expected(kSeed);
  expected.fromSecondStock();
  expectMarket(game, expected);

  std::string list = " ----------Stock List---------- \n";
  for (int slot = 0; slot < 23; ++slot) {
    const double move = expected.move[slot];
    const OpeningCompany& company = kOpeningMarket[slot];
    list += std::string("Industry Type:\t\t") + company.industry + "\n";
    list += std::string("Company Name:\t\t") + company.name + "\n";
    list += "Stock Value:\t\t" + shown(expected.price[slot]) + "\n";
    list += "Total Stock:\t\t" + shown(company.total) + "\n";
    list += "Share Percentage:\t\t" + shown(100 * company.share) + "%\n";
    list += "Owned Stock by player:\t\t0\n";
    list += "Stock changed from yesterday:\t\t" + std::string(move > 0 ? "+" : "") + shown(move) +
            "%\n";
  }
  list += "\n ----------END of Stock List---------- \nPress any key to go back to the main menu:";
  EXPECT_EQ(output, kNewGame + list + menu(1) + "Saved.\n");
  // The first block as a new game shows it.
  EXPECT_NE(output.find("Industry Type:\t\tBeverage\nCompany Name:\t\tWitchcraft Company inc.\n"
                        "Stock Value:\t\t999\nTotal Stock:\t\t121120\nShare Percentage:\t\t1%\n"
                        "Owned Stock by player:\t\t0\nStock changed from yesterday:\t\t0%\n"),
            std::string::npos);
}

TEST_F(ScreensTest, StockListShowsSignsPercentagesAndLargeNumbers) {
  Stock& first = *game.stocks[0];
  first.setShare(0.001);
  first.setValue(2.5e6);
  first.setTotalstock(1000000);
  first.setOwned(0.5);
  first.setDay_changePer(5);
  Stock& last = *game.stocks[22];
  const std::string output = play("1\n1\n6\n");  // "6" at the return prompt does not end the game
  EXPECT_NE(output.find("Stock Value:\t\t2.5e+06\nTotal Stock:\t\t1e+06\n"
                        "Share Percentage:\t\t0.1%\nOwned Stock by player:\t\t0.5\n"
                        "Stock changed from yesterday:\t\t+5%\n"),
            std::string::npos);
  const double move = last.getDay_changePer();
  EXPECT_NE(output.find("Stock changed from yesterday:\t\t" + std::string(move > 0 ? "+" : "") +
                        shown(move) + "%\n\n ----------END of Stock List"),
            std::string::npos);
  const std::string wentOn = menu(1) + kEndOfInput;
  EXPECT_EQ(output.substr(output.size() - wentOn.size()), wentOn);
}

TEST_F(ScreensTest, ReturnPromptKeyIsDiscardedAndTheRestOfTheLineIsTypedAhead) {
  const std::string output = play("1\n1\nz5\n6\n");
  EXPECT_NE(output.find("Press any key to go back to the main menu:" + menu(1) +
                        "\nPlayer's Portfolio\n"),
            std::string::npos);
}

TEST_F(ScreensTest, PortfolioListsOnlyHoldingsAboveZero) {
  game.stocks[1]->setOwned(0.5);
  game.stocks[2]->setOwned(-3);
  game.stocks[22]->setOwned(7);
  game.player.setCash(-2.5e6);
  const std::string output = play("1\n5\n6\n");
  const Stock& second = *game.stocks[1];
  const Stock& last = *game.stocks[22];
  EXPECT_EQ(output, kNewGame + "\nPlayer's Portfolio\n\n" +
                        "Industry Type:\t\tBeverage\nCompany Name:\t\tBlack Coffee Company inc.\n"
                        "Stock Value:\t\t" +
                        shown(second.getvalue()) +
                        "\nOwned Stock by player:\t\t0.5\n"
                        "Industry Type:\t\tBank\nCompany Name:\t\tBank of Apple\n"
                        "Stock Value:\t\t" +
                        shown(last.getvalue()) +
                        "\nOwned Stock by player:\t\t7\n"
                        "Current Balance is -2.5e+06\n\n" +
                        menu(1) + "Saved.\n");
}

TEST_F(ScreensTest, DayAdvanceMovesStocksTwoToTwentyThree) {
  play("1\n4\n4\n4\n6\n");
  ExpectedMarket expected(kSeed);
  for (int pass = 0; pass < 4; ++pass) expected.fromSecondStock();
  expectMarket(game, expected);
  EXPECT_EQ(game.day, 4);
  EXPECT_EQ(game.stocks[0]->getvalue(), 999);
}

TEST_F(ScreensTest, ARecordedChangeAsLargeAsTheShareCountAddsAHundredPercent) {
  Stock& tea = *game.stocks[2];  // Mr.Green Tea inc., 12131 shares
  tea.setChange(12131);
  play("1\n4\n6\n");
  ExpectedMarket expected(kSeed);
  expected.base[2] = 100;
  expected.fromSecondStock();
  expected.fromSecondStock();
  expectMarket(game, expected);
  EXPECT_GE(tea.getvalue(), 10 * 1.95 * 1.95);
}

TEST_F(ScreensTest, DayStopsAtTheLargestIntInsteadOfOverflowing) {
  game.day = 2147483647;
  EXPECT_NE(play("1\n4\n6\n").find("\nMove to the next day\n" + menu(2147483647) + "Saved.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tradevane::testing
