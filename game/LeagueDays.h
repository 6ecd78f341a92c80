#ifndef TRADEVANE_GAME_LEAGUEDAYS_H_
#define TRADEVANE_GAME_LEAGUEDAYS_H_

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/DayTrades.h"
#include "game/Game.h"
#include "game/Rules.h"

namespace tradevane {

// A league's round, played here on a market that its server keeps: every
// trade is sent as it is made and made here only once the server accepts
// it, and each day closes on the server's clock, for everyone at once, when
// the next day's market is fetched. Nothing here knows how the server is
// reached.

// A run of a league's round as its server tells it.
struct LeagueRun {
  std::string date;  // YYYY-MM-DD, the round's date
  int day = 1;       // the day open; days + 1 once the round is over
  int days = kChallengeDays;
  int joined = 1;  // the day the player joined on
  bool finished = false;
  double cash = 0;
  std::array<double, Max> prices{};
  std::array<double, Max> held{};
  std::array<double, Max> moves{};  // the last day's end, in percent
  Tips tips{};                      // the news for the open day's end
  // The letters' records before the open day, by industry (all in the first
  // industry's from a server that sends them over every industry alone, and
  // then `byIndustry` is false).
  IndustryRecords records{};
  bool byIndustry = false;
  // Their records on each of the last days before it, the oldest first (as
  // many as the server sends).
  std::vector<IndustryRecords> byDay = {};
  // When the open day closes, on this machine's clock.
  std::chrono::system_clock::time_point closes{};
  // How many trades the run has made in all; -1 when the server did not say.
  std::int64_t trades = -1;

  bool operator==(const LeagueRun&) const = default;
};

// A trade of a run, on its day, as the server kept it.
struct LeagueTrade {
  int day = 1;
  DayTrade trade;

  bool operator==(const LeagueTrade&) const = default;
};

// What a run has done so far, as its server keeps it: each day's prices
// from the day it joined on to the day open, and its trades in the order it
// made them.
struct LeaguePast {
  std::vector<std::array<double, Max>> prices;  // the day joined first
  std::vector<LeagueTrade> trades;

  bool operator==(const LeaguePast&) const = default;
};

// What a request to the league came to.
struct LeagueAnswer {
  enum class Outcome {
    kAnswered,     // `told` is the run as the server has it now
    kRefused,      // the server refused: `problem` says why, nothing changed
    kUnreachable,  // no answer (`problem` says why): nothing changed, ask again
  };
  Outcome outcome = Outcome::kUnreachable;
  std::optional<LeagueRun> told;
  std::string problem;
  // The run's past, when the server was asked for it: on joining a run that
  // has one, and at a close when the run is not the one this side made.
  std::optional<LeaguePast> past;
};

// The way to the server, which a front end is handed. A request is started
// and its answer collected later, so that the front end goes on answering
// its keys while the request is out; one request is out at a time.
class LeagueDays {
 public:
  virtual ~LeagueDays() = default;
  // Starts sending one trade of `run`'s open day; answered: the run after it.
  virtual void sendTrade(const LeagueRun& run, const DayTrade& trade) = 0;
  // Once `run`'s open day has closed, starts asking for the run on the next
  // day (or at the round's end).
  virtual void askNextDay(const LeagueRun& run) = 0;
  // Starts joining the round that opens now (or taking up the run of it
  // joined before); answered: the run on the day open.
  virtual void askToJoin() = 0;
  // The answer to the request out, once it has come; none while it is out.
  virtual std::optional<LeagueAnswer> answer() = 0;
  // A descriptor that is readable once an answer has come, for the wait of
  // a front end's loop; -1 when answers come at once.
  virtual int answerReady() const { return -1; }
};

// Whether the run as the server `told` it is not the one `known` here: its
// account differs, or its count of trades (where the server counts them):
// a trade made elsewhere, one whose answer was lost, or a restore.
bool madeElsewhere(const LeagueRun& known, const LeagueRun& told);

// The news's rules of the round named `round` (its date, or a round among
// friends' code): a date's by the dailies' (Challenge.h), a code's the latest.
NewsRules roundNewsRules(std::string_view round);

// The rules a league is played by here: the challenge's, for `days` days,
// judging trades, the news under `news`; the market is the server's, so they
// never end a day.
Rules toldRules(int days, NewsRules news);

// A game of the league's round as `told`: the challenge's rules, its length,
// and the market and account that the server gave.
std::unique_ptr<Game> leagueGame(std::ostream& quiet, const LeagueRun& told);

// A game of the league's round as `told`, its past played again from the
// day joined: each day's prices in its price history and its net worth in
// the journal, each trade made on its day at that day's prices. The account
// is then `told`'s; the result says whether the trades came to another
// (a past that does not add up to the run as told).
struct ReplayedGame {
  std::unique_ptr<Game> game;
  bool differs = false;
};
ReplayedGame replayedGame(std::ostream& quiet, const LeagueRun& told, const LeaguePast& past);

// Takes the next day as told: the prices, the holdings and the cash, the
// day, a new day in the price history and the journal.
void advanceToRun(Game& game, const LeagueRun& told);

// Takes the account after a trade as told: the cash and the holdings.
void takeRunAccount(Game& game, const LeagueRun& told);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_LEAGUEDAYS_H_
