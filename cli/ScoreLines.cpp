#include "cli/ScoreLines.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <iostream>
#include <ostream>
#include <vector>

#include "cli/OutputFile.h"
#include "fullscreen/Format.h"
#include "fullscreen/Status.h"
#include "game/Dates.h"
#include "game/ExitStatus.h"
#include "game/Places.h"
#include "game/SafeText.h"
#include "game/Scores.h"

namespace tradevane {

void appendRank(std::string& line, std::size_t rank) {
  const std::string number = std::to_string(rank) + '.';
  line.append(number.size() < 4 ? 4 - number.size() : 0, ' ');
  line += number;
}

void appendRankedScore(std::string& line, std::size_t rank, double worth, std::string_view name,
                       bool utf8) {
  appendRank(line, rank);
  line += fullscreen::figureCell(worth, 18, fullscreen::Figure::kMoney);
  line += "  ";
  line += shownSafely(name, utf8);
}

std::string ordinal(std::size_t n) {
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// Whether the terminal's locale writes UTF-8, for names shown as they are.
bool localeIsUtf8() {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string that `old` points to.
  const std::string saved = old != nullptr ? old : "C";
  // The empty name selects the locale of the environment, which nl_langinfo then reports on; the
  // previous one is put back below, so the rest of the program keeps its character handling.
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

namespace {

// A line to the standard error for a score table with lines that are not
// scores: the first few numbers, and how many in all.
void reportDamagedLines(const std::string& path, const ScoreTable& table) {
  const std::size_t damaged = table.damagedLines.size();
  if (damaged == 0) return;
  constexpr std::size_t kNamed = 5;
  std::string lines;
  for (std::size_t i = 0; i < damaged && i < kNamed; ++i)
    lines += (i == 0 ? "" : ", ") + std::to_string(table.damagedLines[i]);
  // With seven damaged lines, five numbers are listed and then ", ...".
  if (damaged > kNamed) lines += ", ...";
  if (damaged == 1) {
    std::cerr << "tradevane: " << path << ": line " << lines
              << " is not a score; it was passed over" << std::endl;
  } else {
    std::cerr << "tradevane: " << path << ": " << damaged << " lines are not scores (lines "
              << lines << "); they were passed over" << std::endl;
  }
}

// A challenge's heading and its best scores, appended to `text`.
void appendChallenge(std::string& text, const ChallengeBest& challenge, const ScoreTable& table,
                     bool utf8) {
  // A challenge's scores are all of one kind: the daily of a date, or a
  // practice of a seed.
  if (challenge.daily && !challenge.best.empty()) {
    text += "Daily challenge ";
    text += table.words(challenge.best[0]).daily;
  } else {
    text += "Practice challenge ";
    text += std::to_string(challenge.seed);
  }
  text += ", ";
  text += fullscreen::daysText(challenge.days);
  // A practice of a seed played under the news of before is another market.
  if (!challenge.daily && challenge.news == NewsRules::kOneDeal) text += ", news dealt once";
  if (!challenge.daily && challenge.news == NewsRules::kRedealt &&
      kLatestNews != NewsRules::kRedealt)
    text += ", news dealt again";
  text += '\n';
  if (challenge.best.empty()) text += "  no score recorded\n";
  for (std::size_t i = 0; i < challenge.best.size(); ++i) {
    const ScoreRow& row = table.rows[challenge.best[i]];
    const ScoreTable::Words words = table.words(challenge.best[i]);
    appendRankedScore(text, i + 1, row.worth, words.name, utf8);
    text += "  ";
    text += shownSafely(words.when, utf8);
    text += row.attempt == 1 ? "  first try" : "  try " + std::to_string(row.attempt);
    // A line from before judgements has none: never shown as zero.
    if (const std::optional<double> judged = table.score(challenge.best[i]).judgement)
      text += "  judgement " + fullscreen::judgementText(*judged);
    text += '\n';
  }
}

}  // namespace

int printScores(const Options& options) {
  const Folder folder = dataFolder();
  if (folder.path.empty()) {
    std::cerr << "tradevane: no score table: " << folder.problem << std::endl;
    return exit_status::kFailed;
  }
  const std::string path = (folder.path / "scores.tsv").string();
  const ScoreTable table = readScores(folder.path);
  if (!table.unreadable.empty()) {
    std::cerr << "tradevane: " << path << ": " << table.unreadable << std::endl;
    return exit_status::kFailed;
  }
  reportDamagedLines(path, table);
  const bool utf8 = localeIsUtf8();
  OutputFile file(STDOUT_FILENO);
  std::ostream out(&file);
  bool first = true;
  std::string text;  // a challenge's lines, written at once
  const auto print = [&](const ChallengeBest& challenge) {
    text.clear();
    if (!first) text += '\n';
    first = false;
    appendChallenge(text, challenge, table, utf8);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  };
  if (options.seed) {
    // Every length of the seed's practice recorded (or the one asked for),
    // under either news; that length, or the usual, with no score, when none
    // is.
    forEachChallengeBest(table, [&](const ChallengeBest& challenge) {
      if (!challenge.daily && challenge.seed == *options.seed &&
          challenge.days == options.days.value_or(challenge.days))
        print(challenge);
    });
    const int days = options.days.value_or(kChallengeDays);
    if (first)
      print({*options.seed, days, false, kLatestNews,
             bestRows(table, Challenge{*options.seed, days})});
  } else {
    forEachChallengeBest(table, print);
  }
  if (first) {
    out << "No challenge has been finished yet.\n";
  } else {
    const int streak = dailyStreak(table, playerName(), todayUtc());
    out << "\nDaily challenges finished in a row: " << streak << '\n';
  }
  out.flush();
  return statusAfterOutput(file, 0);
}

}  // namespace tradevane
