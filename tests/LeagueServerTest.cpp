// The league server as a program: its command line, HTTP on a loopback port,
// a kill in the middle, and its page in a real browser.

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "game/AtomicFile.h"
#include "game/Dates.h"
#include "game/FileText.h"
#include "league/Page.h"
#include "league/Store.h"
#include "tests/Harness.h"
#include "tests/LeagueLoad.h"
#include "tests/LeagueServer.h"

namespace tradevane::testing {
namespace {

using Json = nlohmann::json;

// A player of the test: registered, and joined to the round open now.
struct Player {
  // Held by reference, so the client must outlive the player. The token alone identifies the
  // player, which lets a test pair it with a client of another server.
  httplib::Client& client;
  std::string token;

  httplib::Headers auth() const { return {{"Authorization", "Bearer " + token}}; }
  // A purchase on the day open now, under `key`; asked again on the next
  // day when a close came first.
  httplib::Result buy(int company, int shares, const std::string& key) {
    // Asks for the open day on each call, so the second attempt after a close names the new day
    // and not the one that was refused.
    const auto send = [&](const std::string& sentKey) {
      const httplib::Result state = client.Get("/api/daily", auth());
      const Json run = state ? Json::parse(state->body, nullptr, false) : Json();
      httplib::Headers headers = auth();
      headers.emplace("Idempotency-Key", sentKey);
      return client.Post("/api/trades", headers,
                         Json{{"date", run.value("date", "")},
                              {"day", run.value("day", 0)},
                              {"company", company},
                              {"action", "buy"},
                              {"shares", shares}}
                             .dump(),
                         "application/json");
    };
    httplib::Result result = send(key);
    // Tried once more only; a second 409 goes back to the caller.
    if (result && result->status == 409) return send(key + "-again");
    return result;
  }
};

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns a Player. A failure is recorded, but the test goes on.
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
  const std::filesystem::path log = dir.path() / "access.log";
  LeagueServer server(
      {"--data", (dir.path() / "league.db").string(), "--access-log=" + log.string()});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());

  const httplib::Result page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'unsafe-inline'");
  EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
  // HEAD is answered as GET is, with the head alone.
  for (const char* path : {"/", "/api/table", "/healthz"}) {
    const httplib::Result got = client.Get(path), head = client.Head(path);
    ASSERT_TRUE(got && head) << path;
    EXPECT_EQ(head->status, got->status) << path;
    EXPECT_EQ(head->get_header_value("Content-Type"), got->get_header_value("Content-Type"));
    EXPECT_EQ(head->body, "") << path;
  }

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
      {"a trade without a token",
       [&] { return client.Post("/api/trades", "{}", "application/json"); }, 401},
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
  const httplib::Result bought = ann.buy(1, 3, "first");
  ASSERT_TRUE(bought);
  EXPECT_EQ(bought->status, 200) << bought->body;
  const Json run = Json::parse(bought->body);
  EXPECT_EQ(run["held"][0], 3);

  // The day's document, the same for everyone: any cache may keep it, and
  // one that has it gets 304.
  const std::string day =
      "/api/days/" + run["date"].get<std::string>() + "/" + std::to_string(run["day"].get<int>());
  const httplib::Result shared = client.Get(day);
  ASSERT_TRUE(shared && shared->status == 200);
  EXPECT_TRUE(shared->get_header_value("Cache-Control").starts_with("public, max-age="))
      << shared->get_header_value("Cache-Control");
  const std::string etag = shared->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  const httplib::Result unchanged = client.Get(day, {{"If-None-Match", etag}});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->status, 304);
  EXPECT_EQ(unchanged->body, "");

  const httplib::Result health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, R"({"status":"ok"})");

  const Outcome stopped = server.stop(SIGTERM);
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  // A line a request, in the Common Log Format with the microseconds it took.
  const std::string lines = readFileText(log.string()).text;
  EXPECT_EQ(lines.rfind("127.0.0.1 - - [", 0), 0u) << lines;
  EXPECT_NE(lines.find(" +0000] \"GET / HTTP/1.1\" 200 "), std::string::npos) << lines;
  const std::string healthAsked = "\"GET /healthz HTTP/1.1\" 200 15 ";
  const std::size_t healthLine = lines.find(healthAsked);
  ASSERT_NE(healthLine, std::string::npos) << lines;
  const std::size_t tookAt = healthLine + healthAsked.size();
  const std::string took = lines.substr(tookAt, lines.find('\n', tookAt) - tookAt);
  EXPECT_FALSE(took.empty()) << lines;
  EXPECT_EQ(took.find_first_not_of("0123456789"), std::string::npos) << took;
  EXPECT_NE(lines.find("\"DELETE / HTTP/1.1\" 405 "), std::string::npos) << lines;
}

// Killed without warning and started again, the server has every trade it
// answered, once, and answers the same request as it did.
TEST(LeagueServerTest, EveryAnsweredTradeOutlivesAKill) {
  TempDir dir;
  // Both servers get the same database file; the port is chosen anew for each.
  const std::vector<std::string> args = {"--data", (dir.path() / "league.db").string()};
  std::string last;
  std::string token;
  {
    LeagueServer server(args);
    ASSERT_TRUE(server.listening());
    httplib::Client client("127.0.0.1", server.port());
    Player ann = joined(client, "ann");
    token = ann.token;
    for (int company = 1; company <= 3; ++company) {
      const httplib::Result bought = ann.buy(company, 1, "buy-" + std::to_string(company));
      ASSERT_TRUE(bought && bought->status == 200);
      // After the loop this holds the answer to the purchase for company 3, the one that is
      // repeated later.
      last = bought->body;
    }
    // The outcome must name the signal: a server that had exited in an orderly way would not prove
    // that answered trades survive a crash.
    EXPECT_EQ(server.stop(SIGKILL).signal, SIGKILL);
  }
  LeagueServer again(args);
  ASSERT_TRUE(again.listening());
  httplib::Client client("127.0.0.1", again.port());
  Player ann{client, token};
  // The same key and the same purchase as before the kill. If the server had lost the key, it
  // would buy a second share, and both the body and the holding of company 3 would differ.
  const httplib::Result retried = ann.buy(3, 1, "buy-3");
  ASSERT_TRUE(retried);
  EXPECT_EQ(retried->body, last) << "the answered trade, and its answer";
  const Json state = Json::parse(client.Get("/api/daily", ann.auth())->body);
  for (int company = 0; company < 3; ++company) EXPECT_EQ(state["held"][company], 1);
}

// Started again with days of another length, the server says that the
// round open keeps its own, and plays it on them.
TEST(LeagueServerTest, ARestartWithAnotherDayLengthSaysTheRoundKeepsItsOwn) {
  TempDir dir;
  const std::string data = (dir.path() / "league.db").string();
  std::string closes;
  {
    LeagueServer server({"--data", data});  // days of 48 minutes, through the date
    ASSERT_TRUE(server.listening());
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Result table = client.Get("/api/table");
    ASSERT_TRUE(table && table->status == 200);
    closes = Json::parse(table->body)["closes"];
    EXPECT_EQ(server.stop(SIGTERM).out.find("keeps the schedule"), std::string::npos);
  }
  LeagueServer again({"--data", data, "--day-length=60s"});
  ASSERT_TRUE(again.listening());
  httplib::Client client("127.0.0.1", again.port());
  const httplib::Result table = client.Get("/api/table");
  ASSERT_TRUE(table && table->status == 200);
  EXPECT_EQ(Json::parse(table->body)["closes"], closes) << "a day of 48 minutes still";
  const Outcome said = again.stop(SIGTERM);
  EXPECT_NE(said.out.find(" keeps the schedule it opened with (opens at 00:00 UTC, days of 2880 s);"
                          " the one given holds from the next round\n"),
            std::string::npos)
      << said.out;
}

// GET /metrics counts what was asked and how it went, for the addresses
// named alone, and names no player, token or address.
TEST(LeagueServerTest, TheMetricsCountWhatWasAskedForTheOperatorAlone) {
  TempDir dir;
  const std::string data = (dir.path() / "league.db").string();
  const std::string log = (dir.path() / "access.log").string();
  LeagueServer server({"--data", data, "--metrics=10.9.9.9,127.0.0.1", "--access-log", log});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());
  Player ann = joined(client, "ann");
  ASSERT_EQ(ann.buy(1, 1, "first")->status, 200);
  ASSERT_EQ(ann.buy(1, 1, "first")->status, 200) << "its answer sent again";
  ASSERT_EQ(ann.buy(2, 100000000, "too-dear")->status, 422);
  ASSERT_EQ(
      client.Post("/api/trades", ann.auth(), std::string(70000, 'x'), "application/json")->status,
      413);
  ASSERT_EQ(client.Get("/healthz")->status, 200);

  const httplib::Result read = client.Get("/metrics");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->status, 200);
  EXPECT_EQ(read->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  const std::map<std::string, double> samples = samplesOf(read->body);
  for (const auto& [series, value] : samples)
    EXPECT_FALSE(series.starts_with("unreadable")) << series;
  const struct {
    const char* series;
    double value;
  } expected[] = {
      {R"(tradevane_league_requests_total{route="players",status="201"})", 1},
      {R"(tradevane_league_requests_total{route="daily",status="201"})", 1},
      {R"(tradevane_league_requests_total{route="daily",status="200"})", 3},
      {R"(tradevane_league_requests_total{route="trades",status="200"})", 2},
      {R"(tradevane_league_requests_total{route="trades",status="422"})", 1},
      {R"(tradevane_league_requests_total{route="trades",status="413"})", 1},
      {R"(tradevane_league_requests_total{route="healthz",status="200"})", 1},
      {R"(tradevane_league_request_seconds_count{route="trades"})", 4},
      {R"(tradevane_league_request_seconds_bucket{route="trades",le="+Inf"})", 4},
      {R"(tradevane_league_request_seconds_count{route="table"})", 0},
      {R"(tradevane_league_trades_total{outcome="kept"})", 1},
      {R"(tradevane_league_trades_total{outcome="repeated"})", 1},
      {R"(tradevane_league_trades_total{outcome="available"})", 1},
      {R"(tradevane_league_trades_total{outcome="day_closed"})", 0},
      {"tradevane_league_registrations_total", 1},
      {"tradevane_league_database_errors_total", 0},
      {"tradevane_league_database_stalls_total", 0},
  };
  for (const auto& e : expected) {
    const auto found = samples.find(e.series);
    ASSERT_NE(found, samples.end()) << e.series << "\n" << read->body;
    EXPECT_EQ(found->second, e.value) << e.series;
  }
  EXPECT_GE(samples.at("tradevane_league_open_connections"), 1);
  EXPECT_GE(samples.at("tradevane_league_open_day"), 1);
  EXPECT_LE(samples.at("tradevane_league_open_day"), 30);
  // Each bucket holds those below it: never fewer than the one before.
  double before = 0;
  for (const double bound :
       {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0}) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", bound);
    const double count =
        samples.at(R"(tradevane_league_request_seconds_bucket{route="trades",le=")" +
                   std::string(text) + "\"}");
    EXPECT_GE(count, before) << bound;
    before = count;
  }
  EXPECT_LE(before, 4);
  EXPECT_EQ(read->body.find("ann"), std::string::npos);
  EXPECT_EQ(read->body.find(ann.token), std::string::npos);
  EXPECT_EQ(read->body.find("127.0.0.1"), std::string::npos);
  EXPECT_EQ(client.Post("/metrics", "", "text/plain")->status, 405);
  server.stop(SIGTERM);
  const std::string logged = readFile(log);
  EXPECT_NE(logged.find("\"POST /api/trades HTTP/1.1\" 413 "), std::string::npos)
      << "the layer's own refusal is logged too\n"
      << logged;

  // Another address is refused; without the option, there is no such page.
  LeagueServer elsewhere({"--data", data, "--metrics=10.9.9.9"});
  ASSERT_TRUE(elsewhere.listening());
  httplib::Client other("127.0.0.1", elsewhere.port());
  const httplib::Result refused = other.Get("/metrics");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(Json::parse(refused->body)["error"], "the metrics are not served to this address");
  elsewhere.stop(SIGTERM);
  LeagueServer plain({"--data", data});
  ASSERT_TRUE(plain.listening());
  httplib::Client third("127.0.0.1", plain.port());
  EXPECT_EQ(third.Get("/metrics")->status, 404);
}

// Under a service manager that waits for it, the server says it is ready
// once it listens, and that it is stopping when told to stop.
TEST(LeagueServerTest, ItTellsTheServiceManagerWhenItIsReadyAndStopping) {
  TempDir dir;
  const std::string path = (dir.path() / "notify").string();
  const int manager = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(manager, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(manager, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const auto told = [manager] {
    pollfd ready{manager, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return std::string("nothing within 10 s");
    char message[512];
    const ssize_t got = ::recv(manager, message, sizeof message, 0);
    return got < 0 ? std::string("nothing") : std::string(message, static_cast<std::size_t>(got));
  };
  LeagueServer server({"--data", (dir.path() / "league.db").string()}, 0,
                      {{"NOTIFY_SOCKET", path}});
  ASSERT_TRUE(server.listening());
  EXPECT_EQ(told(), "READY=1\nSTATUS=listening on 127.0.0.1:" + std::to_string(server.port()));
  httplib::Client client("127.0.0.1", server.port());
  EXPECT_EQ(client.Get("/healthz")->status, 200) << "ready when it said so";
  ::kill(server.pid(), SIGTERM);
  EXPECT_EQ(told(), "STOPPING=1\nSTATUS=sending the answers being made");
  EXPECT_EQ(server.stop(SIGTERM).status, 0);
  ::close(manager);
}

TEST(LeagueServerTest, ItsCommandLine) {
  TempDir dir;
  const struct {
    // Status 2 stands for a command line that the server cannot accept, status 1 for one that it
    // accepts but cannot start with, such as a folder that does not exist. The bad values sit
    // close to the limits: 9s and 49m lie just outside 10s to 48m, and a bare 10 lacks its unit.
    std::vector<std::string> args;
    // Set for the one case about the default database: with both folders relative, the server has
    // no place to choose and asks for --data.
    std::vector<std::pair<std::string, std::string>> environment;
    int status;
    std::string said;  // on standard output for status 0, else on standard error
  } cases[] = {
      {{"--help"}, {}, 0, "--listen=HOST:PORT"},
      {{"--version"}, {}, 0, "tradevane-league 1.0.0\n"},
      {{"--bogus"}, {}, 2, "unknown option '--bogus'"},
      {{"--listen=nowhere"}, {}, 2, "--listen needs HOST:PORT"},
      {{"--rate=0"}, {}, 2, "whole number from 1"},
      {{"--opens=25:00"}, {}, 2, "--opens needs a time of day"},
      {{"--opens=7:00"}, {}, 2, "--opens needs a time of day"},
      {{"--day-length=9s"}, {}, 2, "--day-length needs 10s to 48m"},
      {{"--day-length=49m"}, {}, 2, "--day-length needs 10s to 48m"},
      {{"--day-length=10"}, {}, 2, "--day-length needs 10s to 48m"},
      {{"--registrations=0"}, {}, 2, "whole number from 1"},
      {{"--listen=127.0.0.1:0", "--access-log", (dir.path() / "none" / "access.log").string()},
       {},
       1,
       "access.log: No such file or directory"},
      {{"--trust-proxy=proxy.example"}, {}, 2, "--trust-proxy needs the proxy's IP address"},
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
    // Waits for the program to end, so a case whose options let the server start and keep serving
    // does not belong in this table.
    const Outcome outcome = run(launch, "");
    EXPECT_EQ(outcome.status, c.status) << c.args[0] << ": " << outcome.err;
    const std::string& said = c.status == 0 ? outcome.out : outcome.err;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.args[0] << ": " << said;
  }
}

// Behind a proxy, every request comes from the proxy's address, unless the
// server is told to believe the address that the proxy forwards.
TEST(LeagueServerTest, AForwardedAddressCountsOnlyFromTheTrustedProxy) {
  for (const bool trusted : {false, true}) {
    TempDir dir;
    const std::filesystem::path log = dir.path() / "access.log";
    std::vector<std::string> args = {"--rate=1", "--data", (dir.path() / "league.db").string(),
                                     "--access-log", log.string()};
    if (trusted) args.push_back("--trust-proxy=127.0.0.1");
    LeagueServer server(args);
    ASSERT_TRUE(server.listening());
    httplib::Client client("127.0.0.1", server.port());
    const auto from = [&client](const char* address) {
      const httplib::Result got = client.Get("/api/table", {{"X-Forwarded-For", address}});
      return got ? got->status : 0;
    };
    EXPECT_EQ(from("192.0.2.7, 10.0.0.1"), 200);
    EXPECT_EQ(from("10.0.0.1"), 200);
    EXPECT_EQ(from("10.0.0.1"), 429) << "a burst of two a second";
    EXPECT_EQ(from("10.0.0.2"), trusted ? 200 : 429)
        << (trusted ? "another client behind the proxy" : "the proxy's own address, spent");
    // The log names each request's client as the limits count it.
    const std::string lines = readFileText(log.string()).text;
    EXPECT_EQ(lines.find("10.0.0.2 - - [") != std::string::npos, trusted) << lines;
    EXPECT_EQ(lines.find("127.0.0.1 - - [") != std::string::npos, !trusted) << lines;
    // Either signal stops it, as a service manager or Ctrl-C would.
    const Outcome stopped = server.stop(trusted ? SIGINT : SIGTERM);
    EXPECT_FALSE(stopped.timedOut);
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_EQ(stopped.err, "") << "nothing failed, so nothing is said";
  }
}

// A database that cannot work is refused at start, with the reason and
// status 1, before the server listens: a market key missing or too short to
// keep the markets secret, a schema of another version, a file that cannot
// be written (as root, which writes any file, the server runs as nobody).
TEST(LeagueServerTest, ADatabaseThatCannotWorkIsRefusedAtStart) {
  using Spoil = std::function<void(const std::filesystem::path& dir, const std::string& file)>;
  const auto sql = [](const char* statement) -> Spoil {
    return [statement](const std::filesystem::path&, const std::string& file) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
      sqlite3_close(db);
    };
  };
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    Spoil spoil;
    const char* said;
  } cases[] = {
      {"no key", sql("DELETE FROM meta WHERE name = 'market key'"), "the market key is missing"},
      {"an empty key", sql("UPDATE meta SET value = '' WHERE name = 'market key'"), "missing"},
      {"a key of 128 bits",
       sql("UPDATE meta SET value = substr(value, 1, 32) WHERE name = 'market key'"),
       "shorter than 256 bits"},
      {"a key that is not hexadecimal",
       sql("UPDATE meta SET value = 'z' || substr(value, 2) WHERE name = 'market key'"),
       "not hexadecimal"},
      {"a schema of a later version", sql("UPDATE meta SET value = '7' WHERE name = 'schema'"),
       "schema is version 7; this server reads version 6"},
      {"a file that cannot be written",
       [](const fs::path&, const std::string& file) {
         fs::permissions(file, fs::perms::owner_read);
       },
       "readonly database"},
      {"a folder that cannot be written",
       [](const fs::path& dir, const std::string&) {
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
       },
       "readonly database"},
      {"a file that others can read, as one made under umask 022",
       [](const fs::path&, const std::string& file) {
         fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
       },
       "is open to other users, and it holds the market key: make it its owner's alone (chmod "
       "600 "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path folder = dir.path() / "league";
    fs::create_directories(folder);
    const std::string file = (folder / "league.db").string();
    const mode_t before = ::umask(077);  // as the server makes it
    league::openSqliteStore(file).reset();
    ::umask(before);
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    c.spoil(folder, file);
    Launch launch(dir.path(), {"--listen=127.0.0.1:0", "--data=" + file});
    launch.program = kLeagueServer;
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      ASSERT_NE(nobody, nullptr);
      for (const fs::path& path :
           {folder, fs::path(file), fs::path(file + "-wal"), fs::path(file + "-shm")})
        if (fs::exists(path)) {
          ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
        }
      launch.args.insert(launch.args.begin(), {"--reuid=nobody", "--regid=nogroup",
                                               "--clear-groups", "--", kLeagueServer});
      launch.program = "/usr/bin/setpriv";
    }
    const Outcome outcome = run(launch, "");
    EXPECT_EQ(outcome.status, 1) << c.what << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << c.what << ": " << outcome.err;
    EXPECT_EQ(outcome.out.find("listening"), std::string::npos) << c.what;
    fs::permissions(folder, fs::perms::owner_all);
  }
}

// What a browser makes of a page at a window's size: its DOM after a
// script that measures the layout has put its findings in the title
// ("measured: ok", or each problem): the page scrolls sideways, a cell
// stands past the window's edge, a figure is cut in its column, or a name
// is not one line cut with an ellipsis.
std::string measuredIn(const std::filesystem::path& dir, const std::string& page, int width,
                       int height) {
  static constexpr const char* kMeasure = R"(<script>
(function () {
  const root = document.documentElement, problems = [];
  if (root.scrollWidth > root.clientWidth)
    problems.push('the page is ' + root.scrollWidth + ' px wide in ' + root.clientWidth);
  for (const cell of document.querySelectorAll('th, td')) {
    const style = getComputedStyle(cell);
    if (style.display === 'none') continue;
    const box = cell.getBoundingClientRect();
    if (box.right > root.clientWidth + 0.5) problems.push('past the edge: ' + cell.textContent);
    if (cell.classList.contains('name')) {
      if (style.textOverflow !== 'ellipsis' || style.whiteSpace !== 'nowrap')
        problems.push('a name not cut with an ellipsis: ' + cell.textContent);
      const range = document.createRange();
      range.selectNodeContents(cell);
      const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
      if (lines.size > 1) problems.push('a name on lines: ' + cell.textContent);
    } else if (cell.scrollWidth > cell.clientWidth + 1) {
      problems.push('cut in its column: ' + cell.textContent);
    }
  }
  parent.document.title = 'measured: ' + (problems.length ? problems.join(' | ') : 'ok');
})();
</script>
)";
  std::string measured = page;
  measured.insert(measured.rfind("</body>"), kMeasure);
  // In a frame of the size asked for, which no window's least size bounds.
  std::string frame;
  for (const char c : measured) {
    if (c == '&') {
      frame += "&amp;";
    } else if (c == '"') {
      frame += "&quot;";
    } else {
      frame += c;
    }
  }
  const std::string harness =
      "<!DOCTYPE html><html><head><title>not measured</title></head><body style=\"margin:0\">"
      "<iframe style=\"border:0;width:" +
      std::to_string(width) + "px;height:" + std::to_string(height) + "px\" srcdoc=\"" + frame +
      "\"></iframe></body></html>";
  const std::filesystem::path file = dir / ("page-" + std::to_string(width) + ".html");
  EXPECT_EQ(replaceFile(file.string(), harness), std::nullopt);
  Launch browser(dir, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                       "--disable-quic", "--no-first-run", "--disable-background-networking",
                       "--disable-component-update", "--disable-sync",
                       "--user-data-dir=" + (dir / "browser").string(), "--window-size=1400,1000",
                       "--dump-dom", "file://" + file.string()});
  browser.program = "/usr/bin/chromium";
  const Outcome shown = run(browser, "");
  EXPECT_EQ(shown.status, 0) << shown.err;
  const std::size_t title = shown.out.find("<title>measured: ");
  if (title == std::string::npos) return "not measured: " + shown.out + shown.err;
  const std::size_t from = title + std::string_view("<title>measured: ").size();
  return shown.out.substr(from, shown.out.find("</title>", from) - from);
}

// The table's page as a browser shows it: the names as text, never markup,
// and on a phone (390 by 844) and a laptop (1280 by 800) nothing scrolls
// sideways or is cut, at the page's widest: long and wide names, large net
// worths and gains, every day drawn, a finished round's words.
TEST(LeagueServerTest, ThePageShowsTheTableInABrowserOnAPhoneAndALaptop) {
  if (!std::filesystem::exists("/usr/bin/chromium"))
    GTEST_SKIP() << "Chromium is not installed (./setup tests installs it)";
  TempDir dir;
  LeagueServer server({"--rate=100000", "--data", (dir.path() / "league.db").string()});
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());
  Player eve = joined(client, "<i>eve</i>&");
  ASSERT_TRUE(eve.buy(1, 1, "one"));
  for (const char* name : {"Wolfeschlegelsteinha", "株式会社株式会社株式会社株式会社株式会",
                           "mmmmmmmmmmmmmmmmmmmm", "ann"})
    joined(client, name);
  const httplib::Result served = client.Get("/");
  ASSERT_TRUE(served);
  const std::string& page = served->body;
  EXPECT_NE(page.find("<strong>Live</strong>"), std::string::npos) << page;
  EXPECT_NE(page.find(">&lt;i&gt;eve&lt;/i&gt;&amp;</td>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<i>"), std::string::npos) << "a name is never markup";

  // The widest a page gets: fifty lines of the longest names and figures.
  wire::Table widest{"2026-12-14", 31, 30, true, wire::Time{}, {}, true};
  for (int i = 0; i < 50; ++i) {
    wire::Standing line{i % 2 ? "ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ" : "Wolfeschlegelsteinha",
                        9999999.99 - i,
                        1 + i % 30,
                        {},
                        -0.873,
                        i + 1,
                        99};
    for (int day = line.joined; day <= 31; ++day) line.byDay.push_back(100000.0 * day * (1 + i));
    widest.standings.push_back(line);
  }
  const std::string drawn =
      league::tablePage(widest, "league.example.org:8470", "2026-12-15",
                        *wire::parseTime("2026-12-15T19:00:00Z"), wire::Time{});
  for (const auto& [what, shown] :
       {std::pair{"the server's page", page}, std::pair{"the widest page", drawn}})
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{1280, 800}})
      EXPECT_EQ(measuredIn(dir.path(), shown, width, height), "ok")
          << what << " at " << width << " by " << height;
}

}  // namespace
}  // namespace tradevane::testing

namespace tradevane::testing {
namespace {

// Players trading while the server is killed with SIGKILL halfway and
// started again: every trade is answered, and every one is made once (a
// trade made twice or lost would show in the holding).
TEST(LeagueServerTest, AKillInTheMiddleOfALoadLosesAndDoublesNothing) {
  TempDir dir;
  LoadPlan plan;
  // 40 players with 30 trades each make 1200 requests, which take 3 s at 400 a second. The kill
  // comes with the 600th answer, while the others are still under way.
  plan.players = 40;
  plan.tradesEach = 30;
  plan.perSecond = 400;
  plan.workers = 8;
  plan.limit = std::chrono::seconds(120);
  plan.killHalfway = true;
  // All players share one address, so the rate is set far above the load. Otherwise the limiter's
  // 429 would count as refused trades and spoil the holdings.
  const LoadReport report =
      playLoad(plan, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
  // Checked first, because a load that could not run leaves the other fields at their defaults,
  // and `wrongRuns` = 0 would look like success.
  ASSERT_EQ(report.problem, "");
  EXPECT_TRUE(report.finished);
  EXPECT_EQ(report.trades, 40u * 30u);
  EXPECT_EQ(report.refused, 0u);
  EXPECT_EQ(report.wrongRuns, 0u);
  // Without a repeated request the kill would have hit no one, and the checks above would prove
  // nothing about it.
  EXPECT_GT(report.retries, 0u) << "the kill was felt";
}

// Players living through closes on the clock: each fetches every new day
// at its close, and trades during the day.
TEST(LeagueServerTest, PlayersFetchEachCloseAndTradeBetween) {
  TempDir dir;
  LoadPlan plan;
  plan.players = 30;
  plan.tradesEach = 2;
  // One trade falls on each of the two days. The spread stays at its default of 2 s, so a trade is
  // due 2 to 9 s after its close and the last one at most 19 s after the first close, within the
  // limit of 60 s.
  plan.closes = 2;
  plan.dayLength = std::chrono::seconds(10);
  plan.workers = 8;
  plan.limit = std::chrono::seconds(60);
  const LoadReport report =
      playLoad(plan, {"--rate=100000", "--data", (dir.path() / "league.db").string()});
  ASSERT_EQ(report.problem, "");
  EXPECT_TRUE(report.finished);
  // One fetch for each player at each close.
  EXPECT_EQ(report.fetches, 30u * 2u);
  EXPECT_EQ(report.trades, 30u * 2u);
  EXPECT_EQ(report.refused, 0u);
  EXPECT_EQ(report.wrongRuns, 0u);
}

}  // namespace
}  // namespace tradevane::testing

namespace tradevane::testing {
namespace {

// A backup made as doc/league.md shows while the server runs (SQLite's VACUUM INTO,
// pg_dump), restored under another server, is the same league: the trades
// answered before it, and the key, so the same market.
TEST(LeagueServerTest, ABackupMadeWhileServingRestoresTheLeague) {
  for (const std::string kind : {"sqlite", "postgres"}) {
    SCOPED_TRACE(kind);
    TempDir dir;
    std::string missing;
    const std::string cluster =
        kind == "postgres" ? postgresCluster(std::getenv("TRADEVANE_TEST_POSTGRES"), missing) : "";
    if (kind == "postgres" && cluster.empty()) {
      std::cout << "PostgreSQL skipped: " << missing << std::endl;
      // Leaves out this kind only. GTEST_SKIP would mark the whole test as skipped although the
      // SQLite half has run.
      continue;
    }
    // Keeps the database names apart when several test processes use the same cluster.
    const std::string suffix = std::to_string(::getpid());
    // Declared before the servers and therefore destroyed after them, so the databases are dropped
    // once no server uses them.
    std::unique_ptr<PostgresDatabase> live, restored;
    std::vector<std::string> liveArgs, restoredArgs;
    if (kind == "postgres") {
      live = std::make_unique<PostgresDatabase>(cluster, "league_live_" + suffix);
      restored = std::make_unique<PostgresDatabase>(cluster, "league_restored_" + suffix);
      ASSERT_NE(live->url(), "");
      ASSERT_NE(restored->url(), "");
      liveArgs = {"--database", live->url()};
      restoredArgs = {"--database", restored->url()};
    } else {
      liveArgs = {"--data", (dir.path() / "league.db").string()};
      restoredArgs = {"--data", (dir.path() / "restored.db").string()};
    }

    LeagueServer server(liveArgs);
    ASSERT_TRUE(server.listening());
    httplib::Client client("127.0.0.1", server.port());
    Player ann = joined(client, "ann");
    ASSERT_EQ(ann.buy(1, 3, "before")->status, 200);
    // The state that the backup must reproduce, read before the backup is made.
    const Json before = Json::parse(client.Get("/api/daily", ann.auth())->body);
    const std::string day = "/api/days/" + before["date"].get<std::string>() + "/" +
                            std::to_string(before["day"].get<int>());

    if (kind == "postgres") {
      const std::string dump = (dir.path() / "league.dump").string();
      // Picks the newest installed version. `sort -V` compares the numbers as numbers, so 16 comes
      // after 9.6, where a plain sort would put it first.
      const std::string bin = "$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)";
      ASSERT_EQ(
          std::system(
              (bin + "/pg_dump --format=custom --file=" + dump + " '" + live->url() + "'").c_str()),
          0);
      // Loads into the empty database made above. Without --no-owner the restore would also try to
      // set the original owners of the tables.
      ASSERT_EQ(
          std::system(
              (bin + "/pg_restore --no-owner --dbname='" + restored->url() + "' " + dump).c_str()),
          0);
    } else {
      // Under umask 077, as the guide makes it: a copy others could read is
      // refused.
      const mode_t before = ::umask(077);
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((dir.path() / "league.db").c_str(), &db), SQLITE_OK);
      // Copies a consistent state in one statement while the server keeps its own connection open.
      // The target must not exist yet, which the new folder ensures.
      const std::string vacuum = "VACUUM INTO '" + restoredArgs[1] + "'";
      EXPECT_EQ(sqlite3_exec(db, vacuum.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
      ::umask(before);
    }
    // Made on the live server only. If it turned up in the restored league, `held` would no longer
    // equal the earlier state.
    ASSERT_EQ(ann.buy(2, 1, "after")->status, 200) << "a trade after the backup";

    // Runs beside the first server, which is still needed for the comparison of the day's
    // document.
    LeagueServer again(restoredArgs);
    ASSERT_TRUE(again.listening());
    httplib::Client other("127.0.0.1", again.port());
    // The player's old token is used on the new server, so this also shows that registrations are
    // in the backup.
    const Json restoredRun = Json::parse(other.Get("/api/daily", ann.auth())->body);
    EXPECT_EQ(restoredRun["held"], before["held"]);
    EXPECT_EQ(restoredRun["cash"], before["cash"]);
    // Asks both servers for the same day, which would differ if the restored league had made
    // itself a new key.
    EXPECT_EQ(other.Get(day)->body, client.Get(day)->body) << "the same market";
  }
}

// The database, which holds the market key, is made for the server's user
// alone, and so is its journal, whatever umask the server was started under.
TEST(LeagueServerTest, TheDatabaseIsReadableByItsOwnerAlone) {
  TempDir dir;
  // Set before the launch because a child process inherits it. Under 022 a file made without
  // further care would be readable by everyone.
  const mode_t before = ::umask(022);
  LeagueServer server({"--data", (dir.path() / "league.db").string()});
  ::umask(before);
  ASSERT_TRUE(server.listening());
  httplib::Client client("127.0.0.1", server.port());
  Player ann = joined(client, "ann");
  // A trade makes the server write, so that a journal may be there to check as well.
  ASSERT_EQ(ann.buy(1, 3, "one")->status, 200);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // The prefix also takes in the files that SQLite puts beside the database, such as
    // league.db-wal.
    if (!entry.path().filename().string().starts_with("league.db")) continue;
    ++files;
    // The mask is 077: mode 0600 leaves nothing, while 0640 would leave 040 and fail.
    const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    EXPECT_EQ(entry.status().permissions() & others, std::filesystem::perms::none)
        << entry.path().filename();
  }
  // Guards against a loop that matched no file and so checked nothing.
  EXPECT_GE(files, 1);
}

// Two servers on one PostgreSQL database answer as one: a player registered
// and started on one ends days on the other, each in turn.
TEST(LeagueServerTest, TwoServersShareOnePostgresDatabase) {
  std::string missing;
  const std::string cluster = postgresCluster(std::getenv("TRADEVANE_TEST_POSTGRES"), missing);
  if (cluster.empty()) GTEST_SKIP() << missing;
  // Declared outside the block below, so both servers have stopped before the database is dropped.
  const PostgresDatabase database(cluster, "league_shared_" + std::to_string(::getpid()));
  ASSERT_NE(database.url(), "");
  const std::string& shared = database.url();
  {
    LeagueServer one({"--database", shared}), two({"--database", shared});
    ASSERT_TRUE(one.listening() && two.listening());
    httplib::Client first("127.0.0.1", one.port()), second("127.0.0.1", two.port());
    Player ann = joined(first, "ann");
    for (int trade = 1; trade <= 4; ++trade) {
      // Odd trades go to the second server and even ones to the first. The very first trade is
      // thus made where the player did not register, and each later one builds on what the other
      // server wrote.
      Player on{trade % 2 == 0 ? first : second, ann.token};
      const httplib::Result bought = on.buy(2, 1, "trade-" + std::to_string(trade));
      ASSERT_TRUE(bought);
      EXPECT_EQ(bought->status, 200) << "trade " << trade << ": " << bought->body;
    }
    // The same request on the other server: its answer, not a fifth share.
    Player again{first, ann.token};
    // This key was first used on the second server and is now sent to the first, so the keys have
    // to be shared through the database, not kept in one server's memory.
    EXPECT_EQ(again.buy(2, 1, "trade-1")->status, 200);
    Json a = Json::parse(first.Get("/api/daily", ann.auth())->body);
    Json b = Json::parse(second.Get("/api/daily", ann.auth())->body);
    // The two answers are made at different moments, so their clock is left out; all else must be
    // equal.
    a.erase("now");
    b.erase("now");
    EXPECT_EQ(a, b);
    // Company 2 is at index 1. Four trades of one share were made, and a fifth share would mean
    // that the repeated request had bought again.
    EXPECT_EQ(a["held"][1], 4);
    EXPECT_EQ(Json::parse(second.Get("/api/table")->body)["standings"][0]["name"], "ann");
  }
}

}  // namespace
}  // namespace tradevane::testing
