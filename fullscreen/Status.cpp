#include "fullscreen/Status.h"

#include <cstdio>
#include <ctime>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <vector>

#include "fullscreen/Format.h"
#include "game/Dates.h"

namespace tradevane::fullscreen {

std::string otherRulesWords(const std::optional<Challenge>& saved) {
  // The words begin with a verb because continuedStatus puts the save file's name in front of
  // them.
  if (!saved) return "holds free play, not this challenge";
  return "is " + challengeName(*saved) + " (" + daysText(saved->days) + "): play it with " +
         challengeOptions(*saved);
}

std::string continuedStatus(const LoadOutcome& outcome, const Game& game) {
  switch (outcome.status) {
    case LoadOutcome::Status::kLoaded:
      return "Continued from " + game.saveFile + ", day " + std::to_string(game.day);
    case LoadOutcome::Status::kMissing:
      return "No saved game in " + game.saveFile + ": a new game begins";
    case LoadOutcome::Status::kUnreadable:
      return game.saveFile + " could not be read (" + outcome.reason + "): a new game begins";
    case LoadOutcome::Status::kDamaged:
      return game.saveFile + " is damaged at line " + std::to_string(outcome.badLine) +
             ": a new game begins";
    case LoadOutcome::Status::kOtherRules:
      return game.saveFile + " " + otherRulesWords(outcome.savedChallenge) + ": a new game begins";
    case LoadOutcome::Status::kUnproven:
      return game.saveFile + " does not match its trades: a new game begins";
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new one is not handled.
  return "";
}

std::string newGameStatus(const SaveSummary& save, const std::string& saveFile) {
  // The day is tested first since it gives the fuller warning; a save that exists but has no day
  // to tell is still announced as about to be replaced.
  if (save.day) {
    return "New game: saving will replace the game of day " + std::to_string(*save.day) + " in " +
           saveFile;
  }
  if (save.exists) return "New game: saving will replace " + saveFile;
  return "New game: day 1, " + money(kStartingCash) + " in cash";
}

std::string tradeStatus(const TradeOutcome& outcome, bool buying, double amount,
                        const std::string& name, const TradeBefore& before) {
  const std::string cost = money(amount * outcome.price);
  switch (outcome.refusal) {
    case Refusal::kNone:
      return (buying ? "Bought " : "Sold ") + shares(amount) + " " + name + " for " + cost;
    case Refusal::kCash:
      return "Not enough cash: " + cost + " needed, " + money(before.cash) + " held";
    case Refusal::kShares:
      return "Not enough shares: " + shares(before.held) + " held";
    case Refusal::kAvailable:
      return "Only " + shares(before.available) + " available";
    case Refusal::kWholeShares:
      return wholeSharesStatus();
    case Refusal::kOverCap:
      return "At most a third of net worth in one company: " + money(before.worth / kHoldingParts) +
             ", " + money(before.held * outcome.price) + " held";
  }
  return "";
}

std::string cancelledStatus(bool buying) {
  return buying ? "Purchase cancelled" : "Sale cancelled";
}

std::string zeroAmountStatus() { return "Type an amount above zero"; }

std::string wholeSharesStatus() { return "Whole shares only"; }

std::string holdNoneStatus(const std::string& name) { return "You hold no " + name; }

std::string noSuchCompanyStatus(const std::string& typed) {
  return "No company " + typed + ": type 1 to " + std::to_string(Max);
}

std::string unusablePriceStatus(double price) {
  return "Nothing to fill in: the price is " + money(price);
}

std::string unusableCashStatus(double cash) {
  return "Nothing to fill in: the cash is " + money(cash);
}

std::string tooManySharesStatus(double shares) {
  // The parameter hides the function of the same name, so the call has to be qualified.
  return "Nothing to fill in: " + fullscreen::shares(shares) +
         " shares are more than the prompt holds";
}

std::string noMostStatus(Most::Limit limit, double cash, double price, AmountStep step) {
  switch (limit) {
    case Most::Limit::kNone:
      break;
    case Most::Limit::kPrice:
      return unusablePriceStatus(price);
    case Most::Limit::kCashUnusable:
      return unusableCashStatus(cash);
    case Most::Limit::kTooMany:
      return tooManySharesStatus(cash / price);
    case Most::Limit::kCash:
      return "Nothing to fill in: " + money(cash) + " does not buy " +
             (step == AmountStep::kWholeShares ? "one share" : "0.01 of a share") + " at " +
             money(price);
    case Most::Limit::kAvailable:
      return "Nothing to fill in: no shares are available";
    case Most::Limit::kCapped:
      return "Nothing to fill in: a third held already";
    case Most::Limit::kNoneHeld:
      return "Nothing to fill in: none held";
  }
  return "";
}

std::string dayEndStatus(const DayEnd& end, const std::string& biggestMover) {
  const double change = worthChange(end.worthNow, end.worthBefore);
  std::string text = "Day " + std::to_string(end.day) + ": " + signedMoney(change);
  // The percentage is left out when there is no worth to divide by or the quotient is not finite.
  // A change of 2,310 from 110,000 gives 2.1.
  if (end.worthBefore != 0 && std::isfinite(change / end.worthBefore))
    text += " (" + percent(change / end.worthBefore * 100) + ")";
  return text + ", best move " + biggestMover + " " + percent(end.biggestMove);
}

std::string challengeTitle(const ChallengeOffer& offer) {
  // The date is read only when the challenge has one; a practice challenge is told apart by its
  // seed instead.
  return offer.challenge.daily ? "Daily " + dateText(*offer.challenge.daily)
                               : "Practice " + std::to_string(offer.challenge.seed);
}

std::string leagueTitle(const std::string& round) {
  // A date names the league's own round; anything else, a round among
  // friends by its code.
  return (parseDate(round) ? "League " : "Round ") + round;
}

std::string leagueBegunStatus(const LeagueRun& told) {
  if (told.finished) return leagueTitle(told.date) + " is over";
  return leagueTitle(told.date) + ": day " + std::to_string(told.day) + " of " +
         std::to_string(told.days) + "; each trade goes to the league as it is made";
}

std::string countdownText(std::chrono::seconds left) {
  // A close already past counts as zero, so the countdown stops at 00:00 and never shows a minus
  // sign.
  const long long seconds = std::max<long long>(0, left.count());
  char text[32];
  if (seconds >= 3600) {
    // 4032 seconds give 1 hour, 67 % 60 = 7 minutes and 12 seconds: "1:07:12". Even the largest
    // long long has only 16 digits of hours, which fits the buffer.
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    // Below an hour the minutes stay under 60, so 432 seconds read "07:12".
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

std::string leagueClockStatus(const LeagueRun& told, std::optional<std::chrono::seconds> left) {
  // With no time known the countdown reads 00:00.
  return "Days close on the clock: day " + std::to_string(told.day) + " closes in " +
         countdownText(left.value_or(std::chrono::seconds(0)));
}

std::string leagueWaitingStatus(const LeagueRun& told, const std::string& problem) {
  return "Day " + std::to_string(told.day) + " has closed; waiting for the league: " + problem;
}

std::string leagueOpensText(const std::string& title, std::chrono::seconds left,
                            std::chrono::system_clock::time_point opens) {
  const std::time_t at = std::chrono::system_clock::to_time_t(opens);
  std::tm utc{};
  gmtime_r(&at, &utc);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  return title + " opens in " + countdownText(left) + ", at " + time + " UTC";
}

std::string leagueOpensKeys() { return "The board opens with it; q or x leaves now."; }

std::string leagueNotJoinedStatus(const std::string& problem) {
  return "The round has opened; joining it: " + problem;
}

std::string leagueLeftWaitingStatus(const std::string& title) {
  return "Left before " + title + " opened";
}

std::string leagueAccountTakenStatus(const LeagueRun& told) {
  return "Day " + std::to_string(told.day) +
         ": the league's account differs from this board's, and is shown: cash " + money(told.cash);
}

std::string leaguePastDiffersStatus(const LeagueRun& told) {
  return "Day " + std::to_string(told.day) +
         ": the league's trades of this run do not add up to its account, which is shown: cash " +
         money(told.cash);
}

std::string leagueNotTradedStatus(const std::string& problem) { return "Not traded: " + problem; }

std::string leagueSendingStatus(bool buying, double amount, const std::string& name) {
  return std::string(buying ? "Buying " : "Selling ") + shares(amount) + " " + name +
         ": waiting for the league";
}

std::string leagueBusyStatus() { return "Still waiting for the league's answer to the last trade"; }

std::string leagueFinishedStatus(const LeagueRun& told, double worth) {
  return leagueTitle(told.date) + " is over: net worth " + money(worth);
}

std::string leagueLeftStatus(const LeagueRun& told, bool tradeOut) {
  return "Left " + leagueTitle(told.date) + " on day " + std::to_string(told.day) +
         (tradeOut ? "; the last trade was out: the league may have made it"
                   : "; every trade made is the league's");
}

std::string challengeHeading(const ChallengeOffer& offer) {
  return challengeTitle(offer) + ", " + daysText(offer.challenge.days);
}

std::string judgementText(double judgement) {
  return std::to_string(std::lround(judgement * 100)) + "%";
}

std::string shareLine(const ChallengeOffer& offer, const Game& game,
                      std::optional<double> judgement, bool utf8) {
  const double worth = netWorth(game);
  const int attempt = game.journal.attempt();  // the try, fixed when it began
  std::string line =
      "Tradevane " +
      (offer.challenge.daily ? dateText(*offer.challenge.daily)
                             : "practice " + std::to_string(offer.challenge.seed)) +
      " (" + daysText(offer.challenge.days) +
      "): " + figureIn((worth - kStartingCash) / kStartingCash * 100, 12, Figure::kPercent) + ", " +
      (judgement ? "judgement " + judgementText(*judgement) + ", " : std::string()) +
      tryText(attempt);
  // A glyph for each of a few days evenly apart, from the first to the last,
  // as high as the net worth then between the lowest and the highest.
  static constexpr const char* kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
  static constexpr const char* kPlain[] = {"_", ".", ",", "-", "=", "+", "*", "#"};
  constexpr std::size_t kGlyphs = 10, kLevels = std::size(kBlocks);
  const std::deque<double>& byDay = game.journal.worthByDay();
  if (byDay.empty()) return line;
  const std::size_t count = std::min(byDay.size(), kGlyphs);
  std::vector<double> points;
  for (std::size_t i = 0; i < count; ++i)
    points.push_back(byDay[count == 1 ? 0 : i * (byDay.size() - 1) / (count - 1)]);
  const auto [low, high] = std::minmax_element(points.begin(), points.end());
  line += ' ';
  for (const double point : points) {
    std::size_t level = kLevels / 2 - 1;
    if (*high > *low && std::isfinite(*high - *low))
      level = std::min(kLevels - 1, static_cast<std::size_t>((point - *low) / (*high - *low) *
                                                             static_cast<double>(kLevels)));
    line += utf8 ? kBlocks[level] : kPlain[level];
  }
  return line;
}

std::string streakText(int streak) {
  if (streak == 0) return "no daily in a row";
  return std::to_string(streak) + (streak == 1 ? " daily in a row" : " dailies in a row");
}

std::string newChallengeStatus(const ChallengeOffer& offer) {
  return challengeTitle(offer) + ": " + daysText(offer.challenge.days) + " to make the most of " +
         money(kStartingCash);
}

std::string finishedChallengeStatus(const ChallengeOffer& offer, double worth) {
  return challengeTitle(offer) + " again: your last try finished with " + money(worth);
}

std::string challengeBegunStatus(const ChallengeBegun& begun, const ChallengeLook& look,
                                 const ChallengeOffer& offer, const Game& game) {
  switch (begun.how) {
    case ChallengeBegun::How::kNew:
      return newChallengeStatus(offer);
    case ChallengeBegun::How::kAgain:
      // A score that was recorded only at this start supplies the worth itself; otherwise the
      // worth comes from the look at the save.
      if (begun.late && begun.late->saved) {
        return finishedChallengeStatus(offer, begun.late->score.worth) +
               " (its score recorded now)";
      }
      return finishedChallengeStatus(offer, look.save.worth);
    case ChallengeBegun::How::kContinued:
      break;
  }
  // A challenge to be continued can still have met a save that did not load, so the load's own
  // outcome chooses the words.
  return continuedStatus(begun.load, game);
}

std::string challengeEndStatus(const ChallengeEnd& end, const std::string& saveFile) {
  const std::string notRecorded = "not recorded: " + end.recorded.reason;
  // The failed save is told first, with the score added only if that failed too: "Save failed:
  // ...; score not recorded: ...". A score that failed alone gets its own sentence.
  if (!end.saved.saved)
    return saveStatus(end.saved, saveFile) + (end.recorded.saved ? "" : "; score " + notRecorded);
  if (!end.recorded.saved) return "Score " + notRecorded;
  return "Challenge finished";
}

std::string sortedStatus(SortOrder order) {
  switch (order) {
    case SortOrder::kNumber:
      return "Sorted by number";
    case SortOrder::kPrice:
      return "Sorted by price";
    case SortOrder::kMove:
      return "Sorted by move";
    case SortOrder::kValue:
      return "Sorted by holding value";
    case SortOrder::kTip:
      return "Sorted by tip: rises, then falls";
  }
  return "";
}

std::string saveStatus(const SaveOutcome& outcome, const std::string& saveFile) {
  if (outcome.saved) return "Saved to " + saveFile;
  return "Save failed: " + saveFile + ": " + outcome.reason;
}

}  // namespace tradevane::fullscreen
