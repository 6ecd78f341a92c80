#ifndef TRADEVANE_CONSOLE_CONSOLE_H_
#define TRADEVANE_CONSOLE_CONSOLE_H_

#include <iosfwd>

#include "game/Game.h"

namespace tradevane {

// The line-by-line dialogue. Plays the game on `in` and `out`: the New/Continue
// prompt, the opening price update and the menu loop, until Save&Exit
// succeeds, the input ends or `out` fails (then nothing more is read).
// Returns the process's exit status, 0, with `out` flushed; the caller tells
// a failed output.
int play(Game& game, std::istream& in, std::ostream& out);

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_CONSOLE_H_
