#ifndef TRADEVANE_GAME_LEAGUEDAYS_H_
#define TRADEVANE_GAME_LEAGUEDAYS_H_

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "game/DayTrades.h"
#include "game/Game.h"
#include "game/Rules.h"

namespace tradevane {

// A league's daily, played here on a market that a server keeps: the day's
// trades are made here under the challenge's rules (so that a refusal shows at
// once) and sent when the day ends; the server answers with the market and
// the account as they stand after. Nothing here knows how the server is
// reached.

// A run of a league's daily as its server tells it.
struct ToldDay {
  std::string date;  // YYYY-MM-DD, the daily's date
  int day = 1;       // the day being played; days + 1 once finished
  int days = kChallengeDays;
  bool finished = false;
  double cash = 0;
  std::array<double, Max> prices{};
  std::array<double, Max> held{};
  std::array<double, Max> moves{};  // the last day end's move of each, in percent
  Tips tips{};                      // the news for the end of the day being played

  bool operator==(const ToldDay&) const = default;
};

// What a day's end came to.
struct LeagueAnswer {
  enum class Outcome {
    kEnded,        // the day ended: `told` is the next day
    kRefused,      // the server refused the day's trades: `told` is the day
                   // as it has it, without them, and `problem` says why
    kUnreachable,  // no answer: nothing changed, and the same end may be sent again
  };
  Outcome outcome = Outcome::kUnreachable;
  std::optional<ToldDay> told;
  std::string problem;
};

// The way to the server, which a front end is handed.
class LeagueDays {
 public:
  virtual ~LeagueDays() = default;
  // Ends `day` of the run with `trades`, sent as they are each time (the
  // server answers the same end sent again as it did the first time).
  virtual LeagueAnswer endDay(int day, std::span<const DayTrade> trades) = 0;
};

// A game of the league's daily as `told`: the challenge's rules, its length,
// and the market and account that the server gave.
std::unique_ptr<Game> leagueGame(std::ostream& quiet, const ToldDay& told);

// Takes the day after an end as told: the prices, the holdings and the cash,
// the day, a new day in the price history and the journal.
void takeToldDay(Game& game, const ToldDay& told);

// The trades made on the day being played, in the order they were made.
std::vector<DayTrade> tradesToday(const Game& game);

}  // namespace tradevane

#endif  // TRADEVANE_GAME_LEAGUEDAYS_H_
