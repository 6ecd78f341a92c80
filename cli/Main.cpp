#include "cli/Main.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/League.h"
#include "cli/Options.h"
#include "cli/OutputFile.h"
#include "cli/ScoreLines.h"
#ifdef TRADEVANE_FULL_SCREEN
#include "fullscreen/Terminal.h"
#endif
#include "console/Console.h"
#include "fullscreen/Canvas.h"
#include "fullscreen/Format.h"
#include "game/ChallengePlay.h"
#include "game/ExitStatus.h"
#include "game/Game.h"
#include "game/Places.h"
#include "game/Rules.h"
#include "game/SafeText.h"
#include "game/SaveFile.h"
#include "game/Scores.h"
#include "stocks/Stock.h"

namespace tradevane {
namespace {

constexpr int kOutputFailed = 1;
using exit_status::kMisused;

// The exit status once standard output is done with: `status`, or 1 (said
// once on standard error) when any write to it failed.
int statusAfterOutput(const OutputFile& file, int status) {
  if (file.error() == 0) return status;
  std::cerr << "tradevane: standard output: " << std::strerror(file.error()) << std::endl;
  return kOutputFailed;
}

// Writes `text` to standard output; the exit status that it earns.
int writeAndEnd(const std::string& text) {
  OutputFile file(STDOUT_FILENO);
  std::ostream out(&file);
  out << text << std::flush;
  return statusAfterOutput(file, 0);
}

#ifdef TRADEVANE_FULL_SCREEN
// The challenge the board offers: the one on the command line, or today's;
// none where there is no folder to keep it in.
std::optional<ChallengeOffer> challengeOffer(const Options& options, const Folder& folder) {
  if (folder.path.empty()) return std::nullopt;
  const int days = options.days.value_or(kChallengeDays);
  if (options.challenge && options.seed)
    return offerPractice(Challenge{*options.seed, days}, folder.path, true);
  const Date today = todayUtc();
  return offerDaily(options.date.value_or(today), days, today, folder.path, options.challenge);
}
#endif

int playOnTheWholeTerminal(const Options& options) {
#ifdef TRADEVANE_FULL_SCREEN
  const Folder folder = dataFolder();
  if (options.challenge && folder.path.empty()) {
    std::cerr << "tradevane: nowhere to keep a challenge: " << folder.problem << std::endl;
    return kOutputFailed;
  }
  std::ostream nowhere(nullptr);  // the account's outcome lines are not shown
  Game game(nowhere);
  game.saveFile = options.saveFile;
  const fullscreen::Ending ending =
      fullscreen::playFullScreen(game, challengeOffer(options, folder));
  (ending.toError ? std::cerr : std::cout) << ending.message << std::endl;
  return ending.status;
#else
  static_cast<void>(options);
  std::cerr << "tradevane: this build has no full-screen front end: it was built without curses"
            << std::endl;
  return kMisused;
#endif
}

// Whether the terminal's locale writes UTF-8, for names shown as they are.
bool localeIsUtf8() {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// --scores: the best ten of each challenge, the one played most recently
// first, or of the one that --seed and --days name.
int printScores(const Options& options) {
  const Folder folder = dataFolder();
  if (folder.path.empty()) {
    std::cerr << "tradevane: no score table: " << folder.problem << std::endl;
    return kOutputFailed;
  }
  const std::string path = (folder.path / "scores.tsv").string();
  const ScoreTable table = readScores(folder.path);
  if (!table.unreadable.empty()) {
    std::cerr << "tradevane: " << path << ": " << table.unreadable << std::endl;
    return kOutputFailed;
  }
  if (const std::size_t damaged = table.damagedLines.size(); damaged > 0) {
    // One line however many: the first few numbers, and how many in all.
    constexpr std::size_t kNamed = 5;
    std::string lines;
    for (std::size_t i = 0; i < damaged && i < kNamed; ++i)
      lines += (i == 0 ? "" : ", ") + std::to_string(table.damagedLines[i]);
    if (damaged > kNamed) lines += ", ...";
    if (damaged == 1) {
      std::cerr << "tradevane: " << path << ": line " << lines
                << " is not a score; it was passed over" << std::endl;
    } else {
      std::cerr << "tradevane: " << path << ": " << damaged << " lines are not scores (lines "
                << lines << "); they were passed over" << std::endl;
    }
  }
  const bool utf8 = localeIsUtf8();
  OutputFile file(STDOUT_FILENO);
  std::ostream out(&file);
  bool first = true;
  std::string text;  // a challenge's lines, written at once
  const auto print = [&out, &first, &text, &table, utf8](const ChallengeBest& challenge) {
    text.clear();
    if (!first) text += '\n';
    first = false;
    // A challenge's scores are all of one kind: the daily of a date, or a
    // practice of a seed.
    if (!challenge.best.empty() && table.rows[challenge.best[0]].daily) {
      text += "Daily challenge ";
      text += table.words(challenge.best[0]).daily;
    } else {
      text += "Practice challenge ";
      text += std::to_string(challenge.seed);
    }
    text += ", ";
    text += fullscreen::daysText(challenge.days);
    text += '\n';
    if (challenge.best.empty()) text += "  no score recorded\n";
    for (std::size_t i = 0; i < challenge.best.size(); ++i) {
      const ScoreRow& row = table.rows[challenge.best[i]];
      const ScoreTable::Words words = table.words(challenge.best[i]);
      appendRankedScore(text, i + 1, row.worth, words.name, utf8);
      text += "  ";
      text += shownSafely(words.when, utf8);
      if (row.attempt == 1) {
        text += "  first try";
      } else {
        text += "  try ";
        text += std::to_string(row.attempt);
      }
      text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  };
  if (options.seed) {
    const int days = options.days.value_or(kChallengeDays);
    const std::vector<std::uint32_t> best = bestRows(table, *options.seed, days);
    print({*options.seed, days, best});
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

}  // namespace

int runProgram(int argc, char* argv[]) {
  // A closed pipe is a failed write like any other: the game says so and ends
  // with status 1, instead of being killed without a word.
  std::signal(SIGPIPE, SIG_IGN);
  const CommandLine line = parseCommandLine(argc, argv, std::getenv("TRADEVANE_LEAGUE"));
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return writeAndEnd(usageText());
    case CommandLine::Action::kVersion:
      return writeAndEnd(versionText());
    case CommandLine::Action::kScores:
      if (line.options.league) {
        OutputFile file(STDOUT_FILENO);
        std::ostream out(&file);
        const int status = printLeagueTable(*line.options.league,
                                            line.options.date ? dateText(*line.options.date) : "",
                                            out, localeIsUtf8());
        out.flush();
        return statusAfterOutput(file, status);
      }
      return printScores(line.options);
    case CommandLine::Action::kMisuse:
      std::cerr << "tradevane: " << line.problem << "\nTry 'tradevane --help'." << std::endl;
      return kMisused;
    case CommandLine::Action::kPlay:
      break;
  }

  if (line.options.league) return playInTheLeague(*line.options.league, std::cin, std::cout);
  // A save of a challenge is never written over by a free game: neither
  // front end is started on it.
  if (const SaveSummary save = summariseSaveFile(line.options.saveFile, Rules::freePlay());
      save.otherRules && save.savedChallenge) {
    const std::string seed = std::to_string(save.savedChallenge->seed);
    const std::string days = std::to_string(save.savedChallenge->days);
    std::cerr << "tradevane: " << line.options.saveFile << " holds challenge " << seed << " of "
              << days << " days, which only --challenge --seed=" << seed << " --days=" << days
              << " plays: a free game there would write over it; name another file with -f"
              << std::endl;
    return kMisused;
  }
  // A challenge's seed is the challenge's, not the generator's.
  if (!line.options.challenge) Stock::fixSeed(line.options.seed);
  if (line.options.fullScreen || line.options.challenge)
    return playOnTheWholeTerminal(line.options);
  OutputFile file(STDOUT_FILENO);
  std::ostream out(&file);
  Game game(out);
  game.saveFile = line.options.saveFile;
  const int status = play(game, std::cin, out);
  out.flush();
  return statusAfterOutput(file, status);
}

}  // namespace tradevane
