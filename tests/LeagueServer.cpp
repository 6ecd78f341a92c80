#include "tests/LeagueServer.h"

#include <libpq-fe.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tradevane::testing {

LeagueServer::LeagueServer(std::vector<std::string> args, int port, Environment environment,
                           const std::vector<int>& cpus) {
  args.insert(args.begin(), "--listen=127.0.0.1:" + std::to_string(port));
  // Nothing reads the server's output while it runs: its access log goes
  // nowhere unless the test names a file for it.
  if (std::none_of(args.begin(), args.end(),
                   [](const std::string& arg) { return arg.starts_with("--access-log"); }))
    args.push_back("--access-log=/dev/null");
  // A test's round is open all day unless it says otherwise: the days of 48
  // minutes from 00:00 that fill each date.
  for (const char* option : {"--opens=00:00", "--day-length=48m"}) {
    const std::string name = std::string(option).substr(0, std::string(option).find('='));
    if (std::none_of(args.begin(), args.end(),
                     [&name](const std::string& arg) { return arg.starts_with(name); }))
      args.push_back(option);
  }
  Launch launch({}, std::move(args));
  launch.program = kLeagueServer;
  launch.environment = std::move(environment);
  // The process is made by this thread, and takes its processors: this
  // thread's own are set for the start and given back after it.
  cpu_set_t before{};
  if (!cpus.empty()) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    if (sched_getaffinity(0, sizeof before, &before) != 0 ||
        sched_setaffinity(0, sizeof set, &set) != 0)
      return;
  }
  process_ = std::make_unique<Process>(launch);
  if (!cpus.empty()) sched_setaffinity(0, sizeof before, &before);
  constexpr std::string_view kSaid = "listening on http://127.0.0.1:";
  if (!process_->started() || !process_->readUntil("\n")) return;
  const std::string& said = process_->output();
  const std::size_t at = said.find(kSaid);
  if (at != std::string::npos) port_ = std::atoi(said.c_str() + at + kSaid.size());
}

pid_t LeagueServer::pid() const { return process_ ? process_->pid() : -1; }

long LeagueServer::peakMiB() const {
  std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
  std::string line;
  // The kernel gives the figure in kB: "VmHWM: 20480 kB" yields 20. atol skips the blanks after
  // the colon.
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

double LeagueServer::cpuSeconds() const {
  // Fields 14 and 15 of the stat line, after the name in parentheses.
  const std::string stat = readFile("/proc/" + std::to_string(pid()) + "/stat");
  const std::size_t named = stat.rfind(')');
  if (named == std::string::npos) return 0;
  std::istringstream fields(stat.substr(named + 2));
  std::string field;
  for (int i = 3; i < 14 && fields >> field; ++i) {
  }
  long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

LeagueServer::~LeagueServer() {
  if (process_ && process_->started()) stop(SIGTERM);
}

Outcome LeagueServer::stop(int signal) {
  if (!process_) return {};
  ::kill(process_->pid(), signal);
  Process::Finish how;
  how.limit = std::chrono::seconds(20);
  Outcome outcome = process_->finish(how);
  // From here pid() gives -1 and a second stop() returns an empty outcome.
  process_.reset();
  return outcome;
}

namespace {

// Runs `sql` on the cluster's maintenance database; whether it succeeded.
bool onCluster(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* result = PQexec(conn, sql.c_str());
  // A failed connection ends here too: libpq reports a null result as a fatal error, and PQclear
  // accepts null.
  const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  PQfinish(conn);
  return done;
}

}  // namespace

OwnCluster::OwnCluster(int port) {
  std::string start = std::string("bash ") + TRADEVANE_POSTGRES_CLUSTER + " start " +
                      state.path().string() + " " + std::to_string(::getpid());
  if (port > 0) (start += ' ') += std::to_string(port);
  start += " >/dev/null";
  std::string missing;
  if (std::system(start.c_str()) == 0) url = postgresCluster(state.path().c_str(), missing);
}

OwnCluster::~OwnCluster() {
  const std::string stop = std::string("bash ") + TRADEVANE_POSTGRES_CLUSTER + " stop " +
                           state.path().string() + " >/dev/null";
  if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "the cluster did not stop\n");
}

std::string postgresCluster(const char* state, std::string& missing) {
  if (state == nullptr) {
    missing = "TRADEVANE_TEST_POSTGRES is not set (CTest sets it)";
    return "";
  }
  std::string url = readFile(std::filesystem::path(state) / "url");
  while (!url.empty() && url.back() == '\n') url.pop_back();
  if (url.empty()) {
    missing = readFile(std::filesystem::path(state) / "missing");
    if (missing.empty()) missing = "the PostgreSQL cluster was not started";
  }
  return url;
}

PostgresDatabase::PostgresDatabase(const std::string& cluster, const std::string& name)
    : cluster_(cluster), name_(name) {
  // The new URL swaps what follows the last slash: ".../postgres" becomes ".../" plus the name. On
  // failure it stays empty, so the destructor drops nothing.
  if (onCluster(cluster_, "CREATE DATABASE " + name_))
    url_ = cluster_.substr(0, cluster_.rfind('/') + 1) + name_;
}

PostgresDatabase::~PostgresDatabase() {
  // FORCE ends sessions still connected, which would otherwise make the drop fail.
  if (!url_.empty()) onCluster(cluster_, "DROP DATABASE " + name_ + " WITH (FORCE)");
}

std::map<std::string, double> samplesOf(const std::string& text) {
  std::map<std::string, double> samples;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.starts_with("# HELP ") || line.starts_with("# TYPE ")) continue;
    const std::size_t blank = line.rfind(' ');
    double value = 0;
    const char* end = line.data() + line.size();
    if (blank == std::string::npos || line.starts_with("#") ||
        std::from_chars(line.data() + blank + 1, end, value).ptr != end) {
      samples["unreadable: " + line] = 0;
      continue;
    }
    samples[line.substr(0, blank)] = value;
  }
  return samples;
}

}  // namespace tradevane::testing
