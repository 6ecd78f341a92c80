// The score table: recorded and ranked, tries counted, damage passed over,
// two games ending at once, a folder missing or not to be written.

#include "game/Scores.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/ScoreLines.h"
#include "game/Places.h"
#include "game/SafeText.h"
#include "tests/Harness.h"

namespace tradevane::testing {
namespace {

// A practice under the news's first rules, which a Score's lines are unless
// they say otherwise.
Challenge underOneDeal(std::uint32_t seed, int days) {
  Challenge challenge{seed, days};
  challenge.news = NewsRules::kOneDeal;
  return challenge;
}

// A score to record as the next try (0), or as the try named.
Score scoreOf(std::uint32_t seed, int days, double worth, const std::string& name,
              int attempt = 0) {
  return Score{seed, days, worth, name, "2026-12-14 12:00", attempt, ""};
}

TEST(ScoresTest, EachScoreIsRankedInItsChallengeWithItsTry) {
  TempDir dir;
  const std::filesystem::path table = dir.path() / "deep" / "tradevane";  // created when missing
  const struct {
    Score score;
    int attempt, rank;
  } steps[] = {
      // Each player's tries are their own: bob's first is his try 1.
      {scoreOf(20261214, 30, 105000, "ann"), 1, 1},
      {scoreOf(20261214, 30, 110000, "bob"), 1, 1},
      {scoreOf(20261214, 30, 105000, "cy"), 1, 3},  // a tie: the earlier first
      {scoreOf(20261214, 3, 90000, "ann"), 1, 1},   // another length, another challenge
      {scoreOf(42, 30, 120000, "ann"), 1, 1},
      // A daily of the same seed is another market: its tries and ranks apart.
      {Score{20261214, 30, 130000, "ann", "2026-12-14 12:00", 0, "2026-12-14"}, 1, 1},
      {scoreOf(20261214, 30, 99000, "ann"), 2, 4},
  };
  for (const auto& s : steps) {
    const Recorded recorded = recordScore(table, s.score);
    ASSERT_TRUE(recorded.saved) << recorded.reason;
    EXPECT_EQ(recorded.score.attempt, s.attempt) << s.score.name;
    EXPECT_EQ(recorded.rank, s.rank) << s.score.name;
  }
  const ScoreTable read = readScores(table);
  EXPECT_TRUE(read.damagedLines.empty());
  const std::vector<Score> today = bestScores(read, underOneDeal(20261214, 30));
  ASSERT_EQ(today.size(), 4u);
  ASSERT_EQ(bestScores(read, Challenge{20261214, 30, Date{2026, 12, 14}}).size(), 1u);
  EXPECT_EQ(today[0].name, "bob");
  EXPECT_EQ(today[1].name, "ann");
  EXPECT_EQ(today[2].name, "cy");
  EXPECT_EQ(today[1].attempt, 1) << "ann's first try";
}

// A seed's practice under the news dealt again is another market than the
// same seed's under the first news: its tries and ranks are apart, its lines
// say so, and a table of both shows each.
TEST(ScoresTest, APracticeUnderEachNewsIsAChallengeApart) {
  TempDir dir;
  Score redealt = scoreOf(7, 30, 90000, "ann");
  redealt.news = NewsRules::kRedealt;
  Score byIndustry = scoreOf(7, 30, 80000, "ann");
  byIndustry.news = NewsRules::kByIndustry;
  const struct {
    Score score;
    int attempt, rank;
  } steps[] = {
      {scoreOf(7, 30, 105000, "ann"), 1, 1}, {redealt, 1, 1}, {byIndustry, 1, 1},
      {scoreOf(7, 30, 95000, "ann"), 2, 2},  {redealt, 2, 2}, {byIndustry, 2, 2},
  };
  for (const auto& s : steps) {
    const Recorded recorded = recordScore(dir.path(), s.score);
    ASSERT_TRUE(recorded.saved) << recorded.reason;
    EXPECT_EQ(recorded.score.attempt, s.attempt) << static_cast<int>(s.score.news);
    EXPECT_EQ(recorded.rank, s.rank) << static_cast<int>(s.score.news);
  }
  const ScoreTable read = readScores(dir.path());
  EXPECT_NE(read.text.find("7\t30\t90000\tann\t2026-12-14 12:00\t1\tpractice\t-\t-\t2\n"),
            std::string::npos)
      << read.text;
  EXPECT_NE(read.text.find("7\t30\t80000\tann\t2026-12-14 12:00\t1\tpractice\t-\t-\t3\n"),
            std::string::npos)
      << read.text;
  Challenge underRedealt{7, 30};
  underRedealt.news = NewsRules::kRedealt;
  ASSERT_EQ(bestScores(read, underRedealt).size(), 2u);
  EXPECT_EQ(bestScores(read, underRedealt)[0].news, NewsRules::kRedealt);
  EXPECT_EQ(bestScores(read, underRedealt)[0].worth, 90000);
  ASSERT_EQ(bestScores(read, Challenge{7, 30}).size(), 2u) << "the latest's";
  EXPECT_EQ(bestScores(read, Challenge{7, 30})[0].news, NewsRules::kByIndustry);
  EXPECT_EQ(bestScores(read, Challenge{7, 30})[0].worth, 80000);
  EXPECT_EQ(bestScores(read, underOneDeal(7, 30))[0].worth, 105000);
  std::vector<NewsRules> groups;
  forEachChallengeBest(read, [&](const ChallengeBest& best) {
    groups.push_back(best.news);
    EXPECT_EQ(best.best.size(), 2u);
  });
  EXPECT_EQ(groups.size(), 3u);
}

TEST(ScoresTest, ADamagedLineIsPassedOverNamedAndKept) {
  TempDir dir;
  const std::string good = scoreLine(scoreOf(7, 30, 101000, "ann", 1));
  std::ofstream(dir.path() / "scores.tsv")
      << good << "\nnot a score at all\n7\t30\tmany\tbob\t2026-12-14 12:00\t1\n"
      << scoreLine(scoreOf(7, 30, 102000, "cy", 3)) << "\n";  // try 2 is the damaged line
  ScoreTable table = readScores(dir.path());
  EXPECT_EQ(table.damagedLines, (std::vector<int>{2, 3}));
  EXPECT_EQ(bestScores(table, underOneDeal(7, 30)).size(), 2u) << "the rest of the table stands";

  const Recorded recorded = recordScore(dir.path(), scoreOf(7, 30, 103000, "cy"));
  ASSERT_TRUE(recorded.saved);
  EXPECT_EQ(recorded.score.attempt, 4) << "after cy's highest try recorded, never one of them";
  EXPECT_EQ(recorded.rank, 1);
  EXPECT_EQ(recorded.damagedLines, (std::vector<int>{2, 3}));
  const std::string text = readFile(dir.path() / "scores.tsv");
  EXPECT_NE(text.find("not a score at all\n"), std::string::npos) << "a damaged line is kept";
  EXPECT_EQ(readScores(dir.path()).rows.size(), 3u);
}

TEST(ScoresTest, OnlyAWholeLineOfGoodFieldsIsAScore) {
  const struct {
    const char* what;
    const char* line;
    bool good;
    const char* daily = "";
    NewsRules news = NewsRules::kOneDeal;
  } cases[] = {
      {"an older score, of six fields", "7\t30\t101000\tann\t2026-12-14 12:00\t1", true},
      {"a practice", "7\t30\t101000\tann\t2026-12-14 12:00\t1\tpractice", true},
      {"a daily", "7\t30\t101000\tann\t2026-12-14 12:00\t1\t2026-12-13", true, "2026-12-13"},
      {"a daily of no such date", "7\t30\t1\tann\t2026-12-14 12:00\t1\t2026-02-30", false},
      {"a daily's date in another form", "7\t30\t1\tann\t2026-12-14 12:00\t1\t20261213", false},
      {"an empty seventh field", "7\t30\t1\tann\t2026-12-14 12:00\t1\t", false},
      {"a line end of another system", "7\t30\t101000\tann\t2026-12-14 12:00\t1\r", true},
      {"no name", "7\t30\t101000\t\t2026-12-14 12:00\t1", false},
      {"no date", "7\t30\t101000\tann\t\t1", false},
      {"a word for the worth", "7\t30\tmany\tann\t2026-12-14 12:00\t1", false},
      {"a seed past the largest", "4294967296\t30\t1\tann\t2026-12-14 12:00\t1", false},
      {"no days", "7\t0\t1\tann\t2026-12-14 12:00\t1", false},
      {"a try 0", "7\t30\t1\tann\t2026-12-14 12:00\t0", false},
      {"a field short", "7\t30\t1\tann\t2026-12-14 12:00", false},
      {"a field more", "7\t30\t1\tann\t2026-12-14 12:00\t1\tpractice\tx", false},
      {"a worth in hexadecimal", "7\t30\t0x1p20\tann\t2026-12-14 12:00\t1", false},
      {"a blank before the worth", "7\t30\t 5\tann\t2026-12-14 12:00\t1", false},
      {"a worth that is not a number", "7\t30\tnan\tann\t2026-12-14 12:00\t1", false},
      {"an endless worth", "7\t30\t-inf\tann\t2026-12-14 12:00\t1", false},
      {"a plus sign", "7\t30\t+5\tann\t2026-12-14 12:00\t1", false},
      {"a worth with an exponent", "7\t30\t9.64e+26\tann\t2026-12-14 12:00\t1", true},
      {"a practice judged", "7\t30\t1\tann\t2026-12-14 12:00\t1\tpractice\t-\t0.943", true},
      {"a daily judged", "7\t30\t1\tann\tnow\t1\t2026-12-13\t2026-12-14\t-0.25", true,
       "2026-12-13"},
      {"a judgement of 1", "7\t30\t1\tann\tnow\t1\tpractice\t-\t1", true},
      {"a judgement over 1", "7\t30\t1\tann\tnow\t1\tpractice\t-\t1.5", false},
      {"a judgement in words", "7\t30\t1\tann\tnow\t1\tpractice\t-\tgood", false},
      {"an empty judgement", "7\t30\t1\tann\tnow\t1\tpractice\t-\t", false},
      {"a practice judged with a date", "7\t30\t1\tann\tnow\t1\tpractice\t2026-12-14\t0.5", false},
      {"a daily judged without its date", "7\t30\t1\tann\tnow\t1\t2026-12-13\t-\t0.5", false},
      {"a field more than a judgement", "7\t30\t1\tann\tnow\t1\tpractice\t-\t0.5\tx", false},
      {"a practice under the news dealt again", "7\t30\t1\tann\tnow\t1\tpractice\t-\t0.5\t2", true,
       "", NewsRules::kRedealt},
      {"the same without a judgement", "7\t30\t1\tann\tnow\t1\tpractice\t-\t-\t2", true, "",
       NewsRules::kRedealt},
      {"a daily under the news dealt again", "7\t30\t1\tann\tnow\t1\t2027-01-05\t2027-01-05\t-\t2",
       true, "2027-01-05", NewsRules::kRedealt},
      {"a practice under the news by industry", "7\t30\t1\tann\tnow\t1\tpractice\t-\t0.5\t3", true,
       "", NewsRules::kByIndustry},
      {"news of no version", "7\t30\t1\tann\tnow\t1\tpractice\t-\t0.5\t4", false},
      {"the first news named", "7\t30\t1\tann\tnow\t1\tpractice\t-\t0.5\t1", false},
      {"no judgement in a line of nine", "7\t30\t1\tann\tnow\t1\tpractice\t-\t-", false},
      {"a field more than the news", "7\t30\t1\tann\tnow\t1\tpractice\t-\t-\t2\tx", false},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "7\t30\t101000\tann\t2026-12-14 12:00\t1",
       true},
  };
  EXPECT_EQ(parseScores(cases[1].line).score(0).judgement, std::nullopt)
      << "a line from before judgements has none";
  for (const auto& c : cases) {
    const ScoreTable table = parseScores(c.line);
    EXPECT_EQ(table.rows.size(), c.good ? 1u : 0u) << c.what;
    EXPECT_EQ(table.damagedLines.size(), c.good ? 0u : 1u) << c.what;
    if (c.good) {
      EXPECT_EQ(table.score(0).name, "ann") << c.what;
      EXPECT_EQ(table.score(0).seed, 7u) << c.what;
      EXPECT_EQ(table.score(0).daily, c.daily) << c.what;
      EXPECT_EQ(table.score(0).news, c.news) << c.what;
      EXPECT_EQ(table.rows[0].news, c.news) << c.what;
      EXPECT_EQ(parseScores(scoreLine(table.score(0))).score(0), table.score(0))
          << c.what << ": written and read back";
    }
  }
}

// Each challenge's best ten, the one finished most recently first, by the
// text of its latest finish (the game's own form or any other, and times at
// the ends of the years the game writes), and among equals the one whose
// first line comes first.
TEST(ScoresTest, ChallengesComeNewestFirstEachWithItsBestTen) {
  const auto line = [](std::uint32_t seed, double worth, const char* when) {
    return scoreLine(Score{seed, 30, worth, "ann", when, 1, ""}) + "\n";
  };
  std::string text = line(1, 5, "2026-12-14 09:00") + line(2, 5, "2026-12-14 10:00") +
                     line(3, 5, "yesterday") + line(4, 5, "2026-12-14 10:00 ") +
                     line(1, 7, "2026-12-13 23:59") + line(5, 5, "2026-12-14 09:00") +
                     line(6, 5, "2031-01-01 00:00") + line(7, 5, "2026-12-14 09:00") +
                     line(9, 5, "8999-12-31 23:59") + line(10, 5, "2000-01-01 00:00") +
                     line(11, 5, "1999-12-31 23:59") + line(12, 5, "9000-01-01 00:00");
  for (int i = 0; i < 12; ++i) text += line(8, 100 + i, "2025-01-01 00:00");
  std::vector<std::uint32_t> seeds;
  std::vector<std::size_t> counts;
  const ScoreTable table = parseScores(text);
  forEachChallengeBest(table, [&](const ChallengeBest& best) {
    seeds.push_back(best.seed);
    counts.push_back(best.best.size());
    for (std::size_t i = 1; i < best.best.size(); ++i)
      EXPECT_GE(table.rows[best.best[i - 1]].worth, table.rows[best.best[i]].worth) << best.seed;
  });
  EXPECT_EQ(seeds, (std::vector<std::uint32_t>{3, 12, 9, 6, 4, 2, 1, 5, 7, 8, 10, 11}));
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 1, 1, 1, 2, 1, 1, 10, 1, 1}));
}

// A challenge's rows are found together wherever its lines are, even beside
// challenges whose seed or length differs from its own in one byte only.
TEST(ScoresTest, EachChallengeIsVisitedOnceWithAllItsRows) {
  const std::vector<std::pair<std::uint32_t, int>> challenges = {
      {7, 30}, {7, 30 + 256}, {7 + 256, 30}, {7 + 65536, 30}, {7 + (1U << 24), 30}, {7, 5}};
  std::string text;
  for (int round = 0; round < 3; ++round)
    for (const auto& [seed, days] : challenges)
      text += scoreLine(Score{seed, days, 10.0 + round, "ann", "2026-12-14 09:00", 1, ""}) + "\n";
  const ScoreTable table = parseScores(text);
  std::vector<std::pair<std::uint32_t, int>> visited;
  forEachChallengeBest(table, [&](const ChallengeBest& best) {
    visited.emplace_back(best.seed, best.days);
    EXPECT_EQ(best.best.size(), 3u) << best.seed << " " << best.days;
    for (const std::uint32_t row : best.best) {
      EXPECT_EQ(table.rows[row].seed, best.seed);
      EXPECT_EQ(table.rows[row].days, best.days);
    }
  });
  EXPECT_EQ(visited, challenges);  // the same finish: in the order of their first lines
}

// A streak counts the player's dailies finished on dates one after another,
// up to today or, while today's is still to finish, up to yesterday. Only a
// daily of the standard length finished on its own date (UTC) counts: a past
// date filled in later, or a short daily, does not; a line from before
// finishes were dated counts as one finished on its date.
TEST(ScoresTest, AStreakCountsDailiesFinishedOnTheirOwnDatesInARow) {
  const auto daily = [](const char* name, const char* date, int attempt = 1,
                        const char* finished = nullptr, int days = 30) {
    Score score{7, days, 1, name, "2026-12-14 12:00", attempt, date, finished ? finished : date};
    return scoreLine(score) + "\n";
  };
  const auto undated = [](const char* name, const char* date) {
    return scoreLine(Score{7, 30, 1, name, "2026-12-14 12:00", 1, date}) + "\n";
  };
  const std::string table =
      daily("ann", "2026-12-09") + daily("ann", "2026-12-11") + daily("ann", "2026-12-12") +
      daily("ann", "2026-12-12", 2) + undated("ann", "2026-12-13") + daily("bob", "2026-12-14") +
      daily("ann", "") + daily("ann", "2027-01-01") +
      // Filled in late, or short: no streak.
      daily("cy", "2026-12-12", 1, "2026-12-14") + daily("cy", "2026-12-13", 1, "2026-12-14") +
      daily("cy", "2026-12-14") + daily("dee", "2026-12-13", 1, nullptr, 1) +
      daily("dee", "2026-12-14", 1, nullptr, 5) + daily("dee", "2026-12-12");
  const ScoreTable read = parseScores(table);
  ASSERT_TRUE(read.damagedLines.empty());
  const struct {
    const char* player;
    Date today;
    int streak;
  } cases[] = {
      {"ann", {2026, 12, 13}, 3},  // 11, 12 (two tries, one date) and 13 (undated)
      {"ann", {2026, 12, 14}, 3},  // today's still to finish
      {"ann", {2026, 12, 15}, 0},  // yesterday's was missed
      {"ann", {2026, 12, 10}, 1},  // the 9th, yesterday then
      {"bob", {2026, 12, 14}, 1},
      {"ann", {2027, 1, 1}, 1},    // a practice is no daily; the year turns
      {"cy", {2026, 12, 14}, 1},   // the 12th and 13th filled in on the 14th
      {"dee", {2026, 12, 14}, 0},  // one day and five days long
  };
  for (const auto& c : cases)
    EXPECT_EQ(dailyStreak(read, c.player, c.today), c.streak)
        << c.player << " on " << dateText(c.today);
}

// A daily's line keeps the date it was finished on; a practice's has none,
// and a line that says a finish where there is no daily, or no date, is
// damaged.
TEST(ScoresTest, ADailysFinishIsKeptAndCheckedAsADate) {
  const Score daily{7, 30, 1.5, "ann", "2026-12-14 12:00", 2, "2026-12-12", "2026-12-14"};
  const Score practice{7, 30, 1.5, "ann", "2026-12-14 12:00", 2, ""};
  EXPECT_EQ(scoreLine(daily), "7\t30\t1.5\tann\t2026-12-14 12:00\t2\t2026-12-12\t2026-12-14");
  EXPECT_EQ(scoreLine(practice), "7\t30\t1.5\tann\t2026-12-14 12:00\t2\tpractice");
  const ScoreTable read = parseScores(scoreLine(daily) + "\n" + scoreLine(practice) + "\n" +
                                      "7\t30\t1\tann\tnow\t1\tpractice\t2026-12-14\n" +
                                      "7\t30\t1\tann\tnow\t1\t2026-12-12\tyesterday\n" +
                                      "7\t30\t1\tann\tnow\t1\t2026-12-12\t2026-12-14\tx\n");
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.score(0), daily);
  EXPECT_EQ(read.score(1), practice);
  EXPECT_EQ(read.damagedLines, (std::vector<int>{3, 4, 5}));

  // A judged try keeps its judgement; a practice's says it has no date.
  Score judged = practice;
  judged.judgement = 0.94;
  EXPECT_EQ(scoreLine(judged), "7\t30\t1.5\tann\t2026-12-14 12:00\t2\tpractice\t-\t0.94");
  EXPECT_EQ(parseScores(scoreLine(judged)).score(0), judged);
  Score dailyJudged = daily;
  dailyJudged.judgement = -0.5;
  EXPECT_EQ(parseScores(scoreLine(dailyJudged)).score(0), dailyJudged);
  dailyJudged.finishedOn.clear();  // finished on its own date, as a line of seven reads
  EXPECT_EQ(parseScores(scoreLine(dailyJudged)).score(0).finishedOn, "2026-12-12");
}

// Dates as a daily is named by: real days of the calendar, counted across
// months and years.
TEST(ScoresTest, DatesAreRealDaysOfTheCalendar) {
  const struct {
    const char* text;
    bool good;
  } cases[] = {{"2026-12-14", true},  {"2024-02-29", true},   {"2026-02-29", false},
               {"2026-13-01", false}, {"2026-12-32", false},  {"2026-1-14", false},
               {"1999-12-31", false}, {"2026-12-14 ", false}, {"２026-12-14", false}};
  for (const auto& c : cases) {
    const std::optional<Date> date = parseDate(c.text);
    EXPECT_EQ(date.has_value(), c.good) << c.text;
    if (date) {
      EXPECT_EQ(dateText(*date), c.text);
    }
  }
  EXPECT_EQ(dayNumber(Date{2027, 1, 1}) - dayNumber(Date{2026, 12, 31}), 1);
  EXPECT_EQ(dateOfDayNumber(dayNumber(Date{2024, 2, 29}) + 1), (Date{2024, 3, 1}));
  EXPECT_EQ(dayNumber(Date{1970, 1, 1}), 0);
}

// A lock held elsewhere is waited for a few seconds, not for good, and not
// at all once a signal is waiting to end the game.
TEST(ScoresTest, AHeldLockGivesUpInsteadOfHanging) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open((dir.path() / "scores.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    if (::write(ready[1], "x", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  constexpr int kWaitMs = 300;  // the game waits kLockWaitMs
  auto start = std::chrono::steady_clock::now();
  const Recorded waited =
      recordScore(dir.path(), scoreOf(1, 30, 1, "ann"), realFileCalls(), kWaitMs);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(waited.saved);
  EXPECT_EQ(waited.reason, kTableBusy);
  EXPECT_GE(seconds, kWaitMs / 1000.0);
  EXPECT_LT(seconds, kWaitMs / 1000.0 + 2);

  // A signal waiting (blocked, as the board blocks them between keys).
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &usr1, &old), 0);
  ::raise(SIGUSR1);
  start = std::chrono::steady_clock::now();
  const Recorded ended = recordScore(dir.path(), scoreOf(1, 30, 1, "ann"), realFileCalls(), 60000);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1);
  EXPECT_EQ(ended.reason, kTableBusy);
  int taken = 0;
  ::sigwait(&usr1, &taken);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(recordScore(dir.path(), scoreOf(1, 30, 1, "ann")).saved) << "free again";
  ::close(ready[0]);
  ::close(ready[1]);
}

// What interrupted writes left beside a file goes once it is a minute old;
// a fresh one may be another write under way, and anything else stays.
TEST(ScoresTest, LeftoversOfInterruptedWritesAreRemoved) {
  TempDir dir;
  const std::filesystem::path table = dir.path() / "scores.tsv";
  const auto file = [&dir](const std::string& name, bool old) {
    std::ofstream(dir.path() / name) << "part of a table";
    if (old) {
      std::filesystem::last_write_time(
          dir.path() / name,
          std::filesystem::last_write_time(dir.path() / name) - std::chrono::minutes(5));
    }
    return dir.path() / name;
  };
  const auto oldLeftover = file("scores.tsv.part-a1B2c3", true);
  const auto freshLeftover = file("scores.tsv.part-Zz9Yy8", false);
  const auto notOurs = file("scores.tsv.backup", true);
  const auto otherFile = file("other.tsv.part-a1B2c3", true);
  ASSERT_TRUE(recordScore(dir.path(), scoreOf(1, 30, 1, "ann")).saved);
  EXPECT_FALSE(std::filesystem::exists(oldLeftover));
  EXPECT_TRUE(std::filesystem::exists(freshLeftover));
  EXPECT_TRUE(std::filesystem::exists(notOurs));
  EXPECT_TRUE(std::filesystem::exists(otherFile));
  EXPECT_TRUE(std::filesystem::exists(table));
}

TEST(ScoresTest, ATablesPermissionsAreKeptWhenItIsReplaced) {
  TempDir dir;
  ASSERT_TRUE(recordScore(dir.path(), scoreOf(1, 30, 1, "ann")).saved);
  std::filesystem::permissions(dir.path() / "scores.tsv", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
  ASSERT_TRUE(recordScore(dir.path(), scoreOf(1, 30, 2, "ann")).saved);
  EXPECT_EQ(std::filesystem::status(dir.path() / "scores.tsv").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A row keeps where its line starts in 32 bits, so a table of 4 GiB or more
// is refused, before any of it is read, and is left as it is.
TEST(ScoresTest, ATableOfFourGibibytesIsRefusedUnread) {
  TempDir dir;
  const std::filesystem::path table = dir.path() / "scores.tsv";
  constexpr std::uintmax_t kLargest = (std::uintmax_t{1} << 32) - 1;
  std::ofstream(table) << scoreLine(scoreOf(1, 30, 1, "ann")) << '\n';
  std::filesystem::resize_file(table, kLargest + 1);  // sparse: no disk, no memory
  FileCalls calls = realFileCalls();
  std::size_t reads = 0;
  calls.read = [&reads](int fd, void* data, size_t size) {
    ++reads;
    return ::read(fd, data, size);
  };
  EXPECT_EQ(readScores(dir.path(), calls).unreadable, std::strerror(EFBIG));
  const Recorded recorded = recordScore(dir.path(), scoreOf(1, 30, 2, "ann"), calls);
  EXPECT_EQ(reads, 0u);
  EXPECT_FALSE(recorded.saved);
  EXPECT_EQ(recorded.reason, std::strerror(EFBIG));
  EXPECT_EQ(std::filesystem::file_size(table), kLargest + 1);
}

TEST(SafeTextTest, ControlCharactersNeverReachTheTerminal) {
  const struct {
    const char* text;
    bool utf8;
    const char* shown;
  } cases[] = {
      {"ann", true, "ann"},
      {"\x1b]0;PWNED\x07\x1b[2J", true, "\\e]0;PWNED?\\e[2J"},
      {"tab\there\r\n", true, "tab?here??"},
      {"del\x7f", true, "del?"},
      {"Jos\xc3\xa9", true, "Jos\xc3\xa9"},  // a whole character stays
      {"Jos\xc3\xa9", false, "Jos??"},       // but not where the locale has no UTF-8
      {"csi\xc2\x9b"
       "31m",
       true, "csi?31m"},  // C1's CSI written in UTF-8
      {"csi\x9b"
       "31m",
       true, "csi?31m"},                    // and as a lone byte
      {"cut\xe2\x82", true, "cut??"},       // a character cut short
      {"over\xc0\xaf", true, "over??"},     // an overlong form
      {"\xe2\x80\xa8line", true, "?line"},  // the line separator
      // Format characters: a right-to-left override, an isolate, a zero-width
      // space, a byte-order mark and a tag; the joiners stay.
      {"ann\xe2\x80\xae"
       "gpj.exe",
       true, "ann?gpj.exe"},
      {"\xe2\x81\xa7"
       "ann\xe2\x81\xa9",
       true, "?ann?"},
      {"a\xe2\x80\x8b"
       "nn",
       true, "a?nn"},
      {"\xef\xbb\xbf"
       "ann",
       true, "?ann"},
      {"ann\xf3\xa0\x80\x81", true, "ann?"},
      {"\xd9\x85\xe2\x80\x8c\xd9\x8a", true, "\xd9\x85\xe2\x80\x8c\xd9\x8a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shownSafely(c.text, c.utf8), c.shown) << ::testing::PrintToString(c.text);
}

// A try is recorded once: the same try of the same player again adds nothing
// and gives back the record that stands.
TEST(ScoresTest, ATryAlreadyRecordedIsNotAddedAgain) {
  TempDir dir;
  const Recorded first = recordScore(dir.path(), scoreOf(7, 3, 101000, "ann", 2));
  ASSERT_TRUE(first.saved);
  EXPECT_FALSE(first.already);
  EXPECT_EQ(first.score.attempt, 2) << "the try it names";
  const Recorded again = recordScore(dir.path(), scoreOf(7, 3, 250000, "ann", 2));
  EXPECT_TRUE(again.saved);
  EXPECT_TRUE(again.already);
  EXPECT_EQ(again.score.worth, 101000) << "the first record stands";
  EXPECT_EQ(again.rank, 1);
  EXPECT_TRUE(recordScore(dir.path(), scoreOf(7, 3, 90000, "bob", 2)).saved);
  const ScoreTable table = readScores(dir.path());
  ASSERT_EQ(table.rows.size(), 2u) << "another player's try 2 is another record";
  EXPECT_EQ(recordScore(dir.path(), scoreOf(7, 3, 1, "ann")).score.attempt, 3);
  EXPECT_EQ(recordScore(dir.path(), scoreOf(7, 3, 1, "cy")).score.attempt, 1);
}

TEST(ScoresTest, TwoGamesEndingAtOnceAreBothRecorded) {
  TempDir dir;
  constexpr int kEach = 40;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    if (children[child] == 0) {
      for (int i = 0; i < kEach; ++i) {
        if (!recordScore(dir.path(), scoreOf(9, 30, 1000.0 * i, child == 0 ? "ann" : "bob")).saved)
          ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const ScoreTable table = readScores(dir.path());
  EXPECT_TRUE(table.damagedLines.empty());
  ASSERT_EQ(table.rows.size(), 2u * kEach);
  // Every try of each player counted once: 1 to 40.
  for (const char* name : {"ann", "bob"}) {
    std::vector<int> attempts;
    for (std::size_t row = 0; row < table.rows.size(); ++row)
      if (const Score score = table.score(row); score.name == name)
        attempts.push_back(score.attempt);
    std::sort(attempts.begin(), attempts.end());
    ASSERT_EQ(attempts.size(), static_cast<std::size_t>(kEach)) << name;
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(attempts[static_cast<std::size_t>(i)], i + 1);
  }
}

TEST(ScoresTest, AFolderThatCannotBeMadeOrWrittenIsReported) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "a file where the folder would go";
  const Recorded notMade = recordScore(dir.path() / "file" / "tradevane", scoreOf(1, 30, 1, "ann"));
  EXPECT_FALSE(notMade.saved);
  EXPECT_FALSE(notMade.reason.empty());

  FileCalls failing = realFileCalls();
  failing.rename = [](const char*, const char*) { return errno = EROFS, -1; };
  const Recorded notWritten = recordScore(dir.path(), scoreOf(1, 30, 1, "ann"), failing);
  EXPECT_FALSE(notWritten.saved);
  EXPECT_EQ(notWritten.reason, std::strerror(EROFS));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "scores.tsv"));

  std::filesystem::create_directory(dir.path() / "scores.tsv");
  const Recorded notRead = recordScore(dir.path(), scoreOf(1, 30, 1, "ann"));
  EXPECT_FALSE(notRead.saved);
  EXPECT_EQ(notRead.reason, std::strerror(EISDIR)) << "a folder where the table would be";
}

// Asking whether the terminal reads UTF-8 leaves the program's locale as it
// was.
TEST(ScoresTest, AskingTheTerminalsLocaleLeavesTheProgramsAsItWas) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  const char* set = std::getenv("LC_ALL");
  const std::string was = set != nullptr ? set : "";
  for (const auto& [locale, utf8] : {std::pair{"C.UTF-8", true}, std::pair{"C", false}}) {
    ::setenv("LC_ALL", locale, 1);
    EXPECT_EQ(localeIsUtf8(), utf8) << locale;
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before) << locale;
  }
  if (set != nullptr) {
    ::setenv("LC_ALL", was.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace tradevane::testing
// The place a league's round was finished in, as the game prints it.
TEST(ScoresTest, PlacesAreWrittenAsOrdinals) {
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {1, "1st"},     {2, "2nd"},     {3, "3rd"},       {4, "4th"},     {10, "10th"},
      {11, "11th"},   {12, "12th"},   {13, "13th"},     {14, "14th"},   {21, "21st"},
      {22, "22nd"},   {23, "23rd"},   {101, "101st"},   {102, "102nd"}, {111, "111th"},
      {112, "112th"}, {113, "113th"}, {1001, "1001st"},
  };
  for (const auto& [place, words] : cases) EXPECT_EQ(tradevane::ordinal(place), words);
}
