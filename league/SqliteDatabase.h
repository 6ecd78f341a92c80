#ifndef TRADEVANE_LEAGUE_SQLITEDATABASE_H_
#define TRADEVANE_LEAGUE_SQLITEDATABASE_H_

// One connection to a SQLite file, for the league's store: statements
// prepared once and kept, their parameters bound by name ($1, $2, ...) as
// the league's SQL is written, and a write transaction rolled back unless
// committed. A failure of the database is a StoreError (stalled when
// another's lock was held past the wait). One thread at a time.

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "league/Store.h"

namespace tradevane::league::sqlite {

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
              std::initializer_list<SqlValue> values)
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
        for (const SqlValue& value : values) {
          // $1, $2, ...: by name, as the statements are written for both stores.
          const int at = sqlite3_bind_parameter_index(
              statement_, (std::string(1, '$') += std::to_string(parameter)).c_str());
          if (at == 0) throw StoreError("SQLite: no parameter $" + std::to_string(parameter));
          int bound = SQLITE_OK;
          if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            bound = sqlite3_bind_int64(statement_, at, *integer);
          } else if (const auto* real = std::get_if<double>(&value)) {
            bound = sqlite3_bind_double(statement_, at, *real);
          } else if (const auto* bytes = std::get_if<Bytes>(&value)) {
            bound = sqlite3_bind_blob(statement_, at, bytes->data.data(),
                                      static_cast<int>(bytes->data.size()), SQLITE_TRANSIENT);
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
    // A column's bytes, as they are until the next step.
    std::string_view bytes(int column) {
      const void* data = sqlite3_column_blob(statement_, column);
      return data == nullptr
                 ? std::string_view()
                 : std::string_view(
                       static_cast<const char*>(data),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
    }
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

  Statement run(std::string_view sql, std::initializer_list<SqlValue> values = {}) {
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
  bool exec(std::string_view sql, std::initializer_list<SqlValue> values = {}) {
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

}  // namespace tradevane::league::sqlite

#endif  // TRADEVANE_LEAGUE_SQLITEDATABASE_H_
