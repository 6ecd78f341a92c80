// The league server while its database stalls: every request is answered
// within a bound, 503 where the database was needed, and the service comes
// back when the database does.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "game/FileText.h"
#include "tests/Harness.h"
#include "tests/LeagueServer.h"

namespace tradevane::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The longest a request may take while the database does not answer.
constexpr auto kBound = std::chrono::seconds(3);

// A PostgreSQL cluster of the test's own, which it may pause.
class OwnCluster {
 public:
  explicit OwnCluster(const std::filesystem::path& state) : state_(state.string()) {
    started_ = std::system(("bash " TRADEVANE_POSTGRES_CLUSTER " start " + state_ + " " +
                            std::to_string(::getpid()) + " >/dev/null")
                               .c_str()) == 0;
    // An empty url_ means there is no cluster: pause() then does nothing, and the test skips
    // itself with missing_ as the reason.
    url_ = postgresCluster(state_.c_str(), missing_);
  }
  ~OwnCluster() {
    // Stopped processes cannot act on a request to shut down, so they are continued first. SIGCONT
    // leaves a running process as it is, so this also holds after pause(false).
    pause(false);
    if (std::system(("bash " TRADEVANE_POSTGRES_CLUSTER " stop " + state_).c_str()) != 0)
      ADD_FAILURE() << "the test's cluster did not stop";
  }
  // The destructor stops the cluster, so a copy would stop it a second time.
  OwnCluster(const OwnCluster&) = delete;
  OwnCluster& operator=(const OwnCluster&) = delete;

  const std::string& url() const { return url_; }
  const std::string& missing() const { return missing_; }

  // Stops (or lets go on) the server and every process it started, as a
  // machine that has hung would.
  void pause(bool paused) {
    if (url_.empty()) return;
    const std::string cluster = readFileText(state_ + "/cluster").text;
    // The first line of the cluster file is the directory that holds data/; the first line of
    // postmaster.pid is the server's process id.
    const std::string pidFile = cluster.substr(0, cluster.find('\n')) + "/data/postmaster.pid";
    const std::string signal = paused ? "STOP" : "CONT";
    // Children are signalled before their parent. The shell returns the status of its last
    // command, the kill of the parent, so a pkill that matches no child does not fail the
    // expectation.
    EXPECT_EQ(std::system(("pid=$(head -n 1 " + pidFile + ") && pkill -" + signal +
                           " -P \"$pid\"; kill -" + signal + " \"$pid\"")
                              .c_str()),
              0)
        << "SIG" << signal;
  }

 private:
  std::string state_, url_, missing_;
  bool started_ = false;
};

struct Timed {
  int status = 0;  // 0: no answer
  Clock::duration took;
};

Timed timed(const std::function<httplib::Result()>& ask) {
  const Clock::time_point start = Clock::now();
  const httplib::Result result = ask();
  // A Result without a response must not be dereferenced, so it becomes status 0.
  return {result ? result->status : 0, Clock::now() - start};
}

// The database's failures and stalls as the server counts them.
std::map<std::string, double> stallsOf(httplib::Client& client) {
  const httplib::Result read = client.Get("/metrics");
  if (!read || read->status != 200) return {};
  return samplesOf(read->body);
}

TEST(LeagueStallTest, APausedPostgresIsAnswered503WithinSecondsAndServiceComesBack) {
  TempDir dir;
  OwnCluster cluster(dir.path() / "postgres");
  if (cluster.url().empty()) GTEST_SKIP() << cluster.missing();
  // Days of 10 s from this minute, so that a close can come while the
  // database is paused.
  const std::time_t started = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&started, &utc);
  char minute[8];
  std::snprintf(minute, sizeof minute, "%02d:%02d", utc.tm_hour, utc.tm_min);
  LeagueServer server({"--database", cluster.url(), "--metrics=127.0.0.1", "--day-length=10s",
                       std::string("--opens=") + minute});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(10, 0);
  const httplib::Result made = client.Post("/api/players", R"({"name":"ann"})", "application/json");
  ASSERT_TRUE(made && made->status == 201);
  const httplib::Headers auth = {
      {"Authorization", "Bearer " + Json::parse(made->body)["token"].get<std::string>()}};
  ASSERT_EQ(client.Post("/api/daily", auth, "{}", "application/json")->status, 201);

  cluster.pause(true);
  const struct {
    const char* what;
    std::function<httplib::Result()> ask;
  } requests[] = {
      {"the health check", [&] { return client.Get("/healthz"); }},
      {"a registration",
       [&] { return client.Post("/api/players", R"({"name":"bo"})", "application/json"); }},
      {"a player's run", [&] { return client.Get("/api/daily", auth); }},
      {"the table of another date", [&] { return client.Get("/api/table?date=2026-01-02"); }},
      {"the health check again", [&] { return client.Get("/healthz"); }},
  };
  for (const auto& r : requests) {
    const Timed answer = timed(r.ask);
    EXPECT_EQ(answer.status, 503) << r.what;
    EXPECT_LT(answer.took, kBound) << r.what;
  }

  // Each told the operator as a stall, not as an error, and told after a
  // close that came while the database was paused: the gauges ask it nothing.
  const auto tens = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())
                        .time_since_epoch()
                        .count() /
                    10;
  std::this_thread::sleep_until(
      std::chrono::system_clock::time_point(std::chrono::seconds((tens + 1) * 10)) +
      std::chrono::milliseconds(300));
  const Timed metrics = timed([&] { return client.Get("/metrics"); });
  EXPECT_EQ(metrics.status, 200);
  EXPECT_LT(metrics.took, std::chrono::milliseconds(500)) << "nothing waited for the database";
  const std::map<std::string, double> stalled = stallsOf(client);
  ASSERT_FALSE(stalled.empty());
  EXPECT_GE(stalled.at("tradevane_league_database_stalls_total"), 4);
  EXPECT_EQ(stalled.at("tradevane_league_database_errors_total"), 0);

  cluster.pause(false);
  const Clock::time_point back = Clock::now();
  int status = 0;
  while (status != 200 && Clock::now() - back < std::chrono::seconds(10))
    status = timed([&] { return client.Get("/api/daily", auth); }).status;
  EXPECT_EQ(status, 200) << "once the database answers again";
  EXPECT_EQ(timed([&] { return client.Get("/healthz"); }).status, 200);
}

TEST(LeagueStallTest, ASqliteFileLockedByAnotherIsAnswered503AndThenServed) {
  TempDir dir;
  const std::string file = (dir.path() / "league.db").string();
  LeagueServer server({"--data", file, "--metrics=127.0.0.1"});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(10, 0);

  // Another holds the file's write lock, as a long backup might.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const Timed locked =
      timed([&] { return client.Post("/api/players", R"({"name":"ann"})", "application/json"); });
  EXPECT_EQ(locked.status, 503);
  EXPECT_LT(locked.took, kBound);
  EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  const std::map<std::string, double> stalled = stallsOf(client);
  EXPECT_EQ(stalled.at("tradevane_league_database_stalls_total"), 1);
  EXPECT_EQ(stalled.at("tradevane_league_database_errors_total"), 0);

  // Nothing was kept of it: the name is free.
  EXPECT_EQ(timed([&] {
              return client.Post("/api/players", R"({"name":"ann"})", "application/json");
            }).status,
            201);
}

}  // namespace
}  // namespace tradevane::testing
