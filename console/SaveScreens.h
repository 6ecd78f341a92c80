#ifndef TRADEVANE_CONSOLE_SAVESCREENS_H_
#define TRADEVANE_CONSOLE_SAVESCREENS_H_

#include <iosfwd>
#include <string>

#include "game/Game.h"
#include "game/SaveFile.h"

namespace tradevane {

// What the line dialogue says of the save file.

// "Save&Exit": saves the game's 163 lines and says "Saved.\n". When the file
// cannot be written, says "Save failed: ", the file's name and the reason, and
// returns false so that the game goes on (any earlier save stays as it was).
bool saveAndSay(const Game& game, std::ostream& out);

// The line Continue Game prints for what the load found; empty when the game
// loaded.
std::string loadMessage(const LoadOutcome& outcome);

}  // namespace tradevane

#endif  // TRADEVANE_CONSOLE_SAVESCREENS_H_
