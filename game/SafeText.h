#ifndef TRADEVANE_GAME_SAFETEXT_H_
#define TRADEVANE_GAME_SAFETEXT_H_

#include <string>
#include <string_view>

namespace tradevane {

// Text from outside the game (a player's name from $USER, a date read from
// the score table) made safe to show on a terminal, so that it can neither
// move the cursor, clear the screen nor retitle the window: ESC becomes "\e",
// every other control character (C0, DEL, and C1 in UTF-8), every format
// character but the joiners (the bidirectional controls among them, which
// could turn a line around) and every byte that is not part of a printable
// character becomes "?". With `utf8` whole characters outside ASCII stay;
// without it only printable ASCII does.
std::string shownSafely(std::string_view text, bool utf8);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_SAFETEXT_H_
