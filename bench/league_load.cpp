// The league server under load on the clock: simulated players (10,000 by
// default) in a round whose days last a minute; at each of two closes every
// player fetches the new day's document within five seconds of it, and each
// makes a purchase during each day, from 32 connections on
// loopback, against SQLite and against PostgreSQL (a cluster of the
// benchmark's own, as the tests start one); then, on SQLite, trades at a
// fixed rate with the server killed by SIGKILL halfway and started again.
// Prints the 50th and 99th percentile latencies of the fetches and the
// trades (from each request's time on the schedule to its answer); exits
// non-zero when a run does not finish, a trade is refused or made twice, or
// a p99 of a run without a kill is 50 ms or more.
//
// Then the SQLite run again while a slow crowd from other loopback addresses
// holds 10,000 idle connections and 1,000 that send a byte a second, each
// opened again when the server cuts it; the server's peak memory is shown.
// Then again while an attacker (tests/Attack.h) sends, each second, N
// requests from new addresses, N health checks and N old dates' days
// (--attack=N, 500 by default), beside a run without it in the same
// invocation: each p99 under attack must stay within twice the other's.
//
// --server-cpus=2,3 starts the server on those processors alone, so that the
// load (pinned elsewhere with taskset) does not take them, and the server
// sizes its SQLite readers from them as on a machine of that many cores;
// --second-server-cpus=4,5 the same for the second server of a run of two.
//
// --connections=N gives the PostgreSQL servers of the flat-out runs that
// many connections, instead of the number they choose themselves.
//
// The server listens on 127.0.0.1 at --port (a second at the next port),
// and the benchmark's PostgreSQL, run as an unprivileged user, at
// --postgres-port; without them, at ports found free.
//
//   league_load [--players=N] [--closes=N] [--day-length=S] [--attack=N]
//               [--port=N] [--postgres-port=N] [--connections=N]
//               [--server-cpus=N,...] [--second-server-cpus=N,...]
//               [--only=sqlite|postgres|throughput|crowd|attack]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/DiskProbe.h"
#include "game/NumberText.h"
#include "tests/Harness.h"
#include "tests/LeagueLoad.h"
#include "tests/LeagueServer.h"

namespace {

using tradevane::testing::LoadPlan;
using tradevane::testing::LoadReport;
using tradevane::testing::TempDir;

void print(const char* what, const LoadReport& r) {
  std::printf("%-24s %8zu %8zu %8.1f %9.2f %9.2f %9.2f %9.2f %7zu %7zu %6zu %7ld %s\n", what,
              r.fetches, r.trades, r.seconds, r.fetchP50Ms, r.fetchP99Ms, r.p50Ms, r.p99Ms,
              r.retries, r.refused, r.wrongRuns, r.serverPeakMiB,
              r.problem.empty() ? (r.finished ? "" : "unfinished") : r.problem.c_str());
  if (r.crowdOpen + r.crowdCut > 0)
    std::printf("%-24s %zu slow connections open at the end, %zu cut by the server on the way\n",
                "", r.crowdOpen, r.crowdCut);
}

// The connections of a run flat out, and how long each probe of the disk
// lasts.
constexpr int kThroughputClients = 32;
constexpr std::chrono::seconds kProbeTime{3};

bool fine(const LoadReport& r, bool timed) {
  return r.problem.empty() && r.finished && r.wrongRuns == 0 && r.refused == 0 &&
         (!timed || (r.p99Ms < 50 && r.fetchP99Ms < 50));
}

}  // namespace

int main(int argc, char* argv[]) {
  LoadPlan plan;
  plan.players = 10000;
  plan.tradesEach = 2;
  plan.closes = 2;
  plan.dayLength = std::chrono::seconds(60);
  plan.spread = std::chrono::seconds(5);
  plan.workers = 32;
  plan.limit = std::chrono::seconds(300);
  std::string only;
  int attackRate = 500;
  int postgresPort = 0;
  std::vector<std::string> flatOnPostgres = {"--rate=100000", "--threads=32"};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&arg](const char* name) -> std::optional<long long> {
      const std::string prefix = std::string(name) + "=";
      if (!arg.starts_with(prefix)) return std::nullopt;
      return tradevane::readWhole(arg.substr(prefix.size()), 1, 1000000);
    };
    if (const auto n = value("--players")) {
      plan.players = static_cast<int>(std::min(*n, 100000LL));
    } else if (const auto c = value("--closes")) {
      plan.closes = static_cast<int>(std::min(*c, 10LL));
    } else if (const auto d = value("--day-length")) {
      plan.dayLength = std::chrono::seconds(std::clamp(*d, 10LL, 120LL));
    } else if (const auto port = value("--port")) {
      plan.port = static_cast<int>(std::min(*port, 65534LL));
    } else if (const auto port = value("--postgres-port")) {
      postgresPort = static_cast<int>(std::min(*port, 65535LL));
    } else if (const auto c = value("--connections")) {
      flatOnPostgres.push_back("--connections=" + std::to_string(std::min(*c, 1000LL)));
    } else if (const auto a = value("--attack")) {
      attackRate = static_cast<int>(std::min(*a, 20000LL));
    } else if (arg.starts_with("--server-cpus=") || arg.starts_with("--second-server-cpus=")) {
      std::vector<int>& cpus =
          arg.starts_with("--server-cpus=") ? plan.serverCpus : plan.secondServerCpus;
      std::string_view list = std::string_view(arg).substr(arg.find('=') + 1);
      for (;;) {
        const std::size_t comma = std::min(list.find(','), list.size());
        const auto cpu = tradevane::readWhole(list.substr(0, comma), 0, 1023);
        if (!cpu) {
          std::fprintf(stderr, "league_load: not a processor list: %s\n", arg.c_str());
          return 2;
        }
        cpus.push_back(static_cast<int>(*cpu));
        if (comma == list.size()) break;
        list.remove_prefix(comma + 1);
      }
    } else if (arg.starts_with("--only=")) {
      only = arg.substr(7);
    } else {
      std::fprintf(
          stderr,
          "usage: league_load [--players=N] [--closes=N] [--day-length=S] "
          "[--attack=N] [--port=N] [--postgres-port=N] [--connections=N] [--server-cpus=N,...] "
          "[--second-server-cpus=N,...] "
          "[--only=sqlite|postgres|throughput|crowd|attack]\n");
      return 2;
    }
  }
  std::printf("%d players, %d closes of %lld-second days, %d trades each (ms)\n", plan.players,
              plan.closes, static_cast<long long>(plan.dayLength.count()), plan.tradesEach);
  std::printf("%-24s %8s %8s %8s %9s %9s %9s %9s %7s %7s %6s %7s\n", "run", "fetches", "trades",
              "seconds", "fetch p50", "fetch p99", "trade p50", "trade p99", "retries", "refused",
              "wrong", "MiB");
  bool ok = true;
  if (only.empty() || only == "sqlite") {
    TempDir dir;
    const LoadReport r =
        playLoad(plan, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
    print("SQLite", r);
    ok = fine(r, true) && ok;
  }
  if (only.empty() || only == "postgres") {
    const tradevane::testing::OwnCluster cluster(postgresPort);
    const tradevane::testing::PostgresDatabase database(cluster.url, "league_load");
    if (database.url().empty()) {
      std::printf("%-24s PostgreSQL is not installed (Debian: apt-get install postgresql)\n",
                  "PostgreSQL");
    } else {
      const LoadReport r = playLoad(plan, {"--rate=100000", "--database", database.url()});
      print("PostgreSQL", r);
      ok = fine(r, true) && ok;
    }
  }
  if (only.empty() || only == "throughput") {
    // Trades as fast as 32 connections send them, beside what the disk gives
    // one-row commits in the same run.
    LoadPlan flat;
    flat.players = std::min(plan.players, 1000);
    flat.tradesEach = 150;
    flat.perSecond = 1e6;
    flat.workers = kThroughputClients;
    flat.port = plan.port;
    flat.serverCpus = plan.serverCpus;
    flat.secondServerCpus = plan.secondServerCpus;
    const auto rate = [](const LoadReport& r) {
      return static_cast<double>(r.trades) / std::max(r.seconds, 1e-3);
    };
    const auto perTrade = [](const LoadReport& r) {
      return 1e6 * r.serverCpuSeconds / static_cast<double>(std::max<std::size_t>(r.trades, 1));
    };
    {
      TempDir dir;
      const double disk = tradevane::bench::sqliteCommitsASecond(dir.path(), kProbeTime);
      const LoadReport r =
          playLoad(flat, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
      print("SQLite, flat out", r);
      std::printf(
          "%-24s %.0f trades a second, %.2f of the disk's %.0f one-row commits; "
          "the server's processor time %.0f us a trade\n",
          "", rate(r), rate(r) / std::max(disk, 1.0), disk, perTrade(r));
      ok = fine(r, false) && rate(r) >= 0.7 * disk && ok;
    }
    const tradevane::testing::OwnCluster cluster(postgresPort);
    const tradevane::testing::PostgresDatabase database(cluster.url, "league_flat");
    if (!database.url().empty()) {
      const double disk =
          tradevane::bench::postgresInsertsASecond(database.url(), kThroughputClients, kProbeTime);
      std::vector<std::string> args = flatOnPostgres;
      args.insert(args.end(), {"--database", database.url()});
      const LoadReport r = playLoad(flat, args);
      print("PostgreSQL, flat out", r);
      std::printf(
          "%-24s %.0f trades a second, %.2f of the disk's %.0f one-row inserts from %d; "
          "the server's processor time %.0f us a trade\n",
          "", rate(r), rate(r) / std::max(disk, 1.0), disk, kThroughputClients, perTrade(r));
      ok = fine(r, false) && rate(r) >= 0.5 * disk && ok;
      // The same trades' keeping alone, by the database's own client.
      const double keeps =
          tradevane::bench::postgresKeepsASecond(database.url(), kThroughputClients, kProbeTime);
      std::printf("%-24s without the server, %d connections keep %.0f trades a second (%.2f)\n", "",
                  kThroughputClients, keeps, keeps / std::max(disk, 1.0));
      // Two servers on one database, the workers taking turns.
      const tradevane::testing::PostgresDatabase shared(cluster.url, "league_flat_two");
      LoadPlan two = flat;
      two.secondServer = true;
      args = flatOnPostgres;
      args.insert(args.end(), {"--database", shared.url()});
      const LoadReport both = playLoad(two, args);
      print("PostgreSQL, two servers", both);
      std::printf("%-24s %.0f trades a second, %.2fx one server's\n", "", rate(both),
                  rate(both) / std::max(rate(r), 1.0));
      ok = fine(both, false) && rate(both) >= 1.6 * rate(r) && ok;
    }
  }
  if (only.empty() || only == "sqlite" || only == "crowd") {
    // The same players while a slow crowd holds 11,000 connections open.
    TempDir dir;
    LoadPlan crowded = plan;
    crowded.idle = 10000;
    crowded.trickling = 1000;
    const LoadReport r =
        playLoad(crowded, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
    print("SQLite, 11,000 slow", r);
    ok = fine(r, true) && ok;
  }
  if (only.empty() || only == "attack") {
    // The same players, without an attack and then under one, one after the
    // other on the same machine.
    TempDir calm, attacked;
    const LoadReport before =
        playLoad(plan, {"--rate=100000", "--data", (calm.path() / "league.db").string()});
    print("SQLite, for the attack", before);
    LoadPlan hostile = plan;
    hostile.attack = {attackRate, attackRate, attackRate};
    const LoadReport r =
        playLoad(hostile, {"--rate=100000", "--data", (attacked.path() / "league.db").string()});
    print("SQLite, under attack", r);
    std::printf(
        "%-24s %zu attacking requests: %zu 2xx, %zu 4xx, %zu 5xx, %zu unanswered; "
        "p99 %.2fx (fetches) and %.2fx (trades) of the run before\n",
        "", r.attackSent, r.attack2xx, r.attack4xx, r.attack5xx, r.attackUnanswered,
        r.fetchP99Ms / std::max(before.fetchP99Ms, 0.01), r.p99Ms / std::max(before.p99Ms, 0.01));
    ok = fine(before, true) && fine(r, false) && r.fetchP99Ms <= 2 * before.fetchP99Ms &&
         r.p99Ms <= 2 * before.p99Ms && ok;
  }
  if (only.empty() || only == "sqlite") {
    TempDir dir;
    LoadPlan killed;
    killed.port = plan.port;
    killed.serverCpus = plan.serverCpus;
    killed.players = std::min(plan.players, 1000);
    killed.tradesEach = 5;
    killed.perSecond = 500;
    killed.killHalfway = true;
    const LoadReport r =
        playLoad(killed, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
    print("SQLite, SIGKILL halfway", r);
    ok = fine(r, false) && ok;
  }
  return ok ? 0 : 1;
}
