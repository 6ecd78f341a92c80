#ifndef TRADEVANE_LEAGUE_STORE_H_
#define TRADEVANE_LEAGUE_STORE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tradevane::league {

// The league's database: players, their runs of a date's daily and every
// accepted day end. Each call is one transaction, committed before it
// returns, and nothing is kept between calls, so that several servers can
// share one database. SQL goes only through bound parameters.

// A failure of the database itself (not of what a player asked).
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Player {
  std::int64_t id = 0;
  std::string name;
};

// A player's run of a date's daily, as its last accepted day end left it.
struct Run {
  std::int64_t id = 0;
  std::int64_t player = 0;
  std::string date;  // YYYY-MM-DD
  int days = 0;      // its length
  int day = 1;       // the day being played; days + 1 once finished
  double worth = 0;  // its net worth
};

// An accepted day end: the day's trades and the answer that was sent, both
// as JSON text, kept so that the same request again gets the same answer.
struct DayEnded {
  int day = 0;
  std::string trades;
  std::string answer;
};

// A line of a date's table.
struct Standing {
  std::string name;
  double worth = 0;
  int day = 0;
};

// The version of the schema this program creates and reads.
inline constexpr int kSchemaVersion = 1;

class Store {
 public:
  virtual ~Store() = default;

  // The key the daily markets are drawn under, made once, on the first start.
  virtual std::string marketKey() = 0;

  // Adds a player; false when the name's key (its folded form) is taken.
  virtual bool addPlayer(std::string_view name, std::string_view nameKey,
                         std::string_view tokenHash) = 0;
  virtual std::optional<Player> playerByToken(std::string_view tokenHash) = 0;

  // Starts the player's run of `date`; false when there is one already.
  virtual bool startRun(std::int64_t player, std::string_view date, int days, double worth) = 0;
  virtual std::optional<Run> run(std::int64_t player, std::string_view date) = 0;
  // The run's day ends, the first first.
  virtual std::vector<DayEnded> dayEnds(std::int64_t run) = 0;
  // Adds the end of `ended.day` and the run's new day and net worth at once;
  // false, changing nothing, when that day has been ended already.
  virtual bool endDay(const Run& after, const DayEnded& ended) = 0;

  // The best net worths of `date`: of runs finished, or of runs still being
  // played (each with its day), best first.
  virtual std::vector<Standing> standings(std::string_view date, bool finished, int most) = 0;
};

// The store in the SQLite file at `path`, made with its schema when new.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

// The store in the PostgreSQL database that `url` names (postgresql://...),
// its schema made when it has none; `connections` at most at once.
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_STORE_H_
