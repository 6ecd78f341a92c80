#include "cli/Main.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <vector>

#include "cli/Options.h"
#include "cli/OutputFile.h"
#ifdef TRADEVANE_FULL_SCREEN
#include "fullscreen/Terminal.h"
#endif
#include "console/Console.h"
#include "fullscreen/Canvas.h"
#include "fullscreen/Format.h"
#include "game/ChallengePlay.h"
#include "game/Game.h"
#include "game/Rules.h"
#include "game/Scores.h"
#include "stocks/Stock.h"

namespace tradevane {
namespace {

constexpr int kOutputFailed = 1;
constexpr int kMisused = 2;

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
// The challenge the board offers: the one on the command line, or today's.
ChallengeOffer challengeOffer(const Options& options) {
  const bool chosen = options.challenge && options.seed;
  const Challenge challenge{chosen ? *options.seed : todaysSeed(),
                            options.days.value_or(kChallengeDays)};
  return offerChallenge(challenge, dataDirectory(), !chosen, options.challenge);
}
#endif

int playOnTheWholeTerminal(const Options& options) {
#ifdef TRADEVANE_FULL_SCREEN
  std::ostream nowhere(nullptr);  // the account's outcome lines are not shown
  Game game(nowhere);
  game.saveFile = options.saveFile;
  const fullscreen::Ending ending = fullscreen::playFullScreen(game, challengeOffer(options));
  (ending.toError ? std::cerr : std::cout) << ending.message << std::endl;
  return ending.status;
#else
  static_cast<void>(options);
  std::cerr << "tradevane: this build has no full-screen front end: it was built without curses"
            << std::endl;
  return kMisused;
#endif
}

// --scores: the best ten of each challenge, the one played most recently
// first, or of the one that --seed and --days name.
int printScores(const Options& options) {
  const ScoreTable table = readScores(dataDirectory());
  for (const int line : table.damagedLines) {
    std::cerr << "tradevane: " << (dataDirectory() / "scores.tsv").string() << ": line " << line
              << " is not a score; it was passed over" << std::endl;
  }
  std::vector<std::pair<std::uint32_t, int>> challenges = challengesNewestFirst(table);
  if (options.seed) challenges = {{*options.seed, *options.days}};
  OutputFile file(STDOUT_FILENO);
  std::ostream out(&file);
  bool first = true;
  for (const auto& [seed, days] : challenges) {
    const std::vector<Score> scores = bestScores(table, seed, days);
    if (!first) out << '\n';
    first = false;
    out << "Challenge " << seed << ", " << days << " days\n";
    if (scores.empty()) out << "  no score recorded\n";
    for (std::size_t i = 0; i < scores.size(); ++i) {
      const Score& s = scores[i];
      out << fullscreen::fitCells(std::to_string(i + 1) + ".", 4, fullscreen::Align::kRight)
          << fullscreen::fitCells(fullscreen::money(s.worth), 18, fullscreen::Align::kRight) << "  "
          << s.name << "  " << s.when << (s.attempt == 1 ? "  first try" : "") << '\n';
    }
  }
  if (challenges.empty()) out << "No challenge has been finished yet.\n";
  out.flush();
  return statusAfterOutput(file, 0);
}

}  // namespace

int runProgram(int argc, char* argv[]) {
  // A closed pipe is a failed write like any other: the game says so and ends
  // with status 1, instead of being killed without a word.
  std::signal(SIGPIPE, SIG_IGN);
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return writeAndEnd(usageText());
    case CommandLine::Action::kVersion:
      return writeAndEnd(versionText());
    case CommandLine::Action::kScores:
      return printScores(line.options);
    case CommandLine::Action::kMisuse:
      std::cerr << "tradevane: " << line.problem << "\nTry 'tradevane --help'." << std::endl;
      return kMisused;
    case CommandLine::Action::kPlay:
      break;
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
