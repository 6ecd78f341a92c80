// The journal: every trade, the average cost of a holding and the gain of a
// sale, the net worth by day, and all of it through a save.

#include "game/Journal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/Figures.h"
#include "game/SaveFile.h"
#include "game/Trades.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using JournalTest = SessionTest;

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
    ASSERT_EQ(held, s.heldBefore) << s.what;
    if (s.buying) {
      journal.bought(1, 7, s.shares, s.price, 0);
      held += s.shares;
    } else {
      EXPECT_EQ(journal.sold(1, 7, s.shares, s.price, s.heldBefore, 0), s.gain) << s.what;
      held -= s.shares;
    }
    EXPECT_EQ(journal.averageCost(7, held), s.averageAfter) << s.what;
    EXPECT_EQ(journal.entries().back().gain, s.buying ? 0 : s.gain) << s.what;
  }
  EXPECT_EQ(journal.entries().size(), 5u);
  EXPECT_EQ(journal.averageCost(8, 0), 0) << "nothing held costs nothing";
}

TEST_F(JournalTest, TradesAreKeptWithTheirDayCashAndGain) {
  startNewGame(game);
  buyShares(game, 0, 10);  // at 999
  endDay(game);
  buyShares(game, 5, 1000);  // refused: not kept
  sellShares(game, 0, 4);
  const auto& entries = game.journal.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].day, 1);
  EXPECT_TRUE(entries[0].buying);
  EXPECT_EQ(entries[0].shares, 10);
  EXPECT_EQ(entries[0].price, 999);
  EXPECT_EQ(entries[0].cashAfter, 100000 - 9990);
  EXPECT_EQ(entries[1].day, 2);
  EXPECT_FALSE(entries[1].buying);
  EXPECT_EQ(entries[1].gain, 4 * (entries[1].price - 999));
  EXPECT_EQ(entries[1].cashAfter, game.player.getCash());
  // The net worth at the end of day 1, then today's.
  ASSERT_EQ(game.journal.worthByDay().size(), 2u);
  EXPECT_EQ(game.journal.worthByDay().back(), netWorth(game));
}

TEST_F(JournalTest, TheJournalAndTheWorthByDayComeBackFromASave) {
  game.challenge = Challenge{7, 12};
  startNewGame(game);
  buyShares(game, 3, 10);
  endDay(game);
  endDay(game);
  sellShares(game, 3, 5);
  ASSERT_TRUE(writeSaveFile(game, true).saved);

  std::ostringstream sink;
  Game loaded = anotherGame(sink);
  const LoadOutcome outcome = continueGame(loaded);
  EXPECT_TRUE(outcome.journalLoaded);
  ASSERT_TRUE(loaded.challenge) << "the rules come back with it";
  EXPECT_EQ(loaded.challenge->seed, 7u);
  EXPECT_EQ(loaded.challenge->days, 12);
  EXPECT_EQ(loaded.journal.worthByDay(), game.journal.worthByDay());
  ASSERT_EQ(loaded.journal.entries().size(), 2u);
  EXPECT_EQ(loaded.journal.entries()[1].gain, game.journal.entries()[1].gain);
  EXPECT_EQ(loaded.journal.averageCost(3, 5), game.journal.averageCost(3, 5));
  EXPECT_EQ(loaded.journal.blockText(loaded.challenge), game.journal.blockText(game.challenge));

  // A save of the line dialogue, or of the earlier board, has no journal:
  // it starts empty, each holding costing what it is worth, in free play.
  ASSERT_TRUE(writeSaveFile(game).saved);
  Game plain = anotherGame(sink);
  const LoadOutcome without = readSaveFile(plain);
  EXPECT_FALSE(without.journalLoaded);
  EXPECT_TRUE(plain.journal.entries().empty());
  EXPECT_EQ(plain.journal.averageCost(3, 5), plain.stocks[3]->getvalue());
  EXPECT_FALSE(plain.challenge);
}

TEST_F(JournalTest, ADamagedJournalIsPassedOverWhole) {
  startNewGame(game);
  buyShares(game, 0, 2);
  const std::string good = game.journal.blockText(std::nullopt);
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
      {"a word for a worth", replaced("worth 1", "worth x")},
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
