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
#include "league/SqliteDatabase.h"
#include "league/Store.h"

namespace tradevane::league {

namespace {

using sqlite::Database;
using sqlite::Transaction;

std::array<double, Max> heldOf(std::string_view bytes) {
  const std::optional<std::array<double, Max>> held = heldOfBytes(bytes);
  if (!held) throw StoreError("a run's holdings cannot be read");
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
    // A clash on either unique column, name_key or token_hash, leaves 0 rows changed and gives
    // false.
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
    const std::string held = heldBytes({});
    db_.exec(sql::kStartRun, {player, date, std::int64_t{joined}, cash, Bytes{held}});
    return db_.changes() == 1;
  }

  std::optional<Run> run(std::int64_t player, std::string_view date) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kRun, {player, date});
    if (!found.step()) return std::nullopt;
    return Run{found.whole(0),    player,
               std::string(date), static_cast<int>(found.whole(1)),
               found.number(2),   heldOf(found.bytes(3)),
               found.whole(4)};
  }

  Made makeRound(const PrivateRound& round, std::int64_t since, int most) override {
    const std::scoped_lock lock(mutex_);
    Transaction transaction(db_);
    {
      Database::Statement made = db_.run(sql::kRoundsMadeSince, {round.owner, since});
      if (made.step() && made.whole(0) >= most) return Made::kTooMany;
    }
    db_.exec(sql::kMakeRound,
             {std::string_view(round.code), round.owner, round.made, std::string_view(round.date),
              std::int64_t{round.schedule.opens.count()},
              std::int64_t{round.schedule.dayLength.count()}});
    if (db_.changes() != 1) return Made::kCodeTaken;
    transaction.commit();
    return Made::kMade;
  }

  std::optional<PrivateRound> privateRound(std::string_view code, int days) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kPrivateRound, {code});
    if (!found.step()) return std::nullopt;
    return privateRoundRead(code, found.whole(0), found.whole(1), found.text(2), found.whole(3),
                            found.whole(4), days);
  }

  // The writer's transactions are one at a time: the count and the run
  // made after it are one step for every server.
  Joined joinRound(std::int64_t player, std::string_view code, int joined, double cash,
                   int most) override {
    const std::scoped_lock lock(mutex_);
    Transaction transaction(db_);
    if (db_.run(sql::kRun, {player, code}).step()) return Joined::kAlready;
    {
      Database::Statement members = db_.run(sql::kRunsIn, {code});
      if (members.step() && members.whole(0) >= most) return Joined::kFull;
    }
    const std::string held = heldBytes({});
    db_.exec(sql::kStartRun, {player, code, std::int64_t{joined}, cash, Bytes{held}});
    if (db_.changes() != 1) return Joined::kAlready;
    transaction.commit();
    return Joined::kJoined;
  }

  // Always read: a read is no round trip here.
  std::optional<TradingRun> tradingRun(std::int64_t player, std::string_view date,
                                       std::string_view key, int day,
                                       Reading /*reading*/) override {
    const Read db(*this);
    Database::Statement found = db->run(sql::kTradingRun, {player, date, key, std::int64_t{day}});
    if (!found.step()) return std::nullopt;
    TradingRun trading{
        Run{found.whole(0), player, std::string(date), static_cast<int>(found.whole(1)),
            found.number(2), heldOf(found.bytes(3)), found.whole(4)},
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

  std::vector<KeptTrade> tradesOf(std::int64_t run) override {
    const Read db(*this);
    std::vector<KeptTrade> trades;
    Database::Statement found = db->run(sql::kTradesOf, {run});
    while (found.step()) trades.push_back({found.text(0), found.text(1)});
    return trades;
  }

  std::vector<std::pair<std::int64_t, std::string>> tradesOfDate(std::string_view date) override {
    const Read db(*this);
    std::vector<std::pair<std::int64_t, std::string>> trades;
    Database::Statement found = db->run(sql::kTradesOfDate, {date});
    while (found.step()) trades.emplace_back(found.whole(0), found.text(1));
    return trades;
  }

  std::vector<RunLine> runsOf(std::string_view date) override {
    const Read db(*this);
    std::vector<RunLine> lines;
    Database::Statement found = db->run(sql::kRunsOf, {date});
    while (found.step())
      lines.push_back({found.text(0), static_cast<int>(found.whole(1)), found.number(2),
                       heldOf(found.bytes(3)), found.whole(4)});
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
      const std::string held = heldBytes(write.after.held);
      db_.exec(sql::kUpdateRun,
               {write.after.cash, Bytes{held}, write.after.id, write.after.version});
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
    database.bytes = sql::kSqliteBytes;
    database.bytesConstant = [](const std::string& hex) {
      std::string constant = "x'";
      (constant += hex) += '\'';
      return constant;
    };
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
    database.rows = [this](const char* sql) {
      std::vector<std::pair<std::int64_t, std::string>> rows;
      Database::Statement found = db_.run(sql);
      while (found.step()) rows.emplace_back(found.whole(0), found.text(1));
      return rows;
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

// Does not return null: a file that cannot be opened or prepared throws StoreError.
std::unique_ptr<Store> openSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

}  // namespace tradevane::league
