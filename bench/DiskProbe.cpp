#include "bench/DiskProbe.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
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

double postgresInsertsASecond(const std::string& url, int clients, std::chrono::seconds lasting) {
  PGconn* setup = PQconnectdb(url.c_str());
  const bool ready = PQstatus(setup) == CONNECTION_OK &&
                     done(setup, "DROP TABLE IF EXISTS disk_probe") &&
                     done(setup, "CREATE TABLE disk_probe (n BIGINT NOT NULL)");
  std::atomic<long> inserts{0};
  const Clock::time_point start = Clock::now();
  if (ready) {
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&] {
        PGconn* conn = PQconnectdb(url.c_str());
        PGresult* prepared =
            PQprepare(conn, "insert", "INSERT INTO disk_probe (n) VALUES ($1)", 1, nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        while (ok && Clock::now() - start < lasting) {
          const char* value = "1";
          PGresult* result = PQexecPrepared(conn, "insert", 1, &value, nullptr, nullptr, 0);
          const bool inserted = PQresultStatus(result) == PGRES_COMMAND_OK;
          PQclear(result);
          if (!inserted) break;
          ++inserts;
        }
        PQfinish(conn);
      });
  }
  const std::chrono::duration<double> took = Clock::now() - start;
  if (ready) done(setup, "DROP TABLE disk_probe");
  PQfinish(setup);
  return ready ? static_cast<double>(inserts.load()) / took.count() : 0;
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
  std::atomic<long> kept{0};
  const Clock::time_point start = Clock::now();
  {
    std::vector<std::jthread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        PGconn* conn = PQconnectdb(url.c_str());
        PGresult* prepared =
            PQprepare(conn, "keep",
                      "SELECT (tradevane_keep_new_trade(id, $2, (SELECT day FROM rounds"
                      " WHERE rounds.date = runs.date), $3, $4, date, cash, held, version)).outcome"
                      " FROM runs WHERE id = $1",
                      4, nullptr);
        const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PQclear(prepared);
        for (long n = 0; ok && Clock::now() - start < lasting; ++n) {
          // Each connection on runs of its own, in turn.
          const std::string run = std::to_string(first + (c + n * clients) % runs);
          const std::string key = "probe-" + std::to_string(c) + "-" + std::to_string(n);
          const char* values[] = {run.c_str(), key.c_str(), request.c_str(), answer.c_str()};
          PGresult* result = PQexecPrepared(conn, "keep", 4, values, nullptr, nullptr, 0);
          const bool done = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 &&
                            std::string_view(PQgetvalue(result, 0, 0)) == "kept";
          PQclear(result);
          if (!done) break;
          ++kept;
        }
        PQfinish(conn);
      });
  }
  const std::chrono::duration<double> took = Clock::now() - start;
  return static_cast<double>(kept.load()) / took.count();
}

}  // namespace tradevane::bench
