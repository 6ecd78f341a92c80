// The league's store in a PostgreSQL database, through libpq: a few
// connections shared by the server's threads, each call one transaction.

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "league/Lender.h"
#include "league/Sql.h"
#include "league/Store.h"

namespace tradevane::league {

namespace {

using Value = SqlValue;

// A parameter as the text PostgreSQL reads: numbers in the shortest form
// that reads back exactly, whatever the locale.
std::string textOf(const Value& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return std::to_string(*whole);
  if (const auto* number = std::get_if<double>(&value)) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, *number);
    return std::string(text, written.ptr);
  }
  return std::string(std::get<std::string_view>(value));
}

// A query's result, cleared when it goes.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;

  ExecStatusType status() const { return PQresultStatus(result_); }
  // The SQLSTATE of a failure ("23505" a unique key broken).
  std::string state() const {
    const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    return state != nullptr ? state : "";
  }
  int rows() const { return PQntuples(result_); }
  bool null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  std::string text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
  }
  std::int64_t whole(int row, int column) const {
    std::int64_t value = 0;
    const std::string field = text(row, column);
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
  }
  double number(int row, int column) const {
    double value = 0;
    const std::string field = text(row, column);
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
  }
  // How many rows a command changed.
  int changed() const {
    const std::string_view count = PQcmdTuples(result_);
    int value = 0;
    std::from_chars(count.data(), count.data() + count.size(), value);
    return value;
  }

 private:
  PGresult* result_;
};

// How long a call waits on PostgreSQL: for a connection from the pool, to
// connect, and for each statement's answer. A database that stops answering
// (paused, or cut off without a word) costs a request no more than this, and
// the request is answered 503; the keepalives find a dead peer of a pooled
// connection, and the statement timeout makes the server give up too.
constexpr auto kPoolWait = std::chrono::milliseconds(1000);
constexpr auto kConnectWait = std::chrono::milliseconds(1500);
constexpr auto kStatementWait = std::chrono::milliseconds(1500);

class Connection {
 public:
  explicit Connection(std::string url) : url_(std::move(url)) { connect(); }
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs `sql` with its parameters bound ($1, $2, ...), prepared on the
  // connection the first time; a failure is thrown, but for a broken unique
  // key, which the result says.
  Result run(const char* sql, std::initializer_list<Value> values = {}) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const Value& value : values) texts.push_back(textOf(value));
    std::vector<const char*> params;
    params.reserve(texts.size());
    for (const std::string& text : texts) params.push_back(text.c_str());
    const std::string& name = prepared(sql, static_cast<int>(params.size()));
    return checked(answer(PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                              params.data(), nullptr, nullptr, 0)));
  }

  // Runs statements without parameters, one after another.
  void script(const char* sql) {
    const Result result = answer(PQsendQuery(conn_, sql));
    if (result.status() != PGRES_COMMAND_OK)
      throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
  }

  // A connection that failed or went unanswered is made again before it is
  // used.
  void heal() {
    if (broken_ || PQstatus(conn_) != CONNECTION_OK) connect();
  }
  // Whether the last command left a transaction open (it failed inside one).
  bool inTransaction() const { return !broken_ && PQtransactionStatus(conn_) != PQTRANS_IDLE; }

 private:
  // The name `sql` is prepared under on this connection, prepared now when
  // it is not yet.
  const std::string& prepared(const char* sql, int parameters) {
    const auto [at, made] = statements_.try_emplace(sql);
    if (made) {
      at->second = std::to_string(statements_.size());
      try {
        checked(answer(PQsendPrepare(conn_, at->second.c_str(), sql, parameters, nullptr)));
      } catch (...) {
        statements_.erase(at);
        throw;
      }
    }
    return at->second;
  }

  // `result`, thrown when it failed (but for a broken unique key).
  Result checked(Result result) const {
    const ExecStatusType status = result.status();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && result.state() != "23505")
      // A statement past its time or a lock not had in time is a stall.
      throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_),
                       result.state() == "57014" || result.state() == "55P03");
    return result;
  }

  // Connects, giving up after kConnectWait.
  void connect() {
    PQfinish(conn_);
    conn_ = nullptr;
    broken_ = true;
    statements_.clear();
    // The URL's own settings come after these, and so win.
    const char* const keys[] = {
        "connect_timeout",  "keepalives", "keepalives_idle", "keepalives_interval",
        "keepalives_count", "options",    "dbname",          nullptr};
    const char* const values[] = {
        "2",          "1",    "10", "5", "3", "-c statement_timeout=1500 -c lock_timeout=1000",
        url_.c_str(), nullptr};
    conn_ = PQconnectStartParams(keys, values, 1);
    if (conn_ == nullptr) throw StoreError("PostgreSQL: out of memory");
    // A connection that failed is let go at once: none is kept half made.
    const auto fail = [this](const std::string& why, bool stalled = false) {
      PQfinish(conn_);
      conn_ = nullptr;
      return StoreError("PostgreSQL: " + why, stalled);
    };
    const auto until = std::chrono::steady_clock::now() + kConnectWait;
    PostgresPollingStatusType polled = PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK) {
      if (polled == PGRES_POLLING_FAILED || PQstatus(conn_) == CONNECTION_BAD)
        throw fail(PQerrorMessage(conn_));
      if (!ready(polled == PGRES_POLLING_READING ? POLLIN : POLLOUT, until))
        throw fail("no connection within " + millis(kConnectWait), true);
      polled = PQconnectPoll(conn_);
    }
    if (PQsetnonblocking(conn_, 1) != 0) throw fail(PQerrorMessage(conn_));
    broken_ = false;
  }

  // The last result of what `sent` sent, within kStatementWait; a
  // connection that does not answer in time is broken and made again.
  Result answer(int sent) {
    if (sent == 0) {
      broken_ = true;
      throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
    const auto until = std::chrono::steady_clock::now() + kStatementWait;
    const auto fail = [this](const std::string& why, bool stalled = false) {
      broken_ = true;
      return StoreError("PostgreSQL: " + why, stalled);
    };
    for (int flushed = PQflush(conn_); flushed != 0; flushed = PQflush(conn_)) {
      if (flushed < 0) throw fail(PQerrorMessage(conn_));
      if (!ready(POLLOUT | POLLIN, until))
        throw fail("no answer within " + millis(kStatementWait), true);
      if (PQconsumeInput(conn_) == 0) throw fail(PQerrorMessage(conn_));
    }
    PGresult* last = nullptr;
    for (;;) {
      while (PQisBusy(conn_) != 0) {
        if (!ready(POLLIN, until)) {
          PQclear(last);
          throw fail("no answer within " + millis(kStatementWait), true);
        }
        if (PQconsumeInput(conn_) == 0) {
          PQclear(last);
          throw fail(PQerrorMessage(conn_));
        }
      }
      PGresult* next = PQgetResult(conn_);
      if (next == nullptr) break;
      PQclear(last);
      last = next;
    }
    return Result(last);
  }

  // Whether the connection's socket is ready for `events` before `until`.
  bool ready(short events, std::chrono::steady_clock::time_point until) const {
    for (;;) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd socket{PQsocket(conn_), events, 0};
      const int polled = ::poll(&socket, 1, static_cast<int>(left.count()));
      if (polled > 0) return true;
      if (polled < 0 && errno != EINTR) return false;
    }
  }

  static std::string millis(std::chrono::milliseconds wait) {
    return std::to_string(wait.count()) + " ms";
  }

  std::string url_;
  PGconn* conn_ = nullptr;
  bool broken_ = true;  // made again before its next use
  // The statements prepared on the connection, by their SQL.
  std::unordered_map<std::string, std::string> statements_;
};

// The connections the database allows its users.
constexpr const char* kConnectionsAllowed =
    "SELECT current_setting('max_connections')::integer"
    " - current_setting('superuser_reserved_connections')::integer";

// The connections, lent one at a time.
class Pool {
 public:
  // `size` connections (0: poolSize's, for this machine and `threads`).
  Pool(const std::string& url, int size, int threads) {
    auto first = std::make_unique<Connection>(url);
    if (size <= 0)
      size = poolSize(usableCores(), threads,
                      static_cast<int>(first->run(kConnectionsAllowed).whole(0, 0)));
    idle_.add(std::move(first));
    for (int i = 1; i < size; ++i) idle_.add(std::make_unique<Connection>(url));
  }

  // A connection for one call, given back when the call ends (rolled back if
  // it ended inside a transaction); thrown when none is free soon.
  class Lent {
   public:
    explicit Lent(Pool& pool) : pool_(pool), conn_(pool.idle_.take(kPoolWait)) {
      if (!conn_)
        throw StoreError(
            "PostgreSQL: no connection free within " + std::to_string(kPoolWait.count()) + " ms",
            true);
      try {
        conn_->heal();
      } catch (...) {
        giveBack();
        throw;
      }
    }
    ~Lent() {
      if (conn_->inTransaction()) {
        try {
          conn_->run("ROLLBACK");
        } catch (const StoreError&) {  // the next heal makes it anew
        }
      }
      giveBack();
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    Connection* operator->() const { return conn_.get(); }

   private:
    void giveBack() { pool_.idle_.giveBack(std::move(conn_)); }

    Pool& pool_;
    std::unique_ptr<Connection> conn_;
  };

 private:
  Lender<Connection> idle_;
};

// A round's lock: held shared by each trade of the round to its commit, and
// alone by a server raising the round's day, so that the raise waits for
// the trades of the day before to be kept, and every trade after it reads
// the new day. (A lock of the rows themselves, shared by every trade of a
// round at once, costs PostgreSQL far more: each is written to the row.)
constexpr std::int64_t kRoundLock = 84700002;

// A trade and the run after it, kept at once in the database: only while
// no server has opened a later day of its round, its key is free and its
// run is still at the version it was judged on (the run's row held from the
// check to the change). Made again by every server as it starts, in the
// schema's lock.
std::string keepTradeFunction() {
  const std::string lock = std::to_string(kRoundLock);
  return "CREATE OR REPLACE FUNCTION tradevane_keep_trade(trade_run BIGINT, trade_key TEXT,\n"
         "  trade_day INTEGER, trade_request TEXT, trade_answer TEXT, run_date TEXT,\n"
         "  run_cash DOUBLE PRECISION, run_held TEXT, run_version BIGINT) RETURNS TEXT AS $$\n"
         "DECLARE opened INTEGER;\n"
         "BEGIN\n"
         "  PERFORM pg_advisory_xact_lock_shared(" +
         lock +
         ", hashtext(run_date));\n"
         "  SELECT day INTO opened FROM rounds WHERE date = run_date;\n"
         "  IF opened > trade_day THEN RETURN 'day over'; END IF;\n"
         "  PERFORM 1 FROM runs WHERE id = trade_run AND version = run_version FOR UPDATE;\n"
         "  IF NOT FOUND THEN RETURN 'run changed'; END IF;\n"
         "  INSERT INTO trades (run, key, day, request, answer)\n"
         "    VALUES (trade_run, trade_key, trade_day, trade_request, trade_answer)\n"
         "    ON CONFLICT DO NOTHING;\n"
         "  IF NOT FOUND THEN RETURN 'key taken'; END IF;\n"
         "  UPDATE runs SET cash = run_cash, held = run_held, version = version + 1\n"
         "    WHERE id = trade_run;\n"
         "  RETURN 'kept';\n"
         "END\n"
         "$$ LANGUAGE plpgsql";
}

constexpr const char* kKeepTradeCall =
    "SELECT tradevane_keep_trade($1, $2, $3, $4, $5, $6, $7, $8, $9)";

// The schema is made once, by whichever server starts first: the others
// wait on this lock.
constexpr std::int64_t kSchemaLock = 84700001;

std::array<double, Max> heldOf(const std::string& text) {
  const std::optional<std::array<double, Max>> held = parseHeld(text);
  if (!held) throw StoreError("a run's holdings cannot be read: " + text);
  return *held;
}

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections, int threads)
      : pool_(url, connections, threads) {
    const Pool::Lent conn(pool_);
    conn->run("BEGIN");
    conn->run("SELECT pg_advisory_xact_lock($1)", {kSchemaLock});
    SchemaDatabase database;
    database.empty = conn->run("SELECT to_regclass('meta') IS NULL").text(0, 0) == "t";
    database.key = sql::kPostgresKey;
    database.script = [&conn](const char* sql) { conn->script(sql); };
    database.first = [&conn](const char* sql, std::initializer_list<SqlValue> values) {
      const Result result = conn->run(sql, values);
      return result.rows() > 0 ? result.text(0, 0) : std::string();
    };
    database.players = [&conn] {
      std::vector<Player> players;
      const Result all = conn->run(sql::kPlayers);
      players.reserve(static_cast<std::size_t>(all.rows()));
      for (int row = 0; row < all.rows(); ++row)
        players.push_back({all.whole(row, 0), all.text(row, 1)});
      return players;
    };
    setUpSchema(database);
    conn->script(keepTradeFunction().c_str());
    try {
      conn->run(sql::kProbeWrite);
      conn->run("COMMIT");
    } catch (const StoreError& error) {
      throw StoreError(std::string("the database cannot be written (") + error.what() + ")");
    }
  }

  std::string marketKey() override {
    const Pool::Lent conn(pool_);
    const Result key = conn->run(sql::kMarketKey);
    return key.rows() > 0 ? key.text(0, 0) : "";
  }

  bool allowRegistration(std::string_view address, std::int64_t now, std::int64_t since,
                         int most) override {
    const Pool::Lent conn(pool_);
    conn->run("BEGIN");
    // One registration counted at a time for an address, on every server.
    conn->run("SELECT pg_advisory_xact_lock(hashtext($1))", {address});
    conn->run(sql::kForgetRegistrations, {since});
    if (conn->run(sql::kRegistrationsSince, {address, since}).whole(0, 0) >= most) {
      conn->run("ROLLBACK");
      return false;
    }
    conn->run(sql::kKeepRegistration, {address, now});
    conn->run("COMMIT");
    return true;
  }

  bool addPlayer(std::string_view name, std::string_view nameKey,
                 std::string_view tokenHash) override {
    const Pool::Lent conn(pool_);
    return conn->run(sql::kAddPlayer, {name, nameKey, tokenHash}).changed() == 1;
  }

  std::optional<Player> playerByToken(std::string_view tokenHash) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kPlayerByToken, {tokenHash});
    if (found.rows() == 0) return std::nullopt;
    return Player{found.whole(0, 0), found.text(0, 1)};
  }

  bool startRun(std::int64_t player, std::string_view date, int joined, double cash) override {
    const Pool::Lent conn(pool_);
    const std::string held = heldText({});
    return conn->run(sql::kStartRun,
                     {player, date, std::int64_t{joined}, cash, std::string_view(held)})
               .changed() == 1;
  }

  std::optional<Run> run(std::int64_t player, std::string_view date) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kRun, {player, date});
    if (found.rows() == 0) return std::nullopt;
    return Run{found.whole(0, 0),  player,
               std::string(date),  static_cast<int>(found.whole(0, 1)),
               found.number(0, 2), heldOf(found.text(0, 3)),
               found.whole(0, 4)};
  }

  std::optional<TradingRun> tradingRun(std::int64_t player, std::string_view date,
                                       std::string_view key, int day) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kTradingRun, {player, date, key, std::int64_t{day}});
    if (found.rows() == 0) return std::nullopt;
    TradingRun trading{
        Run{found.whole(0, 0), player, std::string(date), static_cast<int>(found.whole(0, 1)),
            found.number(0, 2), heldOf(found.text(0, 3)), found.whole(0, 4)},
        std::nullopt, static_cast<int>(found.whole(0, 7))};
    if (!found.null(0, 5)) trading.kept = KeptTrade{found.text(0, 5), found.text(0, 6)};
    return trading;
  }

  // In one round trip: the function below, in a transaction of its own.
  Kept keepTrade(const Run& after, int day, std::string_view key, std::string_view request,
                 std::string_view answer) override {
    const Pool::Lent conn(pool_);
    const std::string held = heldText(after.held);
    const std::string kept =
        conn->run(kKeepTradeCall,
                  {after.id, key, std::int64_t{day}, request, answer, std::string_view(after.date),
                   after.cash, std::string_view(held), after.version})
            .text(0, 0);
    if (kept == "kept") return Kept::kKept;
    if (kept == "day over") return Kept::kDayOver;
    if (kept == "key taken") return Kept::kKeyTaken;
    if (kept == "run changed") return Kept::kRunChanged;
    throw StoreError("PostgreSQL: a trade was kept as \"" + kept + "\"");
  }

  std::vector<RunLine> runsOf(std::string_view date) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kRunsOf, {date});
    std::vector<RunLine> lines;
    lines.reserve(static_cast<std::size_t>(found.rows()));
    for (int row = 0; row < found.rows(); ++row)
      lines.push_back({found.text(row, 0), static_cast<int>(found.whole(row, 1)),
                       found.number(row, 2), heldOf(found.text(row, 3))});
    return lines;
  }

  std::string latestRound() override {
    const Pool::Lent conn(pool_);
    return conn->run(sql::kLatestRound).text(0, 0);
  }

  std::optional<Round> raiseDay(std::string_view date, int day, const Schedule& schedule) override {
    const Pool::Lent conn(pool_);
    std::optional<Round> kept;
    if (const Result found = conn->run(sql::kRound, {date}); found.rows() > 0)
      kept = roundRead(found.whole(0, 0), found.whole(0, 1), found.whole(0, 2), schedule);
    if (!raiseWrites(kept, day, schedule)) return kept;
    conn->run("BEGIN");
    conn->run("SELECT pg_advisory_xact_lock($1, hashtext($2))", {kRoundLock, date});
    const Result raised =
        conn->run(sql::kRaiseDay, {date, std::int64_t{day}, std::int64_t{schedule.opens.count()},
                                   std::int64_t{schedule.dayLength.count()}});
    conn->run("COMMIT");
    return roundRead(raised.whole(0, 0), raised.whole(0, 1), raised.whole(0, 2), schedule);
  }

  std::string document(std::string_view date, std::string_view name) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kDocument, {date, name});
    return found.rows() > 0 ? found.text(0, 0) : "";
  }

  void keepDocument(std::string_view date, std::string_view name, std::string_view body) override {
    const Pool::Lent conn(pool_);
    conn->run(sql::kKeepDocument, {date, name, body});
  }

 private:
  Pool pool_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections, int threads) {
  return std::make_unique<PostgresStore>(url, connections, threads);
}

int poolSize(unsigned cores, int threads, int databaseAllows) {
  const int wanted = std::max(4, 2 * static_cast<int>(std::min(cores, 1000U)));
  return std::max(1, std::min({wanted, threads, databaseAllows / 4}));
}

}  // namespace tradevane::league
