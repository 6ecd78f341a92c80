#include "bench/DiskProbe.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tradevane::bench {

namespace {

using Clock = std::chrono::steady_clock;

bool done(PGconn* conn, const char* sql) {
  PGresult* result = PQexec(conn, sql);
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  return ok;
}

}  // namespace

double sqliteCommitsASecond(const std::filesystem::path& folder, std::chrono::seconds lasting) {
  const std::filesystem::path file = folder / "probe.db";
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return 0;
  }
  sqlite3_stmt* insert = nullptr;
  const bool ready =
      sqlite3_exec(db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                   " CREATE TABLE probe (n INTEGER NOT NULL)",
                   nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "INSERT INTO probe (n) VALUES (?)", -1, &insert, nullptr) == SQLITE_OK;
  long commits = 0;
  const Clock::time_point start = Clock::now();
  while (ready && Clock::now() - start < lasting) {
    sqlite3_bind_int64(insert, 1, commits);
    if (sqlite3_step(insert) != SQLITE_DONE) break;
    sqlite3_reset(insert);
    ++commits;
  }
  const std::chrono::duration<double> took = Clock::now() - start;
  sqlite3_finalize(insert);
  sqlite3_close(db);
  std::error_code ignored;
  for (const char* end : {"", "-wal", "-shm"})
    std::filesystem::remove(file.string() + end, ignored);
  return ready ? static_cast<double>(commits) / took.count() : 0;
}

namespace {

// The calls a second of one statement from `clients` connections at once,
// for `lasting`: each prepares `sql`, and runs it with the parameters
// `parameters` gives its nth call, until a call does not succeed.
double callsASecond(const std::string& url, int clients, std::chrono::seconds lasting,
                    const char* sql,
                    const std::function<std::vector<std::string>(int, long)>& parameters,
                    const std::function<bool(const PGresult*)>& succeeded) {
  std::atomic<long> calls{0};
  const Clock::time_point start = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        PGconn* conn = PQconnectdb(url.c_str());
        PGresult* prepared = PQprepare(conn, "probe", sql, 0, nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        for (long n = 0; ok && Clock::now() - start < lasting; ++n) {
          const std::vector<std::string> values = parameters(c, n);
          std::vector<const char*> texts;
          for (const std::string& value : values) texts.push_back(value.c_str());
          PGresult* result = PQexecPrepared(conn, "probe", static_cast<int>(texts.size()),
                                            texts.data(), nullptr, nullptr, 0);
          const bool done = succeeded(result);
          PQclear(result);
          if (!done) break;
          ++calls;
        }
        PQfinish(conn);
      });
  }
  const std::chrono::duration<double> took = Clock::now() - start;
  return static_cast<double>(calls.load()) / took.count();
}

}  // namespace

double postgresInsertsASecond(const std::string& url, int clients, std::chrono::seconds lasting) {
  PGconn* setup = PQconnectdb(url.c_str());
  const bool ready = PQstatus(setup) == CONNECTION_OK &&
                     done(setup, "DROP TABLE IF EXISTS disk_probe") &&
                     done(setup, "CREATE TABLE disk_probe (n BIGINT NOT NULL)");
  const double inserts =
      ready ? callsASecond(
                  url, clients, lasting, "INSERT INTO disk_probe (n) VALUES ($1)",
                  [](int, long) { return std::vector<std::string>{"1"}; },
                  [](const PGresult* result) { return PQresultStatus(result) == PGRES_COMMAND_OK; })
            : 0;
  if (ready) done(setup, "DROP TABLE disk_probe");
  PQfinish(setup);
  return inserts;
}

double postgresKeepsASecond(const std::string& url, int clients, std::chrono::seconds lasting) {
  PGconn* setup = PQconnectdb(url.c_str());
  PGresult* range = PQexec(setup, "SELECT min(id), count(*) FROM runs");
  const bool ready = PQresultStatus(range) == PGRES_TUPLES_OK && PQntuples(range) == 1 &&
                     PQgetisnull(range, 0, 0) == 0;
  const long first = ready ? std::atol(PQgetvalue(range, 0, 0)) : 0;
  const long runs = ready ? std::atol(PQgetvalue(range, 0, 1)) : 0;
  PQclear(range);
  PQfinish(setup);
  if (!ready || runs < clients) return 0;
  // A trade's request and answer as long as the league's.
  const std::string request(64, 'q'), answer(640, 'a');
  return callsASecond(
      url, clients, lasting,
      "SELECT (tradevane_keep_new_trade(id, $2, (SELECT day FROM rounds"
      " WHERE rounds.date = runs.date), $3, $4, date, cash, held, version)).outcome"
      " FROM runs WHERE id = $1",
      [&](int c, long n) {
        // Each connection on runs of its own, in turn.
        return std::vector<std::string>{std::to_string(first + (c + n * clients) % runs),
                                        "probe-" + std::to_string(c) + "-" + std::to_string(n),
                                        request, answer};
      },
      [](const PGresult* result) {
        return PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 &&
               std::string_view(PQgetvalue(result, 0, 0)) == "kept";
      });
}

}  // namespace tradevane::bench
