// The board on a league's round: the days close on the server's clock, and
// each trade is the server's to make before it is made here.

#include <chrono>
#include <optional>

#include "fullscreen/Board.h"
#include "fullscreen/Status.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/LeagueDays.h"
#include "game/Trades.h"

namespace tradevane::fullscreen {

Board::Board(LeagueDays& league, const LeagueRun& told, const std::optional<LeaguePast>& past)
    : mode_(&kLeagueMode), title_(leagueTitle(told.date)), league_(&league), run_(told) {
  status_ = leagueBegunStatus(run_);
  playRun(past);
  phase_ = Phase::kPlaying;
  // A round that is over is never a board to play on.
  if (run_.finished) {
    status_ = leagueFinishedStatus(run_, netWorth(*game_));
    phase_ = Phase::kFinished;
  }
}

Board::Board(LeagueDays& league, const std::string& date,
             std::chrono::system_clock::time_point opens)
    : mode_(&kLeagueMode), title_(leagueTitle(date)), league_(&league) {
  run_.date = date;
  run_.closes = opens;
  phase_ = Phase::kWaiting;
}

// The league's run as its server last told it, with its past when told
// it, played from here on.
void Board::playRun(const std::optional<LeaguePast>& past) {
  if (past) {
    ReplayedGame replayed = replayedGame(quiet_, run_, *past);
    leagueGame_ = std::move(replayed.game);
    if (replayed.differs) status_ = leaguePastDiffersStatus(run_);
  } else {
    leagueGame_ = leagueGame(quiet_, run_);
  }
  game_ = leagueGame_.get();
  dayStartWorth_ = todayBase();
}

void Board::tick(std::chrono::system_clock::time_point now) {
  now_ = now;
  if (!league_ || pending_ || run_.finished || phase_ == Phase::kFinished) return;
  if (now < run_.closes || now < askAgainAt_) return;
  // The round has opened: joined. The open day has closed: the next day's
  // market from the league, which every player gets at once.
  pending_ = Pending{};
  if (phase_ == Phase::kWaiting) {
    league_->askToJoin();
  } else {
    league_->askNextDay(run_);
  }
  collect();
}

std::optional<std::chrono::seconds> Board::untilClose() const {
  if (!league_ || run_.finished) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::seconds>(run_.closes - now_);
  return std::max(left, std::chrono::seconds(0));
}

void Board::collect() {
  if (!league_ || !pending_) return;
  const std::optional<LeagueAnswer> answer = league_->answer();
  if (!answer) return;
  const Pending was = *pending_;
  pending_.reset();
  if (phase_ == Phase::kFinished) return;
  if (phase_ == Phase::kWaiting) {
    takeJoined(*answer);
  } else if (!was.trade) {
    takeNextDay(*answer);
  } else if (answer->outcome != LeagueAnswer::Outcome::kAnswered || !answer->told) {
    status_ = leagueNotTradedStatus(answer->problem);
    refusalShown_ = true;
  } else {
    run_.cash = answer->told->cash;
    run_.held = answer->told->held;
    run_.trades = answer->told->trades;
    makeTrade(was.buying, was.slot, was.amount);
    // The account as the league has it, to the last cent.
    takeRunAccount(playing(), run_);
  }
}

// The round joined as the league told it, played from now on; refused or
// without an answer (a clock a little ahead of the server's), asked again
// shortly.
void Board::takeJoined(const LeagueAnswer& answer) {
  if (answer.outcome != LeagueAnswer::Outcome::kAnswered || !answer.told) {
    status_ = leagueNotJoinedStatus(answer.problem);
    askAgainAt_ = now_ + std::chrono::seconds(2);
    return;
  }
  run_ = *answer.told;
  title_ = leagueTitle(run_.date);
  status_ = leagueBegunStatus(run_);
  playRun(answer.past);
  phase_ = run_.finished ? Phase::kFinished : Phase::kPlaying;
  if (run_.finished) status_ = leagueFinishedStatus(run_, netWorth(*game_));
}

// The next day as the league told it; without an answer, asked again
// shortly.
void Board::takeNextDay(const LeagueAnswer& answer) {
  if (answer.outcome != LeagueAnswer::Outcome::kAnswered || !answer.told) {
    status_ = leagueWaitingStatus(run_, answer.problem);
    refusalShown_ = false;  // replaced: the wait is what the line says now
    askAgainAt_ = now_ + std::chrono::seconds(2);
    return;
  }
  // The account as the league has it, whatever this board made of it.
  const bool changedElsewhere = madeElsewhere(run_, *answer.told);
  run_ = *answer.told;
  if (answer.past) {
    // Trades this board did not make: the round played again as the league
    // keeps it, its journal and chart with them.
    playRun(answer.past);
  } else {
    advanceToRun(*game_, run_);
    dayStartWorth_ = todayBase();
  }
  if (const std::optional<DayEnd> end = lastDayEnd(*game_); end && !refusalShown_)
    status_ = dayEndStatus(*end, game_->stocks[end->biggestMover]->getName());
  if (changedElsewhere && !refusalShown_) status_ = leagueAccountTakenStatus(run_);
  if (run_.finished) {
    status_ = leagueFinishedStatus(run_, netWorth(*game_));
    phase_ = Phase::kFinished;
  }
}

// A trade that the rules allow here goes to the league first, and is made
// here once the league has made it (collect); true when the rules refuse it
// here, so that it is refused as offline.
bool Board::sendLeagueTrade(double amount) {
  const Stock& stock = *game_->stocks[selected_];
  const TradeAsked asked{buying_,          amount,
                         stock.getvalue(), game_->player.getCash(),
                         stock.getOwned(), sharesAvailable(stock),
                         netWorth(*game_)};
  if (game_->rules.check(asked) != Refusal::kNone) return true;
  if (pending_) {
    status_ = leagueBusyStatus();
    return false;
  }
  pending_ = Pending{true, buying_, selected_, amount};
  status_ = leagueSendingStatus(buying_, amount, stock.getName());
  league_->sendTrade(run_, {selected_, buying_, amount});
  collect();
  return false;
}

}  // namespace tradevane::fullscreen
