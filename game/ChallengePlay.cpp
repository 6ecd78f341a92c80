#include "game/ChallengePlay.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "game/ChallengeMarket.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/Places.h"
#include "game/SaveFile.h"

namespace tradevane {

namespace {

ChallengeOffer offerOf(const Challenge& challenge, const std::filesystem::path& folder) {
  // A daily's save is named by its date; a practice's by its seed.
  // (Appended piece by piece: "x" + a string draws a false -Wrestrict from
  // GCC 12.)
  std::string name(challenge.daily ? "daily-" : "challenge-");
  name += challenge.daily ? dateText(*challenge.daily) : std::to_string(challenge.seed);
  name += '-';
  name += std::to_string(challenge.days);
  name += ".txt";
  ChallengeOffer offer;
  offer.challenge = challenge;
  offer.saveFile = (folder / name).string();
  offer.scores = folder;
  // A try of this challenge begun under the news's rules of before is
  // continued under them; once it is finished, the next try plays the
  // latest.
  const std::optional<Challenge> saved =
      summariseSaveFile(offer.saveFile, Rules::of(challenge)).savedChallenge;
  if (!saved || saved->news == challenge.news) return offer;
  Challenge underLatest = *saved;
  underLatest.news = challenge.news;
  if (underLatest != challenge) return offer;  // another challenge's save
  const Rules before = Rules::of(*saved);
  const std::optional<int> day = summariseSaveFile(offer.saveFile, before).day;
  if (day && !before.over(*day)) offer.challenge = *saved;
  return offer;
}

}  // namespace

std::string challengeOptions(const Challenge& challenge) {
  // A daily is given by its date alone, since dailySeed makes the seed from it; the seed in its
  // place would name a practice.
  const std::string which = challenge.daily ? "--date=" + dateText(*challenge.daily)
                                            : "--seed=" + std::to_string(challenge.seed);
  return "--challenge " + which + " --days=" + std::to_string(challenge.days);
}

std::string challengeName(const Challenge& challenge) {
  return challenge.daily ? "the daily of " + dateText(*challenge.daily)
                         : "challenge " + std::to_string(challenge.seed);
}

ChallengeOffer offerDaily(const Date& date, int days, const Date& today,
                          const std::filesystem::path& folder, bool startAtOnce) {
  // The date goes in beside the seed made from it: challengeDraw takes the daily family, and
  // offerOf the daily file name, only when the date is set.
  ChallengeOffer offer = offerOf(Challenge{dailySeed(date), days, date}, folder);
  offer.today = date == today;
  offer.playedOn = today;
  offer.startAtOnce = startAtOnce;
  return offer;
}

ChallengeOffer offerPractice(const Challenge& challenge, const std::filesystem::path& folder,
                             bool startAtOnce) {
  ChallengeOffer offer = offerOf(challenge, folder);
  offer.startAtOnce = startAtOnce;
  offer.playedOn = todayUtc();
  return offer;
}

ChallengeLook lookAtChallenge(const ChallengeOffer& offer, const FileCalls& calls) {
  const Rules rules = Rules::of(offer.challenge);
  ChallengeLook look;
  look.save = summariseSaveFile(offer.saveFile, rules, calls);
  // A summary without a day leaves this false, so beginChallenge tries to continue a save that
  // exists instead of starting over it.
  look.finished = look.save.day && rules.over(*look.save.day);
  const ScoreTable table = readScores(offer.scores, calls);
  const std::vector<Score> best = bestScores(table, offer.challenge);
  if (!best.empty()) look.best = best.front().worth;
  look.nextTry = nextTry(table, offer.challenge, playerName());
  // A try whose score is recorded is over, even when its finished save never
  // made it to the disk: it is not played on.
  if (!look.save.day || look.save.attempt == 0) return look;
  if (const std::optional<std::uint32_t> row =
          rowOfTry(table, offer.challenge, look.save.attempt, playerName())) {
    look.finished = true;
    look.save.worth = table.rows[*row].worth;
  }
  return look;
}

namespace {

// The score `game` has made on the offer's challenge, as its try, now.
Score scoreOf(const Game& game, const ChallengeOffer& offer, std::optional<double> judgement) {
  return {offer.challenge.seed,
          offer.challenge.days,
          netWorth(game),
          playerName(),
          localTimeNow(),
          game.journal.attempt(),
          offer.challenge.daily ? dateText(*offer.challenge.daily) : std::string(),
          offer.challenge.daily ? dateText(offer.playedOn) : std::string(),
          judgement,
          offer.challenge.news};
}

// The score of a finished try whose record is missing, recorded now: its save
// loaded (and so proven by its trades) into a game of its own.
std::optional<Recorded> recordLate(const Game& game, const ChallengeOffer& offer) {
  std::ostream quiet(nullptr);
  Game finished(quiet, game.rules);
  finished.saveFile = offer.saveFile;
  finished.fileCalls = game.fileCalls;
  if (readSaveFile(finished).status != LoadOutcome::Status::kLoaded ||
      !finished.rules.over(finished.day) || finished.journal.attempt() == 0)
    return std::nullopt;
  Recorded recorded = recordScore(
      offer.scores, scoreOf(finished, offer, hindsightOf(finished).judgement), game.fileCalls);
  if (recorded.already) return std::nullopt;
  return recorded;
}

}  // namespace

ChallengeBegun beginChallenge(Game& game, const ChallengeOffer& offer, const ChallengeLook& look) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(offer.saveFile).parent_path(), ignored);
  game.saveFile = offer.saveFile;
  ChallengeBegun begun;
  int attempt = look.nextTry;
  if (look.finished) {
    begun.how = ChallengeBegun::How::kAgain;
    begun.late = recordLate(game, offer);
    // The look counted the next try before this record was made. A late score saved as try 3 makes
    // the new game try 4.
    if (begun.late && begun.late->saved) attempt = begun.late->score.attempt + 1;
    startNewGame(game);
  } else if (look.save.exists) {
    begun.how = ChallengeBegun::How::kContinued;
    begun.load = continueGame(game);
  } else {
    startNewGame(game);
  }
  // A number already in the journal, as from a continued save, is kept, so that playing on does
  // not count as another try.
  if (game.journal.attempt() == 0) game.journal.setAttempt(attempt);
  return begun;
}

ChallengeEnd finishChallenge(const Game& game, const ChallengeOffer& offer,
                             const FileCalls& calls) {
  ChallengeEnd end;
  const Challenge& challenge = offer.challenge;
  end.hindsight = hindsightOf(game);
  end.recorded = recordScore(offer.scores, scoreOf(game, offer, end.hindsight.judgement), calls);
  end.saved = writeSaveFile(game, true);
  const ScoreTable table = readScores(offer.scores, calls);
  end.best = bestScores(table, challenge);
  end.streak = dailyStreak(table, playerName(), offer.playedOn);
  return end;
}

}  // namespace tradevane
