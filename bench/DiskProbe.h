#ifndef TRADEVANE_BENCH_DISKPROBE_H_
#define TRADEVANE_BENCH_DISKPROBE_H_

#include <chrono>
#include <filesystem>
#include <string>

namespace tradevane::bench {

// What the disk gives a database without the league: the commits of one row
// a second, each synced, for `lasting`.

// SQLite, as the league keeps its file (write-ahead, every commit synced),
// one connection, in a file of its own in `folder`; 0 when it cannot run.
double sqliteCommitsASecond(const std::filesystem::path& folder, std::chrono::seconds lasting);

// PostgreSQL at `url`, from `clients` connections at once, each inserting a
// row a transaction into a table of the probe's own (dropped at the end);
// 0 when it cannot run.
double postgresInsertsASecond(const std::string& url, int clients, std::chrono::seconds lasting);

// Beside them, what the database gives the league's own trade without the
// server: the trades a second that `clients` connections keep by calling,
// as the server does, the function that keeps one (on the runs of the
// league's database at `url`, each connection on runs of its own, each trade
// a run's account kept as it is), for `lasting`; 0 when it cannot run.
double postgresKeepsASecond(const std::string& url, int clients, std::chrono::seconds lasting);

}  // namespace tradevane::bench

#endif  // TRADEVANE_BENCH_DISKPROBE_H_
