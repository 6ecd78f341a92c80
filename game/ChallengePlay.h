#ifndef TRADEVANE_GAME_CHALLENGEPLAY_H_
#define TRADEVANE_GAME_CHALLENGEPLAY_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/Dates.h"
#include "game/Game.h"
#include "game/Hindsight.h"
#include "game/SaveFile.h"
#include "game/Scores.h"

namespace tradevane {

// A challenge's life beside the game: the offer of one, its own save, the
// best score recorded on it, the record of a finished one and its table. The
// files are read here, so that a front end only shows what these return.

// A challenge a front end offers, and where its save and its scores are kept.
struct ChallengeOffer {
  Challenge challenge;
  std::string saveFile;  // daily-DATE-DAYS.txt or challenge-SEED-DAYS.txt in the scores' folder
  std::filesystem::path scores;  // the score table's folder
  bool today = false;            // the daily of today's date
  bool startAtOnce = false;      // played without the chooser first
  Date playedOn;                 // today's date (UTC), for the streak of dailies
};

// The daily challenge of `date` (`days` long), on the market of its date's
// seed; `today` is today's date (UTC). Its files in `folder`.
ChallengeOffer offerDaily(const Date& date, int days, const Date& today,
                          const std::filesystem::path& folder, bool startAtOnce);
// A practice challenge: the seed and the length the player chose, played
// today (UTC).
ChallengeOffer offerPractice(const Challenge& challenge, const std::filesystem::path& folder,
                             bool startAtOnce);

// The options that play `challenge`: "--challenge --seed=42 --days=3", or
// for a daily "--challenge --date=2026-12-01 --days=30".
std::string challengeOptions(const Challenge& challenge);
// What `challenge` is called: "challenge 42", or "the daily of 2026-12-01".
std::string challengeName(const Challenge& challenge);

// What is known of an offered challenge before it is played.
struct ChallengeLook {
  SaveSummary save;            // its own save
  std::optional<double> best;  // the best net worth recorded on it
  bool finished = false;       // its save is of a try played to its end
                               // (or whose score is recorded)
  int nextTry = 1;             // the try a new game of it would be
};
ChallengeLook lookAtChallenge(const ChallengeOffer& offer, const FileCalls& calls);

// How a challenge began.
struct ChallengeBegun {
  enum class How {
    kNew,        // first played
    kAgain,      // played again from its first day after a finished try
    kContinued,  // continued from its save, or begun anew when the save could
                 // not be loaded: `load` says which
  };
  How how = How::kNew;
  LoadOutcome load;
  // With kAgain, the finished try's score when it had not been recorded
  // (the game ended between its save and its record) and is now.
  std::optional<Recorded> late;
};

// Begins `game`, made under the offer's challenge, from its save: continued,
// or new when there is none or it holds a finished try (whose score is
// recorded first when it is missing). A new game is the next try, fixed now
// and kept in its save. The data folder is made when missing (one that cannot
// be made shows when a save fails).
ChallengeBegun beginChallenge(Game& game, const ChallengeOffer& offer, const ChallengeLook& look);

// What the end of a challenge came to.
struct ChallengeEnd {
  SaveOutcome saved;
  Recorded recorded;
  std::vector<Score> best;  // the challenge's best scores, for its table
  int streak = 0;           // the player's dailies finished in a row, up to today
  Hindsight hindsight;      // the best passive plan, the news followed
};

// The last day of `game` has ended: its score is recorded under the player's
// name and the time now, as its try, and then it is saved as finished. So a
// save that fails, or an end between the two, never loses the score, and
// playing the last day again finds its try recorded and adds nothing.
ChallengeEnd finishChallenge(const Game& game, const ChallengeOffer& offer, const FileCalls& calls);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_CHALLENGEPLAY_H_
