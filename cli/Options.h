#ifndef TRADEVANE_CLI_OPTIONS_H_
#define TRADEVANE_CLI_OPTIONS_H_

#include <chrono>
#include <optional>
#include <string>

#include "game/Dates.h"
#include "game/Game.h"

namespace tradevane {

// What the command line asks of a game.
struct Options {
  // Read by Continue Game and written by Save&Exit.
  std::string saveFile = kDefaultSaveFile;
  // Used by every reseed of the generator instead of the clock.
  std::optional<unsigned> seed;
  // Plays on the whole terminal instead of line by line.
  bool fullScreen = false;
  // Plays a challenge on the whole terminal: today's daily challenge (the
  // one of `date` when given), or the practice challenge of `seed`, of `days`
  // (kChallengeDays when none).
  bool challenge = false;
  std::optional<int> days;
  // The daily challenge of an earlier date instead of today's.
  std::optional<Date> date;
  bool saveFileGiven = false;
  // Prints the score table and exits.
  bool scores = false;
  // Plays today's daily of the league at this address on the whole terminal
  // (with --scores, prints its table).
  std::optional<std::string> league;
  // With --scores --league, prints the league's season instead.
  bool season = false;
  // With --league: makes a private round and plays it, opening in
  // `startsIn` with days of `dayLength` (the league's defaults when none);
  // or plays the private round of the code `round` (with --scores, prints
  // its table). The code is as typed: its form is the league client's to
  // check.
  bool newRound = false;
  std::optional<std::string> round;
  std::optional<std::chrono::seconds> startsIn, dayLength;
};

struct CommandLine {
  enum class Action {
    kPlay,
    kHelp,     // -h, --help
    kVersion,  // -V, --version
    kScores,   // --scores
    kMisuse,   // `problem` names what is wrong
  };
  Action action = Action::kPlay;
  Options options;
  std::string problem;
};

// Parses the arguments with getopt_long. The first problem found (an unknown
// option, a missing or malformed argument, a stray operand) ends the parse.
// `leagueUrl` is TRADEVANE_LEAGUE's value, the address that --league without
// one plays.
CommandLine parseCommandLine(int argc, char* argv[], const char* leagueUrl = nullptr);

// What a misuse of the command line is said with, after its problem.
inline constexpr const char* kTryHelp = "Try 'tradevane --help'.";

// The text of --help and of --version.
std::string usageText();
std::string versionText();

}  // namespace tradevane

#endif  // TRADEVANE_CLI_OPTIONS_H_
