// The score table: recorded and ranked, tries counted, damage passed over,
// two games ending at once, a folder missing or not to be written.

#include "game/Scores.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/Harness.h"

namespace tradevane::testing {
namespace {

Score scoreOf(std::uint32_t seed, int days, double worth, const std::string& name) {
  return Score{seed, days, worth, name, "2026-12-14 12:00", 1};
}

TEST(ScoresTest, EachScoreIsRankedInItsChallengeWithItsTry) {
  TempDir dir;
  const std::filesystem::path table = dir.path() / "deep" / "tradevane";  // created when missing
  const struct {
    Score score;
    int attempt, rank;
  } steps[] = {
      {scoreOf(20261214, 30, 105000, "ann"), 1, 1}, {scoreOf(20261214, 30, 110000, "bob"), 2, 1},
      {scoreOf(20261214, 30, 105000, "cy"), 3, 3},  // a tie: the earlier first
      {scoreOf(20261214, 3, 90000, "ann"), 1, 1},   // another length, another challenge
      {scoreOf(42, 30, 120000, "ann"), 1, 1},       {scoreOf(20261214, 30, 99000, "ann"), 4, 4},
  };
  for (const auto& s : steps) {
    const Recorded recorded = recordScore(table, s.score);
    ASSERT_TRUE(recorded.saved) << recorded.reason;
    EXPECT_EQ(recorded.score.attempt, s.attempt) << s.score.name;
    EXPECT_EQ(recorded.rank, s.rank) << s.score.name;
  }
  const ScoreTable read = readScores(table);
  EXPECT_TRUE(read.damagedLines.empty());
  const std::vector<Score> today = challengeScores(read, 20261214, 30);
  ASSERT_EQ(today.size(), 4u);
  EXPECT_EQ(today[0].name, "bob");
  EXPECT_EQ(today[1].name, "ann");
  EXPECT_EQ(today[2].name, "cy");
  EXPECT_EQ(today[1].attempt, 1) << "ann's first try";
}

TEST(ScoresTest, ADamagedLineIsPassedOverNamedAndKept) {
  TempDir dir;
  const std::string good = scoreLine(scoreOf(7, 30, 101000, "ann"));
  std::ofstream(dir.path() / "scores.tsv")
      << good << "\nnot a score at all\n7\t30\tmany\tbob\t2026-12-14 12:00\t1\n"
      << scoreLine(scoreOf(7, 30, 102000, "cy")) << "\n";
  ScoreTable table = readScores(dir.path());
  EXPECT_EQ(table.damagedLines, (std::vector<int>{2, 3}));
  EXPECT_EQ(challengeScores(table, 7, 30).size(), 2u) << "the rest of the table stands";

  const Recorded recorded = recordScore(dir.path(), scoreOf(7, 30, 103000, "dee"));
  ASSERT_TRUE(recorded.saved);
  EXPECT_EQ(recorded.score.attempt, 3);
  EXPECT_EQ(recorded.rank, 1);
  EXPECT_EQ(recorded.damagedLines, (std::vector<int>{2, 3}));
  const std::string text = readFile(dir.path() / "scores.tsv");
  EXPECT_NE(text.find("not a score at all\n"), std::string::npos) << "a damaged line is kept";
  EXPECT_EQ(readScores(dir.path()).scores.size(), 3u);
}

TEST(ScoresTest, OnlyAWholeLineOfSixGoodFieldsIsAScore) {
  const struct {
    const char* what;
    const char* line;
    bool good;
  } cases[] = {
      {"a score", "7\t30\t101000\tann\t2026-12-14 12:00\t1", true},
      {"a line end of another system", "7\t30\t101000\tann\t2026-12-14 12:00\t1\r", true},
      {"no name", "7\t30\t101000\t\t2026-12-14 12:00\t1", false},
      {"no date", "7\t30\t101000\tann\t\t1", false},
      {"a word for the worth", "7\t30\tmany\tann\t2026-12-14 12:00\t1", false},
      {"a seed past the largest", "4294967296\t30\t1\tann\t2026-12-14 12:00\t1", false},
      {"no days", "7\t0\t1\tann\t2026-12-14 12:00\t1", false},
      {"a try 0", "7\t30\t1\tann\t2026-12-14 12:00\t0", false},
      {"a field short", "7\t30\t1\tann\t2026-12-14 12:00", false},
      {"a field more", "7\t30\t1\tann\t2026-12-14 12:00\t1\tx", false},
  };
  for (const auto& c : cases) {
    const ScoreTable table = parseScores(c.line);
    EXPECT_EQ(table.scores.size(), c.good ? 1u : 0u) << c.what;
    EXPECT_EQ(table.damagedLines.size(), c.good ? 0u : 1u) << c.what;
    if (c.good) {
      EXPECT_EQ(table.scores[0].name, "ann") << c.what;
      EXPECT_EQ(table.scores[0].worth, 101000) << c.what;
    }
  }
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
  ASSERT_EQ(table.scores.size(), 2u * kEach);
  // Every try counted once: 1 to 80.
  std::vector<int> attempts;
  for (const Score& score : table.scores) attempts.push_back(score.attempt);
  std::sort(attempts.begin(), attempts.end());
  for (int i = 0; i < 2 * kEach; ++i) EXPECT_EQ(attempts[static_cast<std::size_t>(i)], i + 1);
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

TEST(ScoresTest, TheDataFolderFollowsXdgDataHome) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const std::string keep = oldData != nullptr ? oldData : "";
  ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  EXPECT_EQ(dataDirectory(), std::filesystem::path("/somewhere/data/tradevane"));
  ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  ::setenv("HOME", ::getenv("HOME") != nullptr ? ::getenv("HOME") : "/root", 1);
  EXPECT_EQ(dataDirectory(), std::filesystem::path(::getenv("HOME")) / ".local/share/tradevane");
  if (oldData != nullptr) {
    ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace tradevane::testing
