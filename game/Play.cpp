/*
 * Ends a game's day and then writes whatever the rules require, either a challenge's finish or a
 * plain save.
 */
#include "game/Play.h"

#include "game/Days.h"

namespace tradevane {

DayOutcome endDayAndKeep(Game& game, const std::optional<ChallengeOffer>& offer) {
  DayOutcome outcome;
  outcome.ended = endDay(game);
  if (!outcome.ended) return outcome;
  // Tested ahead of the daily save, so a finished challenge is not also saved by the branch below.
  if (offer && game.rules.over(game.day)) {
    outcome.finished = finishChallenge(game, *offer, game.fileCalls);
    outcome.saved = outcome.finished->saved;
  } else if (game.rules.savesEveryDay()) {
    outcome.saved = saveToContinue(game);
  }
  return outcome;
}

SaveOutcome saveToContinue(const Game& game) { return writeSaveFile(game, true); }

}  // namespace tradevane
