/*
 * Words the outcome of writing or loading a save for the line dialogue: saving prints its own
 * result, while the load message is only returned, for the caller to print.
 */
#include "console/SaveScreens.h"

#include <ostream>

#include "game/ChallengePlay.h"

namespace tradevane {

bool saveAndSay(const Game& game, std::ostream& out) {
  const SaveOutcome outcome = writeSaveFile(game);
  if (!outcome.saved) {
    // Flushed at once, unlike "Saved.", which stays in the stream's buffer.
    out << "Save failed: " << game.saveFile << ": " << outcome.reason << std::endl;
    return false;
  }
  out << "Saved.\n";
  return true;
}

std::string loadMessage(const LoadOutcome& outcome) {
  switch (outcome.status) {
    // Leaves the switch for the empty string at the end, as would a status that has no case here.
    case LoadOutcome::Status::kLoaded:
      break;
    case LoadOutcome::Status::kMissing:
      return "No saveData found Starting a New Game\n";
    case LoadOutcome::Status::kUnreadable:
      return "Save file could not be read (" + outcome.reason + "), Starting a New Game\n";
    case LoadOutcome::Status::kDamaged:
      return "Save file damaged at line " + std::to_string(outcome.badLine) +
             ", Starting a New Game\n";
    case LoadOutcome::Status::kOtherRules:
      // Without a saved challenge the file is free play; with one, days of 1 gives "of 1 day" and
      // 5 "of 5 days".
      if (const auto& challenge = outcome.savedChallenge) {
        const std::string days = std::to_string(challenge->days);
        return "Save file is " + challengeName(*challenge) + " of " + days +
               (challenge->days == 1 ? " day" : " days") + ": play it with " +
               challengeOptions(*challenge) + ", Starting a New Game\n";
      }
      return "Save file holds free play, Starting a New Game\n";
    case LoadOutcome::Status::kUnproven:
      return "Save file does not match its trades, Starting a New Game\n";
  }
  return "";
}

}  // namespace tradevane
