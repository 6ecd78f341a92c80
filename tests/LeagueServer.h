#ifndef TRADEVANE_TESTS_LEAGUESERVER_H_
#define TRADEVANE_TESTS_LEAGUESERVER_H_

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/Harness.h"

namespace tradevane::testing {

// The built league server.
inline constexpr const char* kLeagueServer = TRADEVANE_LEAGUE_BINARY;

// A league server of the test's own on 127.0.0.1 and a free port, with the
// arguments given (a database: --data or --database), stopped at the end.
class LeagueServer {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  // On `port` when it is not 0, as a server started again in another's place;
  // with `environment` set over the test's; on the processors `cpus` alone
  // when they are given, from its start, as on a machine of that many cores
  // (it sizes its SQLite readers from them): it does not start
  // when they cannot be had.
  explicit LeagueServer(std::vector<std::string> args, int port = 0, Environment environment = {},
                        const std::vector<int>& cpus = {});
  ~LeagueServer();
  LeagueServer(const LeagueServer&) = delete;
  LeagueServer& operator=(const LeagueServer&) = delete;

  // Whether it started and said where it listens.
  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  pid_t pid() const;
  // The most memory it has held, in MiB (VmHWM).
  long peakMiB() const;
  // The processor time it has used, in seconds (user and system).
  double cpuSeconds() const;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Sends `signal` and waits for the end; what it said and its status.
  Outcome stop(int signal);

 private:
  std::unique_ptr<Process> process_;
  int port_ = 0;
};

// The samples of a Prometheus text, by series (a name and its labels, as
// written); a line that is not a comment and not "SERIES VALUE" is kept under
// "unreadable: LINE".
std::map<std::string, double> samplesOf(const std::string& text);

// A PostgreSQL cluster that tests/postgres-cluster.sh started with its state
// in `state` (the tests' own: TRADEVANE_TEST_POSTGRES): its URL, or empty with
// why there is none in `missing` (the script's words where PostgreSQL is not
// installed).
std::string postgresCluster(const char* state, std::string& missing);

// A PostgreSQL cluster of a benchmark's own, started as the tests' is (on
// `port`, or a free one when 0), and stopped when it goes; its URL, or empty
// when PostgreSQL is not installed or it could not start.
struct OwnCluster {
  explicit OwnCluster(int port = 0);
  ~OwnCluster();
  OwnCluster(const OwnCluster&) = delete;
  OwnCluster& operator=(const OwnCluster&) = delete;

  TempDir state;
  std::string url;
};

// A database of its own on the cluster at `url`, made when it is made and
// dropped when it goes; `url()` names it.
class PostgresDatabase {
 public:
  PostgresDatabase(const std::string& cluster, const std::string& name);
  ~PostgresDatabase();
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  // Empty when it could not be made.
  const std::string& url() const { return url_; }

 private:
  std::string cluster_, name_, url_;
};

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_LEAGUESERVER_H_
