#ifndef TRADEVANE_FULLSCREEN_TERMINAL_H_
#define TRADEVANE_FULLSCREEN_TERMINAL_H_

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "fullscreen/Board.h"
#include "fullscreen/Canvas.h"
#include "fullscreen/CrashGuard.h"
#include "game/Game.h"

struct screen;  // curses' SCREEN

namespace tradevane::fullscreen {

// How a full-screen game ended.
struct Ending {
  int status = 0;        // the process's exit status
  std::string message;   // a line for the normal screen once the terminal is given back
  bool toError = false;  // the line goes to standard error
};

// Plays `game` on the terminal of standard input and output with curses and
// gives the terminal back as it was, however the game ends: saved with `q`,
// left with `x`, at the end of the input, on SIGINT, SIGQUIT, SIGTERM or
// SIGHUP (which end without saving, with status 128 plus the signal's
// number), or by an exception. Needs a terminal on both that TERM names and
// that can move the cursor; without one the status is 2.
Ending playFullScreen(Game& game, std::optional<ChallengeOffer> offer = std::nullopt);

// Plays a league's round as its server told it (`told`, and its `past` when
// it has one) on the board, in the same way; every trade is the server's, so
// nothing is saved here.
Ending playLeague(LeagueDays& league, const LeagueRun& told,
                  const std::optional<LeaguePast>& past = std::nullopt);
// Counts down on the board to a league's round of `date` that opens at
// `opens` (this machine's clock), joins it then and plays it, as above.
Ending playLeagueWhenOpen(LeagueDays& league, const std::string& date,
                          std::chrono::system_clock::time_point opens);

// Whether the terminal that TERM names, on `fd`, can show the board.
enum class TerminalFit { kFits, kUnknown, kCannotMoveTheCursor };
TerminalFit checkTerminal(int fd);

// Curses on a terminal for the life of the object: keys one at a time
// without echo or waiting, the cursor hidden. The terminal is given back
// (endwin) however the scope ends, an exception included.
class CursesSession {
 public:
  CursesSession(std::FILE* out, std::FILE* in);
  ~CursesSession();
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  // False when curses could not set up the terminal; nothing is then held.
  bool started() const { return screen_ != nullptr; }

 private:
  CrashGuard guard_;  // first made, last gone
  ::screen* screen_;
};

// Puts a canvas on curses' standard screen, in colour when `colour` (after
// setUpColours) and with plain ASCII glyphs unless `utf8`. Nothing reaches
// the terminal before refresh().
void paint(const Canvas& canvas, bool colour, bool utf8);
void setUpColours();

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_TERMINAL_H_
