#ifndef TRADEVANE_LEAGUE_STORE_H_
#define TRADEVANE_LEAGUE_STORE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/OpeningMarket.h"
#include "league/Clock.h"

namespace tradevane::league {

// The league's database: players, their runs of a date's round, every
// accepted trade with its answer, and the last day each round has opened.
// Each call is one transaction, committed before it returns, and nothing is
// kept between calls, so that several servers can share one database. SQL
// goes only through bound parameters.

// A failure of the database itself (not of what a player asked): stalled
// when it gave no answer in time (a lock held, a statement past its time, no
// connection free) rather than an error.
struct StoreError : std::runtime_error {
  explicit StoreError(const std::string& what, bool stalled = false)
      : std::runtime_error(what), stalled(stalled) {}
  bool stalled;
};

struct Player {
  std::int64_t id = 0;
  std::string name;
};

// A player's run of a date's round, as its last accepted trade left it.
struct Run {
  std::int64_t id = 0;
  std::int64_t player = 0;
  std::string date;  // YYYY-MM-DD
  int joined = 1;    // the day the player joined on
  double cash = 0;
  std::array<double, Max> held{};
  std::int64_t version = 0;  // counts the run's trades: a change made on an older one is refused
};

// A run of a date with its player's name, for the table.
struct RunLine {
  std::string name;
  int joined = 1;
  double cash = 0;
  std::array<double, Max> held{};
  std::int64_t run = 0;  // the run's number, as tradesOf takes it
};

// An accepted trade, kept under the idempotency key its request came with,
// with the request and the answer sent, so that the same request again gets
// the same answer.
struct KeptTrade {
  std::string request;
  std::string answer;
};

// A run as a trade reads it (see Store::tradingRun).
struct TradingRun {
  Run run;
  std::optional<KeptTrade> kept;
  int tradesOn = 0;
  // False for a run as the server knew it, without the database asked for
  // a trade kept under the key: a trade may be kept on it (the database
  // checks the key then), but not refused.
  bool keyAsked = true;
};

// A round as the database keeps it: the last day it has opened, and the
// schedule it opened with, which holds to its end whatever schedule a
// server is started with later.
struct Round {
  int day = 0;
  Schedule schedule;
};

// A round among friends, as its maker asked for it: its code (wire's
// isRoundCode), which names it where a date names a public round; its
// maker, and when it was made (seconds of the clock); and the date and
// schedule its days are timed by, as a public round's are.
struct PrivateRound {
  std::string code;
  std::int64_t owner = 0;
  std::int64_t made = 0;
  std::string date;  // YYYY-MM-DD
  Schedule schedule;
};

// The version of the schema this program creates and reads. A database of
// an older version is brought to this one as it is opened: from 2 or 3, its
// players' name keys made again by nameKey (see renamedKeys), whose keys were
// looser before; from 4, its rounds given room for their schedules, and the
// documents table made; from 5, the private rounds' table made and each
// run's holdings kept as bytes (heldBytes) instead of text.
inline constexpr int kSchemaVersion = 6;
inline constexpr int kOldestSchemaVersion = 2;

// Bytes bound as bytes, not text: a run's holdings.
struct Bytes {
  std::string_view data;
};
// A statement's values, as both stores bind them.
using SqlValue = std::variant<std::int64_t, double, std::string_view, Bytes>;

// What setting a schema up asks of a store's database, inside the one
// transaction the store holds for it.
struct SchemaDatabase {
  bool empty = true;       // no schema yet
  const char* key = "";    // the type of a table's own key (sql::kSqliteKey, ...)
  const char* bytes = "";  // the type of bytes (sql::kSqliteBytes, ...)
  // A constant of that type in SQL, of `hex` (hexadecimal digits).
  std::function<std::string(const std::string& hex)> bytesConstant;
  // Runs statements without parameters, one after another.
  std::function<void(const char* sql)> script;
  // Runs a statement: the first column of its first row, "" when it has none.
  std::function<std::string(const char* sql, std::initializer_list<SqlValue> values)> first;
  // Every player, as kPlayers reads them.
  std::function<std::vector<Player>()> players;
  // Every row of a statement of two columns, a number and a text.
  std::function<std::vector<std::pair<std::int64_t, std::string>>(const char* sql)> rows;
};
// Makes the schema of an empty database (with a new market key), brings one
// of kOldestSchemaVersion to this version, and refuses any other version; in
// one place for both stores.
void setUpSchema(const SchemaDatabase& database);

class Store {
 public:
  virtual ~Store() = default;

  // The key the markets are drawn under, made once, on the first start;
  // empty when the database has none.
  virtual std::string marketKey() = 0;

  // Whether `address` may register at `now` (seconds of the clock): true,
  // and counted, when fewer than `most` registrations were allowed from it
  // since `since`; false, changing nothing, when as many were. Every server
  // of the league counts in the same rows.
  virtual bool allowRegistration(std::string_view address, std::int64_t now, std::int64_t since,
                                 int most) = 0;

  // Adds a player; false when the name's key (its folded form) is taken.
  virtual bool addPlayer(std::string_view name, std::string_view nameKey,
                         std::string_view tokenHash) = 0;
  virtual std::optional<Player> playerByToken(std::string_view tokenHash) = 0;

  // Starts the player's run of `date` on day `joined` with `cash`; false when
  // there is one already.
  virtual bool startRun(std::int64_t player, std::string_view date, int joined, double cash) = 0;
  virtual std::optional<Run> run(std::int64_t player, std::string_view date) = 0;

  // Keeps `round` when its owner has made fewer than `most` since `since`
  // (seconds of the clock), counted on every server at once.
  enum class Made { kMade, kTooMany, kCodeTaken };
  virtual Made makeRound(const PrivateRound& round, std::int64_t since, int most) = 0;
  // The private round of `code` (its schedule's days: `days`); none when
  // there is none.
  virtual std::optional<PrivateRound> privateRound(std::string_view code, int days) = 0;
  // Starts the player's run of the private round of `code` as startRun
  // does, when it has fewer than `most` runs (counted on every server at
  // once); kAlready when the player has one, whatever the count.
  enum class Joined { kJoined, kAlready, kFull };
  virtual Joined joinRound(std::int64_t player, std::string_view code, int joined, double cash,
                           int most) = 0;

  // The player's run of `date` as a trade reads it, in one read: the run,
  // the trade kept for it under `key` (none when there is none) and how many
  // trades it has made on `day`; none when there is no run. A store may
  // answer kMayBeKnown from what it knows of the run, without the key.
  enum class Reading { kMayBeKnown, kAskingTheKey };
  virtual std::optional<TradingRun> tradingRun(std::int64_t player, std::string_view date,
                                               std::string_view key, int day, Reading reading) = 0;
  // Keeps a trade of `day` under `key` and the run's account after it, at
  // once, when the run is still at `after.version` (it becomes one more) and
  // `day` is still the last day its round has opened (see raiseDay): once any
  // server has opened the next day, no trade of this one is kept.
  enum class Kept { kKept, kKeyTaken, kRunChanged, kDayOver };
  virtual Kept keepTrade(const Run& after, int day, std::string_view key, std::string_view request,
                         std::string_view answer) = 0;

  // Every trade kept for the run numbered `run`, in no order.
  virtual std::vector<KeptTrade> tradesOf(std::int64_t run) = 0;
  // Every trade kept for every run of `date`, in no order: the run's number
  // and the request.
  virtual std::vector<std::pair<std::int64_t, std::string>> tradesOfDate(std::string_view date) = 0;

  // Every run of `date`, with its player's name, in the order they began.
  virtual std::vector<RunLine> runsOf(std::string_view date) = 0;

  // `date`'s round, its day raised to `day` when that is later than the one
  // kept and was worked out on the schedule kept: else the round kept, read
  // without a write. A clock set back never opens a closed day again, and a
  // server started with another schedule finds the round's own returned.
  // A round not kept yet is kept with `schedule` when `day` is one of its
  // days; otherwise none is returned and nothing written (a date that no
  // server saw open had no round).
  virtual std::optional<Round> raiseDay(std::string_view date, int day,
                                        const Schedule& schedule) = 0;
  // The latest date whose round has opened on any server; empty when none.
  virtual std::string latestRound() = 0;

  // The document of `date` kept under `name`; empty when none is. What is
  // kept is never changed: the first of two kept at once stays.
  virtual std::string document(std::string_view date, std::string_view name) = 0;
  virtual void keepDocument(std::string_view date, std::string_view name,
                            std::string_view body) = 0;
};

// The store in the SQLite file at `path`, made with its schema when new.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

// The store in the PostgreSQL database that `url` names (postgresql://...),
// its schema made when it has none; `connections` at most at once (0: as
// many as poolSize gives for `threads` answering at once and what the
// database allows).
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections, int threads = 16);

// The processors this process may run on (its affinity, which taskset or a
// service's CPUAffinity sets), at least 1: what SQLite's readers are sized
// from.
unsigned usableCores();

// The connections a server keeps to PostgreSQL when not told: one for each
// thread that answers at once, as a call waits on the database's round trips
// and commits rather than on the server's cores, so that no answer waits
// for a connection; but no more than a quarter of the connections the
// database allows its users (its max_connections less those kept for
// superusers), so that three more servers and the operator's tools find
// room; at least 1.
int poolSize(int threads, int databaseAllows);

// A run's holdings as they are kept: the byte kHeldForm, then for each
// company held (above zero), in order, its number (0 to 22) in a byte and
// the 8 bytes of its holding's IEEE 754 binary64 form, the least
// significant first, so that reading a run is a copy of the few it holds;
// and back (nullopt when the bytes are not that: another first byte, a
// company out of order or of no number, a holding of 0, below it or not a
// number, or bytes left over).
inline constexpr char kHeldForm = '\x01';
std::string heldBytes(const std::array<double, Max>& held);
std::optional<std::array<double, Max>> heldOfBytes(std::string_view bytes);
// The text they were kept in before version 6: 23 numbers, each in the
// shortest form that reads back exactly, separated by blanks; and back.
std::string heldText(const std::array<double, Max>& held);
std::optional<std::array<double, Max>> parseHeld(std::string_view text);

// A round as read from its row (`opens` below 0: it keeps no schedule, and
// `schedule` stands for it).
Round roundRead(std::int64_t day, std::int64_t opens, std::int64_t dayLength,
                const Schedule& schedule);
// A private round as read from its row.
PrivateRound privateRoundRead(std::string_view code, std::int64_t owner, std::int64_t made,
                              std::string date, std::int64_t opens, std::int64_t dayLength,
                              int days);
// Whether raiseDay writes, given the round as read (none: not kept); when it
// does not, it answers the round as read.
bool raiseWrites(const std::optional<Round>& kept, int day, const Schedule& schedule);

// The name keys of `players` (in the order they registered) as nameKey makes
// them; when two now share one, the later keeps its name under the key
// "KEY#ID", which no name that reads as one can take.
std::vector<std::string> renamedKeys(const std::vector<Player>& players);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_STORE_H_
