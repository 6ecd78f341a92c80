#include "game/ChallengePlay.h"

#include <string>

#include "game/Figures.h"

namespace tradevane {

ChallengeOffer offerChallenge(const Challenge& challenge, const std::filesystem::path& folder,
                              bool today, bool startAtOnce) {
  const std::string name =
      "challenge-" + std::to_string(challenge.seed) + "-" + std::to_string(challenge.days) + ".txt";
  return {challenge, (folder / name).string(), folder, today, startAtOnce};
}

ChallengeLook lookAtChallenge(const ChallengeOffer& offer, const FileCalls& calls) {
  const Rules rules = Rules::of(offer.challenge);
  ChallengeLook look;
  look.save = summariseSaveFile(offer.saveFile, rules, calls);
  look.finished = look.save.day && rules.over(*look.save.day);
  const std::vector<Score> best =
      bestScores(readScores(offer.scores, calls), offer.challenge.seed, offer.challenge.days);
  if (!best.empty()) look.best = best.front().worth;
  return look;
}

ChallengeBegun beginChallenge(Game& game, const ChallengeOffer& offer, const ChallengeLook& look) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(offer.saveFile).parent_path(), ignored);
  game.saveFile = offer.saveFile;
  ChallengeBegun begun;
  if (look.finished) {
    begun.how = ChallengeBegun::How::kAgain;
    startNewGame(game);
  } else if (look.save.exists) {
    begun.how = ChallengeBegun::How::kContinued;
    begun.load = continueGame(game);
  } else {
    startNewGame(game);
  }
  return begun;
}

ChallengeEnd finishChallenge(const Game& game, const ChallengeOffer& offer,
                             const FileCalls& calls) {
  ChallengeEnd end;
  end.saved = writeSaveFile(game, true);
  const Challenge& challenge = offer.challenge;
  const Score score{challenge.seed, challenge.days, netWorth(game),
                    playerName(),   localTimeNow(), 1};
  end.recorded = recordScore(offer.scores, score, calls);
  end.best = bestScores(readScores(offer.scores, calls), challenge.seed, challenge.days);
  return end;
}

}  // namespace tradevane
