#ifndef TRADEVANE_GAME_SCORES_H_
#define TRADEVANE_GAME_SCORES_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/Challenge.h"
#include "game/Dates.h"
#include "game/FileCalls.h"

namespace tradevane {

// The score table: one finished challenge a line in `scores.tsv`, its fields
// separated by tabs: the seed, the days, the final net worth, the player's
// name, the date and time it ended, which of the player's tries it was on
// that challenge (1, the first on a market not seen before, is the one that
// counts for bragging), the daily challenge's date or "practice", and for a
// daily the date (UTC) it was finished on ("-" for a practice), the try's
// judgement, and, for a challenge under the news's later rules, their version,
// "2" or "3". A line
// of the first six fields is read as a practice, a daily's line without its
// finish as one finished on its date, and a line without the tenth field as
// a challenge under the news's first rules; in a line of ten, a judgement of
// "-" is none.

struct Score {
  std::uint32_t seed = 0;
  int days = 0;
  double worth = 0;
  std::string name;
  std::string when;  // "2026-12-14 11:55", local time
  int attempt = 1;
  std::string daily;            // the daily challenge's date, "2026-12-14"; empty for practice
  std::string finishedOn = {};  // a daily's: the date (UTC) it was finished on
  // The try's judgement (game/Judgement.h); none in a line written before
  // judgements were, or of a try with no day that had anything to take.
  std::optional<double> judgement = {};
  // The news's rules it was played under: lines of before have the first's.
  NewsRules news = NewsRules::kOneDeal;

  bool operator==(const Score&) const = default;
};

// A line of the table that is a score, as read, in a few bytes: its figures,
// and where the line begins in the table's text, whose fields hold its words.
struct ScoreRow {
  double worth = 0;
  std::uint32_t seed = 0;
  std::uint32_t line = 0;  // the offset of its line in the text
  std::int32_t attempt = 1;
  std::uint16_t days = 0;
  bool daily : 1 = false;   // a daily's score, not a practice's
  bool streak : 1 = false;  // a daily that counts for the streak (dailyStreak)
  NewsRules news = NewsRules::kOneDeal;
};

// A table as read: its text, its scores, and the numbers of its lines that
// are not scores (a rewrite keeps them as they were); or why it could not be
// read. A table of 4 GiB or more is not read.
struct ScoreTable {
  std::string text;            // the table as read, which the rows point into
  std::vector<ScoreRow> rows;  // its scores, in the order of their lines
  std::vector<int> damagedLines;
  std::string unreadable;  // the reason, when the table is there but unreadable

  // A row's score whole, its words copied out of the text.
  Score score(std::size_t row) const;
  // A row's words as the text holds them; the daily's date empty for a practice.
  struct Words {
    std::string_view name, when, daily, finishedOn;
    std::string_view judgement;  // empty when the line has none
  };
  Words words(std::size_t row) const;
};

ScoreTable parseScores(std::string text);
std::string scoreLine(const Score& score);

// How many of a challenge's scores its table shows.
inline constexpr std::size_t kBestShown = 10;
// The best kBestShown scores of one challenge (its seed, its days, a daily or
// a practice: a practice of a daily's seed is another market, and its news's
// rules: under other rules, a seed is another market), best
// first (among equal net worths the earlier first), and the rows that hold
// them.
std::vector<Score> bestScores(const ScoreTable& table, const Challenge& challenge);
std::vector<std::uint32_t> bestRows(const ScoreTable& table, const Challenge& challenge);
// Each challenge's best kBestShown, handed to `visit` a challenge at a time,
// the challenge played most recently first; in one sort of the table's rows,
// whatever its size, and holding only one challenge's scores at a time.
struct ChallengeBest {
  std::uint32_t seed = 0;
  int days = 0;
  bool daily = false;
  NewsRules news = NewsRules::kOneDeal;
  std::span<const std::uint32_t> best;  // the rows, best first
};
void forEachChallengeBest(const ScoreTable& table,
                          const std::function<void(const ChallengeBest&)>& visit);

// What recording a score came to.
struct Recorded {
  bool saved = false;
  std::string reason;    // why not, when not saved
  Score score;           // with its try number
  int rank = 0;          // in its challenge, 1 the best
  bool already = false;  // the try had been recorded before: nothing was added
  std::vector<int> damagedLines;
};

// Whether row `a` of a challenge ranks before row `b`: the greater net worth
// (not a number last), and the earlier line among equals.
bool ranksBefore(const ScoreTable& table, std::uint32_t a, std::uint32_t b);
// The rank of `row` in its challenge, 1 the best.
int rankOf(const ScoreTable& table, std::uint32_t row);

// The player's try after their highest recorded on a challenge: 1 when
// there is none.
int nextTry(const ScoreTable& table, const Challenge& challenge, std::string_view player);
// The row that holds `player`'s try `attempt` of `challenge` (a daily's or a
// practice's: a practice of a daily's seed is another challenge), if one does.
std::optional<std::uint32_t> rowOfTry(const ScoreTable& table, const Challenge& challenge,
                                      int attempt, std::string_view player);

// How many daily challenges in a row the player has finished: the dates one
// after another up to today, or up to yesterday while today's is still to
// finish; 0 when neither was finished. Only a daily of the standard length
// finished on its own date (UTC) counts, so a past date filled in later, or
// a short daily, raises no streak.
int dailyStreak(const ScoreTable& table, std::string_view player, const Date& today);

// Adds `score` to the table in `directory` (created when missing): as the try
// it names, or, when it names none (0), as the player's next try at its
// challenge, one past their highest recorded on it. A try already recorded for the same player
// is not added again: that record stands, and is what comes back. A lock keeps
// two games ending at once from losing either; it is waited for at most
// `lockWaitMs`, and not at all once a signal is waiting to end the game. The
// table is replaced whole or not at all, keeping its permissions.
inline constexpr int kLockWaitMs = 3000;
inline constexpr const char* kTableBusy = "the score table is busy";
Recorded recordScore(const std::filesystem::path& directory, Score score,
                     const FileCalls& calls = realFileCalls(), int lockWaitMs = kLockWaitMs);

// Reads the table in `directory`, of any size; an empty table when there is
// none.
ScoreTable readScores(const std::filesystem::path& directory,
                      const FileCalls& calls = realFileCalls());

}  // namespace tradevane

#endif  // TRADEVANE_GAME_SCORES_H_
