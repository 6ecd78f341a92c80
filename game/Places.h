#ifndef TRADEVANE_GAME_PLACES_H_
#define TRADEVANE_GAME_PLACES_H_

#include <filesystem>
#include <string>

namespace tradevane {

// Where a player's files go, who the player is and what time it is: read from
// the environment and the clock once, here, for the game, the board, the
// league's client and its server alike.

// A folder of the player's, as the XDG base directories place it; an
// absolute path only. Empty, with `problem` saying why, when neither the XDG
// variable nor HOME is an absolute path: the files are then kept nowhere
// rather than relative to the working directory.
struct Folder {
  std::filesystem::path path;
  std::string problem;
};
// The score table, the challenges' saves and the league server's default
// database: $XDG_DATA_HOME/tradevane, or ~/.local/share/tradevane.
Folder dataFolder();
// The league client's kept names: $XDG_CONFIG_HOME/tradevane, or
// ~/.config/tradevane.
Folder configFolder();

// The player's name for the score table: $USER, or "player" (tabs and line
// ends become blanks).
std::string playerName();
// The local date and time, "2026-12-14 11:55".
std::string localTimeNow();

}  // namespace tradevane

#endif  // TRADEVANE_GAME_PLACES_H_
