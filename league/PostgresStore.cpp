// The league's store in a PostgreSQL database: a few connections
// (PostgresConnection.h) shared by the server's threads, each call one
// transaction.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "league/PostgresConnection.h"
#include "league/RunCache.h"
#include "league/Sql.h"
#include "league/Store.h"

namespace tradevane::league {

namespace {

using postgres::Pool;
using postgres::Result;

// A round's lock: held shared by each trade of the round to its commit, and
// alone by a server raising the round's day, so that the raise waits for
// the trades of the day before to be kept, and every trade after it reads
// the new day. (A lock of the rows themselves, shared by every trade of a
// round at once, costs PostgreSQL far more: each is written to the row.)
constexpr std::int64_t kRoundLock = 84700002;

// A trade and the run after it, kept at once in the database: only while
// no server has opened a later day of its round, no trade is kept under its
// key and its run is still at the version it was judged on, checked and
// changed in one statement, which holds the run's row to the commit. The
// run may have been judged as this server knew it (RunCache.h) rather than
// as read, so the key is checked here; a run found changed comes back as it
// is, with its trades on the day, to be judged again without a read. Made
// again by every server as it starts, in the schema's lock.
std::string keepTradeFunction() {
  const std::string lock = std::to_string(kRoundLock);
  return "CREATE OR REPLACE FUNCTION tradevane_keep_new_trade(trade_run BIGINT,\n"
         "  trade_key TEXT, trade_day INTEGER, trade_request TEXT, trade_answer TEXT,\n"
         "  run_date TEXT, run_cash DOUBLE PRECISION, run_held BYTEA, run_version BIGINT,\n"
         "  OUT outcome TEXT, OUT now_cash DOUBLE PRECISION, OUT now_held BYTEA,\n"
         "  OUT now_version BIGINT, OUT now_trades BIGINT) AS $$\n"
         "DECLARE opened INTEGER;\n"
         "BEGIN\n"
         "  PERFORM pg_advisory_xact_lock_shared(" +
         lock +
         ", hashtext(run_date));\n"
         "  SELECT day INTO opened FROM rounds WHERE date = run_date;\n"
         "  IF opened > trade_day THEN outcome := 'day over'; RETURN; END IF;\n"
         "  PERFORM 1 FROM trades WHERE run = trade_run AND key = trade_key;\n"
         "  IF FOUND THEN outcome := 'key taken'; RETURN; END IF;\n"
         "  UPDATE runs SET cash = run_cash, held = run_held, version = version + 1\n"
         "    WHERE id = trade_run AND version = run_version;\n"
         "  IF NOT FOUND THEN\n"
         "    outcome := 'run changed';\n"
         "    SELECT cash, held, version INTO now_cash, now_held, now_version\n"
         "      FROM runs WHERE id = trade_run;\n"
         "    SELECT count(*) INTO now_trades FROM trades\n"
         "      WHERE run = trade_run AND day = trade_day;\n"
         "    RETURN;\n"
         "  END IF;\n"
         "  INSERT INTO trades (run, key, day, request, answer)\n"
         "    VALUES (trade_run, trade_key, trade_day, trade_request, trade_answer);\n"
         "  outcome := 'kept';\n"
         "END\n"
         "$$ LANGUAGE plpgsql";
}

constexpr const char* kKeepTradeCall =
    "SELECT outcome, now_cash, now_held, now_version, now_trades"
    " FROM tradevane_keep_new_trade($1, $2, $3, $4, $5, $6, $7, $8, $9)";

// The most runs a server knows at once: some 350 bytes each, 35 MB in all.
constexpr std::size_t kMostRunsKnown = 100000;

// The schema is made once, by whichever server starts first: the others
// wait on this lock.
constexpr std::int64_t kSchemaLock = 84700001;

std::array<double, Max> heldOf(std::string_view bytes) {
  const std::optional<std::array<double, Max>> held = heldOfBytes(bytes);
  if (!held) throw StoreError("a run's holdings cannot be read");
  return *held;
}

class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections, int threads)
      : pool_(url, connections, threads), known_(kMostRunsKnown) {
    const Pool::Lent conn(pool_);
    conn->run("BEGIN");
    conn->run("SELECT pg_advisory_xact_lock($1)", {kSchemaLock});
    SchemaDatabase database;
    database.empty = conn->run("SELECT to_regclass('meta') IS NULL").text(0, 0) == "t";
    database.key = sql::kPostgresKey;
    database.bytes = sql::kPostgresBytes;
    database.bytesConstant = [](const std::string& hex) {
      std::string constant = "'\\x";
      (constant += hex) += "'::bytea";
      return constant;
    };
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
    database.rows = [&conn](const char* sql) {
      std::vector<std::pair<std::int64_t, std::string>> rows;
      const Result all = conn->run(sql);
      rows.reserve(static_cast<std::size_t>(all.rows()));
      for (int row = 0; row < all.rows(); ++row)
        rows.emplace_back(all.whole(row, 0), all.text(row, 1));
      return rows;
    };
    setUpSchema(database);
    // The function as servers before version 6 made it, on holdings kept
    // as text: dropped, or a call would find two.
    conn->script(
        "SET LOCAL client_min_messages = warning;"
        " DROP FUNCTION IF EXISTS tradevane_keep_trade(BIGINT, TEXT, INTEGER, TEXT, TEXT, TEXT,"
        " DOUBLE PRECISION, TEXT, BIGINT)");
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
    const std::string held = heldBytes({});
    return conn->run(sql::kStartRun, {player, date, std::int64_t{joined}, cash, Bytes{held}})
               .changed() == 1;
  }

  std::optional<Run> run(std::int64_t player, std::string_view date) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kRun, {player, date});
    if (found.rows() == 0) return std::nullopt;
    return Run{found.whole(0, 0),  player,
               std::string(date),  static_cast<int>(found.whole(0, 1)),
               found.number(0, 2), heldOf(found.bytes(0, 3)),
               found.whole(0, 4)};
  }

  Made makeRound(const PrivateRound& round, std::int64_t since, int most) override {
    const Pool::Lent conn(pool_);
    conn->run("BEGIN");
    // One round counted at a time for its owner, on every server.
    conn->run("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", {round.owner});
    if (conn->run(sql::kRoundsMadeSince, {round.owner, since}).whole(0, 0) >= most) {
      conn->run("ROLLBACK");
      return Made::kTooMany;
    }
    const bool made = conn->run(sql::kMakeRound, {std::string_view(round.code), round.owner,
                                                  round.made, std::string_view(round.date),
                                                  std::int64_t{round.schedule.opens.count()},
                                                  std::int64_t{round.schedule.dayLength.count()}})
                          .changed() == 1;
    conn->run(made ? "COMMIT" : "ROLLBACK");
    return made ? Made::kMade : Made::kCodeTaken;
  }

  std::optional<PrivateRound> privateRound(std::string_view code, int days) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kPrivateRound, {code});
    if (found.rows() == 0) return std::nullopt;
    return privateRoundRead(code, found.whole(0, 0), found.whole(0, 1), found.text(0, 2),
                            found.whole(0, 3), found.whole(0, 4), days);
  }

  Joined joinRound(std::int64_t player, std::string_view code, int joined, double cash,
                   int most) override {
    const Pool::Lent conn(pool_);
    conn->run("BEGIN");
    // One member counted at a time for a round, on every server.
    conn->run("SELECT 1 FROM private_rounds WHERE code = $1 FOR UPDATE", {code});
    Joined outcome = Joined::kJoined;
    if (conn->run(sql::kRun, {player, code}).rows() > 0) {
      outcome = Joined::kAlready;
    } else if (conn->run(sql::kRunsIn, {code}).whole(0, 0) >= most) {
      outcome = Joined::kFull;
    } else {
      const std::string held = heldBytes({});
      if (conn->run(sql::kStartRun, {player, code, std::int64_t{joined}, cash, Bytes{held}})
              .changed() != 1)
        outcome = Joined::kAlready;
    }
    conn->run(outcome == Joined::kJoined ? "COMMIT" : "ROLLBACK");
    return outcome;
  }

  // The run as this server knows it, when it may be, or else as read (and
  // known from then on, unless a trade was kept under the key).
  std::optional<TradingRun> tradingRun(std::int64_t player, std::string_view date,
                                       std::string_view key, int day, Reading reading) override {
    if (reading == Reading::kMayBeKnown) {
      if (std::optional<TradingRun> known = known_.find(player, date, day)) return known;
    }
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kTradingRun, {player, date, key, std::int64_t{day}});
    if (found.rows() == 0) return std::nullopt;
    TradingRun trading{
        Run{found.whole(0, 0), player, std::string(date), static_cast<int>(found.whole(0, 1)),
            found.number(0, 2), heldOf(found.bytes(0, 3)), found.whole(0, 4)},
        std::nullopt, static_cast<int>(found.whole(0, 7))};
    if (!found.null(0, 5)) {
      trading.kept = KeptTrade{found.text(0, 5), found.text(0, 6)};
    } else {
      known_.learn(trading.run, day, trading.tradesOn);
    }
    return trading;
  }

  // In one round trip: the function above, in a transaction of its own. A
  // run found changed is known as it is now; under a key taken, or on a
  // failure, it is forgotten, to be read again.
  Kept keepTrade(const Run& after, int day, std::string_view key, std::string_view request,
                 std::string_view answer) override {
    Outcome outcome;
    try {
      outcome = keptAs(after, day, key, request, answer);
    } catch (const StoreError&) {
      known_.forget(after.player, after.date);
      throw;
    }
    if (outcome.kept == Kept::kKept) {
      known_.kept(after, day);
    } else if (outcome.now) {
      known_.learn(outcome.now->run, day, outcome.now->tradesOn);
    } else {
      known_.forget(after.player, after.date);
    }
    return outcome.kept;
  }

  std::vector<KeptTrade> tradesOf(std::int64_t run) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kTradesOf, {run});
    std::vector<KeptTrade> trades;
    trades.reserve(static_cast<std::size_t>(found.rows()));
    for (int row = 0; row < found.rows(); ++row)
      trades.push_back({found.text(row, 0), found.text(row, 1)});
    return trades;
  }

  std::vector<std::pair<std::int64_t, std::string>> tradesOfDate(std::string_view date) override {
    const Pool::Lent conn(pool_);
    const Result found = conn->run(sql::kTradesOfDate, {date});
    std::vector<std::pair<std::int64_t, std::string>> trades;
    trades.reserve(static_cast<std::size_t>(found.rows()));
    for (int row = 0; row < found.rows(); ++row)
      trades.emplace_back(found.whole(row, 0), found.text(row, 1));
    return trades;
  }

  std::vector<RunLine> runsOf(std::string_view date) override {
    const Pool::Lent conn(pool_);
    // Every run of a round, in binary: each run's numbers and holdings as
    // they are kept.
    const Result found = conn->run(sql::kRunsOf, {date}, postgres::Connection::Format::kBinary);
    std::vector<RunLine> lines;
    lines.reserve(static_cast<std::size_t>(found.rows()));
    for (int row = 0; row < found.rows(); ++row)
      lines.push_back({found.text(row, 0), static_cast<int>(found.whole(row, 1)),
                       found.number(row, 2), heldOf(found.bytes(row, 3)), found.whole(row, 4)});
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
  // What the function said of a trade, and the run as it is when it was
  // found changed (none when it is gone).
  struct Outcome {
    Kept kept = Kept::kRunChanged;
    std::optional<TradingRun> now;
  };
  Outcome keptAs(const Run& after, int day, std::string_view key, std::string_view request,
                 std::string_view answer) {
    const Pool::Lent conn(pool_);
    const std::string held = heldBytes(after.held);
    const Result result = conn->run(
        kKeepTradeCall, {after.id, key, std::int64_t{day}, request, answer,
                         std::string_view(after.date), after.cash, Bytes{held}, after.version});
    if (result.status() != PGRES_TUPLES_OK || result.rows() != 1)
      throw StoreError("PostgreSQL: a trade could not be kept (" + result.state() + ")");
    const std::string kept = result.text(0, 0);
    if (kept == "kept") return {Kept::kKept, std::nullopt};
    if (kept == "day over") return {Kept::kDayOver, std::nullopt};
    if (kept == "key taken") return {Kept::kKeyTaken, std::nullopt};
    if (kept != "run changed") throw StoreError("PostgreSQL: a trade was kept as \"" + kept + "\"");
    if (result.null(0, 3)) return {Kept::kRunChanged, std::nullopt};
    Run now = after;
    now.cash = result.number(0, 1);
    now.held = heldOf(result.bytes(0, 2));
    now.version = result.whole(0, 3);
    return {Kept::kRunChanged, TradingRun{now, std::nullopt, static_cast<int>(result.whole(0, 4))}};
  }

  Pool pool_;
  RunCache known_;
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections, int threads) {
  return std::make_unique<PostgresStore>(url, connections, threads);
}

int poolSize(int threads, int databaseAllows) {
  return std::max(1, std::min(threads, databaseAllows / 4));
}

}  // namespace tradevane::league
