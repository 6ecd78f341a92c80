#ifndef TRADEVANE_LEAGUE_LEAGUE_H_
#define TRADEVANE_LEAGUE_LEAGUE_H_

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "game/Dates.h"
#include "league/Clock.h"
#include "league/Market.h"
#include "league/RateLimiter.h"
#include "league/Rounds.h"
#include "league/Store.h"
#include "wire/Wire.h"

namespace tradevane::league {

// A request as the server received it, and the answer to send.
struct Request {
  std::string method;         // GET, POST, ...
  std::string path;           // without the query
  std::string date;           // the query's date=, when given
  std::string authorization;  // the Authorization header
  std::string body;
  std::string client;          // the peer's address, for requests without a token
  std::string idempotencyKey;  // the Idempotency-Key header
  std::string ifNoneMatch;     // the If-None-Match header
  std::string host;            // the Host header, for the page's words on joining
};

// What a trade request came to, counted for the operator: kept, its kept
// answer sent again, or why it was refused.
enum class TradeOutcome {
  kNone,  // not a trade
  kKept,
  kRepeated,
  kCash,
  kShares,
  kAvailable,
  kWholeShares,
  kOverCap,
  kDayClosed,
  kTooMany,
  kMalformed,
  kNotJoined,
  kKeyReused,
  kBusy,  // the run changed too often, or the database failed
};
inline constexpr std::size_t kTradeOutcomes = 14;

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // How long any cache may keep the answer, in seconds; none: no-store.
  std::optional<long long> maxAge;
  std::string etag;  // with maxAge: the answer's tag, quoted
  // For the operator's log, never sent: what failed behind a 5xx.
  std::string failure;
  // For the operator's counts, never sent: what a trade came to, and
  // whether the database failed (stalled: gave no answer in time).
  TradeOutcome trade = TradeOutcome::kNone;
  enum class Database { kAnswered, kFailed, kStalled } database = Database::kAnswered;
};

// Registrations from one address, unless the server is told otherwise: 5 a
// minute, in bursts of 5.
inline constexpr RateLimit kRegistrations{5.0 / 60, 5};

// The rounds among friends that a server allows unless told otherwise: how
// many a player may make in a day, how many players one may have, the
// length of its days, and how far ahead it may start.
struct PrivateLimits {
  int roundsADay = 5;
  int members = 50;
  std::chrono::seconds shortestDay = kShortestDay, longestDay = kLongestDay;
  std::chrono::seconds furthestStart{24 * 60 * 60};
};
// A round among friends that its maker does not time: it opens in two
// minutes (at the next whole minute after), with days of two minutes.
inline constexpr std::chrono::seconds kRoundStartsIn{120};
inline constexpr std::chrono::seconds kRoundDayLength{120};

// The league's answers, each worked out from the store, the clock and the
// market key (the API and its messages: tradevane-league(6), wire/Wire.h):
//   POST /api/players       {"name"}      -> 201 Registration
//   POST /api/daily                       -> 201 the player's Run, joined on the open day
//   GET  /api/daily[?date=D]              -> 200 the player's Run
//   POST /api/trades        Trade, with an Idempotency-Key header
//                                         -> 200 the Run after it
//   GET  /api/days/D/N                    -> 200 the Day, public and cached to its close
//   GET  /api/table[?date=D]              -> 200 the Table, cached to the next close
//   POST /api/rounds  {"startsIn","dayLength"}
//                                         -> 201 MadeRound: a private round
//   POST /api/daily   {"round": CODE}     -> 201 the player's Run of that round
//   GET  /  and  /D  and  /r/CODE         -> the table as a web page
// D, in a query's date= and a day's address, names a round: a date, or a
// private round's code. A private round's table, days and runs are there
// only for its players (404 to anyone else); its page, for whoever holds
// its code.
// A refusal is a 4xx status with {"error": "..."} and changes nothing; a
// database that fails or does not answer in time is a 503, with the same body.
class League {
 public:
  // Throws std::invalid_argument when the store's market key cannot be one
  // (keyProblem() says why).
  League(Store& store, Schedule schedule, std::function<wire::Time()> now, RateLimit limit,
         RateLimit registrations = kRegistrations, PrivateLimits rounds = {});

  Response handle(const Request& request);

  // The round a request names (a date, or a private round's code): the date
  // its days are timed from, and the round as it stands (none: no round is
  // played under that name).
  struct Named {
    Date date;
    std::optional<Round> round;
    bool own = false;  // a private round
  };

  // What the league holds in memory, each bounded however many dates, days
  // and players are asked for.
  struct Held {
    std::size_t markets = 0, datesOpened = 0, documents = 0, players = 0, privateRounds = 0;
  };
  Held held();

  // The day open now in the current round by this server's clock (0: not
  // yet; days + 1: over), asked of no store: a gauge that a database which
  // stalls must not hold up.
  int dayOpenNow();

  // The latest round opened, when it is still open on a schedule other than
  // this server's (Rounds::keptSchedule).
  using KeptSchedule = Rounds::KeptSchedule;
  std::optional<KeptSchedule> keptSchedule() { return rounds_.keptSchedule(); }

 private:
  Response route(const Request& request);
  // The health check's answer, the database asked at most once a second.
  Response health();
  // An answer that stays the same until a close: its body and its tag.
  struct Shared {
    std::string body, etag;
  };

  // The player whose token hashes to `hash`, when it has been seen here.
  std::optional<Player> knownPlayer(const std::string& hash);
  // The player whose token hashes to `hash`, from the store, known here from
  // now on; none when there is none.
  std::optional<Player> playerOf(const std::string& hash);
  // The private round of `code`, read once and kept here (it never
  // changes); none when there is none.
  std::optional<PrivateRound> privateRound(const std::string& code);
  Named named(const std::string& name);
  // Whether the round of `name` may be shown to the player of `hash`: a
  // date's to anyone, a private round's only to its players.
  bool admits(const std::string& name, const std::string& hash, std::optional<Player>& player);
  Response page(const std::string& name, const std::string& host);
  Response table(const std::string& name, const std::string& ifNoneMatch);
  Response day(const std::string& path, const std::string& ifNoneMatch,
               const std::function<bool(const std::string&)>& admitted);
  // The document of `date` kept in the store under `name`, made by `make`
  // and kept when there is none.
  std::string keptDocument(const std::string& date, const std::string& name,
                           const std::function<std::string()>& make);
  // The table of `date`'s round at `round`'s day, as /api/table serves it:
  // kept here to the next close, and a finished round's from the store,
  // worked out once for every server.
  Shared tableText(const std::string& name, const Named& round);
  // The answer kept in `kept` under `key`, made by `make` when there is none.
  Shared shared(std::map<std::pair<std::string, int>, Shared>& kept,
                const std::pair<std::string, int>& key, const std::function<std::string()>& make);
  Response registerPlayer(const std::string& body);
  Response join(const Player& player);
  Response joinPrivate(const Player& player, const std::string& code);
  Response makeRound(const Player& player, const std::string& body);
  Response runState(const Player& player, const std::string& date);
  Response past(const Player& player, const std::string& date);
  Response trade(const Player& player, const Request& request);

  wire::Run runOf(const Run& run, const Named& round, const std::string& name);
  // Every run of `date` at `round`'s day, judged and ranked, best first.
  struct RankedLine {
    long long judged;  // to a tenth of a per cent; lowest of all when none
    std::optional<double> judgement;
    double worth;
    const RunLine* run;
  };
  struct Ranked {
    int day = 1;
    std::shared_ptr<const Market> market;
    std::vector<RunLine> runs;
    std::unordered_map<std::int64_t, std::vector<wire::Trade>> trades;  // by run
    std::vector<RankedLine> lines;  // pointing into runs, which a move keeps in place
  };
  Ranked ranked(const std::string& date, const Round& round);
  wire::Table tableOf(const std::string& name, const Named& round);
  // The season up to the round open now: the last rounds finished.
  Response season(bool page, const std::string& ifNoneMatch);
  // The market of `date`, drawn once and kept for the last few dates.
  std::shared_ptr<const Market> marketOf(const std::string& date);

  Store& store_;
  Schedule schedule_;
  std::function<wire::Time()> now_;
  std::string marketKey_;
  RateLimit limit_;
  RateLimit registrations_;
  PrivateLimits limits_;
  Rounds rounds_;
  std::mutex mutex_;  // guards what follows
  std::map<std::string, std::shared_ptr<const Market>> markets_;
  std::map<std::string, PrivateRound> privateRounds_;  // by code
  std::map<std::pair<std::string, int>, Shared> tables_, days_;
  // The table's page without its joining address, by date and day (twice
  // the day, and one more when the next round has opened).
  std::map<std::pair<std::string, int>, Shared> pages_;
  // The season's answer and its page, by the current date and its day.
  std::map<std::pair<std::string, int>, Shared> seasons_, seasonPages_;
  // What is being made for one of the maps above, and its answer to come.
  using Making = std::pair<const void*, std::pair<std::string, int>>;
  std::map<Making, std::shared_future<Shared>> making_;
  RateLimiter limiter_;
  std::mutex healthMutex_;  // guards what follows
  std::optional<wire::Time> healthAt_;
  Response health_;
  std::mutex playersMutex_;                          // guards what follows
  std::unordered_map<std::string, Player> players_;  // by token hash, once found
};

// The largest request body taken, in bytes.
inline constexpr std::size_t kLargestBody = std::size_t{64} * 1024;
using wire::kMostTradesADay;
// The most lines of a table.
inline constexpr int kTableLines = 50;

namespace requests {
// A request's body as a JSON object of no fields but `known`, or why not.
std::optional<nlohmann::json> objectOf(const std::string& body,
                                       std::initializer_list<std::string_view> known,
                                       std::string& problem);
}  // namespace requests

// A refusal's body: {"error": message}.
std::string errorBody(const std::string& message);

// The forms of the league's answers, shared by the files that answer: a
// refusal, a JSON answer, and one any cache may keep for `seconds` (an
// unchanged answer to a request that names its tag is 304 with no body).
namespace answers {
Response refusal(int status, const std::string& message);
Response answer(int status, std::string body);
Response cached(const std::string& body, const std::string& etag, long long seconds,
                const std::string& ifNoneMatch);
// A web page of the league, kept by no cache.
Response webPage(int status, std::string body);
// The refusal of a date whose round nobody saw open.
std::string noRound(const std::string& date);
// The refusal of a private round to anyone not in it, as of one that is
// not there.
inline constexpr const char* kNoSuchRound = "no round has that code";
// A closed day's document never changes: caches may keep it a day.
inline constexpr long long kKeptADay = 86400;
}  // namespace answers
// The answer when the database fails or gives no answer in time: a 503, with
// what failed for the operator's log and counts.
Response storeFailure(const StoreError& error);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_LEAGUE_H_
