#include "cli/Main.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <ostream>

#include "cli/Options.h"
#include "cli/OutputFile.h"
#ifdef TRADEVANE_FULL_SCREEN
#include "fullscreen/Terminal.h"
#endif
#include "console/Console.h"
#include "game/Game.h"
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

int playOnTheWholeTerminal(const Options& options) {
#ifdef TRADEVANE_FULL_SCREEN
  std::ostream nowhere(nullptr);  // the account's outcome lines are not shown
  Game game(nowhere);
  game.saveFile = options.saveFile;
  const fullscreen::Ending ending = fullscreen::playFullScreen(game);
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
  const CommandLine line = parseCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      return writeAndEnd(usageText());
    case CommandLine::Action::kVersion:
      return writeAndEnd(versionText());
    case CommandLine::Action::kMisuse:
      std::cerr << "tradevane: " << line.problem << "\nTry 'tradevane --help'." << std::endl;
      return kMisused;
    case CommandLine::Action::kPlay:
      break;
  }

  Stock::fixSeed(line.options.seed);
  if (line.options.fullScreen) return playOnTheWholeTerminal(line.options);
  OutputFile file(STDOUT_FILENO);
  std::ostream out(&file);
  Game game(out);
  game.saveFile = line.options.saveFile;
  const int status = play(game, std::cin, out);
  out.flush();
  return statusAfterOutput(file, status);
}

}  // namespace tradevane
