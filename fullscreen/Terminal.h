#ifndef TRADEVANE_FULLSCREEN_TERMINAL_H_
#define TRADEVANE_FULLSCREEN_TERMINAL_H_

#include <string>

#include "fullscreen/Canvas.h"
#include "game/Game.h"

namespace tradevane::fullscreen {

// How a full-screen game ended.
struct Ending {
  int status = 0;        // the process's exit status
  std::string message;   // a line for the normal screen once the terminal is given back
  bool toError = false;  // the line goes to standard error
};

// Plays `game` on the terminal of standard input and output with curses and
// gives the terminal back as it was, however the game ends: saved with `q`,
// left with `x`, at the end of the input, or on SIGINT, SIGTERM or SIGHUP
// (which end without saving, with status 128 plus the signal's number).
// Needs a terminal on both; without one the status is 2.
Ending playFullScreen(Game& game);

// Puts a canvas on curses' standard screen, in colour when `colour` (after
// setUpColours) and with plain ASCII glyphs unless `utf8`. Nothing reaches
// the terminal before refresh().
void paint(const Canvas& canvas, bool colour, bool utf8);
void setUpColours();

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_TERMINAL_H_
