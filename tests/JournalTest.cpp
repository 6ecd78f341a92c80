// The journal: every trade, the average cost of a holding and the gain of a
// sale, the net worth by day, and all of it through a save.

#include "game/Journal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "game/Days.h"
#include "game/Figures.h"
#include "game/SaveFile.h"
#include "game/Trades.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using JournalTest = SessionTest;

// Walks one holding through its life. The average is weighted by shares: 10 at 100 and 30 at 200
// cost 1000 + 6000 = 7000, and 7000 / 40 = 175. A sale leaves the average alone, selling the last
// share brings it to 0, and the next purchase starts from its own price.
TEST_F(JournalTest, AverageCostAndTheGainOfEachSale) {
  Journal journal;
  const struct {
    const char* what;
    bool buying;
    double shares, price, heldBefore;
    double gain, averageAfter;
  } steps[] = {
      {"buy 10 at 100", true, 10, 100, 0, 0, 100},
      {"buy 30 at 200", true, 30, 200, 10, 0, 175},
      {"sell 20 at 250: 20 x (250 - 175)", false, 20, 250, 40, 1500, 175},
      {"sell the other 20 at 150: 20 x (150 - 175)", false, 20, 150, 20, -500, 0},
      {"buy 4 again at 50: a fresh average", true, 4, 50, 0, 0, 50},
  };
  double held = 0;
  for (const auto& s : steps) {
    // Checks the table against itself: the running count must agree with the row, or the gains
    // expected below would be for another holding.
    ASSERT_EQ(held, s.heldBefore) << s.what;
    if (s.buying) {
      journal.bought(1, 7, s.shares, s.price, 0);
      held += s.shares;
    } else {
      // The holding passed in is the one before the sale, so `held` may only be reduced
      // afterwards.
      EXPECT_EQ(journal.sold(1, 7, s.shares, s.price, s.heldBefore, 0), s.gain) << s.what;
      held -= s.shares;
    }
    // The journal is told how many shares are held, here the count after the trade; with none left
    // the average is 0 whatever was paid before.
    EXPECT_EQ(journal.averageCost(7, held), s.averageAfter) << s.what;
    EXPECT_EQ(journal.entries().back().gain, s.buying ? 0 : s.gain) << s.what;
  }
  EXPECT_EQ(journal.entries().size(), 5u);
  EXPECT_EQ(journal.averageCost(8, 0), 0) << "nothing held costs nothing";
}

TEST_F(JournalTest, TradesAreKeptWithTheirDayCashAndGain) {
  startNewGame(game);
  buyShares(game, 0, 10);  // at 999
  // Moves the game to day 2, so that the purchase and the sale carry different days.
  endDay(game);
  buyShares(game, 5, 1000);  // refused: not kept
  sellShares(game, 0, 4);
  const auto& entries = game.journal.entries();
  // The refused purchase must leave no entry, so the sale directly follows the first purchase.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].day, 1);
  EXPECT_TRUE(entries[0].buying);
  EXPECT_EQ(entries[0].shares, 10);
  EXPECT_EQ(entries[0].price, 999);
  EXPECT_EQ(entries[0].cashAfter, 100000 - 9990);
  EXPECT_EQ(entries[1].day, 2);
  EXPECT_FALSE(entries[1].buying);
  // There was a single purchase, at 999, so that price is also the average cost which the sale is
  // measured against.
  EXPECT_EQ(entries[1].gain, 4 * (entries[1].price - 999));
  EXPECT_EQ(entries[1].cashAfter, game.player.getCash());
  // The net worth at the end of day 1, then today's.
  ASSERT_EQ(game.journal.worthByDay().size(), 2u);
  // The last worth is compared after the sale, so it has to follow trades made during the day and
  // not only the end of a day.
  EXPECT_EQ(game.journal.worthByDay().back(), netWorth(game));
}

TEST_F(JournalTest, TheJournalAndTheWorthByDayComeBackFromASave) {
  // A challenge is a seed and a number of days, here seed 7 over 12 days. Both games need the same
  // rules, because a save made under others is not loaded.
  const Rules rules = Rules::of(Challenge{7, 12});
  std::ostringstream sink;
  Game played = anotherGame(sink, rules);
  startNewGame(played);
  buyShares(played, 3, 10);
  endDay(played);
  endDay(played);
  sellShares(played, 3, 5);
  // The second argument asks for the journal to be written along with the game; the plain save
  // further down leaves it out.
  ASSERT_TRUE(writeSaveFile(played, true).saved);

  Game loaded = anotherGame(sink, rules);
  const LoadOutcome outcome = continueGame(loaded);
  ASSERT_EQ(outcome.status, LoadOutcome::Status::kLoaded);
  EXPECT_TRUE(outcome.journalLoaded);
  EXPECT_EQ(loaded.journal.worthByDay(), played.journal.worthByDay());
  ASSERT_EQ(loaded.journal.entries().size(), 2u);
  EXPECT_EQ(loaded.journal.entries()[1].gain, played.journal.entries()[1].gain);
  // 10 bought less 5 sold leaves the 5 shares asked about here.
  EXPECT_EQ(loaded.journal.averageCost(3, 5), played.journal.averageCost(3, 5));
  // The written form covers what the single checks above leave out, such as the days and prices of
  // the trades.
  EXPECT_EQ(loaded.journal.blockText(loaded.rules), played.journal.blockText(played.rules));

  // A save of the line dialogue, or of the earlier board, has no journal:
  // it is free play, starting empty, each holding costing what it is worth.
  startNewGame(game);
  buyShares(game, 3, 10);
  ASSERT_TRUE(writeSaveFile(game).saved);
  Game plain = anotherGame(sink);
  const LoadOutcome without = readSaveFile(plain);
  ASSERT_EQ(without.status, LoadOutcome::Status::kLoaded);
  EXPECT_FALSE(without.journalLoaded);
  EXPECT_TRUE(plain.journal.entries().empty());
  // No entry tells what these 10 shares cost, so the current value of the stock stands in; the
  // comparison allows for rounding in the last digits.
  EXPECT_DOUBLE_EQ(plain.journal.averageCost(3, 10), plain.stocks[3]->getvalue());
}

// The rules are the game's from the start: a save of a game under other
// rules loads nothing and says what it holds.
TEST_F(JournalTest, ASaveUnderOtherRulesLoadsNothing) {
  // `eight` and `longer` each differ from `seven` in one number, so a comparison that overlooked
  // either the seed or the length would let one of them load.
  const Rules free = Rules::freePlay(), seven = Rules::of(Challenge{7, 3}),
              eight = Rules::of(Challenge{8, 3}), longer = Rules::of(Challenge{7, 4});
  const struct {
    const char* what;
    Rules saved;
    bool withJournal;
    Rules loading;
    bool loads;
  } cases[] = {
      {"free play, as free play", free, true, free, true},
      {"the line dialogue's 163 lines, as free play", free, false, free, true},
      {"a challenge, as itself", seven, true, seven, true},
      {"a challenge, as free play", seven, true, free, false},
      {"free play, as a challenge", free, true, seven, false},
      {"163 lines, as a challenge", free, false, seven, false},
      {"another seed", seven, true, eight, false},
      {"another length", seven, true, longer, false},
  };
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game saved = anotherGame(sink, c.saved);
    startNewGame(saved);
    // Ending a day puts the save at day 2 while a new game is at day 1, so the day alone tells
    // whether a load took place.
    endDay(saved);
    ASSERT_TRUE(writeSaveFile(saved, c.withJournal).saved) << c.what;
    Game loading = anotherGame(sink, c.loading);
    // The opening price and an odd cash of 5 are marks on the loading game: a refused load that
    // had already changed something would disturb them.
    const double opening = loading.stocks[0]->getvalue();
    loading.player.setCash(5);
    const LoadOutcome outcome = readSaveFile(loading);
    // The summary is read from the file separately and has to reach the same verdict as the load.
    const SaveSummary summary = summariseSaveFile(loading.saveFile, c.loading);
    EXPECT_EQ(loading.rules, c.loading) << c.what << ": a load never changes the rules";
    if (c.loads) {
      EXPECT_EQ(outcome.status, LoadOutcome::Status::kLoaded) << c.what;
      EXPECT_EQ(loading.day, 2) << c.what;
      EXPECT_EQ(summary.day, 2) << c.what;
      // The checks below are for refused saves only.
      continue;
    }
    EXPECT_EQ(outcome.status, LoadOutcome::Status::kOtherRules) << c.what;
    EXPECT_EQ(outcome.savedChallenge, c.saved.challenge()) << c.what;
    EXPECT_EQ(loading.day, 1) << c.what << ": nothing was loaded";
    EXPECT_EQ(loading.player.getCash(), 5) << c.what;
    EXPECT_EQ(loading.stocks[0]->getvalue(), opening) << c.what;
    EXPECT_TRUE(summary.otherRules) << c.what;
    // No day is given for a save under other rules; the summary offers the saved challenge
    // instead.
    EXPECT_FALSE(summary.day) << c.what;
    EXPECT_EQ(summary.savedChallenge, c.saved.challenge()) << c.what;
  }
}

// Money is kept to the cent; a sum too large for a cent to show stays as it
// is: rounding it would move its last digits, or overflow to infinity.
TEST(NetWorthTest, MoneyIsToTheCentUnlessTooLargeForACent) {
  const double largest = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double money, toTheCent;
  } cases[] = {
      {1.006, 1.01},
      {-1.006, -1.01},
      {12345678901.234, 12345678901.23},
      {12345678901234.566, 12345678901234.566},
      {largest, largest},
      {-largest, -largest},
      {inf, inf},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toTheCent(c.money), c.toTheCent) << c.money;
    EXPECT_EQ(netWorthOf(c.money, {}, {}), c.toTheCent) << c.money;
  }
  EXPECT_TRUE(std::isnan(toTheCent(std::numeric_limits<double>::quiet_NaN())));
}

TEST(JournalSalesTest, TheBestAndTheWorstSaleTheEarliestOfEquals) {
  Journal journal;
  EXPECT_EQ(journal.bestSale(), nullptr) << "nothing sold";
  journal.bought(1, 0, 30, 10, 0);
  EXPECT_EQ(journal.worstSale(), nullptr) << "a purchase is no sale";
  journal.sold(2, 0, 10, 15, 30, 0);  // +50
  journal.sold(3, 0, 10, 5, 20, 0);   // -50
  journal.sold(4, 0, 5, 20, 10, 0);   // +50 again, later
  journal.sold(5, 0, 5, 0, 5, 0);     // -50 again, later
  ASSERT_NE(journal.bestSale(), nullptr);
  EXPECT_EQ(journal.bestSale()->day, 2);
  EXPECT_EQ(journal.bestSale()->gain, 50);
  EXPECT_EQ(journal.worstSale()->day, 3);
  EXPECT_EQ(journal.worstSale()->gain, -50);
  EXPECT_EQ(journal.entries().back().gain, -50) << "the later loss is as large";
}

TEST_F(JournalTest, ADamagedJournalIsPassedOverWhole) {
  startNewGame(game);
  buyShares(game, 0, 2);
  const std::string good = game.journal.blockText(Rules::freePlay());
  ASSERT_TRUE(Journal::fromBlock(good));
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another version", replaced("journal 1", "journal 2")},
      {"unknown rules", replaced("rules free", "rules fast")},
      {"a challenge of no days", replaced("rules free", "rules challenge 7 0")},
      {"news of no version", replaced("rules free", "rules challenge 7 30 news 4")},
      {"the first news named", replaced("rules free", "rules challenge 7 30 news 1")},
      {"news without its version", replaced("rules free", "rules challenge 7 30 news")},
      {"the news before the daily",
       replaced("rules free", "rules challenge 7 30 news 2 daily 2027-01-05")},
      {"a word after the news", replaced("rules free", "rules challenge 7 30 news 2 x")},
      {"a word for a worth", replaced("worth 1", "worth x")},
      {"the worths under another word", replaced("worth 1", "wurth 1")},
      {"a cost missing", replaced("costs 1998", "costs")},
      {"more trades than there are", replaced("trades 1", "trades 2")},
      {"a trade neither bought nor sold", replaced(" buy ", " lend ")},
      {"a company that is not listed", replaced(" buy 1 ", " buy 24 ")},
      {"no end", replaced("end of journal\n", "")},
  };
  for (const auto& c : cases) EXPECT_FALSE(Journal::fromBlock(c.text)) << c.what;
}

}  // namespace
}  // namespace tradevane::testing
