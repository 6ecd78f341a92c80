// What a server knows of the runs it trades: a run known at the version a
// trade was kept on counts it; one known at any other is forgotten, so
// that a count never goes wrong unseen.

#include "league/RunCache.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tradevane::league {
namespace {

Run runAt(std::int64_t version, double cash = 1000) {
  Run run;
  run.id = 7;
  run.player = 3;
  run.date = "2027-01-04";
  run.cash = cash;
  run.version = version;
  return run;
}

TEST(RunCacheTest, ARunIsKnownForItsDayAndLaterOnesOnly) {
  RunCache cache(10);
  EXPECT_FALSE(cache.find(3, "2027-01-04", 2)) << "nothing known yet";
  cache.learn(runAt(4), 2, 5);
  const struct {
    std::int64_t player;
    const char* date;
    int day;
    std::optional<int> tradesOn;  // none: not known
  } cases[] = {
      {3, "2027-01-04", 2, 5},    // as learnt
      {3, "2027-01-04", 3, 0},    // a later day: none made yet
      {3, "2027-01-04", 1, {}},   // an earlier day's count is not known
      {4, "2027-01-04", 2, {}},   // another player
      {3, "2027-01-05", 2, {}},   // another round
      {34, "2027-01-04", 2, {}},  // not the same key as player 3 ...
      {3, "42027-01-04", 2, {}},  // ... of another date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + c.date + " day " + std::to_string(c.day));
    const std::optional<TradingRun> found = cache.find(c.player, c.date, c.day);
    ASSERT_EQ(found.has_value(), c.tradesOn.has_value());
    if (!found) continue;
    EXPECT_EQ(found->tradesOn, *c.tradesOn);
    EXPECT_EQ(found->run.version, 4);
    EXPECT_FALSE(found->kept);
    EXPECT_FALSE(found->keyAsked) << "a refusal waits for the database to be asked";
  }
}

TEST(RunCacheTest, AKeptTradeCountsOnlyOnTheVersionItWasJudgedOn) {
  const struct {
    const char* what;
    std::int64_t judgedOn;
    int day;
    std::optional<int> tradesOn;  // after the trade; none: forgotten
  } cases[] = {
      {"on the version known, the same day", 4, 2, 6},
      {"on the version known, a later day", 4, 3, 1},
      {"on an older version", 3, 2, {}},
      {"on a newer version", 5, 2, {}},
      {"on the version known, an earlier day", 4, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunCache cache(10);
    cache.learn(runAt(4), 2, 5);
    cache.kept(runAt(c.judgedOn, 900), c.day);
    const std::optional<TradingRun> found = cache.find(3, "2027-01-04", c.day);
    ASSERT_EQ(found.has_value(), c.tradesOn.has_value());
    if (!found) continue;
    EXPECT_EQ(found->tradesOn, *c.tradesOn);
    EXPECT_EQ(found->run.version, 5) << "one trade more";
    EXPECT_EQ(found->run.cash, 900) << "the account after it";
  }
}

TEST(RunCacheTest, AnOlderReadNeverTakesANewerRunsPlace) {
  RunCache cache(10);
  cache.learn(runAt(4), 2, 5);
  cache.kept(runAt(4, 900), 2);
  cache.learn(runAt(4), 2, 5);  // read before that trade, learnt after it
  std::optional<TradingRun> found = cache.find(3, "2027-01-04", 2);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->run.version, 5);
  EXPECT_EQ(found->tradesOn, 6);
  cache.forget(3, "2027-01-04");
  EXPECT_FALSE(cache.find(3, "2027-01-04", 2));
  EXPECT_EQ(cache.size(), 0U);
}

TEST(RunCacheTest, OneRunPastTheMostForgetsTheRest) {
  RunCache cache(3);
  for (std::int64_t player = 1; player <= 3; ++player) {
    league::Run run = runAt(1);
    run.player = player;
    cache.learn(run, 1, 0);
  }
  EXPECT_EQ(cache.size(), 3U);
  league::Run fourth = runAt(1);
  fourth.player = 4;
  cache.learn(fourth, 1, 0);
  EXPECT_EQ(cache.size(), 1U);
  EXPECT_TRUE(cache.find(4, "2027-01-04", 1));
  EXPECT_FALSE(cache.find(1, "2027-01-04", 1));
}

}  // namespace
}  // namespace tradevane::league
