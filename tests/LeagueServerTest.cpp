// The league server as a program: its command line, HTTP on a loopback port,
// a kill in the middle, and its page in a real browser.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "game/Dates.h"
#include "league/Store.h"
#include "tests/Harness.h"
#include "tests/LeagueLoad.h"
#include "tests/LeagueServer.h"

namespace tradevane::testing {
namespace {

using Json = nlohmann::json;

// A player of the test: registered, with today's daily started.
struct Player {
  httplib::Client& client;
  std::string token;

  httplib::Headers auth() const { return {{"Authorization", "Bearer " + token}}; }
  httplib::Result end(int day, const Json& trades = Json::array()) {
    return client.Post(
        "/api/daily/end", auth(),
        Json{{"date", dateText(todayUtc())}, {"day", day}, {"trades", trades}}.dump(),
        "application/json");
  }
};

Player joined(httplib::Client& client, const std::string& name) {
  const httplib::Result made =
      client.Post("/api/players", Json{{"name", name}}.dump(), "application/json");
  EXPECT_TRUE(made && made->status == 201);
  Player player{client, made ? Json::parse(made->body, nullptr, false).value("token", "") : ""};
  const httplib::Result started =
      client.Post("/api/daily", player.auth(), "{}", "application/json");
  EXPECT_TRUE(started && started->status == 201);
  return player;
}

TEST(LeagueServerTest, AnswersOverHttpAndStopsOnSigterm) {
  TempDir dir;
  LeagueServer server({"--data", (dir.path() / "league.db").string()});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());

  const httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'unsafe-inline'");

  // What the library refuses before the league sees it is said in JSON too.
  const struct {
    const char* what;
    std::function<httplib::Result()> ask;
    int status;
  } refusals[] = {
      {"a body over 64 KiB",
       [&] { return client.Post("/api/players", std::string(70000, ' '), "application/json"); },
       413},
      {"an address that is not served", [&] { return client.Get("/api/nothing"); }, 404},
      {"a day's end without a token",
       [&] { return client.Post("/api/daily/end", "{}", "application/json"); }, 401},
      {"a page asked with DELETE", [&] { return client.Delete("/"); }, 405},
  };
  for (const auto& r : refusals) {
    const httplib::Result got = r.ask();
    ASSERT_TRUE(got) << r.what;
    EXPECT_EQ(got->status, r.status) << r.what;
    EXPECT_FALSE(Json::parse(got->body, nullptr, false).value("error", "").empty())
        << r.what << ": " << got->body;
  }

  Player ann = joined(client, "ann");
  const httplib::Result ended =
      ann.end(1, Json::array({{{"company", 1}, {"action", "buy"}, {"shares", 3}}}));
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 200) << ended->body;
  EXPECT_EQ(Json::parse(ended->body)["companies"][0]["held"], 3);

  const Outcome stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.status, 0) << stopped.err;
}

// Killed without warning and started again, the server has every day end it
// answered, once.
TEST(LeagueServerTest, EveryAnsweredDayEndOutlivesAKill) {
  TempDir dir;
  const std::vector<std::string> args = {"--data", (dir.path() / "league.db").string()};
  std::string last;
  std::string token;
  {
    LeagueServer server(args);
    ASSERT_TRUE(server.listening());
    httplib::Client client("127.0.0.1", server.port());
    Player ann = joined(client, "ann");
    token = ann.token;
    for (int day = 1; day <= 3; ++day) {
      const httplib::Result ended =
          ann.end(day, Json::array({{{"company", day}, {"action", "buy"}, {"shares", 1}}}));
      ASSERT_TRUE(ended && ended->status == 200);
      last = ended->body;
    }
    EXPECT_EQ(server.stop(SIGKILL).signal, SIGKILL);
  }
  LeagueServer again(args);
  ASSERT_TRUE(again.listening());
  httplib::Client client("127.0.0.1", again.port());
  Player ann{client, token};
  const httplib::Result retried =
      ann.end(3, Json::array({{{"company", 3}, {"action", "buy"}, {"shares", 1}}}));
  ASSERT_TRUE(retried);
  EXPECT_EQ(retried->body, last) << "the answered day end, and its answer";
  const Json state = Json::parse(client.Get("/api/daily", ann.auth())->body);
  EXPECT_EQ(state["day"], 4);
  for (int company = 0; company < 3; ++company) EXPECT_EQ(state["companies"][company]["held"], 1);
}

TEST(LeagueServerTest, ItsCommandLine) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> environment;
    int status;
    std::string said;  // on standard output for status 0, else on standard error
  } cases[] = {
      {{"--help"}, {}, 0, "--listen=HOST:PORT"},
      {{"--version"}, {}, 0, "tradevane-league 1.0.0\n"},
      {{"--bogus"}, {}, 2, "unknown option '--bogus'"},
      {{"--listen=nowhere"}, {}, 2, "--listen needs HOST:PORT"},
      {{"--rate=0"}, {}, 2, "whole number from 1"},
      {{"--data"}, {}, 2, "needs a value"},
      {{"--listen=127.0.0.1:0", "--data", (dir.path() / "none" / "league.db").string()},
       {},
       1,
       "unable to open"},
      {{"--listen=127.0.0.1:0"},
       {{"XDG_DATA_HOME", "data"}, {"HOME", "relative"}},
       1,
       "name the database with --data"},
      {{"--listen=127.0.0.1:0", "--database=postgresql://127.0.0.1:1/none"}, {}, 1, "PostgreSQL"},
  };
  for (const auto& c : cases) {
    Launch launch(dir.path(), c.args);
    launch.program = kLeagueServer;
    for (const auto& [name, value] : c.environment) launch.with(name, value);
    const Outcome outcome = run(launch, "");
    EXPECT_EQ(outcome.status, c.status) << c.args[0] << ": " << outcome.err;
    const std::string& said = c.status == 0 ? outcome.out : outcome.err;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.args[0] << ": " << said;
  }
}

// A database whose market key is missing or too short to keep the markets
// secret is refused at start, with the reason and status 1.
TEST(LeagueServerTest, AMarketKeyThatCannotBeSecretIsRefusedAtStart) {
  const struct {
    const char* what;
    const char* sql;
    const char* said;
  } cases[] = {
      {"no key", "DELETE FROM meta WHERE name = 'market key'", "no market key"},
      {"an empty key", "UPDATE meta SET value = '' WHERE name = 'market key'", "missing"},
      {"a key of 128 bits",
       "UPDATE meta SET value = substr(value, 1, 32) WHERE name = 'market key'",
       "shorter than 256 bits"},
      {"a key that is not hexadecimal",
       "UPDATE meta SET value = 'z' || substr(value, 2) WHERE name = 'market key'",
       "not hexadecimal"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string file = (dir.path() / "league.db").string();
    league::openSqliteStore(file).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.what;
    sqlite3_close(db);
    Launch launch(dir.path(), {"--listen=127.0.0.1:0", "--data=" + file});
    launch.program = kLeagueServer;
    const Outcome outcome = run(launch, "");
    EXPECT_EQ(outcome.status, 1) << c.what << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << c.what << ": " << outcome.err;
    EXPECT_EQ(outcome.out.find("listening"), std::string::npos) << c.what;
  }
}

// The table's page as a browser shows it: the names as text, never markup,
// on a phone's width.
TEST(LeagueServerTest, ThePageShowsTheTableInABrowser) {
  const char* chromium = "/usr/bin/chromium";
  if (!std::filesystem::exists(chromium))
    GTEST_SKIP() << "Chromium is not installed (Debian: apt-get install chromium)";
  TempDir dir;
  LeagueServer server({"--data", (dir.path() / "league.db").string()});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());
  Player eve = joined(client, "<i>eve</i>&");
  ASSERT_TRUE(eve.end(1));
  Launch browser(dir.path(),
                 {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--user-data-dir=" + (dir.path() / "browser").string(), "--window-size=390,844",
                  "--dump-dom", server.url() + "/"});
  browser.program = chromium;
  const Outcome shown = run(browser, "");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("<h2>Still playing</h2>"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("<td class=\"name\">&lt;i&gt;eve&lt;/i&gt;&amp;</td>"),
            std::string::npos)
      << shown.out;
  EXPECT_EQ(shown.out.find("<i>"), std::string::npos) << "a name is never markup";
  EXPECT_NE(shown.out.find("<td class=\"n\">100,000.00</td>"), std::string::npos) << shown.out;
}

}  // namespace
}  // namespace tradevane::testing

namespace tradevane::testing {
namespace {

// Players ending their days while the server is killed with SIGKILL halfway
// and started again: every player finishes, and every day end is kept once
// (a day end kept twice would show in the holding).
TEST(LeagueServerTest, AKillInTheMiddleOfALoadLosesAndDoublesNothing) {
  TempDir dir;
  LoadPlan plan;
  plan.players = 40;
  plan.perSecond = 400;
  plan.workers = 8;
  plan.limit = std::chrono::seconds(120);
  plan.killHalfway = true;
  const LoadReport report =
      playLoad(plan, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
  ASSERT_EQ(report.problem, "");
  EXPECT_TRUE(report.finished);
  EXPECT_EQ(report.dayEnds, 40u * 30u);
  EXPECT_EQ(report.refused, 0u);
  EXPECT_EQ(report.wrongRuns, 0u);
  EXPECT_GT(report.retries, 0u) << "the kill was felt";
}

}  // namespace
}  // namespace tradevane::testing

namespace tradevane::testing {
namespace {

// Two servers on one PostgreSQL database answer as one: a player registered
// and started on one ends days on the other, each in turn.
TEST(LeagueServerTest, TwoServersShareOnePostgresDatabase) {
  std::string missing;
  const std::string cluster = postgresCluster(std::getenv("TRADEVANE_TEST_POSTGRES"), missing);
  if (cluster.empty()) GTEST_SKIP() << missing;
  const PostgresDatabase database(cluster, "league_shared_" + std::to_string(::getpid()));
  ASSERT_NE(database.url(), "");
  const std::string& shared = database.url();
  {
    LeagueServer one({"--database", shared}), two({"--database", shared});
    ASSERT_TRUE(one.listening() && two.listening());
    httplib::Client first("127.0.0.1", one.port()), second("127.0.0.1", two.port());
    Player ann = joined(first, "ann");
    for (int day = 1; day <= 4; ++day) {
      Player on{day % 2 == 0 ? first : second, ann.token};
      const httplib::Result ended =
          on.end(day, Json::array({{{"company", 2}, {"action", "buy"}, {"shares", 1}}}));
      ASSERT_TRUE(ended);
      EXPECT_EQ(ended->status, 200) << "day " << day << ": " << ended->body;
    }
    const Json a = Json::parse(first.Get("/api/daily", ann.auth())->body);
    const Json b = Json::parse(second.Get("/api/daily", ann.auth())->body);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["companies"][1]["held"], 4);
    EXPECT_EQ(Json::parse(second.Get("/api/table")->body)["playing"][0]["name"], "ann");
  }
}

}  // namespace
}  // namespace tradevane::testing
