#ifndef TRADEVANE_LEAGUE_POSTGRESCONNECTION_H_
#define TRADEVANE_LEAGUE_POSTGRESCONNECTION_H_

// Connections to a PostgreSQL database, for the league's store, through
// libpq: each statement prepared on its connection the first time, its
// parameters bound as text, and every wait (for a connection from the pool,
// to connect, for an answer) bounded, so that a database that stops
// answering costs a request a second or two and a 503. A failure of the
// database is a StoreError (stalled when it gave no answer in time).

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "league/Lender.h"
#include "league/Store.h"

namespace tradevane::league::postgres {

// A parameter as the text PostgreSQL reads: numbers in the shortest form
// that reads back exactly, whatever the locale; bytes in hexadecimal.
inline std::string textOf(const SqlValue& value) {
  if (const auto* bytes = std::get_if<Bytes>(&value)) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + 2 * bytes->data.size());
    for (const char byte : bytes->data) {
      const auto b = static_cast<unsigned char>(byte);
      text += kDigits[b >> 4];
      text += kDigits[b & 15];
    }
    return text;
  }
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
  std::string_view field(int row, int column) const {
    return {PQgetvalue(result_, row, column),
            static_cast<std::size_t>(PQgetlength(result_, row, column))};
  }
  bool binary(int column) const { return PQfformat(result_, column) == 1; }
  bool null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
  std::string text(int row, int column) const { return std::string(field(row, column)); }
  // A bytea column's bytes: as they are in a binary result, else from the
  // hexadecimal PostgreSQL writes them in (a backslash, x, then two digits a
  // byte); empty when it is not that.
  std::string bytes(int row, int column) const {
    const std::string_view text = field(row, column);
    if (binary(column)) return std::string(text);
    if (!text.starts_with("\\x") || text.size() % 2 != 0) return "";
    const auto digit = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string bytes((text.size() - 2) / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int high = digit(text[2 + 2 * i]), low = digit(text[3 + 2 * i]);
      if (high < 0 || low < 0) return "";
      bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
  }
  // A whole number: of 2, 4 or 8 bytes, the most significant first, in a
  // binary result.
  std::int64_t whole(int row, int column) const {
    const std::string_view read = field(row, column);
    if (binary(column)) {
      if (read.size() != 2 && read.size() != 4 && read.size() != 8) return 0;
      std::uint64_t bits = 0;
      for (const char byte : read) bits = bits << 8 | static_cast<unsigned char>(byte);
      const unsigned shift = 64 - 8 * static_cast<unsigned>(read.size());
      return static_cast<std::int64_t>(bits << shift) >> shift;
    }
    std::int64_t value = 0;
    std::from_chars(read.data(), read.data() + read.size(), value);
    return value;
  }
  // A double precision number: its 8 bytes, the most significant first, in
  // a binary result.
  double number(int row, int column) const {
    const std::string_view read = field(row, column);
    if (binary(column)) {
      if (read.size() != 8) return 0;
      std::uint64_t bits = 0;
      for (const char byte : read) bits = bits << 8 | static_cast<unsigned char>(byte);
      return std::bit_cast<double>(bits);
    }
    double value = 0;
    std::from_chars(read.data(), read.data() + read.size(), value);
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
  // connection the first time, its result in text or, for a long read of
  // text, whole numbers, double precision and bytes alone, in binary (no
  // number written out and read back); a failure is thrown, but for a broken
  // unique key, which the result says.
  enum class Format { kText = 0, kBinary = 1 };
  Result run(const char* sql, std::initializer_list<SqlValue> values = {},
             Format format = Format::kText) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const SqlValue& value : values) texts.push_back(textOf(value));
    std::vector<const char*> params;
    params.reserve(texts.size());
    for (const std::string& text : texts) params.push_back(text.c_str());
    const std::string& name = prepared(sql, static_cast<int>(params.size()));
    return checked(
        answer(PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()),
                                   params.data(), nullptr, nullptr, static_cast<int>(format))));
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
      size = poolSize(threads, static_cast<int>(first->run(kConnectionsAllowed).whole(0, 0)));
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

}  // namespace tradevane::league::postgres

#endif  // TRADEVANE_LEAGUE_POSTGRESCONNECTION_H_
