// The league's store in one SQLite file, in write-ahead mode with every
// commit synced: one connection writes, a call at a time, and trades asked
// for at once are kept in one transaction; a few more connections read
// beside it, each seeing what was last committed.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "league/GroupCommit.h"
#include "league/Lender.h"
#include "league/Sql.h"
#include "league/Store.h"

namespace tradevane::league {

namespace {

using Value = SqlValue;

class Database {
 public:
  explicit Database(const std::string& path, bool reading = false) {
    const int opened = sqlite3_open_v2(
        path.c_str(), &db_,
        (reading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
            SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    if (opened != SQLITE_OK) {
      const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      throw StoreError(path + ": " + reason);
    }
    // A file locked by another (a backup, a second server) is waited on
    // briefly: then the request is answered 503, not held.
    sqlite3_busy_timeout(db_, 1500);
  }
  ~Database() {
    for (auto& [sql, prepared] : prepared_) sqlite3_finalize(prepared.statement);
    sqlite3_close(db_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A statement prepared once and kept for the connection's life, and
  // whether a Statement is using it now.
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };

  // A statement with its parameters bound, stepped row by row: the
  // connection's prepared one when it is free (reset when done), else one of
  // its own.
  class Statement {
   public:
    Statement(sqlite3* db, Prepared& kept, std::string_view sql,
              std::initializer_list<Value> values)
        : db_(db) {
      if (kept.inUse) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_,
                               nullptr) != SQLITE_OK)
          fail();
      } else {
        if (kept.statement == nullptr &&
            sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &kept.statement,
                               nullptr) != SQLITE_OK)
          fail();
        kept_ = &kept;
        kept_->inUse = true;
        statement_ = kept_->statement;
      }
      try {
        int parameter = 1;
        for (const Value& value : values) {
          // $1, $2, ...: by name, as the statements are written for both stores.
          const int at = sqlite3_bind_parameter_index(
              statement_, (std::string(1, '$') += std::to_string(parameter)).c_str());
          if (at == 0) throw StoreError("SQLite: no parameter $" + std::to_string(parameter));
          int bound = SQLITE_OK;
          if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            bound = sqlite3_bind_int64(statement_, at, *integer);
          } else if (const auto* real = std::get_if<double>(&value)) {
            bound = sqlite3_bind_double(statement_, at, *real);
          } else {
            const std::string_view characters = std::get<std::string_view>(value);
            bound = sqlite3_bind_text(statement_, at, characters.data(),
                                      static_cast<int>(characters.size()), SQLITE_TRANSIENT);
          }
          if (bound != SQLITE_OK) fail();
          ++parameter;
        }
      } catch (...) {
        release();
        throw;
      }
    }
    ~Statement() { release(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The next row; false when there is none. A constraint broken is
    // `broken`, not an error.
    bool step() {
      const int stepped = sqlite3_step(statement_);
      if (stepped == SQLITE_ROW) return true;
      if (stepped == SQLITE_DONE) return false;
      if ((stepped & 0xFF) == SQLITE_CONSTRAINT) {
        broken = true;
        return false;
      }
      fail();
    }
    std::int64_t whole(int column) { return sqlite3_column_int64(statement_, column); }
    bool null(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    double number(int column) { return sqlite3_column_double(statement_, column); }
    std::string text(int column) {
      const auto* bytes = sqlite3_column_text(statement_, column);
      return bytes == nullptr
                 ? std::string()
                 : std::string(reinterpret_cast<const char*>(bytes),
                               static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }

    bool broken = false;

   private:
    // A statement of its own finalized; the kept one reset, so that it holds
    // no read of the file open, and free again.
    void release() {
      if (kept_ == nullptr) {
        sqlite3_finalize(statement_);
        return;
      }
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
      kept_->inUse = false;
    }

    // Another's lock held past the wait is a stall.
    [[noreturn]] void fail() {
      const int code = sqlite3_errcode(db_);
      throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_),
                       code == SQLITE_BUSY || code == SQLITE_LOCKED);
    }

    sqlite3* db_;
    Prepared* kept_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
  };

  Statement run(std::string_view sql, std::initializer_list<Value> values = {}) {
    return Statement(db_, prepared_[std::string(sql)], sql, values);
  }
  // Runs statements without parameters, one after another.
  void script(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string reason = message != nullptr ? message : "failed";
      sqlite3_free(message);
      throw StoreError("SQLite: " + reason);
    }
  }

  // How many rows the last statement changed.
  int changes() const { return sqlite3_changes(db_); }

  // Runs a statement that returns no rows; false when it broke a constraint.
  bool exec(std::string_view sql, std::initializer_list<Value> values = {}) {
    Statement statement = run(sql, values);
    while (statement.step()) {
    }
    return !statement.broken;
  }

 private:
  sqlite3* db_ = nullptr;
  // By their SQL: the statements are the store's own, a few dozen in all.
  std::unordered_map<std::string, Prepared> prepared_;
};

// A write transaction, rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) {
      try {
        db_.exec("ROLLBACK");
      } catch (const StoreError&) {  // a failed rollback leaves the transaction to SQLite
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // A constraint that holds only at the end (a deferred foreign key) and is
  // broken fails the commit: the transaction is rolled back.
  void commit() {
    if (!db_.exec("COMMIT")) throw StoreError("SQLite: a constraint failed at the commit");
    done_ = true;
  }

 private:
  Database& db_;
  bool done_ = false;
};

std::array<double, Max> heldOf(const std::string& text) {
  const std::optional<std::array<double, Max>> held = parseHeld(text);
  if (!held) throw StoreError("a run's holdings cannot be read: " + text);
  return *held;
}

// A trade to keep, as keepTrade was asked, and how it was kept.
struct TradeWrite {
  const Run& after;
  int day;
  std::string_view key, request, answer;
  Store::Kept kept = Store::Kept::kKept;
};

// Trades kept in one transaction at most.
constexpr std::size_t kMostTradesACommit = 256;

// How long a read waits for a reader to be free before it is a stall.
constexpr auto kReaderWait = std::chrono::milliseconds(1000);

// The readers beside the writer: none for a database that only its own
// connection sees (in memory, or a temporary one), whose reads the writer
// makes.
std::size_t readersFor(const std::string& path, unsigned cores) {
  if (path.empty() || path == ":memory:") return 0;
  return std::clamp<std::size_t>(cores, 2, 8);
}

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path) : db_(path) {
    try {
      prepare();
      readerCount_ = readersFor(path, usableCores());
      for (std::size_t i = 0; i < readerCount_; ++i)
        readers_.add(std::make_unique<Database>(path, true));
    } catch (const StoreError& error) {
      throw StoreError(path + ": " + error.what());
    }
  }

  std::string marketKey() override {
    const Read db(*this);
    Database::Statement key = db->run(sql::kMarketKey);
    return key.step() ? key.text(0) : "";
  }

  bool allowRegistration(std::string_view address, std::int64_t now, std::int64_t since,
                         int most) override {
    const std::scoped_lock lock(mutex_);
    Transaction transaction(db_);
    db_.exec(sql::kForgetRegistrations, {since});
    {
      Database::Statement made = db_.run(sql::kRegistrationsSince, {address, since});
      if (made.step() && made.whole(0) >= most) return false;
    }
    db_.exec(sql::kKeepRegistration, {address, now});
    transaction.commit();
    return true;
  }

  bool addPlayer(std::string_view name, std::string_view nameKey,
                 std::string_view tokenHash) override {
    const std::scoped_lock lock(mutex_);
    db_.exec(sql::kAddPlayer, {name, nameKey, tokenHash});
    return db_.changes() == 1;
  }

  std::optional<Player> playerByToken(std::string_view tokenHash) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kPlayerByToken, {tokenHash});
    if (!found.step()) return std::nullopt;
    return Player{found.whole(0), found.text(1)};
  }

  bool startRun(std::int64_t player, std::string_view date, int joined, double cash) override {
    const std::scoped_lock lock(mutex_);
    const std::string held = heldText({});
    db_.exec(sql::kStartRun, {player, date, std::int64_t{joined}, cash, std::string_view(held)});
    return db_.changes() == 1;
  }

  std::optional<Run> run(std::int64_t player, std::string_view date) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kRun, {player, date});
    if (!found.step()) return std::nullopt;
    return Run{found.whole(0),    player,
               std::string(date), static_cast<int>(found.whole(1)),
               found.number(2),   heldOf(found.text(3)),
               found.whole(4)};
  }

  std::optional<TradingRun> tradingRun(std::int64_t player, std::string_view date,
                                       std::string_view key, int day) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kTradingRun, {player, date, key, std::int64_t{day}});
    if (!found.step()) return std::nullopt;
    TradingRun trading{
        Run{found.whole(0), player, std::string(date), static_cast<int>(found.whole(1)),
            found.number(2), heldOf(found.text(3)), found.whole(4)},
        std::nullopt, static_cast<int>(found.whole(7))};
    if (!found.null(5)) trading.kept = KeptTrade{found.text(5), found.text(6)};
    return trading;
  }

  // In one transaction with the trades asked for meanwhile: each kept or
  // not as if alone, in the order they came, and every one answered once
  // the commit that holds it is synced (a failure fails them all).
  Kept keepTrade(const Run& after, int day, std::string_view key, std::string_view request,
                 std::string_view answer) override {
    TradeWrite write{after, day, key, request, answer};
    commits_.run(write, [this](std::span<TradeWrite* const> writes) {
      const std::scoped_lock lock(mutex_);
      Transaction transaction(db_);
      for (TradeWrite* each : writes) each->kept = keepOne(*each);
      transaction.commit();
    });
    return write.kept;
  }

  std::vector<RunLine> runsOf(std::string_view date) override {
    const Read db(*this);
    std::vector<RunLine> lines;
    Database::Statement found = db->run(sql::kRunsOf, {date});
    while (found.step())
      lines.push_back({found.text(0), static_cast<int>(found.whole(1)), found.number(2),
                       heldOf(found.text(3))});
    return lines;
  }

  std::string latestRound() override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kLatestRound);
    return found.step() ? found.text(0) : "";
  }

  std::optional<Round> raiseDay(std::string_view date, int day, const Schedule& schedule) override {
    std::optional<Round> kept;
    {
      const Read db(*this);
      Database::Statement found = db->run(sql::kRound, {date});
      if (found.step()) kept = roundRead(found.whole(0), found.whole(1), found.whole(2), schedule);
    }
    if (!raiseWrites(kept, day, schedule)) return kept;
    const std::scoped_lock lock(mutex_);
    Database::Statement raised =
        db_.run(sql::kRaiseDay, {date, std::int64_t{day}, std::int64_t{schedule.opens.count()},
                                 std::int64_t{schedule.dayLength.count()}});
    if (!raised.step()) throw StoreError("SQLite: the round's day was not kept");
    const Round round = roundRead(raised.whole(0), raised.whole(1), raised.whole(2), schedule);
    while (raised.step()) {
    }
    return round;
  }

  std::string document(std::string_view date, std::string_view name) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kDocument, {date, name});
    return found.step() ? found.text(0) : "";
  }

  void keepDocument(std::string_view date, std::string_view name, std::string_view body) override {
    const std::scoped_lock lock(mutex_);
    db_.exec(sql::kKeepDocument, {date, name, body});
  }

 private:
  // A connection to read on for one call: a reader of its own, or the
  // writer (a call at a time) where there are no readers.
  class Read {
   public:
    explicit Read(SqliteStore& store) : store_(store) {
      if (store.readerCount_ == 0) {
        lock_ = std::unique_lock(store.mutex_);
        db_ = &store.db_;
        return;
      }
      reader_ = store.readers_.take(kReaderWait);
      if (!reader_)
        throw StoreError(
            "SQLite: no reader free within " + std::to_string(kReaderWait.count()) + " ms", true);
      db_ = reader_.get();
    }
    ~Read() {
      if (reader_) store_.readers_.giveBack(std::move(reader_));
    }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    Database* operator->() const { return db_; }

   private:
    SqliteStore& store_;
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<Database> reader_;
    Database* db_ = nullptr;
  };

  // One trade inside the group's transaction, undone alone when it is not
  // kept: a later day opened, its key taken, its run changed since it was
  // judged.
  Kept keepOne(const TradeWrite& write) {
    {
      Database::Statement opened = db_.run(sql::kRoundDay, {std::string_view(write.after.date)});
      if (opened.step() && opened.whole(0) > write.day) return Kept::kDayOver;
    }
    db_.exec("SAVEPOINT trade");
    Kept kept = Kept::kKept;
    db_.exec(sql::kKeepTrade,
             {write.after.id, write.key, std::int64_t{write.day}, write.request, write.answer});
    if (db_.changes() != 1) {
      kept = Kept::kKeyTaken;
    } else {
      const std::string held = heldText(write.after.held);
      db_.exec(sql::kUpdateRun,
               {write.after.cash, std::string_view(held), write.after.id, write.after.version});
      if (db_.changes() != 1) kept = Kept::kRunChanged;
    }
    if (kept != Kept::kKept) db_.exec("ROLLBACK TO trade");
    db_.exec("RELEASE trade");
    return kept;
  }

  // Sets the file's modes, and makes its schema when it has none or brings
  // it to this version; refuses a file of another version or one that
  // cannot be written.
  void prepare() {
    db_.run("PRAGMA journal_mode=WAL").step();
    db_.exec("PRAGMA synchronous=FULL");
    db_.exec("PRAGMA foreign_keys=ON");
    Transaction transaction(db_);
    Database::Statement tables =
        db_.run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
    tables.step();
    SchemaDatabase database;
    database.empty = tables.whole(0) == 0;
    database.key = sql::kSqliteKey;
    database.script = [this](const char* sql) { db_.script(sql); };
    database.first = [this](const char* sql, std::initializer_list<SqlValue> values) {
      Database::Statement statement = db_.run(sql, values);
      std::string first = statement.step() ? statement.text(0) : "";
      while (statement.step()) {
      }
      return first;
    };
    database.players = [this] {
      std::vector<Player> players;
      Database::Statement found = db_.run(sql::kPlayers);
      while (found.step()) players.push_back({found.whole(0), found.text(1)});
      return players;
    };
    setUpSchema(database);
    try {
      db_.exec(sql::kProbeWrite);
      transaction.commit();
    } catch (const StoreError& error) {
      throw StoreError(std::string("the database cannot be written (") + error.what() + ")");
    }
  }

  std::mutex mutex_;  // the writer's, a call at a time
  Database db_;       // the writer
  // Connections that read beside the writer, each seeing what was last
  // committed; none (the writer reads) for a database only it sees.
  Lender<Database> readers_;
  std::size_t readerCount_ = 0;
  GroupCommit<TradeWrite> commits_{kMostTradesACommit};
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

}  // namespace tradevane::league
