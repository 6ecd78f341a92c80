// The league server under load: simulated players (1,000 by default) each
// play a 30-day daily, their day ends sent at a fixed rate (200 a second)
// from 16 connections on loopback, against SQLite and against PostgreSQL (a
// cluster of the benchmark's own, as the tests start one), and once more on
// SQLite with the server killed by SIGKILL halfway and started again.
// Prints day ends a second and the 50th and 99th percentile latency (from
// each request's time on the schedule to its answer); exits non-zero when a
// run does not finish, a run ends wrong, or the p99 of a run without a kill
// is 50 ms or more.
//
//   league_load [--players=N] [--days=N] [--rate=R] [--only=sqlite|postgres]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/NumberText.h"
#include "tests/Harness.h"
#include "tests/LeagueLoad.h"
#include "tests/LeagueServer.h"

namespace {

using tradevane::testing::LoadPlan;
using tradevane::testing::LoadReport;
using tradevane::testing::TempDir;

void print(const char* what, const LoadReport& r) {
  std::printf("%-22s %9zu %8.1f %9.1f %8.2f %8.2f %8zu %6zu %s\n", what, r.dayEnds, r.seconds,
              r.perSecond, r.p50Ms, r.p99Ms, r.retries, r.wrongRuns,
              r.problem.empty() ? (r.finished ? "" : "unfinished") : r.problem.c_str());
}

bool fine(const LoadReport& r, bool timed) {
  return r.problem.empty() && r.finished && r.wrongRuns == 0 && r.refused == 0 &&
         (!timed || r.p99Ms < 50);
}

// A PostgreSQL cluster of the benchmark's own, started as the tests' is; its
// URL, or empty when PostgreSQL is not installed.
struct Cluster {
  TempDir state;
  std::string url;

  Cluster() {
    const std::string start = std::string("bash ") + TRADEVANE_POSTGRES_CLUSTER + " start " +
                              state.path().string() + " >/dev/null";
    std::string missing;
    if (std::system(start.c_str()) == 0)
      url = tradevane::testing::postgresCluster(state.path().c_str(), missing);
  }
  ~Cluster() {
    const std::string stop = std::string("bash ") + TRADEVANE_POSTGRES_CLUSTER + " stop " +
                             state.path().string() + " >/dev/null";
    if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "the cluster did not stop\n");
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  LoadPlan plan;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&arg](const char* name) -> std::optional<long long> {
      const std::string prefix = std::string(name) + "=";
      if (!arg.starts_with(prefix)) return std::nullopt;
      return tradevane::readWhole(arg.substr(prefix.size()), 1, 1000000);
    };
    if (const auto n = value("--players")) {
      plan.players = static_cast<int>(*n);
    } else if (const auto d = value("--days")) {
      plan.days = static_cast<int>(std::min(*d, 30LL));
    } else if (const auto r = value("--rate")) {
      plan.perSecond = static_cast<double>(*r);
    } else if (arg.starts_with("--only=")) {
      only = arg.substr(7);
    } else {
      std::fprintf(
          stderr,
          "usage: league_load [--players=N] [--days=N] [--rate=R] [--only=sqlite|postgres]\n");
      return 2;
    }
  }
  std::printf("%d players, %d days each, %.0f day ends a second\n", plan.players, plan.days,
              plan.perSecond);
  std::printf("%-22s %9s %8s %9s %8s %8s %8s %6s\n", "run", "day ends", "seconds", "per second",
              "p50 ms", "p99 ms", "retries", "wrong");
  bool ok = true;
  if (only.empty() || only == "sqlite") {
    TempDir dir;
    const LoadReport r =
        playLoad(plan, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
    print("SQLite", r);
    ok = fine(r, true) && ok;
  }
  if (only.empty() || only == "postgres") {
    Cluster cluster;
    const tradevane::testing::PostgresDatabase database(cluster.url, "league_load");
    if (database.url().empty()) {
      std::printf("%-22s PostgreSQL is not installed (Debian: apt-get install postgresql)\n",
                  "PostgreSQL");
    } else {
      const LoadReport r = playLoad(plan, {"--rate=100000", "--database", database.url()});
      print("PostgreSQL", r);
      ok = fine(r, true) && ok;
    }
  }
  if (only.empty() || only == "sqlite") {
    TempDir dir;
    LoadPlan killed = plan;
    killed.killHalfway = true;
    const LoadReport r =
        playLoad(killed, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
    print("SQLite, SIGKILL halfway", r);
    ok = fine(r, false) && ok;
  }
  return ok ? 0 : 1;
}
