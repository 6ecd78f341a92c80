#include "cli/Main.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <ostream>

#include "cli/League.h"
#include "cli/Options.h"
#include "cli/OutputFile.h"
#include "cli/ScoreLines.h"
#ifdef TRADEVANE_FULL_SCREEN
#include "fullscreen/Terminal.h"
#endif
#include "console/Console.h"
#include "game/ChallengePlay.h"
#include "game/ExitStatus.h"
#include "game/Game.h"
#include "game/Places.h"
#include "game/Rules.h"
#include "game/SaveFile.h"
#include "stocks/Stock.h"

namespace tradevane {
namespace {

using exit_status::kFailed;
using exit_status::kMisused;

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
    return kFailed;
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
        const int status = line.options.season
                               ? printLeagueSeason(*line.options.league, out, localeIsUtf8())
                               : printLeagueTable(*line.options.league,
                                                  line.options.round  ? *line.options.round
                                                  : line.options.date ? dateText(*line.options.date)
                                                                      : "",
                                                  out, localeIsUtf8());
        out.flush();
        return statusAfterOutput(file, status);
      }
      return printScores(line.options);
    case CommandLine::Action::kMisuse:
      std::cerr << "tradevane: " << line.problem << '\n' << kTryHelp << std::endl;
      return kMisused;
    case CommandLine::Action::kPlay:
      break;
  }

  if (line.options.league)
    return playInTheLeague(*line.options.league,
                           {line.options.newRound, line.options.startsIn, line.options.dayLength,
                            line.options.round.value_or("")},
                           std::cin, std::cout);
  // A save of a challenge is never written over by a free game: neither
  // front end is started on it.
  if (const SaveSummary save = summariseSaveFile(line.options.saveFile, Rules::freePlay());
      save.otherRules && save.savedChallenge) {
    const Challenge& saved = *save.savedChallenge;
    std::cerr << "tradevane: " << line.options.saveFile << " holds " << challengeName(saved)
              << " of " << saved.days << " days, which only " << challengeOptions(saved)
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
  return statusAfterOutput(file, status);
}

}  // namespace tradevane
