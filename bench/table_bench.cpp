// The table's read of a round with many players, beside the database's own
// time for the same query: N players (100,000 by default) each with a run of
// one date holding a few companies, in a SQLite file and in a PostgreSQL
// cluster of the benchmark's own; then Store::runsOf, timed, against the
// same statement run by the database's own library (SQLite's stepped, each
// column's bytes touched; PostgreSQL's answer received whole), each the best
// of five. Then the whole table as the league works it out once a close on
// SQLite (every run judged from its trades, two a player, and ranked), the
// best of three.
//
//   table_bench [--players=N]

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/NumberText.h"
#include "league/League.h"
#include "league/PostgresConnection.h"
#include "league/Sql.h"
#include "league/Store.h"
#include "tests/Harness.h"
#include "tests/LeagueServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kDate = "2026-12-14";

// Holdings as the store keeps them, in the hexadecimal of SQL's literals:
// PostgreSQL's form of them without its "\x".
std::string hexOf(const std::array<double, tradevane::Max>& held) {
  const std::string bytes = tradevane::league::heldBytes(held);
  return tradevane::league::postgres::textOf(tradevane::league::Bytes{bytes}).substr(2);
}

template <class Work>
double bestOfFive(Work&& work) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  long long players = 100000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto n = arg.starts_with("--players=") ? tradevane::readWhole(arg.substr(10), 1, 1000000)
                                                 : std::nullopt;
    if (!n) {
      std::fprintf(stderr, "usage: table_bench [--players=N]\n");
      return 2;
    }
    players = *n;
  }
  const tradevane::testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "league.db";
  {
    // The players and their runs written in one transaction, as no server
    // would, to be quick; then opened as a server opens it.
    const auto store = tradevane::league::openSqliteStore(file.string());
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::array<double, tradevane::Max> held{};
    for (long long p = 1; p <= players; ++p) {
      held[static_cast<std::size_t>(p % tradevane::Max)] = static_cast<double>(p % 97 + 1);
      held[static_cast<std::size_t>((p * 7) % tradevane::Max)] = static_cast<double>(p % 13 + 1);
      const std::string sql =
          "INSERT INTO players (id, name, name_key, token_hash) VALUES (" + std::to_string(p) +
          ", 'player " + std::to_string(p) + "', 'k" + std::to_string(p) + "', 't" +
          std::to_string(p) + "'); INSERT INTO runs (player, date, joined, cash, held, version)" +
          " VALUES (" + std::to_string(p) + ", '" + kDate + "', 1, " +
          std::to_string(1000 + p % 5000) + ".25, X'" + hexOf(held) +
          "', 3); INSERT INTO trades (run, key, day, request, answer) VALUES (" +
          std::to_string(p) +
          ", 'a', 1, '{\"action\":\"buy\",\"company\":" + std::to_string(p % tradevane::Max + 1) +
          ",\"date\":\"2026-12-14\",\"day\":1,\"shares\":1}', '{}'), (" + std::to_string(p) +
          ", 'b', 3, '{\"action\":\"buy\",\"company\":" +
          std::to_string((p * 7) % tradevane::Max + 1) +
          ",\"date\":\"2026-12-14\",\"day\":3,\"shares\":1}', '{}')";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
      held.fill(0);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const auto store = tradevane::league::openSqliteStore(file.string());
  std::size_t read = 0;
  const double league = bestOfFive([&] { read = store->runsOf(kDate).size(); });
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, tradevane::league::sql::kRunsOf, -1, &statement, nullptr);
  std::size_t bytes = 0;
  const double own = bestOfFive([&] {
    sqlite3_bind_text(statement, 1, kDate, -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int column = 0; column < sqlite3_column_count(statement); ++column)
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    sqlite3_reset(statement);
  });
  sqlite3_finalize(statement);
  sqlite3_close(db);
  std::printf("SQLite: %zu runs, the store's read %.1f ms, SQLite's own %.1f ms (%.2fx)\n", read,
              league, own, league / own);
  bool ok = read == static_cast<std::size_t>(players) && bytes > 0;
  // The table at day 5: a league made afresh each time, so that nothing is
  // kept from the time before.
  const tradevane::wire::Time dayFive =
      std::chrono::sys_days(std::chrono::year(2026) / 12 / 14) + std::chrono::minutes(4 * 48 + 24);
  std::size_t tableBytes = 0;
  double table = 1e9;
  for (int i = 0; i < 3; ++i) {
    tradevane::league::League made(*store, {}, [dayFive] { return dayFive; }, {100000, 100000},
                                   {100000, 100000});
    const Clock::time_point start = Clock::now();
    tableBytes =
        made.handle({"GET", "/api/table", kDate, "", "", "127.0.0.1", "", "", "x"}).body.size();
    table =
        std::min(table, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("SQLite: the table of %zu runs worked out, judged and ranked, in %.1f ms\n", read,
              table);
  ok = ok && tableBytes > 0;

  const tradevane::testing::OwnCluster cluster;
  const tradevane::testing::PostgresDatabase database(cluster.url, "table_bench");
  if (database.url().empty()) {
    std::printf("PostgreSQL is not installed (Debian: apt-get install postgresql)\n");
    return ok ? 0 : 1;
  }
  {
    const auto made = tradevane::league::openPostgresStore(database.url(), 1);
    std::array<double, tradevane::Max> held{};
    held[3] = 17;
    held[11] = 4;
    const std::string fill =
        "INSERT INTO players (id, name, name_key, token_hash) SELECT g, 'player ' || g, 'k' || g,"
        " 't' || g FROM generate_series(1, " +
        std::to_string(players) +
        ") g; INSERT INTO runs (player, date, joined, cash, held, version) SELECT g, '" + kDate +
        "', 1, 1000.25 + g % 5000, '\\x" + hexOf(held) + "', 3 FROM generate_series(1, " +
        std::to_string(players) + ") g; ANALYZE";
    PGconn* conn = PQconnectdb(database.url().c_str());
    PGresult* filled = PQexec(conn, fill.c_str());
    ok = PQresultStatus(filled) == PGRES_COMMAND_OK && ok;
    PQclear(filled);
    PQfinish(conn);
  }
  const auto postgres = tradevane::league::openPostgresStore(database.url(), 1);
  read = 0;
  const double storeRead = bestOfFive([&] { read = postgres->runsOf(kDate).size(); });
  PGconn* conn = PQconnectdb(database.url().c_str());
  int rows = 0;
  const double itsOwn = bestOfFive([&] {
    const char* const values[] = {kDate};
    // In binary, as the store asks for it.
    PGresult* result = PQexecParams(conn, tradevane::league::sql::kRunsOf, 1, nullptr, values,
                                    nullptr, nullptr, 1);
    rows = PQntuples(result);
    PQclear(result);
  });
  PQfinish(conn);
  std::printf("PostgreSQL: %zu runs, the store's read %.1f ms, libpq's own %.1f ms (%.2fx)\n", read,
              storeRead, itsOwn, storeRead / itsOwn);
  return ok && read == static_cast<std::size_t>(players) && rows == players ? 0 : 1;
}
