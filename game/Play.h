#ifndef TRADEVANE_GAME_PLAY_H_
#define TRADEVANE_GAME_PLAY_H_

#include <optional>

#include "game/ChallengePlay.h"
#include "game/Game.h"
#include "game/SaveFile.h"

namespace tradevane {

// What a front end asks of a game while it is played, with the files the
// rules keep: the end of a day and Save & quit. The front end says when; what
// is written, and where, is decided here.

// What ending a day came to.
struct DayOutcome {
  bool ended = false;  // false: the game was over already, and nothing changed
  // The save made at once, where the rules keep every day's end (a
  // challenge, so that no day of it is played twice).
  std::optional<SaveOutcome> saved;
  // The challenge's last day has ended: it is saved as finished and scored.
  std::optional<ChallengeEnd> finished;
};

// Ends `game`'s day, then keeps what its rules keep. `offer` is the challenge
// that `game` plays (none in free play).
DayOutcome endDayAndKeep(Game& game, const std::optional<ChallengeOffer>& offer);

// Save & quit: `game` with its price history and journal, so that its charts
// and trades go on where they were.
SaveOutcome saveToContinue(const Game& game);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_PLAY_H_
