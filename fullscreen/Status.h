#ifndef TRADEVANE_FULLSCREEN_STATUS_H_
#define TRADEVANE_FULLSCREEN_STATUS_H_

#include <chrono>
#include <optional>
#include <string>

#include "fullscreen/SortOrder.h"
#include "game/ChallengePlay.h"
#include "game/Figures.h"
#include "game/Game.h"
#include "game/LeagueDays.h"
#include "game/SaveFile.h"
#include "game/Trades.h"

namespace tradevane::fullscreen {

// The words of the board's status line: what the last key did.

// A save of a game under other rules: what it holds, and how to play it.
std::string otherRulesWords(const std::optional<Challenge>& saved);
// After Continue Game: continued, or why a new game begins instead.
std::string continuedStatus(const LoadOutcome& outcome, const Game& game);
// After New Game: what a save will replace, if anything.
std::string newGameStatus(const SaveSummary& save, const std::string& saveFile);

// The figures before a trade that its refusal names.
struct TradeBefore {
  double cash = 0, held = 0, available = 0, worth = 0;
};
// What a purchase (or a sale) of `amount` shares of `name` came to: bought or
// sold for what, or why it was refused.
std::string tradeStatus(const TradeOutcome& outcome, bool buying, double amount,
                        const std::string& name, const TradeBefore& before);
std::string cancelledStatus(bool buying);
// `s` on a company the player holds none of.
std::string holdNoneStatus(const std::string& name);
// A number typed to select a company that is not 1 to 23.
std::string noSuchCompanyStatus(const std::string& typed);
std::string zeroAmountStatus();
// A fraction of a share where the rules trade whole shares.
std::string wholeSharesStatus();

// Why `a` filled nothing in: a price that is not above zero or not finite,
// cash below zero or not a number, or more shares than the prompt holds.
std::string unusablePriceStatus(double price);
std::string unusableCashStatus(double cash);
std::string tooManySharesStatus(double shares);
// Why `a` found no most to fill in, as the rules' limit says.
std::string noMostStatus(Most::Limit limit, double cash, double price, AmountStep step);

// "Day 5: +2,312.40 (+2.10%), best move Bank of Mars +6.00%"
std::string dayEndStatus(const DayEnd& end, const std::string& biggestMover);
// What a challenge is called: "Daily 2026-12-14", "Practice 42"; and the
// same with its length, "Daily 2026-12-14, 30 days".
std::string challengeTitle(const ChallengeOffer& offer);
// A league's round: "League 2026-12-14", or "Round CODE" for one among
// friends.
std::string leagueTitle(const std::string& round);
std::string leagueBegunStatus(const LeagueRun& told);
// How long until a close: "07:12", "1:07:12".
std::string countdownText(std::chrono::seconds left);
// `n` on a league's board: "Days close on the clock: day 3 closes in 07:12".
std::string leagueClockStatus(const LeagueRun& told, std::optional<std::chrono::seconds> left);
// The open day has closed and the next has not come (`problem` says why).
std::string leagueWaitingStatus(const LeagueRun& told, const std::string& problem);
// A round counted down to: "League 2026-12-14 opens in 04:12, at 19:00:00
// UTC"; and the keys while it is.
std::string leagueOpensText(const std::string& title, std::chrono::seconds left,
                            std::chrono::system_clock::time_point opens);
std::string leagueOpensKeys();
// The round has opened and could not be joined yet (`problem` says why).
std::string leagueNotJoinedStatus(const std::string& problem);
// Left before the round opened.
std::string leagueLeftWaitingStatus(const std::string& title);
// The next day came with an account other than the board's (a trade made
// elsewhere, one whose answer was lost, a restore): taken as the league has it.
std::string leagueAccountTakenStatus(const LeagueRun& told);
// The run's past as the league keeps it does not come to the account it
// gives; the account is the league's.
std::string leaguePastDiffersStatus(const LeagueRun& told);
// A trade the league did not make: refused, or not answered.
std::string leagueNotTradedStatus(const std::string& problem);
// A trade out to the league, and another asked for meanwhile.
std::string leagueSendingStatus(bool buying, double amount, const std::string& name);
std::string leagueBusyStatus();
std::string leagueFinishedStatus(const LeagueRun& told, double worth);
// Left with `q`: every trade made is the league's; one still out may or
// may not have been made.
std::string leagueLeftStatus(const LeagueRun& told, bool tradeOut);
// A challenge as the heading of its summary and score table say it:
// "Practice 4, 1 day".
std::string challengeHeading(const ChallengeOffer& offer);
// A finished challenge in one line to paste anywhere, its net worth by day
// in a few block glyphs (ASCII unless `utf8`):
// "Tradevane 2026-12-14 (30 days): +80.28%, judgement 94%, first try ▁▂▄▅▇";
// without the judgement when there is none.
std::string shareLine(const ChallengeOffer& offer, const Game& game,
                      std::optional<double> judgement, bool utf8);
// A judgement as a whole per cent: "94%", "-12%".
std::string judgementText(double judgement);
// "3 dailies in a row", "1 daily in a row", "no daily in a row".
std::string streakText(int streak);
// A challenge begun, or begun again after a try that finished.
std::string newChallengeStatus(const ChallengeOffer& offer);
std::string finishedChallengeStatus(const ChallengeOffer& offer, double worth);
// How the chosen challenge began: new, again after a finished try, continued.
std::string challengeBegunStatus(const ChallengeBegun& begun, const ChallengeLook& look,
                                 const ChallengeOffer& offer, const Game& game);
// After the last day: finished, or what was not saved or recorded.
std::string challengeEndStatus(const ChallengeEnd& end, const std::string& saveFile);
std::string sortedStatus(SortOrder order);
// After `q`: saved, or why not (the game then goes on).
std::string saveStatus(const SaveOutcome& outcome, const std::string& saveFile);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_STATUS_H_
