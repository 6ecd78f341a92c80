/*
 * Checks the record of daily prices kept for each of the 23 companies: on its own, as a text
 * block, and as part of a save file. Some tests drive a history directly with restart and
 * beginDay; others let startNewGame, buyShares and endDay move it through a game. The text goes
 * out through blockText or writeSaveFile and comes back through fromBlock or readSaveFile. A
 * second game from anotherGame shares the first one's save path, which is how one game loads what
 * the other wrote.
 */
#include "game/PriceHistory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "console/SaveScreens.h"
#include "game/Days.h"
#include "game/NumberText.h"
#include "game/SaveFile.h"
#include "game/Trades.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using PriceHistoryTest = SessionTest;

// Counts line ends, so text after the last one is not counted.
int countLines(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST_F(PriceHistoryTest, KeepsTheMostRecentThousandDaysAndReadsItsBlockBack) {
  PriceHistory history;
  history.restart(game.stocks);
  // 1500 days overrun the limit of 1000, so the oldest fall off the front: days 500 to 1499
  // remain.
  for (int day = 0; day < 1500; ++day) {
    // A third has no finite decimal form, so the exact comparison after fromBlock fails if the
    // block drops digits.
    game.stocks[3]->setValue(day + 1.0 / 3);
    history.beginDay(game.stocks);
  }
  ASSERT_EQ(history.prices(3).size(), PriceHistory::kMostDays);
  EXPECT_EQ(history.prices(3).front(), 500 + 1.0 / 3);
  EXPECT_EQ(history.prices(3).back(), 1499 + 1.0 / 3);

  const std::optional<PriceHistory> back = PriceHistory::fromBlock(history.blockText());
  ASSERT_TRUE(back);
  for (int slot = 0; slot < 23; ++slot) EXPECT_EQ(back->prices(slot), history.prices(slot));
}

TEST_F(PriceHistoryTest, ADamagedBlockIsRefusedWhole) {
  PriceHistory history;
  history.restart(game.stocks);
  history.beginDay(game.stocks);
  const std::string good = history.blockText();
  // Changes the first match only: "\n" touches just the header's line end. The text sought must be
  // present, since replace throws when find returns npos.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  std::string tooMany = "tradevane price history 2\n";
  // i runs from 0 to 1000, which gives 1001 prices; the one added below makes 1002.
  for (int i = 0; i <= 1000; ++i) tooMany += "1 ";
  tooMany += "1\n";
  // The search from character 30 starts past the header, which takes 26 with its line end, so "a
  // company missing" keeps the header and the first company's line.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"nothing", ""},
      {"another version", replaced("history 2", "history 3")},
      {"a company with fewer days", replaced(" 999\n", "\n")},
      {"a word for a price", replaced("999", "abc")},
      {"a price out of range", replaced("999", "1e999")},
      {"two prices run together", replaced("999 ", "999,")},
      {"no end line", replaced("end of price history\n", "")},
      {"a company missing", good.substr(0, good.find('\n', 30) + 1) + "end of price history\n"},
      {"more than a thousand prices", tooMany},
  };
  for (const auto& c : cases) EXPECT_FALSE(PriceHistory::fromBlock(c.text)) << c.name;
  EXPECT_TRUE(PriceHistory::fromBlock(replaced("\n", "\r\n"))) << "carriage returns are fine";
}

TEST_F(PriceHistoryTest, TheFullScreenSaveCarriesTheHistoryAndTheLineDialoguesDoesNot) {
  for (int day = 0; day < 5; ++day) endDay(game);
  ASSERT_TRUE(writeSaveFile(game, true).saved);
  const std::string withHistory = readFile(game.saveFile);
  // 163 is cash, day and 23 records of 7 lines; 25 is the block's header, 23 price lines and end
  // line.
  EXPECT_EQ(countLines(withHistory), 163 + 25 + 6) << "the game, its prices and its journal";
  // The game's own text comes first and unchanged, so a loader that stops after it reads the same
  // game.
  EXPECT_EQ(withHistory.substr(0, saveFileText(game).size()), saveFileText(game));

  std::ostringstream sink;
  Game loaded = anotherGame(sink);
  const LoadOutcome outcome = readSaveFile(loaded);
  EXPECT_EQ(outcome.status, LoadOutcome::Status::kLoaded);
  EXPECT_TRUE(outcome.historyLoaded);
  for (int slot = 0; slot < 23; ++slot)
    EXPECT_EQ(loaded.history.prices(slot), game.history.prices(slot));
  EXPECT_EQ(loaded.history.prices(4).size(), 6u) << "day 1 and five more";

  // The line dialogue's save stays 163 lines, and its loader passes over the block.
  EXPECT_TRUE(saveAndSay(loaded, sink));
  EXPECT_EQ(countLines(readFile(game.saveFile)), 163);

  // A damaged block loses the charts, never the game.
  std::ofstream(game.saveFile) << saveFileText(game) << "tradevane price history 1\n1 x\n";
  Game damaged = anotherGame(sink);
  const LoadOutcome partial = readSaveFile(damaged);
  EXPECT_EQ(partial.status, LoadOutcome::Status::kLoaded);
  EXPECT_FALSE(partial.historyLoaded);
  EXPECT_EQ(damaged.day, 6);
  // With the block refused, the history starts again from the loaded price of today alone.
  EXPECT_EQ(damaged.history.prices(4), std::deque<double>{game.stocks[4]->getvalue()});
}

TEST_F(PriceHistoryTest, ABarADayAtTheDaysLastPrice) {
  // A new game: day 1 at the opening update's prices.
  startNewGame(game);
  for (int slot = 0; slot < 23; ++slot) {
    EXPECT_EQ(game.history.prices(slot), std::deque<double>{game.stocks[slot]->getvalue()}) << slot;
  }
  // Purchases move today's bar; they add none.
  buyShares(game, 0, 1);
  buyShares(game, 0, 1);
  EXPECT_EQ(game.history.days(), 1u);
  EXPECT_EQ(game.history.prices(4).back(), game.stocks[4]->getvalue());
  // Read before endDay, which moves the price.
  const double dayOneEnd = game.stocks[4]->getvalue();
  // A day's end keeps its last price and begins the next day.
  endDay(game);
  // The first bar holds the price after both purchases, not the opening one.
  EXPECT_EQ(game.history.prices(4), (std::deque<double>{dayOneEnd, game.stocks[4]->getvalue()}));
  for (int day = 0; day < 3; ++day) endDay(game);
  ASSERT_EQ(game.history.days(), 5u);

  // Continued from a line dialogue's save (no block): only today, at the
  // opening update's prices.
  ASSERT_TRUE(writeSaveFile(game).saved);
  std::ostringstream sink;
  Game continued = anotherGame(sink);
  // Continuing moves the prices once more, so the bars are compared with the continued game's
  // stocks, not with those saved.
  continueGame(continued);
  for (int slot = 0; slot < 23; ++slot) {
    EXPECT_EQ(continued.history.prices(slot),
              std::deque<double>{continued.stocks[slot]->getvalue()})
        << slot;
  }
  // Continued from a full-screen save: its days, today's at the opening
  // update's prices.
  ASSERT_TRUE(writeSaveFile(game, true).saved);
  Game fromBlock = anotherGame(sink);
  continueGame(fromBlock);
  std::deque<double> expected = game.history.prices(7);
  // The opening update replaces today's bar and leaves the earlier days alone.
  expected.back() = fromBlock.stocks[7]->getvalue();
  EXPECT_EQ(fromBlock.history.prices(7), expected);
}

TEST_F(PriceHistoryTest, ABlockOfTheFirstVersionReadsItsPricesAsDays) {
  for (int day = 0; day < 2; ++day) endDay(game);  // day 3
  // Saved without a block, so that the hand-made one below can be appended as the file's only
  // block.
  ASSERT_TRUE(writeSaveFile(game).saved);
  // Five prices a company, for a game of three days: the last three stay.
  std::string block = "tradevane price history 1\n";
  for (int slot = 0; slot < 23; ++slot) {
    // Seventeen significant digits bring a double back exactly, so the last price equals the
    // stock's.
    block += "1 2 3 4 " + generalText(game.stocks[slot]->getvalue(), 17) + "\n";
  }
  block += "end of price history\n";
  std::ofstream(game.saveFile, std::ios::app) << block;
  std::ostringstream sink;
  Game loaded = anotherGame(sink);
  const LoadOutcome outcome = readSaveFile(loaded);
  EXPECT_TRUE(outcome.historyLoaded);
  EXPECT_EQ(loaded.history.prices(5), (std::deque<double>{3, 4, game.stocks[5]->getvalue()}));
}

TEST_F(PriceHistoryTest, MemoryStaysFlatOverALongGame) {
  // Five times the limit, with each queue still at 1000 prices and ending in today's.
  for (int day = 0; day < 5000; ++day) endDay(game);
  for (int slot = 0; slot < 23; ++slot)
    EXPECT_EQ(game.history.prices(slot).size(), PriceHistory::kMostDays);
  EXPECT_EQ(game.history.prices(22).back(), game.stocks[22]->getvalue());
}

}  // namespace
}  // namespace tradevane::testing
