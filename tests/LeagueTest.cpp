// The league's answers, asked in process of a League on a real store: SQLite
// in a file of the test's own, and PostgreSQL in a database of the test's own
// on the tests' cluster (tests/postgres-cluster.sh), each test the same on
// both.

#include "league/League.h"
#include "league/Names.h"
#include "league/RateLimiter.h"
#include "league/Season.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sched.h>
#include <sqlite3.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <tuple>

#include "game/ChallengeMarket.h"
#include "game/DayTrades.h"
#include "game/Figures.h"
#include "game/Game.h"
#include "game/Judgement.h"
#include "league/Clock.h"
#include "league/KeyedDraws.h"
#include "league/Market.h"
#include "league/Metrics.h"
#include "league/Page.h"
#include "league/PostgresConnection.h"
#include "league/Secrets.h"
#include "tests/Harness.h"
#include "tests/LeagueServer.h"

namespace tradevane::league {
namespace {

using Json = nlohmann::json;
using testing::TempDir;

constexpr Date kToday{2026, 12, 14};
constexpr const char* kTodayText = "2026-12-14";

// A moment of `date`, `minutes` after its midnight (UTC).
wire::Time at(const Date& date, int minutes, int seconds = 0) {
  return wire::Time(std::chrono::days(dayNumber(date))) + std::chrono::minutes(minutes) +
         std::chrono::seconds(seconds);
}
// The middle of `day` of today's round, with the days of 48 minutes from 00:00.
wire::Time during(int day) { return at(kToday, 48 * (day - 1) + 24); }

class LeagueTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      std::string missing;
      const std::string cluster =
          testing::postgresCluster(std::getenv("TRADEVANE_TEST_POSTGRES"), missing);
      if (cluster.empty()) GTEST_SKIP() << missing;
      static std::atomic<int> made{0};
      database_ = std::make_unique<testing::PostgresDatabase>(
          cluster, "league_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
      ASSERT_NE(database_->url(), "");
    }
    store_ = open();
    restart();
  }
  void TearDown() override {
    league_.reset();
    store_.reset();
    database_.reset();  // once no store holds a connection to it
  }

  // Runs `statement` on the test's database, as an operator's tool would.
  void sql(const std::string& statement) {
    if (GetParam() == "postgres") {
      PGconn* conn = PQconnectdb(database_->url().c_str());
      PGresult* result = PQexec(conn, statement.c_str());
      EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
      PQclear(result);
      PQfinish(conn);
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_.path() / "league.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // Whether `statement` runs on the test's database without an error.
  bool sqlSucceeds(const std::string& statement) {
    if (GetParam() == "postgres") {
      PGconn* conn = PQconnectdb(database_->url().c_str());
      PGresult* result = PQexec(conn, statement.c_str());
      const bool succeeded = PQresultStatus(result) == PGRES_COMMAND_OK;
      PQclear(result);
      PQfinish(conn);
      return succeeded;
    }
    sqlite3* db = nullptr;
    sqlite3_open((dir_.path() / "league.db").c_str(), &db);
    const bool succeeded =
        sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return succeeded;
  }

  // Another store on the test's database, as a server started again opens.
  std::unique_ptr<Store> open() {
    if (GetParam() == "postgres") return openPostgresStore(database_->url(), 4);
    return openSqliteStore((dir_.path() / "league.db").string());
  }
  // A league anew on the store, as a server started again, on the test's clock.
  void restart(Schedule schedule = {}) {
    league_.reset();
    league_ = std::make_unique<League>(
        *store_, schedule, [this] { return now_.load(); }, RateLimit{100000, 100000},
        RateLimit{100000, 100000}, limits_);
  }

  Response ask(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "", const std::string& date = "",
               const std::string& key = "", const std::string& ifNoneMatch = "") {
    return league_->handle({method, path, date, token.empty() ? "" : "Bearer " + token, body,
                            "127.0.0.1", key, ifNoneMatch, "league.test:8470"});
  }
  std::string registered(const std::string& name) {
    const Response made = ask("POST", "/api/players", Json{{"name", name}}.dump());
    EXPECT_EQ(made.status, 201) << made.body;
    return Json::parse(made.body).value("token", "");
  }
  Json joined(const std::string& token) {
    const Response join = ask("POST", "/api/daily", "", token);
    EXPECT_EQ(join.status, 201) << join.body;
    return Json::parse(join.body, nullptr, false);
  }
  Json run(const std::string& token, const std::string& date = "") {
    const Response state = ask("GET", "/api/daily", "", token, date);
    EXPECT_EQ(state.status, 200) << state.body;
    return Json::parse(state.body, nullptr, false);
  }
  static std::string trade(int day, int company, long long shares, const char* action = "buy",
                           const char* date = kTodayText) {
    return Json{
        {"date", date}, {"day", day}, {"company", company}, {"action", action}, {"shares", shares}}
        .dump();
  }
  Response traded(const std::string& token, const std::string& body, const std::string& key) {
    return ask("POST", "/api/trades", body, token, "", key);
  }
  // The prices of `day` of today's round, as its document has them.
  std::vector<double> pricesOn(int day) {
    const Response got =
        ask("GET", "/api/days/" + std::string(kTodayText) + "/" + std::to_string(day));
    EXPECT_EQ(got.status, 200) << got.body;
    std::vector<double> prices;
    const Json document = Json::parse(got.body);
    for (const Json& company : document["companies"])
      prices.push_back(company["price"].get<double>());
    return prices;
  }
  // What the store holds for a player, as the answers show it.
  std::string everything(const std::string& token) {
    return ask("GET", "/api/table").body + ask("GET", "/api/daily", "", token).body;
  }

  TempDir dir_;
  std::unique_ptr<testing::PostgresDatabase> database_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<League> league_;
  std::atomic<wire::Time> now_{during(1)};
  PrivateLimits limits_;
};

// What one store does its own way: SQLite's commits of trades together,
// PostgreSQL's locks between servers.
class SqliteLeagueTest : public LeagueTest {};
class PostgresLeagueTest : public LeagueTest {};

// Each request of a session in order, with the status it gets and the words
// of its refusal; a refusal leaves everything as it was.
TEST_P(LeagueTest, RequestsGetTheirAnswersAndRefusalsChangeNothing) {
  const std::string ann = registered("ann");
  const struct Step {
    const char* what;
    std::string method, path, body;
    std::string token;
    std::string key;  // the Idempotency-Key
    int status;
    std::string error;  // part of the refusal's words; empty for an answer
  } steps[] = {
      {"a taken name, in other letters", "POST", "/api/players", R"({"name":"ANN"})", "", "", 409,
       "taken"},
      {"a taken name with a Cyrillic a", "POST", "/api/players", R"({"name":"\u0430nn"})", "", "",
       409, "looks like it"},
      {"a taken name in full-width letters", "POST", "/api/players",
       R"({"name":"\uff41\uff4e\uff4e"})", "", "", 409, "looks like it"},
      {"an empty name", "POST", "/api/players", R"({"name":""})", "", "", 400, "empty"},
      {"a name of 21 characters", "POST", "/api/players",
       Json{{"name", std::string(21, 'x')}}.dump(), "", "", 400, "longer than 20"},
      {"a name with an escape", "POST", "/api/players", R"({"name":"\u001b[31mEVIL"})", "", "", 400,
       "control"},
      {"a name that turns text around", "POST", "/api/players", R"({"name":"a\u202eb"})", "", "",
       400, "formatting or invisible"},
      {"a name with a blank at its end", "POST", "/api/players", R"({"name":"ann "})", "", "", 400,
       "blank"},
      {"a name that is no text", "POST", "/api/players", R"({"name":7})", "", "", 400, "not text"},
      {"an unknown field", "POST", "/api/players", R"({"name":"cy","admin":true})", "", "", 400,
       "unknown field \"admin\""},
      {"a body that is not JSON", "POST", "/api/players", "{name: cy", "", "", 400, "not JSON"},
      {"a body that is a list", "POST", "/api/players", "[]", "", "", 400, "not a JSON object"},
      {"a join without a token", "POST", "/api/daily", "", "", "", 401, "no token"},
      {"a join with a wrong token", "POST", "/api/daily", "", std::string(64, '0'), "", 401,
       "not a player's"},
      {"a trade before joining", "POST", "/api/trades", trade(1, 1, 1), ann, "k1", 404,
       "not joined"},
      {"a join whose body is not an object", "POST", "/api/daily", "[1]", ann, "", 400,
       "not a JSON object"},
      {"the join", "POST", "/api/daily", "", ann, "", 201, ""},
      {"a second join", "POST", "/api/daily", "", ann, "", 409, "joined the round of 2026-12-14"},
      {"a trade of a day not open yet", "POST", "/api/trades", trade(2, 1, 1), ann, "k2", 409,
       "day 2 is not open: day 1 is, until 2026-12-14T00:48:00Z"},
      {"a trade of another date's round", "POST", "/api/trades",
       trade(1, 1, 1, "buy", "2026-12-13"), ann, "k3", 404, "not joined the round of 2026-12-13"},
      {"a trade without an idempotency key", "POST", "/api/trades", trade(1, 1, 1), ann, "", 400,
       "Idempotency-Key"},
      {"an idempotency key with a line break", "POST", "/api/trades", trade(1, 1, 1), ann, "a\nb",
       400, "Idempotency-Key"},
      {"an idempotency key of 65 characters", "POST", "/api/trades", trade(1, 1, 1), ann,
       std::string(65, 'k'), 400, "Idempotency-Key"},
      {"a company that does not exist", "POST", "/api/trades", trade(1, 24, 1), ann, "k4", 400,
       "\"company\""},
      {"company 0", "POST", "/api/trades", trade(1, 0, 1), ann, "k5", 400, "\"company\""},
      {"a part of a share", "POST", "/api/trades",
       R"({"date":"2026-12-14","day":1,"company":1,"action":"buy","shares":1.5})", ann, "k6", 400,
       "\"shares\""},
      {"no shares", "POST", "/api/trades", trade(1, 1, 0), ann, "k7", 400, "\"shares\""},
      {"an action that is neither", "POST", "/api/trades", trade(1, 1, 1, "hold"), ann, "k8", 400,
       "\"action\""},
      {"an unknown field of a trade", "POST", "/api/trades",
       R"({"date":"2026-12-14","day":1,"company":1,"action":"buy","shares":1,"price":1})", ann,
       "k9", 400, "unknown field \"price\""},
      {"no date", "POST", "/api/trades", R"({"day":1,"company":1,"action":"buy","shares":1})", ann,
       "k10", 400, "\"date\""},
      {"a trade that is not JSON", "POST", "/api/trades", "{buy", ann, "k10b", 400, "not JSON"},
      {"more than the cash buys", "POST", "/api/trades", trade(2 - 1, 9, 1000), ann, "k11", 422,
       "not enough cash"},
      {"a sale of shares not held", "POST", "/api/trades", trade(1, 3, 1, "sell"), ann, "k12", 422,
       "not enough shares held"},
      {"more shares than are available", "POST", "/api/trades", trade(1, 3, 100000000), ann, "k13",
       422, "more shares than are available"},
      {"an address that is not served", "GET", "/api/players/1", "", ann, "", 404,
       "no such address"},
      {"a table of a date that is not one", "GET", "/api/table?", "", "", "", 400, "not a date"},
      {"trades read with GET", "GET", "/api/trades", "", ann, "", 405, "made with POST"},
      {"a day that is not a number", "GET", "/api/days/2026-12-14/x", "", "", "", 404,
       "no such address: a day is at /api/days/YYYY-MM-DD/N"},
      {"day 0", "GET", "/api/days/2026-12-14/0", "", "", "", 404,
       "a round has days 1 to 30 and its end, 31"},
      {"day 32", "GET", "/api/days/2026-12-14/32", "", "", "", 404,
       "a round has days 1 to 30 and its end, 31"},
      {"a day with no number", "GET", "/api/days/2026-12-14/", "", "", "", 404,
       "no such address: a day is at /api/days/YYYY-MM-DD/N"},
      {"a day of five digits", "GET", "/api/days/2026-12-14/00001", "", "", "", 404,
       "no such address: a day is at /api/days/YYYY-MM-DD/N"},
      {"day 9, before it opens", "GET", "/api/days/2026-12-14/9", "", "", "", 404,
       "day 9 of 2026-12-14 opens at 2026-12-14T06:24:00Z"},
      {"a purchase", "POST", "/api/trades", trade(1, 2, 10), ann, "buy-2", 200, ""},
      {"the same purchase again", "POST", "/api/trades", trade(1, 2, 10), ann, "buy-2", 200, ""},
      {"another trade under its key", "POST", "/api/trades", trade(1, 2, 11), ann, "buy-2", 422,
       "used for another trade"},
      {"a second purchase", "POST", "/api/trades", trade(1, 3, 5), ann, "buy-3", 200, ""},
      {"a key of every kind of character", "POST", "/api/trades", trade(1, 3, 1, "sell"), ann,
       "AZaz09-_", 200, ""},
      {"a key of 64 characters, the most, taken (the sale then judged)", "POST", "/api/trades",
       trade(1, 3, 1000, "sell"), ann, std::string(64, 'k'), 422, "not enough shares held"},
  };
  for (const Step& step : steps) {
    const std::string before = everything(ann);
    const Response got = ask(step.method, step.path, step.body, step.token,
                             step.path == "/api/table?" ? "2026-13-01" : "", step.key);
    EXPECT_EQ(got.status, step.status) << step.what << ": " << got.body;
    const Json body = Json::parse(got.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << step.what << ": every answer is JSON: " << got.body;
    if (step.error.empty()) continue;
    EXPECT_NE(body.value("error", "").find(step.error), std::string::npos)
        << step.what << ": " << got.body;
    // A field's fault is told from the field's name on, without the JSON
    // library's tag.
    if (step.error.starts_with("\"")) {
      EXPECT_EQ(body.value("error", "").rfind("\"", 0), 0u) << step.what << ": " << got.body;
    }
    EXPECT_EQ(everything(ann), before) << step.what << " changed something";
  }
  const Json state = run(ann);
  EXPECT_EQ(state["day"], 1);
  EXPECT_EQ(state["held"][1], 10) << "the purchase sent twice made once";
  EXPECT_EQ(state["held"][2], 4) << "five bought, one sold";
  const std::vector<double> prices = pricesOn(1);
  EXPECT_DOUBLE_EQ(state["cash"].get<double>(), kStartingCash - 10 * prices[1] - 4 * prices[2]);
  // What is left to buy: each company's shares, less those held.
  std::ostringstream quiet;
  const Game opening(quiet);
  for (int slot = 0; slot < Max; ++slot) {
    const double held = state["held"][static_cast<std::size_t>(slot)].get<double>();
    EXPECT_EQ(state["available"][static_cast<std::size_t>(slot)].get<double>(),
              opening.stocks[slot]->getTotalstock() - held)
        << "company " << slot + 1;
  }
}

// Nobody, whatever name they play under and whatever they send, gets
// anything of a day before it opens for everyone; then everyone gets the same.
TEST_P(LeagueTest, NoDayIsSeenBeforeItOpensForEveryone) {
  const std::string ann = registered("ann");
  joined(ann);
  const std::string scout = registered("scout");
  joined(scout);
  const std::string day2 = "/api/days/" + std::string(kTodayText) + "/2";
  // Everything a scout can ask for on day 1.
  const std::vector<Response> answers = {
      ask("GET", day2),
      ask("GET", "/api/days/" + std::string(kTodayText) + "/31"),
      traded(scout, trade(2, 1, 1), "scout-1"),
      ask("GET", "/api/table"),
      ask("GET", "/api/daily", "", scout),
      ask("GET", "/"),
      ask("GET", "/api/days/" + std::string(kTodayText) + "/1"),
  };
  EXPECT_EQ(answers[0].status, 404);
  EXPECT_NE(answers[0].body.find("day 2 of 2026-12-14 opens at 2026-12-14T00:48:00Z"),
            std::string::npos)
      << answers[0].body;
  EXPECT_EQ(answers[1].status, 404);
  EXPECT_EQ(answers[2].status, 409);
  for (const Response& answer : answers) {
    EXPECT_EQ(answer.body.find("\"day\":2"), std::string::npos) << answer.body;
    EXPECT_EQ(answer.body.find("day 2 of 30"), std::string::npos) << answer.body;
  }
  // A second before the close, still nothing; at the close, day 2 for all.
  now_ = at(kToday, 47, 59);
  EXPECT_EQ(ask("GET", day2).status, 404);
  now_ = at(kToday, 48);
  const Response open = ask("GET", day2);
  ASSERT_EQ(open.status, 200) << open.body;
  EXPECT_EQ(run(ann)["day"], 2);
  EXPECT_EQ(run(scout)["day"], 2);
  // The document never changes once open: at the day's end it is the same.
  now_ = at(kToday, 95, 59);
  EXPECT_EQ(ask("GET", day2).body, open.body);
  EXPECT_EQ(Json::parse(open.body)["closes"], "2026-12-14T01:36:00Z");
}

// The prices of a day are the same for every player, whatever each trades,
// and a player who sends nothing holds through the close.
TEST_P(LeagueTest, EveryPlayerSeesTheSamePricesAndOneWhoSendsNothingHolds) {
  const std::string ann = registered("ann"), bob = registered("bob");
  joined(ann);
  joined(bob);
  ASSERT_EQ(traded(ann, trade(1, 4, 30), "a").status, 200);
  ASSERT_EQ(traded(bob, trade(1, 5, 7), "b").status, 200);
  const Json before = run(ann);
  for (int day = 2; day <= 4; ++day) {
    now_ = during(day);
    const Json a = run(ann), b = run(bob);
    EXPECT_EQ(a["day"], day);
    EXPECT_EQ(a["held"], before["held"]) << "held through the close";
    EXPECT_EQ(a["cash"], before["cash"]);
    const std::vector<double> prices = pricesOn(day);
    // Net worth to the cent, as the board shows it.
    EXPECT_DOUBLE_EQ(a["netWorth"].get<double>(),
                     toTheCent(before["cash"].get<double>() + 30 * prices[3]));
    EXPECT_DOUBLE_EQ(b["netWorth"].get<double>(),
                     toTheCent(kStartingCash - 7 * pricesOn(1)[4] + 7 * prices[4]));
  }
}

// A day's document has the letters' records as the round's market counts
// them: in all, and on each day before, one by one.
TEST_P(LeagueTest, ADaysDocumentHasTheLettersRecordsDayByDay) {
  const Market market(store_->marketKey(), kTodayText, kLeagueDays);
  for (const int day : {1, 2, 9}) {
    now_ = during(day);
    const Response got =
        ask("GET", "/api/days/" + std::string(kTodayText) + "/" + std::to_string(day));
    ASSERT_EQ(got.status, 200) << got.body;
    const std::optional<wire::Day> read = wire::read<wire::Day>(got.body);
    ASSERT_TRUE(read) << got.body;
    EXPECT_EQ(read->letters, market.rules().records(day));
    EXPECT_EQ(read->byDay, market.rules().history(day)) << "day " << day;
    EXPECT_EQ(read->byDay.size(), static_cast<std::size_t>(day - 1));
    EXPECT_FALSE(read->byIndustry) << "the news of this date has one deal for every industry";
  }
}

// A late joiner starts with 100,000 at that day's prices; the table ranks
// everyone at the open day's prices, live until the last close and final
// after it, and a finished round takes no trade.
TEST_P(LeagueTest, ALateJoinerAndTheTableLiveThenFinal) {
  const std::string ann = registered("ann"), bob = registered("<b>&\"bob");
  joined(ann);
  ASSERT_EQ(traded(ann, trade(1, 7, 20), "a").status, 200);
  now_ = during(5);
  const Json late = joined(bob);
  EXPECT_EQ(late["joined"], 5);
  EXPECT_EQ(late["day"], 5);
  EXPECT_EQ(late["cash"], kStartingCash);
  Json table = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(table["final"], false);
  EXPECT_EQ(table["day"], 5);
  ASSERT_EQ(table["standings"].size(), 2u);
  const double annWorth = run(ann)["netWorth"].get<double>();
  for (const Json& row : table["standings"]) {
    if (row["name"] == "ann") {
      EXPECT_DOUBLE_EQ(row["netWorth"].get<double>(), annWorth);
      EXPECT_EQ(row["joined"], 1);
    } else {
      EXPECT_EQ(row["netWorth"], kStartingCash);
      EXPECT_EQ(row["joined"], 5);
    }
  }
  now_ = at(kToday, 48 * kLeagueDays);  // the last close: the next date's round opens
  table = Json::parse(ask("GET", "/api/table", "", "", kTodayText).body);
  EXPECT_EQ(table["final"], true);
  EXPECT_EQ(table["day"], kLeagueDays + 1);
  const Json over = run(ann, kTodayText);
  EXPECT_EQ(over["finished"], true);
  const std::vector<double> last = pricesOn(kLeagueDays + 1);
  EXPECT_DOUBLE_EQ(over["netWorth"].get<double>(),
                   toTheCent(kStartingCash - 20 * pricesOn(1)[6] + 20 * last[6]));
  const Response refused = traded(ann, trade(kLeagueDays, 7, 1, "sell"), "late");
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("is over"), std::string::npos) << refused.body;

  const Response page = ask("GET", "/2026-12-14");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("&lt;b&gt;&amp;&quot;bob"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("<b>&"), std::string::npos) << "a name is never markup";
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_NE(page.body.find("Final"), std::string::npos);
  EXPECT_NE(page.body.find("href=\"/2026-12-13\""), std::string::npos);
  EXPECT_NE(page.body.find("href=\"/2026-12-15\""), std::string::npos) << "open now";
  EXPECT_EQ(ask("GET", "/nothing").status, 404);
  const Response notYet = ask("GET", "/2026-12-16");
  EXPECT_EQ(notYet.status, 404);
  EXPECT_NE(notYet.body.find("2026-12-16</span> opens at 00:00 UTC <span class=\"left\">(in "),
            std::string::npos)
      << notYet.body;
  EXPECT_EQ(ask("GET", "/api/table", "", "", "2026-12-16").status, 404);
  EXPECT_EQ(ask("GET", "/").body, ask("GET", "/2026-12-15").body) << "the round open now";
}

// The table of three: the best first and, of equal worth, the first to join,
// live on the last day (with one who joined that day) and final after it.
TEST_P(LeagueTest, TheTableRanksByJudgementAndNetWorthNeverBreaksATie) {
  // ann holds the best move that could be known each day (of those a share
  // of it is bought with); cy the same, but once a move that came better,
  // known only afterwards, in place of it (more money, worse judgement); bob
  // and dan keep their cash, and eve joins on the last day.
  const Market market(store_->marketKey(), kTodayText, kLeagueDays);
  const std::string ann = registered("ann"), bob = registered("bob"), cy = registered("cy"),
                    dan = registered("dan"), eve = registered("eve"), fay = registered("fay");
  for (const std::string& player : {ann, bob, cy, dan}) joined(player);
  int key = 0;
  const auto allIn = [&](const std::string& player, int day, int slot) {
    const Json state = run(player);
    for (int held = 0; held < Max; ++held) {
      if (const auto shares = state["held"][held].get<long long>(); shares > 0) {
        ASSERT_EQ(
            traded(player, trade(day, held + 1, shares, "sell"), std::to_string(++key)).status,
            200);
      }
    }
    const double cash = run(player)["cash"].get<double>();
    const auto shares = static_cast<long long>(
        std::min(std::floor(cash / market.on(day)[slot].price), market.issued()[slot]));
    ASSERT_GT(shares, 0);
    ASSERT_EQ(traded(player, trade(day, slot + 1, shares), std::to_string(++key)).status, 200);
  };
  constexpr int kDays = 9;
  bool luckTaken = false;
  for (int day = 1; day < kDays; ++day) {
    now_ = during(day);
    const std::array<double, Max>& growth = market.growth(day);
    const auto rose = [&](int slot) {
      return market.on(day + 1)[slot].price / market.on(day)[slot].price;
    };
    const double worth = run(ann)["netWorth"].get<double>();
    // A company that takes nearly all of the cash (a share costs under 1% of
    // it) with shares enough for both: what is left over never decides.
    const auto fits = [&](int slot) {
      const double price = market.on(day)[slot].price;
      return price < worth * 0.01 && market.issued()[slot] * price > 3 * worth;
    };
    int best = -1, lucky = -1;
    for (int slot = 0; slot < Max; ++slot)
      if (fits(slot) && (best < 0 || growth[slot] > growth[best])) best = slot;
    for (int slot = 0; slot < Max && !luckTaken; ++slot)
      if (fits(slot) && growth[slot] < growth[best] - 0.005 && rose(slot) > rose(best) &&
          (lucky < 0 || rose(slot) > rose(lucky)))
        lucky = slot;
    ASSERT_GT(growth[best], 0) << "a day with a rise to take";
    allIn(ann, day, best);
    allIn(cy, day, lucky < 0 ? best : lucky);
    luckTaken = luckTaken || lucky >= 0;
  }
  ASSERT_TRUE(luckTaken) << "no day had a move better than the best known";
  now_ = during(kDays);
  const Json table = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(table["rankedBy"], "judgement");
  std::map<std::string, Json> line;
  std::vector<std::string> names;
  for (const Json& row : table["standings"]) {
    line[row["name"]] = row;
    names.push_back(row["name"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ann", "cy", "bob", "dan"}));
  EXPECT_GT(line["ann"]["judgement"].get<double>(), line["cy"]["judgement"].get<double>() + 0.001);
  EXPECT_LE(line["ann"]["judgement"].get<double>(), 1);
  EXPECT_GT(line["cy"]["netWorth"].get<double>(), line["ann"]["netWorth"].get<double>())
      << "the luckiest has the most, and is second";
  EXPECT_EQ(line["bob"]["judgement"], 0) << "cash took nothing of what was there";
  EXPECT_EQ(line["dan"]["place"], line["bob"]["place"]) << "equal judgements share a place";
  EXPECT_EQ(line["bob"]["place"], 3);
  EXPECT_EQ(line["ann"]["place"], 1);
  EXPECT_EQ(line["ann"]["betterThan"], 75);
  EXPECT_EQ(line["bob"]["betterThan"], 0);
  for (const std::string& name : names)
    EXPECT_EQ(line[name]["netWorth"], run(name == "ann"   ? ann
                                          : name == "bob" ? bob
                                          : name == "cy"  ? cy
                                                          : dan)["netWorth"])
        << name;

  // Joined on the last day, eve and fay have no judgement until its close:
  // below every judged line, and not zero.
  now_ = during(kLeagueDays);
  joined(eve);
  joined(fay);
  const Json last = Json::parse(ask("GET", "/api/table").body);
  ASSERT_EQ(last["standings"].size(), 6u);
  EXPECT_EQ(last["standings"][4]["name"], "eve");
  EXPECT_FALSE(last["standings"][4].contains("judgement")) << last["standings"][4];
  EXPECT_EQ(last["standings"][4]["place"], 5);
  EXPECT_EQ(last["standings"][5]["place"], 5);
  // Each line beats the share of the six placed below it, in whole per cent
  // (five of six: 83).
  for (const Json& row : last["standings"]) {
    int lower = 0;
    for (const Json& other : last["standings"]) lower += other["place"] > row["place"] ? 1 : 0;
    EXPECT_EQ(row["betterThan"], lower * 100 / 6) << row;
  }
  now_ = at(kToday, 48 * kLeagueDays);
  const Json final = Json::parse(ask("GET", "/api/table", "", "", kTodayText).body);
  EXPECT_EQ(final["final"], true);
  ASSERT_EQ(final["standings"].size(), 6u);
  std::map<std::string, Json> ended;
  for (const Json& row : final["standings"]) ended[row["name"]] = row;
  EXPECT_EQ(ended["eve"]["judgement"], 0) << "held cash through the last close";
  EXPECT_EQ(ended["eve"]["place"], ended["bob"]["place"]) << "as the others who held cash";
  EXPECT_EQ(ended["dan"]["place"], ended["bob"]["place"]);
}

// The table while live says how to join, with the gain of each player.
TEST_P(LeagueTest, ThePageSaysHowToJoinAndEachGain) {
  const std::string ann = registered("ann");
  joined(ann);
  const Response page = ask("GET", "/");
  EXPECT_NE(page.body.find("tradevane --league http://league.test:8470"), std::string::npos)
      << page.body;
  EXPECT_NE(page.body.find("<td class=\"n gain\">+0.00%</td>"), std::string::npos)
      << "the gain in per cent\n"
      << page.body;
  EXPECT_NE(page.body.find("Ranked by judgement: the share of the best move that could be known"),
            std::string::npos)
      << page.body;
  EXPECT_NE(page.body.find("Live</strong>, at the prices of day 1 of 30; the next close is at "
                           "00:48 UTC <span class=\"left\">(in 24 min)</span>."),
            std::string::npos)
      << page.body;
  // It links the day before, and the day after only once its round is open.
  EXPECT_NE(page.body.find("href=\"/2026-12-13\""), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("href=\"/2026-12-15\""), std::string::npos) << page.body;
  now_ = at(Date{2026, 12, 15}, 1);
  const Response before = ask("GET", "/2026-12-14");
  EXPECT_NE(before.body.find("href=\"/2026-12-15\""), std::string::npos) << before.body;
}

// A finished round's page says who won and, until it does, when the next
// round opens; once it has, it links it instead.
TEST_P(LeagueTest, AFinishedRoundsPageSaysWhoWonAndWhenTheNextOpens) {
  restart({std::chrono::minutes(19 * 60), std::chrono::seconds(60), kLeagueDays});
  now_ = at(kToday, 18 * 60);
  const Response early = ask("GET", "/2026-12-14");
  EXPECT_EQ(early.status, 404);
  EXPECT_NE(early.body.find("opens at 19:00 UTC <span class=\"left\">(in 1 h 00 min)</span>."),
            std::string::npos)
      << early.body;
  const std::string ann = registered("ann"), bob = registered("bob");
  now_ = at(kToday, 19 * 60, 30);
  joined(ann);
  joined(bob);
  ASSERT_EQ(traded(bob, trade(1, 4, 100), "bob").status, 200);
  now_ = at(kToday, 19 * 60 + 45);
  const Response over = ask("GET", "/2026-12-14");
  const Json table = Json::parse(ask("GET", "/api/table", "", "", kTodayText).body);
  ASSERT_EQ(table["final"], true);
  const std::string winner = table["standings"][0]["name"];
  EXPECT_NE(over.body.find("<strong>Final</strong>: the round is over. " + winner + " won, with "),
            std::string::npos)
      << over.body;
  EXPECT_NE(over.body.find("The next round opens at 2026-12-15 19:00 UTC <span "
                           "class=\"left\">(in 23 h 15 min)</span>."),
            std::string::npos)
      << over.body;
  now_ = at(Date{2026, 12, 15}, 19 * 60, 30);
  const Response next = ask("GET", "/2026-12-14");
  EXPECT_NE(next.body.find("href=\"/2026-12-15\""), std::string::npos) << next.body;
  EXPECT_EQ(next.body.find("The next round opens"), std::string::npos) << "it has: linked instead\n"
                                                                       << next.body;
  // An old round whose next date nobody played: nothing is to come.
  const Schedule evening{std::chrono::minutes(19 * 60), std::chrono::seconds(60), kLeagueDays};
  ASSERT_TRUE(store_->raiseDay("2026-11-30", 5, evening));
  ASSERT_TRUE(store_->raiseDay("2026-11-30", kLeagueDays + 1, evening));
  const Response old = ask("GET", "/2026-11-30");
  EXPECT_NE(old.body.find("<strong>Final</strong>"), std::string::npos) << old.body;
  EXPECT_EQ(old.body.find("The next round opens"), std::string::npos) << old.body;
}

// The page is made once a close and served from memory: a player who joins
// during a day is on it from the next close, as on the table, and each
// request gets its own Host in the join command.
TEST_P(LeagueTest, ThePageIsMadeOnceACloseWithEachRequestsHost) {
  now_ = during(4);
  joined(registered("ann"));
  const Response first = ask("GET", "/");
  ASSERT_EQ(first.status, 200);
  joined(registered("bob"));
  EXPECT_EQ(ask("GET", "/").body, first.body) << "the same page until the close";
  // Each request's own countdown, and the load again just after the close.
  EXPECT_NE(first.body.find("(in 24 min)"), std::string::npos) << first.body;
  EXPECT_NE(first.body.find("<meta http-equiv=\"refresh\" content=\"1442\">"), std::string::npos);
  now_ = during(4) + std::chrono::minutes(10);
  const Response later = ask("GET", "/");
  EXPECT_NE(later.body.find("(in 14 min)"), std::string::npos) << later.body;
  EXPECT_NE(later.body.find("content=\"842\""), std::string::npos);
  EXPECT_EQ(later.body.find("bob"), std::string::npos) << "the table is the close's";
  const Response elsewhere =
      league_->handle({"GET", "/", "", "", "", "127.0.0.1", "", "", "other.example:80"});
  EXPECT_NE(elsewhere.body.find("tradevane --league http://other.example:80"), std::string::npos)
      << elsewhere.body;
  EXPECT_EQ(elsewhere.body.find("league.test"), std::string::npos);
  now_ = during(5);
  const Response next = ask("GET", "/");
  EXPECT_EQ(first.body.find("bob"), std::string::npos);
  EXPECT_NE(next.body.find("bob"), std::string::npos) << next.body;
  EXPECT_NE(next.body.find("prices of day 5"), std::string::npos) << next.body;
}

// The page's join command names the Host it was asked under only when that
// is a host and port as they are written; else a stand-in.
// The countdown never says less than is left; each line's net worth by day
// is drawn on one scale for all, across the round's days so far.
TEST(LeaguePageTest, CountdownsAndEachLinesWayByDay) {
  const struct {
    long long seconds;
    const char* said;
  } countdowns[] = {{-5, "now"},
                    {0, "now"},
                    {1, "in 1 s"},
                    {59, "in 59 s"},
                    {60, "in 1 min"},
                    {61, "in 2 min"},
                    {3599, "in 1 h 00 min"},
                    {3600, "in 1 h 00 min"},
                    {3661, "in 1 h 02 min"},
                    {86399, "in 24 h 00 min"}};
  for (const auto& c : countdowns)
    EXPECT_EQ(countdownText(std::chrono::seconds(c.seconds)), c.said) << c.seconds;

  wire::Table table{"2026-12-14", 3, 30, false, wire::Time{}, {}};
  table.standings = {{"ann", 120000, 1, {100000, 110000, 120000}, std::nullopt, 1, 0},
                     {"bob", 90000, 2, {100000, 90000}, std::nullopt, 1, 0},
                     {"cy", 100000, 3, {100000}, std::nullopt, 1, 0},
                     {"old", 100000, 1, {}, std::nullopt, 1, 0}};
  const std::string page = tablePage(table, "", "", std::nullopt, wire::Time{});
  // ann from the left edge to the top right, bob from the middle to the
  // bottom, cy a dot alone at the right; a line without days draws nothing.
  EXPECT_NE(page.find("points=\"1.5,11.5 32.0,6.5 62.5,1.5\""), std::string::npos) << page;
  EXPECT_NE(page.find("points=\"32.0,11.5 62.5,16.5\""), std::string::npos) << page;
  EXPECT_NE(page.find("<circle cx=\"62.5\" cy=\"16.5\" r=\"2\" fill=\"#c9302c\"/>"),
            std::string::npos)
      << "a loss in red\n"
      << page;
  EXPECT_NE(page.find("<svg width=\"64\" height=\"18\" viewBox=\"0 0 64 18\" role=\"img\" "
                      "aria-label=\"net worth by day\"><circle cx=\"62.5\" cy=\"11.5\""),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"way\"></td>"), std::string::npos) << page;
  EXPECT_NE(page.find("<tr><td class=\"n\">1</td><td class=\"name\" title=\"bob\">"),
            std::string::npos)
      << "the place the league gave, shared\n"
      << page;
}

// A season lists the players of at least its least rounds by their mean
// judgement; means equal to a tenth of a per cent share a place. Each
// round's judgements are kept as text, any name as it is.
TEST(LeagueSeasonTest, PlayersOfEnoughRoundsByTheirMeanJudgement) {
  std::vector<RoundJudgements> rounds;
  for (int i = 0; i < 12; ++i) {
    RoundJudgements round{dateText(dateOfDayNumber(dayNumber(kToday) - i)), {}};
    if (i < 10) round.judged.emplace_back("ann", 0.5 + (i % 2 ? 0.1 : -0.1));  // mean 0.5
    if (i < 9) round.judged.emplace_back("bob", 1.0);                          // one short
    round.judged.emplace_back("cy", 0.5004);                                   // ann's, to 0.1%
    round.judged.emplace_back("eve", 0.4996);                                  // and below
    round.judged.emplace_back("dan \"\\ 株式会社", -0.25);
    rounds.push_back(round);
  }
  const wire::Season season = seasonOf(rounds, 10, 50);
  EXPECT_EQ(season.through, kTodayText);
  EXPECT_EQ(season.dates, 12);
  ASSERT_EQ(season.standings.size(), 4u);
  EXPECT_EQ(season.standings[0], (wire::SeasonLine{"cy", 0.5004, 12, 1}));
  EXPECT_EQ(season.standings[1], (wire::SeasonLine{"eve", 0.4996, 12, 1})) << "a place shared";
  EXPECT_EQ(season.standings[2].name, "ann");
  EXPECT_DOUBLE_EQ(season.standings[2].judgement, 0.5);
  EXPECT_EQ(season.standings[2].rounds, 10);
  EXPECT_EQ(season.standings[2].place, 1) << "a place shared";
  EXPECT_EQ(season.standings[3], (wire::SeasonLine{"dan \"\\ 株式会社", -0.25, 12, 4}));
  EXPECT_EQ(seasonOf(rounds, 10, 1).standings.size(), 1u) << "at most the lines asked";
  EXPECT_TRUE(seasonOf({}, 10, 50).standings.empty());

  auto byName = rounds[0].judged;
  std::sort(byName.begin(), byName.end());
  EXPECT_EQ(judgementsOf(judgementsText(rounds[0])), byName) << "kept by name";
  EXPECT_TRUE(judgementsOf("not json").empty());
  EXPECT_TRUE(judgementsOf("[1, 2]").empty());
}

TEST(LeaguePageTest, TheJoinCommandNamesOnlyAHostAsItIsWritten) {
  wire::Table table;
  table.date = kTodayText;
  const struct {
    std::string host;
    bool named;
  } cases[] = {
      {"league.example.org", true},
      {"LEAGUE.example.org:8470", true},
      {"Z9-a.b", true},
      {"[::1]:8470", true},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {"a b", false},
      {"evil\"><script>", false},
      {"x/y", false},
      {"@", false},
      {"`", false},
      {"{", false},
  };
  for (const auto& c : cases) {
    const std::string page = tablePage(table, c.host, "", std::nullopt, wire::Time{});
    const bool named =
        page.find("tradevane --league http://" + c.host + "</code>") != std::string::npos;
    EXPECT_EQ(named, c.named) << c.host;
    if (!c.named) {
      EXPECT_NE(page.find("tradevane --league URL</code>"), std::string::npos) << c.host;
    }
  }
}

// The midnight between two dates: the round of the first is final, the
// second's opens, and a run of one date is never played on the next.
TEST_P(LeagueTest, TheMidnightBetweenTwoDates) {
  const std::string ann = registered("ann");
  now_ = at(kToday, 24 * 60 - 1, 59);
  EXPECT_EQ(joined(ann)["day"], kLeagueDays);
  ASSERT_EQ(traded(ann, trade(kLeagueDays, 1, 1), "last").status, 200);
  now_ = at(kToday, 24 * 60);
  EXPECT_EQ(traded(ann, trade(kLeagueDays, 1, 1), "too-late").status, 409);
  EXPECT_EQ(run(ann, kTodayText)["finished"], true);
  const Json next = joined(ann);
  EXPECT_EQ(next["date"], "2026-12-15");
  EXPECT_EQ(next["day"], 1);
  EXPECT_EQ(next["cash"], kStartingCash) << "a new run, from the start";
  EXPECT_EQ(traded(ann, trade(1, 1, 1, "buy", "2026-12-15"), "next").status, 200);
}

// A round of a live evening: from 19:00, days of a minute; before it opens
// and after it ends, no round is open to join.
TEST_P(LeagueTest, AnEveningRoundOfMinuteDays) {
  restart({std::chrono::minutes(19 * 60), std::chrono::seconds(60), kLeagueDays});
  const std::string ann = registered("ann");
  now_ = at(kToday, 19 * 60 - 1);
  Response refused = ask("POST", "/api/daily", "", ann);
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("the round of 2026-12-14 opens at 2026-12-14T19:00:00Z"),
            std::string::npos)
      << refused.body;
  // When, as a client reads it to wait for the opening.
  EXPECT_EQ(wire::read<wire::RoundNotOpen>(refused.body),
            (wire::RoundNotOpen{"no round is open: the round of 2026-12-14 opens at "
                                "2026-12-14T19:00:00Z",
                                "2026-12-14", at(kToday, 19 * 60)}))
      << refused.body;
  now_ = at(kToday, 19 * 60 + 29, 59);
  EXPECT_EQ(joined(ann)["day"], kLeagueDays);
  now_ = at(kToday, 19 * 60 + 30);
  refused = ask("POST", "/api/daily", "", ann);
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("the round of 2026-12-15 opens at 2026-12-15T19:00:00Z"),
            std::string::npos)
      << refused.body;
  EXPECT_EQ(wire::read<wire::RoundNotOpen>(refused.body)->opens, at(Date{2026, 12, 15}, 19 * 60))
      << "the next date's";
  EXPECT_EQ(Json::parse(ask("GET", "/api/table").body)["final"], true);
}

// A clock set back, here or on a server started again, never opens a closed
// day again.
TEST_P(LeagueTest, AClockSetBackNeverReopensAClosedDay) {
  const std::string ann = registered("ann");
  joined(ann);
  now_ = during(3);
  EXPECT_EQ(run(ann)["day"], 3);
  now_ = during(1);
  EXPECT_EQ(run(ann)["day"], 3);
  const Response refused = traded(ann, trade(1, 1, 1), "back");
  EXPECT_EQ(refused.status, 409) << refused.body;
  store_ = open();
  restart();
  EXPECT_EQ(run(ann)["day"], 3);
  EXPECT_EQ(ask("GET", "/api/days/" + std::string(kTodayText) + "/3").status, 200);
  EXPECT_EQ(traded(ann, trade(3, 1, 1), "day-3").status, 200);
}

// Two servers of one league on one database, the second's clock behind the
// first's: once either has served a day, the other keeps no trade of the day
// before, and says which day is open.
TEST_P(LeagueTest, ServersWithClocksApartKeepNoTradeOfADayAnotherHasClosed) {
  using std::chrono::milliseconds;
  std::atomic<std::chrono::sys_time<milliseconds>> clock{during(1)};
  const std::unique_ptr<Store> secondStore = open();
  const auto serverAt = [&](Store& store, milliseconds behind) {
    return std::make_unique<League>(
        store, Schedule{},
        [&clock, behind] {
          return std::chrono::floor<std::chrono::seconds>(clock.load() - behind);
        },
        RateLimit{100000, 100000}, RateLimit{100000, 100000});
  };
  const std::unique_ptr<League> ahead = serverAt(*store_, milliseconds(0));
  const struct {
    milliseconds behind;
    int day;  // the day whose close the servers see apart
  } cases[] = {{milliseconds(1000), 1}, {milliseconds(50), 2}};
  const std::unique_ptr<League> first = serverAt(*secondStore, cases[0].behind);
  const std::unique_ptr<League> second = serverAt(*secondStore, cases[1].behind);
  const auto ask = [](League& league, const std::string& method, const std::string& path,
                      const std::string& body = "", const std::string& token = "",
                      const std::string& key = "") {
    return league.handle({method, path, "", token.empty() ? "" : "Bearer " + token, body,
                          "127.0.0.1", key, "", "league.test:8470"});
  };
  const std::string ann = registered("ann");
  ASSERT_EQ(ask(*ahead, "POST", "/api/daily", "", ann).status, 201);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.behind.count()) + " ms apart");
    League& behind = c.day == 1 ? *first : *second;
    const std::string next =
        "/api/days/" + std::string(kTodayText) + "/" + std::to_string(c.day + 1);
    // Just past the close: the server ahead has day c.day + 1 open, the one
    // behind still c.day.
    clock = std::chrono::sys_time<milliseconds>(at(kToday, 48 * c.day)) + milliseconds(10);
    const Response kept = ask(behind, "POST", "/api/trades", trade(c.day, 1, 1), ann,
                              "before-" + std::to_string(c.day));
    EXPECT_EQ(kept.status, 200) << "no server has served the next day yet: " << kept.body;
    ASSERT_EQ(ask(*ahead, "GET", next).status, 200);
    const Response late = ask(behind, "POST", "/api/trades", trade(c.day, 2, 1), ann,
                              "after-" + std::to_string(c.day));
    EXPECT_EQ(late.status, 409) << late.body;
    EXPECT_NE(late.body.find("day " + std::to_string(c.day) + " is not open: day " +
                             std::to_string(c.day + 1) + " is"),
              std::string::npos)
        << late.body;
    EXPECT_EQ(ask(behind, "GET", next).status, 200) << "the later day, known from the store";
  }
  const Json state = run(ann);
  EXPECT_EQ(state["held"][0], 2) << "one trade before each close";
  EXPECT_EQ(state["held"][1], 0) << "none after";
}

// A trade in flight and another server opening the next day exclude each
// other: a trade that waits while the day is raised is refused once the
// raise is kept, and a raise waits for the trades being kept.
// A statement that waits past its time for a lock another holds is a stall
// of the database (a 503, counted as a stall), not an error; one inside a
// transaction leaves its connection sound for the next call.
TEST_P(PostgresLeagueTest, ALockHeldPastItsTimeIsAStall) {
  const std::unique_ptr<Store> one = openPostgresStore(database_->url(), 1);
  ASSERT_TRUE(one->addPlayer("ann", "ann", "hash"));
  const std::int64_t ann = one->playerByToken("hash")->id;
  const PrivateRound round{std::string(wire::kRoundCodeLength, 'd'), ann, 100, kTodayText,
                           Schedule{}};
  ASSERT_EQ(one->makeRound(round, 0, 5), Store::Made::kMade);
  PGconn* other = PQconnectdb(database_->url().c_str());
  for (const char* statement : {"BEGIN", "LOCK TABLE runs IN ACCESS EXCLUSIVE MODE"}) {
    PGresult* result = PQexec(other, statement);
    ASSERT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(other);
    PQclear(result);
  }
  for (const bool inTransaction : {false, true}) {
    try {
      if (inTransaction)
        one->joinRound(ann, round.code, 1, kStartingCash, 5);
      else
        one->run(ann, kTodayText);
      ADD_FAILURE() << "read past a lock held";
    } catch (const StoreError& error) {
      EXPECT_TRUE(error.stalled) << error.what();
    }
  }
  PQclear(PQexec(other, "ROLLBACK"));
  PQfinish(other);
  EXPECT_EQ(one->joinRound(ann, round.code, 1, kStartingCash, 5), Store::Joined::kJoined)
      << "on the one connection, the failed transaction rolled back";
}

// An answer asked for in binary reads as the same answer in text: whole
// numbers of every width and sign, double precision, bytes and text.
TEST_P(PostgresLeagueTest, AnAnswerInBinaryReadsAsInText) {
  postgres::Connection conn(database_->url());
  for (const auto format :
       {postgres::Connection::Format::kText, postgres::Connection::Format::kBinary}) {
    const postgres::Result got = conn.run(
        "SELECT -5::int2, -70000::int4, -5000000000::int8, 7::int8, -2.5::float8,"
        " '\\x00ff41'::bytea, 'ann'::text",
        {}, format);
    const std::string what = format == postgres::Connection::Format::kText ? "text" : "binary";
    EXPECT_EQ(got.whole(0, 0), -5) << what;
    EXPECT_EQ(got.whole(0, 1), -70000) << what;
    EXPECT_EQ(got.whole(0, 2), -5000000000) << what;
    EXPECT_EQ(got.whole(0, 3), 7) << what;
    EXPECT_EQ(got.number(0, 4), -2.5) << what;
    EXPECT_EQ(got.bytes(0, 5), std::string("\0\xff"
                                           "A",
                                           3))
        << what;
    EXPECT_EQ(got.text(0, 6), "ann") << what;
  }
}

// A trade's key found taken once its run has been changed (which the
// versions rule out: here a trigger takes it, as a writer that broke them
// would) fails the trade whole: the run is left as it was, and the trade is
// made when sent again.
TEST_P(PostgresLeagueTest, AKeyTakenBehindTheRunsVersionKeepsNothing) {
  const std::string ann = registered("ann");
  joined(ann);
  sql("CREATE FUNCTION take_key() RETURNS trigger AS $$ BEGIN"
      " INSERT INTO trades (run, key, day, request, answer) VALUES (NEW.id, 'taken', 1, '', '');"
      " RETURN NEW; END $$ LANGUAGE plpgsql;"
      "CREATE TRIGGER taking BEFORE UPDATE ON runs FOR EACH ROW EXECUTE FUNCTION take_key()");
  const Response refused = traded(ann, trade(1, 4, 1), "taken");
  EXPECT_EQ(refused.status, 503) << refused.body;
  Json state = run(ann);
  EXPECT_EQ(state["held"][3], 0);
  EXPECT_EQ(state["trades"], 0);
  sql("DROP TRIGGER taking ON runs");
  EXPECT_EQ(traded(ann, trade(1, 4, 1), "taken").status, 200) << "the key was not kept either";
  state = run(ann);
  EXPECT_EQ(state["held"][3], 1);
  EXPECT_EQ(state["trades"], 1);
}

TEST_P(PostgresLeagueTest, ATradeAndARaiseOfTheDayWaitForEachOther) {
  const std::string ann = registered("ann");
  joined(ann);
  const auto held = [this](const char* lock) {
    PGconn* conn = PQconnectdb(database_->url().c_str());
    for (const std::string& statement :
         {std::string("BEGIN"),
          std::string("SELECT ") + lock + "(84700002, hashtext('" + kTodayText + "'))"}) {
      PGresult* result = PQexec(conn, statement.c_str());
      EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK ||
                  PQresultStatus(result) == PGRES_TUPLES_OK)
          << PQerrorMessage(conn);
      PQclear(result);
    }
    return conn;
  };
  const auto end = [](PGconn* conn, const char* statement) {
    PQclear(PQexec(conn, statement));
    PQclear(PQexec(conn, "COMMIT"));
    PQfinish(conn);
  };
  {
    // Another server raising the day, not yet committed.
    PGconn* raising = held("pg_advisory_xact_lock");
    std::atomic<bool> answered{false};
    Response late;
    std::jthread trading([&] {
      late = traded(ann, trade(1, 2, 1), "while-raised");
      answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(answered) << "the trade waits for the raise";
    end(raising, "UPDATE rounds SET day = 2");
    trading.join();
    EXPECT_EQ(late.status, 409) << late.body;
  }
  EXPECT_EQ(run(ann)["held"][1], 0);
  {
    // A trade being kept, as another server's would be.
    PGconn* trading = held("pg_advisory_xact_lock_shared");
    std::atomic<bool> raised{false};
    std::jthread raise([&] {
      EXPECT_EQ(store_->raiseDay(kTodayText, 3, Schedule{})->day, 3);
      raised = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(raised) << "the raise waits for the trade";
    end(trading, "SELECT 1");
  }
}

// However many dates are asked for, the league holds a few of each in
// memory: the markets drawn, the days seen opened and the documents made.
TEST_P(LeagueTest, WhatIsHeldInMemoryIsBoundedHoweverManyDatesAreAsked) {
  limits_.roundsADay = 1000;
  restart();
  const std::string ann = registered("ann");
  joined(ann);
  for (int back = 1; back <= 70; ++back) {
    const std::string date = dateText(dateOfDayNumber(dayNumber(kToday) - back));
    ASSERT_TRUE(store_->raiseDay(date, 1, Schedule{})) << "a round played on " << date;
    ASSERT_EQ(ask("GET", "/api/table", "", "", date).status, 200) << date;
    ASSERT_EQ(ask("GET", "/api/days/" + date + "/1").status, 200) << date;
  }
  // Rounds among friends beside them, each one's page asked for once.
  std::vector<std::string> codes;
  for (int i = 0; i < 200; ++i) {
    const Response made = ask("POST", "/api/rounds", R"({"startsIn":0})", ann);
    ASSERT_EQ(made.status, 201) << made.body;
    codes.push_back(Json::parse(made.body)["code"]);
  }
  now_ = now_.load() + std::chrono::minutes(1);
  for (const std::string& code : codes) ASSERT_EQ(ask("GET", "/r/" + code).status, 200) << code;
  const League::Held held = league_->held();
  EXPECT_EQ(held.markets, 16u);
  EXPECT_EQ(held.datesOpened, 256u);
  EXPECT_EQ(held.documents, 192u) << "64 tables, 64 days and 64 pages";
  EXPECT_EQ(held.players, 1u);
  EXPECT_EQ(held.privateRounds, 200u);
  EXPECT_EQ(run(ann)["day"], 1) << "today's round as it was";
}

// A statement that fails inside a trade's transaction leaves nothing of the
// trade and the connection as good as before: the next trade on it is made.
// Holdings of every size a trade leaves are read back as they were kept, on
// both stores (PostgreSQL sends them as hexadecimal).
TEST_P(LeagueTest, AKeptRunsHoldingsAreReadBackExactly) {
  ASSERT_TRUE(store_->addPlayer("ann", "ann", "hash"));
  const std::int64_t ann = store_->playerByToken("hash")->id;
  ASSERT_TRUE(store_->startRun(ann, kTodayText, 1, kStartingCash));
  ASSERT_TRUE(store_->raiseDay(kTodayText, 1, Schedule{}));
  league::Run after = *store_->run(ann, kTodayText);
  for (std::size_t slot = 0; slot < Max; ++slot)
    after.held[slot] = slot == 0 ? 1e15 : static_cast<double>(slot) / 7;
  ASSERT_EQ(store_->keepTrade(after, 1, "k", "request", "answer"), Store::Kept::kKept);
  EXPECT_EQ(store_->run(ann, kTodayText)->held, after.held);
  EXPECT_EQ(store_->runsOf(kTodayText).at(0).held, after.held);
  EXPECT_EQ(store_->tradingRun(ann, kTodayText, "k", 1, Store::Reading::kAskingTheKey)->run.held,
            after.held);
  // A server before holdings were bytes writes text: the database refuses
  // it, even text of a length bytes could have (46: the form's byte and 5
  // companies).
  std::array<double, Max> ten{};
  ten[0] = 10;
  ASSERT_EQ(heldText(ten).size(), 46u);
  for (const auto& text : {heldText(after.held), heldText(ten)})
    EXPECT_FALSE(sqlSucceeds("UPDATE runs SET held = '" + text + "'")) << text;
  EXPECT_EQ(store_->run(ann, kTodayText)->held, after.held);
}

TEST_P(LeagueTest, AFailureInsideATradeLeavesNothingAndTheConnectionSound) {
  if (GetParam() == "postgres") {
    store_ = openPostgresStore(database_->url(), 1);  // one connection, which each call reuses
    restart();
  }
  const std::string ann = registered("ann");
  joined(ann);
  if (GetParam() == "postgres") {
    sql("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"
        " LANGUAGE plpgsql");
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON runs FOR EACH ROW EXECUTE FUNCTION refuse()");
  } else {
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON runs BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const Response failed = traded(ann, trade(1, 4, 2), "first");
  EXPECT_EQ(failed.status, 503) << failed.body;
  sql(GetParam() == "postgres" ? "DROP TRIGGER refuse ON runs" : "DROP TRIGGER refuse");
  const Response made = traded(ann, trade(1, 4, 2), "first");
  EXPECT_EQ(made.status, 200) << made.body;
  EXPECT_EQ(run(ann)["held"][3], 2) << "made once: the failed attempt kept nothing";
}

// An old date asked again, by a server started anew, is read and writes
// nothing; a date that no server saw open had no round, and asking it
// writes nothing either.
TEST_P(LeagueTest, AnOldDateAskedAgainWritesNothing) {
  const std::string old = "2026-11-30";
  ASSERT_TRUE(store_->raiseDay(old, 12, Schedule{})) << "played up to day 12, then left";
  const Response first = ask("GET", "/api/table", "", "", old);
  ASSERT_EQ(first.status, 200);
  const Response lastDay = ask("GET", "/api/days/" + old + "/30");
  ASSERT_EQ(lastDay.status, 200);
  ASSERT_EQ(ask("GET", "/" + old).status, 200);
  for (const char* table : {"rounds", "documents"}) {
    const std::string name = std::string("refuse_") + table;
    if (GetParam() == "postgres") {
      sql("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION"
          " 'refused'; END $$ LANGUAGE plpgsql");
      sql("CREATE TRIGGER " + name + " BEFORE INSERT OR UPDATE ON " + table +
          " FOR EACH ROW EXECUTE FUNCTION refuse()");
    } else {
      sql("CREATE TRIGGER " + name + " BEFORE UPDATE ON " + table +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
      sql("CREATE TRIGGER " + name + "_new BEFORE INSERT ON " + table +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
  }
  restart();  // nothing remembered of it
  const Response again = ask("GET", "/api/table", "", "", old);
  EXPECT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(Json::parse(again.body)["final"], true);
  EXPECT_EQ(ask("GET", "/api/days/" + old + "/30").body, lastDay.body);
  const Response page = ask("GET", "/" + old);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<strong>Final</strong>"), std::string::npos) << page.body;
  EXPECT_EQ(league_->held().markets, 0u) << "read, not drawn again";
  for (const std::string& path :
       {std::string("/api/days/2026-11-29/1"), std::string("/api/table?date=2026-11-29")}) {
    const Response none = path.starts_with("/api/table")
                              ? ask("GET", "/api/table", "", "", "2026-11-29")
                              : ask("GET", path);
    EXPECT_EQ(none.status, 404) << path;
    EXPECT_EQ(Json::parse(none.body)["error"], "no round was played on 2026-11-29") << path;
  }
  EXPECT_EQ(ask("GET", "/2026-11-29").status, 404);
  sql(GetParam() == "postgres" ? "DROP TRIGGER refuse_rounds ON rounds"
                               : "DROP TRIGGER refuse_rounds_new");
  EXPECT_EQ(ask("GET", "/api/table").status, 200) << "today's round, opened now";
}

// Registrations are limited across every server of the league: from one
// address, the burst in all, whichever server each goes to.
TEST_P(LeagueTest, RegistrationsAreCountedByEveryServerTogether) {
  std::atomic<wire::Time> clock{during(1)};
  const std::unique_ptr<Store> secondStore = open();
  const auto serverOn = [&clock](Store& store) {
    return std::make_unique<League>(
        store, Schedule{}, [&clock] { return clock.load(); }, RateLimit{1000, 1000},
        kRegistrations);  // 5 a minute, in a burst of 5
  };
  const std::unique_ptr<League> first = serverOn(*store_);
  const std::unique_ptr<League> second = serverOn(*secondStore);
  int made = 0;
  const auto registration = [&made](League& league, const char* client) {
    std::string name = "p";  // appended: "p" + ... draws a false -Wrestrict from GCC 12
    name += std::to_string(++made);
    return league
        .handle({"POST", "/api/players", "", "", Json{{"name", name}}.dump(), client, "", "", ""})
        .status;
  };
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(registration(i % 2 == 0 ? *first : *second, "10.0.0.3"), 201) << i;
  EXPECT_EQ(registration(*second, "10.0.0.3"), 429) << "the sixth, on a server that saw two";
  EXPECT_EQ(registration(*first, "10.0.0.3"), 429);
  EXPECT_EQ(registration(*second, "10.0.0.4"), 201) << "another address";
  // Half a minute on, each server's own bucket has room for two: the
  // database's count of the last minute still refuses.
  clock = clock.load() + std::chrono::seconds(30);
  EXPECT_EQ(registration(*first, "10.0.0.3"), 429) << "the five of the last minute counted";
  clock = clock.load() + std::chrono::seconds(31);
  EXPECT_EQ(registration(*second, "10.0.0.3"), 201) << "a minute on";
}

// A clock set back a whole day, on a server started again, never shuts the
// round the database shows open: it stays the current one, at its day.
TEST_P(LeagueTest, AClockSetBackADayNeverShutsTheOpenRound) {
  const std::string ann = registered("ann");
  joined(ann);
  now_ = during(12);
  EXPECT_EQ(run(ann)["day"], 12);
  store_ = open();
  now_ = during(12) - std::chrono::hours(24);
  restart();
  EXPECT_EQ(run(ann)["day"], 12) << "today's round, as the database has it";
  const Json table = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(table["date"], kTodayText);
  EXPECT_EQ(table["day"], 12);
  const Response traded = this->traded(ann, trade(12, 1, 1), "set-back");
  EXPECT_EQ(traded.status, 200) << traded.body;
  EXPECT_EQ(ask("GET", "/api/days/" + std::string(kTodayText) + "/12").status, 200);
  EXPECT_EQ(ask("GET", "/api/days/" + std::string(kTodayText) + "/13").status, 404)
      << "no day opens before its time";
  // A date before the latest round that this clock has not reached, and that
  // no server saw open, is still to open, not a round that was never played.
  now_ = during(12) - std::chrono::hours(48);
  const Response ahead = ask("GET", "/api/table", "", "", "2026-12-13");
  EXPECT_EQ(ahead.status, 404);
  EXPECT_EQ(Json::parse(ahead.body)["error"],
            "the round of 2026-12-13 opens at 2026-12-13T00:00:00Z");
  now_ = during(12) - std::chrono::hours(24);
  // A round over stays over, and the clock's date is the current one again.
  now_ = at(kToday, 24 * 60 + 30);  // tomorrow, 00:30: today's round over
  EXPECT_EQ(Json::parse(ask("GET", "/api/table").body)["date"], "2026-12-15");
  store_ = open();
  now_ = during(12) - std::chrono::hours(24);
  restart();
  EXPECT_EQ(Json::parse(ask("GET", "/api/table").body)["date"], "2026-12-15")
      << "the latest round opened, tomorrow's, open";
}

// Set back after the latest round is over, the clock's round is current.
TEST_P(LeagueTest, AClockSetBackAfterTheLatestRoundIsOverShowsTheClocksRound) {
  const Schedule evenings{std::chrono::minutes(19 * 60), std::chrono::seconds(60), kLeagueDays};
  restart(evenings);
  now_ = at(kToday, 19 * 60 + 10);
  ASSERT_EQ(ask("GET", "/api/table").status, 200) << "seen open";
  now_ = at(kToday, 19 * 60 + 31);
  const Json over = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(over["date"], kTodayText);
  EXPECT_EQ(over["final"], true);
  store_ = open();
  now_ = at(Date{2026, 12, 13}, 19 * 60 + 5, 30);
  restart(evenings);
  const Json table = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(table["date"], "2026-12-13");
  EXPECT_EQ(table["day"], 6);
}

// A round keeps the schedule it opened with: a server started again with
// days of another length (or a second server given them) plays the round
// on to its end as it began, and the next round on the new days.
TEST_P(LeagueTest, ARoundKeepsItsScheduleThroughARestartWithAnother) {
  now_ = during(4);
  ASSERT_EQ(Json::parse(ask("GET", "/api/table").body)["day"], 4);
  EXPECT_FALSE(league_->keptSchedule()) << "the schedule given is the round's";
  const Schedule minutes{std::chrono::minutes(0), std::chrono::seconds(60), kLeagueDays};
  store_ = open();
  restart(minutes);  // by these days, the round would be over
  now_ = during(5);
  const Json after = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(after["day"], 5);
  EXPECT_EQ(after["closes"], wire::timeText(dayCloses(Schedule{}, kToday, 5)));
  const std::optional<League::KeptSchedule> kept = league_->keptSchedule();
  ASSERT_TRUE(kept) << "said at start";
  EXPECT_EQ(kept->date, kTodayText);
  EXPECT_EQ(kept->schedule, Schedule{});
  const std::string ann = registered("ann");
  EXPECT_EQ(joined(ann)["closes"], after["closes"]);
  EXPECT_EQ(traded(ann, trade(5, 2, 1), "day-5").status, 200) << "day 5 open";
  EXPECT_EQ(traded(ann, trade(20, 2, 1), "day-20").status, 409);
  // The next round opens on the days given.
  now_ = at(dateOfDayNumber(dayNumber(kToday) + 1), 5, 30);
  const Json next = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(next["date"], "2026-12-15");
  EXPECT_EQ(next["day"], 6);
  EXPECT_FALSE(league_->keptSchedule());
}

// An answered trade is kept: the same request through a restart gets the
// same answer and makes nothing twice.
TEST_P(LeagueTest, AnAnsweredTradeIsKeptThroughARestart) {
  const std::string ann = registered("ann");
  joined(ann);
  const Response first = traded(ann, trade(1, 5, 3), "once");
  ASSERT_EQ(first.status, 200) << first.body;
  store_ = open();
  restart();
  EXPECT_EQ(traded(ann, trade(1, 5, 3), "once").body, first.body);
  EXPECT_EQ(run(ann)["held"][4], 3);
}

// The same trade sent twice at once is made once; two trades at once on one
// run are both made, each on the account the other left.
TEST_P(LeagueTest, TradesAtOnceAreEachMadeOnce) {
  const std::string ann = registered("ann");
  joined(ann);
  Response answers[4];
  {
    std::jthread a([&] { answers[0] = traded(ann, trade(1, 4, 2), "same"); });
    std::jthread b([&] { answers[1] = traded(ann, trade(1, 4, 2), "same"); });
    std::jthread c([&] { answers[2] = traded(ann, trade(1, 6, 1), "other-1"); });
    std::jthread d([&] { answers[3] = traded(ann, trade(1, 6, 1), "other-2"); });
  }
  for (const Response& answer : answers) EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answers[0].body, answers[1].body);
  const Json state = run(ann);
  EXPECT_EQ(state["held"][3], 2) << "the same purchase made once";
  EXPECT_EQ(state["held"][5], 2) << "two purchases made twice";
  const std::vector<double> prices = pricesOn(1);
  EXPECT_DOUBLE_EQ(state["cash"].get<double>(), kStartingCash - 2 * prices[3] - 2 * prices[5]);
}

// Two servers on one database, each trade of one player sent to either in
// turn: each knows the run as it last kept it, which the other has changed
// since; every trade is kept once, a trade sent again gets the answer it
// got from whichever server (the one that kept it too, which knows the run
// as after it), and the day's cap holds across both.
TEST_P(LeagueTest, TwoServersTakingTurnsOnOneRunKeepEachTradeOnce) {
  const std::unique_ptr<Store> secondStore = open();
  const std::unique_ptr<League> other = std::make_unique<League>(
      *secondStore, Schedule{}, [this] { return now_.load(); }, RateLimit{100000, 100000},
      RateLimit{100000, 100000});
  const std::string ann = registered("ann");
  joined(ann);
  const auto tradeOn = [&](League& league, const std::string& body, const std::string& key) {
    return league.handle(
        {"POST", "/api/trades", "", "Bearer " + ann, body, "127.0.0.1", key, "", "league.test"});
  };
  // Each server buys a company of its own, so that a trade judged on the
  // run as the other left it shows.
  const auto purchase = [](int i) { return trade(1, i % 2 == 0 ? 4 : 5, 1); };
  std::vector<std::string> answers;
  for (int i = 0; i < kMostTradesADay; ++i) {
    std::string key = "turn-";
    key += std::to_string(i);
    League& league = i % 2 == 0 ? *league_ : *other;
    const Response kept = tradeOn(league, purchase(i), key);
    ASSERT_EQ(kept.status, 200) << i << ": " << kept.body;
    answers.push_back(kept.body);
    if (i < 4) {
      // At once to the server that kept it, which knows the run as after it.
      const Response again = tradeOn(league, purchase(i), key);
      EXPECT_EQ(again.status, 200) << again.body;
      EXPECT_EQ(again.body, kept.body);
    }
  }
  EXPECT_EQ(run(ann)["trades"], kMostTradesADay);
  for (League* league : {league_.get(), other.get()}) {
    for (const int i : {kMostTradesADay - 2, kMostTradesADay - 1}) {
      SCOPED_TRACE("trade " + std::to_string(i) + " sent again");
      const Response again = tradeOn(*league, purchase(i), "turn-" + std::to_string(i));
      EXPECT_EQ(again.status, 200) << again.body;
      EXPECT_EQ(again.body, answers[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(tradeOn(*league, trade(1, 6, 1), "turn-0").status, 422) << "the key is used";
    const Response refused = tradeOn(*league, trade(1, 4, 1), "one-more");
    EXPECT_EQ(refused.status, 422);
    EXPECT_NE(refused.body.find("at most 200 trades a day"), std::string::npos) << refused.body;
  }
  const Json state = run(ann);
  EXPECT_EQ(state["held"][3], kMostTradesADay / 2);
  EXPECT_EQ(state["held"][4], kMostTradesADay / 2);
  EXPECT_EQ(state["held"][5], 0);
  const std::vector<double> prices = pricesOn(1);
  EXPECT_DOUBLE_EQ(state["cash"].get<double>(),
                   kStartingCash - kMostTradesADay / 2 * (prices[3] + prices[4]));
}

// Trades that wait while one is kept are kept together after it, in one
// transaction: when its commit fails, every trade of the group is answered
// 503 and none is kept, and each is made once when sent again.
TEST_P(SqliteLeagueTest, AGroupOfTradesWhoseCommitFailsKeepsNoneOfThem) {
  constexpr int kGroup = 5;  // the last one's commit fails
  std::vector<std::string> tokens;
  for (int p = 0; p <= kGroup; ++p) {
    tokens.push_back(registered("player" + std::to_string(p)));
    joined(tokens.back());
  }
  // A row of a key checked only at the commit, and missing, for the trade
  // kept under "poison".
  sql("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
      "CREATE TABLE child (parent INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TRIGGER poisoned AFTER INSERT ON trades WHEN NEW.key = 'poison'"
      " BEGIN INSERT INTO child VALUES (1); END");
  // Another writer holds the file while the first trade waits to be kept,
  // and the group gathers behind it.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() / "league.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<Response> answers(kGroup + 1);
  {
    std::vector<std::jthread> trades;
    trades.emplace_back([&] { answers[0] = traded(tokens[0], trade(1, 4, 1), "first"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int p = 1; p <= kGroup; ++p)
      trades.emplace_back([&, p] {
        answers[p] = traded(tokens[p], trade(1, 4, 1), p == kGroup ? "poison" : "grouped");
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(other);
  EXPECT_EQ(answers[0].status, 200) << answers[0].body;
  EXPECT_EQ(run(tokens[0])["held"][3], 1);
  for (int p = 1; p <= kGroup; ++p) {
    EXPECT_EQ(answers[p].status, 503) << p << ": " << answers[p].body;
    EXPECT_EQ(run(tokens[p])["held"][3], 0) << p;
  }
  sql("DROP TRIGGER poisoned");
  for (int p = 1; p <= kGroup; ++p) {
    EXPECT_EQ(traded(tokens[p], trade(1, 4, 1), p == kGroup ? "poison" : "grouped").status, 200);
    EXPECT_EQ(run(tokens[p])["held"][3], 1) << p;
  }
}

// Two trades under one key, kept in one group: the first is made, and the
// second is told the key was used for another trade, never answered as made.
TEST_P(SqliteLeagueTest, TwoTradesUnderOneKeyInOneGroupAreMadeOnce) {
  const std::string ann = registered("ann"), bob = registered("bob");
  joined(ann);
  joined(bob);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() / "league.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Response first, fourth, sixth;
  {
    std::vector<std::jthread> trades;
    trades.emplace_back([&] { first = traded(bob, trade(1, 4, 1), "first"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    trades.emplace_back([&] { fourth = traded(ann, trade(1, 4, 3), "one-key"); });
    trades.emplace_back([&] { sixth = traded(ann, trade(1, 6, 2), "one-key"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(other);
  EXPECT_EQ(first.status, 200) << first.body;
  EXPECT_EQ((fourth.status == 200) + (sixth.status == 200), 1) << fourth.body << "\n" << sixth.body;
  const Response& refused = fourth.status == 200 ? sixth : fourth;
  EXPECT_EQ(refused.status, 422) << refused.body;
  const Json state = run(ann);
  EXPECT_EQ(state["held"][3], fourth.status == 200 ? 3 : 0);
  EXPECT_EQ(state["held"][5], sixth.status == 200 ? 2 : 0);
}

// More trades in a day than a person makes are refused, however many are
// sent at once; the next day has its own count.
TEST_P(LeagueTest, ADaysTradesAreCapped) {
  const std::string ann = registered("ann");
  joined(ann);
  constexpr int kAtOnce = 16;
  for (int i = 0; i < kMostTradesADay - kAtOnce / 4; ++i) {
    std::string key = "t";  // appended: "t" + ... draws a false -Wrestrict from GCC 12
    key += std::to_string(i);
    ASSERT_EQ(traded(ann, trade(1, 3, 1), key).status, 200) << i;
  }
  // The last few places, asked for by many at once.
  std::atomic<int> made{0};
  {
    std::vector<std::jthread> threads;
    threads.reserve(kAtOnce);
    for (int t = 0; t < kAtOnce; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 2; ++i) {
          std::string key = "at-once-";
          key += std::to_string(t * 2 + i);
          const Response answer = traded(ann, trade(1, 3, 1), key);
          if (answer.status == 200) ++made;
          EXPECT_TRUE(answer.status == 200 || answer.status == 422 || answer.status == 503)
              << answer.body;
        }
      });
  }
  EXPECT_LE(made.load(), kAtOnce / 4);
  EXPECT_EQ(run(ann)["held"][2], kMostTradesADay - kAtOnce / 4 + made.load());
  while (made.load() < kAtOnce / 4) {
    // Trades refused 503 (the run changing too fast) may take the places
    // left, one at a time.
    std::string key = "later-";
    key += std::to_string(made.load());
    ASSERT_EQ(traded(ann, trade(1, 3, 1), key).status, 200);
    ++made;
  }
  const Response refused = traded(ann, trade(1, 3, 1), "one-more");
  EXPECT_EQ(refused.status, 422);
  EXPECT_NE(refused.body.find("at most 200 trades a day"), std::string::npos) << refused.body;
  EXPECT_EQ(run(ann)["held"][2], kMostTradesADay);
  now_ = during(2);
  EXPECT_EQ(traded(ann, trade(2, 3, 1), "next-day").status, 200);
}

// A day's document and the table may be kept by any cache, to the close,
// and are not sent again to a cache that has them.
TEST_P(LeagueTest, TheSharedAnswersAreCachedToTheClose) {
  now_ = at(kToday, 48 + 40);  // day 2, 8 minutes before its close
  const std::string path = "/api/days/" + std::string(kTodayText) + "/2";
  const Response day = ask("GET", path);
  ASSERT_EQ(day.status, 200);
  EXPECT_EQ(day.maxAge, 8 * 60);
  ASSERT_FALSE(day.etag.empty());
  const Response again = ask("GET", path, "", "", "", "", day.etag);
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(ask("GET", path, "", "", "", "", "\"other\"").status, 200);
  EXPECT_EQ(ask("GET", "/api/days/" + std::string(kTodayText) + "/1").maxAge, 86400)
      << "a closed day never changes";
  const Response table = ask("GET", "/api/table");
  EXPECT_EQ(table.maxAge, 8 * 60);
  EXPECT_EQ(ask("GET", "/api/table", "", "", "", "", table.etag).status, 304);
  const std::string ann = registered("ann");
  EXPECT_FALSE(ask("GET", "/api/daily", "", ann).maxAge) << "a player's own is never cached";
}

// A round among friends: made by one player, joined by code by two, played
// through its closes on its own market, its table and page listing only
// them, and every part of it not there for a third.
TEST_P(LeagueTest, APrivateRoundIsPlayedByItsPlayersAlone) {
  now_ = at(kToday, 100, 30);  // 01:40:30, day 3 of the date's round
  const std::string ann = registered("ann"), bob = registered("bob"), cy = registered("cy");
  joined(cy);
  const Response made = ask("POST", "/api/rounds", "", ann);
  ASSERT_EQ(made.status, 201) << made.body;
  const std::optional<wire::MadeRound> round = wire::read<wire::MadeRound>(made.body);
  ASSERT_TRUE(round) << made.body;
  EXPECT_TRUE(wire::isRoundCode(round->code)) << round->code;
  EXPECT_EQ(round->opens, at(kToday, 103)) << "in two minutes, at the whole minute after";
  EXPECT_EQ(round->dayLength, 120);
  EXPECT_EQ(round->days, kLeagueDays);
  const std::string code = round->code;
  const std::string join = Json{{"round", code}}.dump();

  // Before it opens, a join is told when it will.
  const Response early = ask("POST", "/api/daily", join, bob);
  EXPECT_EQ(early.status, 409);
  const std::optional<wire::RoundNotOpen> notOpen = wire::read<wire::RoundNotOpen>(early.body);
  ASSERT_TRUE(notOpen) << early.body;
  EXPECT_EQ(notOpen->date, code);
  EXPECT_EQ(notOpen->opens, at(kToday, 103));
  EXPECT_EQ(ask("GET", "/r/" + code).status, 404) << "not open yet";

  now_ = at(kToday, 103, 10);
  const Response first = ask("POST", "/api/daily", join, ann);
  ASSERT_EQ(first.status, 201) << first.body;
  const Json annRun = Json::parse(first.body);
  EXPECT_EQ(annRun["date"], code);
  EXPECT_EQ(annRun["day"], 1);
  EXPECT_EQ(annRun["closes"], wire::timeText(at(kToday, 105)));
  ASSERT_EQ(ask("POST", "/api/daily", join, bob).status, 201);
  EXPECT_EQ(ask("POST", "/api/daily", join, bob).status, 409) << "joined twice";

  // The round's own market, from the key and its code: not the date's.
  const Response day1 = ask("GET", "/api/days/" + code + "/1", "", ann);
  ASSERT_EQ(day1.status, 200) << day1.body;
  EXPECT_FALSE(day1.maxAge) << "a private round's day is kept by no cache";
  const Response public1 = ask("GET", "/api/days/" + std::string(kTodayText) + "/1");
  EXPECT_NE(Json::parse(day1.body)["companies"], Json::parse(public1.body)["companies"]);

  // Its parts are not there for a player not in it, nor for nobody.
  for (const std::string& token : {cy, std::string()}) {
    const std::string who = token.empty() ? "no token" : "cy";
    EXPECT_EQ(ask("GET", "/api/table", "", token, code).status, 404) << who;
    EXPECT_EQ(ask("GET", "/api/days/" + code + "/1", "", token).status, 404) << who;
  }
  EXPECT_EQ(ask("GET", "/api/daily", "", cy, code).status, 404);
  EXPECT_EQ(ask("GET", "/api/past", "", cy, code).status, 404);
  EXPECT_EQ(traded(cy, trade(1, 1, 1, "buy", code.c_str()), "cy-1").status, 404);

  // Played through its closes: ann buys each day, bob holds cash.
  EXPECT_EQ(traded(ann, trade(1, 1, 10, "buy", code.c_str()), "ann-1").status, 200);
  now_ = at(kToday, 105, 5);
  EXPECT_EQ(run(ann, code)["day"], 2);
  EXPECT_EQ(traded(ann, trade(1, 2, 10, "buy", code.c_str()), "ann-2").status, 409)
      << "day 1 has closed";
  // It plays the latest news: each industry's records apart in its day's
  // document, and no purchase past a third of bob's 100,000 in one company.
  const Market own(store_->marketKey(), code, kLeagueDays);
  ASSERT_TRUE(own.rules().dealsByIndustry());
  const Response day2 = ask("GET", "/api/days/" + code + "/2", "", ann);
  const std::optional<wire::Day> read2 = wire::read<wire::Day>(day2.body);
  ASSERT_TRUE(read2) << day2.body;
  ASSERT_TRUE(read2->byIndustry) << day2.body;
  EXPECT_EQ(read2->industryByDay, own.rules().industryHistory(2));
  EXPECT_EQ(read2->letters, own.rules().records(2));
  const double price = own.on(2)[2].price;
  const auto third = static_cast<long long>(std::floor(kStartingCash / 3 / price));
  ASSERT_GT((third + 1) * price * 3, kStartingCash);
  ASSERT_LE(third * price * 3, kStartingCash);
  const Response capped = traded(bob, trade(2, 3, third + 1, "buy", code.c_str()), "bob-cap");
  EXPECT_EQ(capped.status, 422);
  EXPECT_NE(capped.body.find("more than a third of net worth in one company"), std::string::npos)
      << capped.body;
  EXPECT_EQ(run(bob, code)["cash"], kStartingCash) << "a refusal changes nothing";
  EXPECT_EQ(traded(bob, trade(2, 3, third, "buy", code.c_str()), "bob-third").status, 200);
  now_ = at(kToday, 103 + 2 * kLeagueDays, 1);
  const Response final = ask("GET", "/api/table", "", bob, code);
  ASSERT_EQ(final.status, 200) << final.body;
  const std::optional<wire::Table> table = wire::read<wire::Table>(final.body);
  ASSERT_TRUE(table) << final.body;
  EXPECT_TRUE(table->final);
  EXPECT_EQ(table->date, code);
  std::vector<std::string> names;
  for (const wire::Standing& line : table->standings) names.push_back(line.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ann", "bob"}));
  EXPECT_EQ(ask("POST", "/api/daily", join, cy).status, 409) << "over";

  const Response page = ask("GET", "/r/" + code);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_NE(page.body.find("Tradevane round <span class=\"date\">" + code), std::string::npos)
      << page.body;
  EXPECT_NE(page.body.find(">ann<"), std::string::npos);
  EXPECT_EQ(page.body.find(">cy<"), std::string::npos) << "only its players";
  EXPECT_EQ(ask("GET", "/" + code).status, 404) << "a round's page is at /r/CODE";
  // The date's own table never lists them.
  const Response today = ask("GET", "/api/table", "", "", kTodayText);
  EXPECT_EQ(today.body.find("\"ann\""), std::string::npos) << today.body;
  EXPECT_NE(today.body.find("\"cy\""), std::string::npos) << today.body;
}

// While a private round is live its page says how to join it.
TEST_P(LeagueTest, APrivateRoundsPageSaysHowToJoinIt) {
  const std::string ann = registered("ann");
  const Response made = ask("POST", "/api/rounds", R"({"startsIn":0,"dayLength":600})", ann);
  ASSERT_EQ(made.status, 201) << made.body;
  const std::string code = Json::parse(made.body)["code"];
  now_ = now_.load() + std::chrono::minutes(1);
  ASSERT_EQ(ask("POST", "/api/daily", Json{{"round", code}}.dump(), ann).status, 201);
  const Response page = ask("GET", "/r/" + code);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("tradevane --league http://league.test:8470 --round " + code),
            std::string::npos)
      << page.body;
  EXPECT_EQ(page.body.find("href=\"/2026-12-13\""), std::string::npos) << "no date before it";
}

// What a private round may be is checked, and the server's limits hold,
// each refusal saying why and changing nothing.
TEST_P(LeagueTest, APrivateRoundsRefusalsSayWhyAndChangeNothing) {
  limits_ = PrivateLimits{3, 2, std::chrono::seconds(60), std::chrono::seconds(600),
                          std::chrono::seconds(3600)};
  restart();
  const std::string ann = registered("ann"), bob = registered("bob"), cy = registered("cy");
  const std::string unknown(wire::kRoundCodeLength, 'a');
  const struct {
    const char* what;
    std::string method, path, body, token, date;
    int status;
    const char* said;
  } cases[] = {
      {"a round made without a token", "POST", "/api/rounds", "", "", "", 401, "no token"},
      {"a round read with GET", "GET", "/api/rounds", "", ann, "", 405, "POST"},
      {"a start before now", "POST", "/api/rounds", R"({"startsIn":-1})", ann, "", 400,
       "startsIn\\\" is not a whole number of seconds from 0 to 3600"},
      {"a start too far ahead", "POST", "/api/rounds", R"({"startsIn":3601})", ann, "", 400,
       "from 0 to 3600"},
      {"a start as text", "POST", "/api/rounds", R"({"startsIn":"60"})", ann, "", 400, "startsIn"},
      {"a start of a fraction", "POST", "/api/rounds", R"({"startsIn":1.5})", ann, "", 400,
       "startsIn"},
      {"a start past 2^63", "POST", "/api/rounds", R"({"startsIn":18446744073709551615})", ann, "",
       400, "startsIn"},
      {"days too short", "POST", "/api/rounds", R"({"dayLength":59})", ann, "", 400,
       "dayLength\\\" is not a whole number of seconds from 60 to 600"},
      {"days too long", "POST", "/api/rounds", R"({"dayLength":601})", ann, "", 400, "dayLength"},
      {"an unknown field", "POST", "/api/rounds", R"({"days":3})", ann, "", 400,
       "unknown field \\\"days"},
      {"a body that is not JSON", "POST", "/api/rounds", "{", ann, "", 400, "not JSON"},
      {"a code of the wrong form", "POST", "/api/daily", R"({"round":"abc"})", ann, "", 400,
       "not a round's code"},
      {"a code with a letter left out of codes", "POST", "/api/daily",
       Json{{"round", std::string(wire::kRoundCodeLength, 'l')}}.dump(), ann, "", 400,
       "not a round's code"},
      {"a code that is no text", "POST", "/api/daily", R"({"round":7})", ann, "", 400,
       "not a round's code"},
      {"an unknown code", "POST", "/api/daily", Json{{"round", unknown}}.dump(), ann, "", 404,
       "no round has that code"},
      {"an unknown code's table", "GET", "/api/table", "", ann, unknown, 404,
       "no round has that code"},
      {"an unknown code's day", "GET", "/api/days/" + unknown + "/1", "", ann, "", 404,
       "no round has that code"},
      {"a name that is no date nor code", "GET", "/api/table", "", ann, "tomorrow", 400,
       "nor a round's code"},
  };
  for (const auto& c : cases) {
    const Response got = ask(c.method, c.path, c.body, c.token, c.date);
    EXPECT_EQ(got.status, c.status) << c.what << ": " << got.body;
    EXPECT_NE(got.body.find(c.said), std::string::npos) << c.what << ": " << got.body;
  }
  EXPECT_EQ(ask("GET", "/r/" + unknown).status, 404);
  EXPECT_EQ(ask("GET", "/r/..%2f").status, 404);

  // Three rounds a day for a player: the fourth is refused, and none of
  // the refusals above made one.
  std::vector<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    const Response made = ask("POST", "/api/rounds", R"({"startsIn":0})", ann);
    ASSERT_EQ(made.status, 201) << i << ": " << made.body;
    codes.push_back(Json::parse(made.body)["code"]);
  }
  EXPECT_NE(codes[0], codes[1]);
  const Response fourth = ask("POST", "/api/rounds", "", ann);
  EXPECT_EQ(fourth.status, 429);
  EXPECT_NE(fourth.body.find("at most 3 rounds made by one player in a day"), std::string::npos)
      << fourth.body;
  EXPECT_EQ(ask("POST", "/api/rounds", "", bob).status, 201) << "each player's own";

  // Two players a round: the third is refused, and not listed.
  now_ = now_.load() + std::chrono::minutes(1);
  const std::string join = Json{{"round", codes[0]}}.dump();
  ASSERT_EQ(ask("POST", "/api/daily", join, ann).status, 201);
  ASSERT_EQ(ask("POST", "/api/daily", join, bob).status, 201);
  const Response full = ask("POST", "/api/daily", join, cy);
  EXPECT_EQ(full.status, 409);
  EXPECT_NE(full.body.find("is full: it has its 2 players"), std::string::npos) << full.body;
  EXPECT_EQ(ask("POST", "/api/daily", join, ann).status, 409) << "ann is in it already";
  EXPECT_EQ(ask("GET", "/api/table", "", cy, codes[0]).status, 404);
  const Response table = ask("GET", "/api/table", "", ann, codes[0]);
  EXPECT_EQ(Json::parse(table.body)["standings"].size(), 2u) << table.body;

  // A day later, ann may make rounds again.
  now_ = now_.load() + std::chrono::hours(24);
  EXPECT_EQ(ask("POST", "/api/rounds", "", ann).status, 201);
}

// Players joining a round at once, on every server, never pass its limit,
// nor does a player making rounds at once pass the rounds of a day.
TEST_P(LeagueTest, PlayersJoiningAtOnceNeverPassARoundsLimits) {
  limits_.members = 5;
  restart();
  const std::string ann = registered("ann");
  const Response made = ask("POST", "/api/rounds", R"({"startsIn":0})", ann);
  ASSERT_EQ(made.status, 201);
  const std::string join = Json{{"round", Json::parse(made.body)["code"]}}.dump();
  now_ = now_.load() + std::chrono::minutes(1);
  std::vector<std::string> tokens;
  for (int i = 0; i < 12; ++i) {
    std::string name = "p";
    name += std::to_string(i);
    tokens.push_back(registered(name));
  }
  // Each on a league of its own, as on servers of their own.
  std::vector<std::unique_ptr<League>> servers;
  for (int i = 0; i < 3; ++i)
    servers.push_back(std::make_unique<League>(
        *store_, Schedule{}, [this] { return now_.load(); }, RateLimit{100000, 100000},
        RateLimit{100000, 100000}, limits_));
  std::atomic<int> joinedAll{0}, full{0};
  {
    std::vector<std::jthread> joiners;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      joiners.emplace_back([&, i] {
        const Response got = servers[i % servers.size()]->handle(
            {"POST", "/api/daily", "", "Bearer " + tokens[i], join, "127.0.0.1", "", "", ""});
        if (got.status == 201) ++joinedAll;
        if (got.status == 409 && got.body.find("full") != std::string::npos) ++full;
      });
  }
  EXPECT_EQ(joinedAll.load(), 5);
  EXPECT_EQ(full.load(), 7);

  // Nor do one player's rounds made at once pass the rounds of a day.
  std::atomic<int> kept{0}, refused{0};
  {
    std::vector<std::jthread> makers;
    for (std::size_t i = 0; i < 12; ++i)
      makers.emplace_back([&, i] {
        const Response got = servers[i % servers.size()]->handle(
            {"POST", "/api/rounds", "", "Bearer " + ann, "", "127.0.0.1", "", "", ""});
        if (got.status == 201) ++kept;
        if (got.status == 429) ++refused;
      });
  }
  EXPECT_EQ(kept.load(), limits_.roundsADay - 1) << "one made before";
  EXPECT_EQ(refused.load(), 12 - (limits_.roundsADay - 1));
}

INSTANTIATE_TEST_SUITE_P(Stores, LeagueTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Store, SqliteLeagueTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Store, PostgresLeagueTest, ::testing::Values("postgres"),
                         [](const auto& info) { return info.param; });

// The day of a round that a moment falls in, by the clock alone.
TEST(LeagueClockTest, DaysFollowTheClock) {
  const Schedule date{};  // from 00:00, 48 minutes a day
  const Schedule evening{std::chrono::minutes(19 * 60), std::chrono::seconds(10), 30};
  const struct {
    const Schedule& schedule;
    wire::Time now;
    int day;     // of today's round
    Date round;  // the round that opened last
  } cases[] = {
      {date, at(kToday, 0), 1, kToday},
      {date, at(kToday, 47, 59), 1, kToday},
      {date, at(kToday, 48), 2, kToday},
      {date, at(kToday, 24 * 60 - 1, 59), 30, kToday},
      {date, at(kToday, 24 * 60), 31, {2026, 12, 15}},
      {evening, at(kToday, 19 * 60 - 1, 59), 0, {2026, 12, 13}},
      {evening, at(kToday, 19 * 60), 1, kToday},
      {evening, at(kToday, 19 * 60, 9), 1, kToday},
      {evening, at(kToday, 19 * 60, 10), 2, kToday},
      {evening, at(kToday, 19 * 60 + 4, 59), 30, kToday},
      {evening, at(kToday, 19 * 60 + 5), 31, kToday},
      {evening, at(kToday, 24 * 60 + 60), 31, kToday},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayAt(c.schedule, kToday, c.now), c.day) << wire::timeText(c.now);
    EXPECT_EQ(roundDate(c.schedule, c.now), c.round) << wire::timeText(c.now);
  }
  EXPECT_EQ(wire::timeText(dayOpens(evening, kToday, 31)), "2026-12-14T19:05:00Z");
  // Each day closes a day's length after it opens, as the next opens, and is
  // the day open at every moment in between; the end closes as it opens.
  for (const Schedule& schedule : {date, evening}) {
    for (int day = 1; day <= schedule.days; ++day) {
      const wire::Time opens = dayOpens(schedule, kToday, day);
      const wire::Time closes = dayCloses(schedule, kToday, day);
      EXPECT_EQ(closes - opens, schedule.dayLength) << "day " << day;
      EXPECT_EQ(closes, dayOpens(schedule, kToday, day + 1)) << "day " << day;
      EXPECT_EQ(dayAt(schedule, kToday, opens), day);
      EXPECT_EQ(dayAt(schedule, kToday, closes - std::chrono::seconds(1)), day);
    }
    const int end = schedule.days + 1;
    EXPECT_EQ(dayCloses(schedule, kToday, end), dayOpens(schedule, kToday, end));
  }
}

// A league's draws are HMAC-SHA256 under the key, pinned here to values
// worked out apart from the game, with openssl:
//   printf %s "tradevane-league 2026-12-14 day 1 company 1 roll" |
//     openssl dgst -sha256 -mac HMAC -macopt hexkey:000102...1f
// then the first 8 bytes as a number, its remainder by 100, plus 1.
TEST(LeagueMarketTest, EachDrawIsTheKeysHmacOfItsDateDayCompanyAndStream) {
  const std::string key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
  const struct {
    const char* date;
    int day, slot;
    Stream stream;
    int draw;
  } cases[] = {
      {"2026-12-14", 1, 0, Stream::kRoll, 38},        // 4bb8fd37063fd00d...
      {"2026-12-14", 2, 11, Stream::kTipped, 20},     // c299a471328d919f...
      {"2026-12-14", 30, 22, Stream::kTipRight, 76},  // 1353fd5070891203...
      {"2026-12-15", 1, 0, Stream::kRoll, 44},        // 57b6765c9f9f681b...
      {"2026-12-14", 3, 4, Stream::kLetter, 94},      // 251d71f0d1b275cd...
      {"2026-12-14", 1, 1, Stream::kDeal, 58},        // c11a8bb5490b2e49...
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyedDraw(key, c.date, c.day, c.slot, c.stream), c.draw) << c.date << " " << c.day;
    EXPECT_EQ(KeyedDraws(key, c.date, kLeagueDays).draw(c.day, c.slot, c.stream), c.draw)
        << c.date << " " << c.day;
  }
  // Another key draws another market; so does the date's offline daily.
  const KeyedDraws ours(key, kTodayText, kLeagueDays), theirs(newSecret(), kTodayText, kLeagueDays);
  const Challenge daily{dailySeed(kToday), kLeagueDays};
  int sameAsTheirs = 0, sameAsDaily = 0;
  for (int day = 1; day <= kLeagueDays; ++day) {
    for (int slot = 0; slot < Max; ++slot) {
      sameAsTheirs += ours.draw(day, slot, Stream::kRoll) == theirs.draw(day, slot, Stream::kRoll);
      sameAsDaily += ours.draw(day, slot, Stream::kRoll) == challengeRoll(daily, day, slot);
    }
  }
  EXPECT_LT(sameAsTheirs, 30) << "of 690 rolls, about 7 agree by chance";
  EXPECT_LT(sameAsDaily, 30);
  // A token is kept only as its SHA-256.
  EXPECT_EQ(tokenHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A round keeps the news of its date: before kRedealtDailiesFrom dealt once,
// from it dealt again on the nights whose deal draw of the last company says
// so, from that day's deal draws, and from kByIndustryDailiesFrom (and in a
// round among friends) by industry; each day's expected growth, which the
// table judges by, reads the letters as their records day by day make likely
// under the round's news.
TEST(LeagueMarketTest, ARoundKeepsTheNewsOfItsDate) {
  const std::string key(64, 'c');
  const Market before(key, kTodayText, kLeagueDays), after(key, "2027-01-04", kLeagueDays),
      friends(key, "abcdefghijkmnpqr", kLeagueDays);
  ASSERT_EQ(before.rules().challenge()->news, NewsRules::kOneDeal);
  ASSERT_EQ(after.rules().challenge()->news, NewsRules::kRedealt);
  ASSERT_EQ(friends.rules().challenge()->news, NewsRules::kByIndustry);
  ASSERT_EQ(Market(key, "2027-01-10", kLeagueDays).rules().challenge()->news, NewsRules::kRedealt);
  ASSERT_EQ(Market(key, "2027-01-11", kLeagueDays).rules().challenge()->news,
            NewsRules::kByIndustry);
  const std::vector<Deal> once = before.rules().deals(kLeagueDays);
  EXPECT_EQ(std::count(once.begin(), once.end(), once.front()), kLeagueDays);
  const std::vector<Deal> deals = after.rules().deals(kLeagueDays);
  int redealt = 0;
  for (int day = 2; day <= kLeagueDays; ++day) {
    const bool anew =
        day >= kFirstRedealDay && keyedDraw(key, "2027-01-04", day, Max - 1, Stream::kDeal) <= 20;
    redealt += anew ? 1 : 0;
    if (!anew) {
      EXPECT_EQ(deals[static_cast<std::size_t>(day - 1)], deals[static_cast<std::size_t>(day - 2)])
          << day;
    }
  }
  EXPECT_GT(redealt, 0) << "this key's round is dealt again";
  const std::vector<IndustryTrust> trust = after.rules().trustEachDay(kLeagueDays);
  for (int day = 1; day <= kLeagueDays; ++day) {
    ReplayedChallenge replay(after.rules());
    for (int ended = 1; ended < day; ++ended) replay.endDay();
    const Stocks& stocks = replay.game().stocks;
    EXPECT_EQ(after.growth(day), expectedGrowth(stocks, after.rules().tips(stocks, day),
                                                trust[static_cast<std::size_t>(day - 1)]))
        << day;
  }
  EXPECT_NE(trust, trustEachDay(after.rules().industryHistory(kLeagueDays), NewsRules::kOneDeal))
      << "read as the news dealt again, not once";
}

TEST(LeagueMarketTest, AKeyOfFewerThan256BitsIsNone) {
  const struct {
    std::string key;
    const char* problem;  // part of it; empty for a key
  } cases[] = {
      {"", "missing"},
      {std::string(62, 'a'), "shorter than 256 bits"},
      {std::string(63, 'a'), "shorter than 256 bits"},
      {std::string(63, 'a') + "g", "not hexadecimal"},
      {std::string(64, 'A'), ""},
      {newSecret(), ""},
      {newSecret(64), ""},
  };
  for (const auto& c : cases) {
    const std::string problem = keyProblem(c.key);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.key;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.key << ": " << problem;
      EXPECT_THROW(KeyedDraws(c.key, kTodayText, 1), std::invalid_argument) << c.key;
    }
  }
  // The digits are read whatever their case: the same key, the same market.
  const std::string lower = "00a1b2c3d4e5f60718293a4b5c6d7e8f9fafbfcfdfef0f1f2f3f4f5f6f7f8f9faf";
  std::string upper = lower;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ(Market(upper, kTodayText, 30).on(5), Market(lower, kTodayText, 30).on(5));
  EXPECT_NE(Market(lower, kTodayText, 30).on(5),
            Market(std::string(64, 'f'), kTodayText, 30).on(5));
}

// Only the league's days and companies are drawn.
TEST(LeagueMarketTest, NoDrawIsMadeOutsideTheDaysAndCompanies) {
  const KeyedDraws draws(std::string(64, 'e'), kTodayText, 3);
  const struct {
    int day, slot;
    bool drawn;
  } cases[] = {{1, 0, true},  {3, 22, true},  {0, 0, false},
               {4, 0, false}, {1, -1, false}, {1, 23, false}};
  for (const auto& c : cases) {
    if (c.drawn) {
      EXPECT_EQ(draws.draw(c.day, c.slot, Stream::kRoll),
                keyedDraw(std::string(64, 'e'), kTodayText, c.day, c.slot, Stream::kRoll));
    } else {
      EXPECT_THROW(draws.draw(c.day, c.slot, Stream::kRoll), std::out_of_range)
          << c.day << " " << c.slot;
    }
  }
}

// A round's market is the opening prices moved day by day by the keyed
// rolls, and a tip is of the roll to come.
TEST(LeagueMarketTest, ARoundsMarketIsMovedByTheKeysRolls) {
  const std::string key = newSecret();
  const Market market(key, kTodayText, kLeagueDays);
  const KeyedDraws draws(key, kTodayText, kLeagueDays);
  std::ostringstream sink;
  Game opening(sink, Rules::freePlay());
  for (int slot = 0; slot < Max; ++slot) {
    const Stock& stock = *opening.stocks[slot];
    const double move = stock.moveIfRolled(draws.draw(1, slot, Stream::kRoll));
    EXPECT_DOUBLE_EQ(market.on(1)[slot].price, stock.getvalue()) << slot;
    EXPECT_DOUBLE_EQ(market.on(2)[slot].move, move) << slot;
    EXPECT_DOUBLE_EQ(market.on(2)[slot].price, stock.getvalue() * (1 + move / 100)) << slot;
  }
  EXPECT_EQ(market.on(kLeagueDays + 1).size(), std::size_t{Max});
  for (const wire::Company& company : market.on(kLeagueDays + 1))
    EXPECT_EQ(company.tip, Tip{}) << "no news once the round is over";
}

// A league's trade is judged as the game judges it: on a game set to the
// day's prices and the account, the trade made there gives the same refusal
// or the same cash and holdings, for trades at every edge of the rules.
TEST(LeagueMarketTest, ATradeIsJudgedAsTheGameJudgesIt) {
  const Market market(std::string(64, 'c'), kTodayText, kLeagueDays);
  const auto byGame = [&market](int day, const Account& account, int slot, bool buying,
                                double shares) {
    std::ostream nowhere(nullptr);
    Game game(nowhere, market.rules());
    for (std::size_t at = 0; at < Max; ++at) {
      game.stocks[at]->setValue(market.on(day)[at].price);
      game.stocks[at]->setOwned(account.held[at]);
    }
    game.player.setCash(account.cash);
    game.day = day;
    const DayTrade trade{slot, buying, shares};
    if (const std::optional<DayRefusal> refused = makeTrades(game, {&trade, 1}))
      return Judged{std::nullopt, refused->refusal};
    Account after{game.player.getCash(), {}};
    for (std::size_t at = 0; at < Max; ++at) after.held[at] = game.stocks[at]->getOwned();
    return Judged{after, Refusal::kNone};
  };
  Account account{12345.67, {}};
  account.held[4] = 7;
  account.held[9] = market.issued()[9];
  std::vector<std::tuple<int, int, bool, double>> trades;  // day, slot, buying, shares
  for (const int day : {1, 17, kLeagueDays})
    for (const int slot : {0, 4, 9, 22}) {
      const double price = market.on(day)[static_cast<std::size_t>(slot)].price;
      const double affordable = std::floor(account.cash / price);
      for (const double shares : {0.0, 1.0, 0.5, 6.0, 7.0, 8.0, affordable, affordable + 1,
                                  market.issued()[static_cast<std::size_t>(slot)], 1e15})
        for (const bool buying : {true, false}) trades.emplace_back(day, slot, buying, shares);
    }
  int refusals = 0;
  for (const auto& [day, slot, buying, shares] : trades) {
    const Judged judged = judgeTrade(market, day, account, slot, buying, shares);
    const Judged expected = byGame(day, account, slot, buying, shares);
    const std::string what = "day " + std::to_string(day) + ", slot " + std::to_string(slot) +
                             (buying ? ", buying " : ", selling ") + std::to_string(shares);
    EXPECT_EQ(judged.refusal, expected.refusal) << what;
    ASSERT_EQ(judged.after.has_value(), expected.after.has_value()) << what;
    if (judged.after) {
      EXPECT_EQ(judged.after->cash, expected.after->cash) << what;
      EXPECT_EQ(judged.after->held, expected.after->held) << what;
    } else {
      ++refusals;
    }
  }
  EXPECT_GT(refusals, 0);
  EXPECT_LT(refusals, static_cast<int>(trades.size()));
}

// A status outside 100 to 599 is counted in the route's latency alone: it
// never lands in another route's or another status's count.
TEST(LeagueMetricsTest, AStatusOutsideTheRangeIsCountedNowhereElse) {
  Metrics metrics;
  metrics.answered(Route::kTable, 600, std::chrono::microseconds(700));
  metrics.answered(Route::kTable, 99, std::chrono::microseconds(700));
  metrics.answered(Route::kTable, 200, std::chrono::microseconds(3000));
  const std::string text = metrics.text({});
  EXPECT_NE(text.find("tradevane_league_requests_total{route=\"table\",status=\"200\"} 1\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("status=\"100\""), std::string::npos) << text;
  EXPECT_EQ(text.find("status=\"599\""), std::string::npos) << text;
  EXPECT_EQ(text.find("route=\"page\",status"), std::string::npos) << text;
  EXPECT_NE(text.find("tradevane_league_request_seconds_count{route=\"table\"} 3\n"),
            std::string::npos);
  // 0.7 ms twice under 1 ms, 3 ms from 5 ms on.
  EXPECT_NE(text.find("tradevane_league_request_seconds_bucket{route=\"table\",le=\"0.001\"} 2\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("tradevane_league_request_seconds_bucket{route=\"table\",le=\"0.0025\"} 2\n"),
            std::string::npos);
  EXPECT_NE(text.find("tradevane_league_request_seconds_bucket{route=\"table\",le=\"0.005\"} 3\n"),
            std::string::npos);
  EXPECT_NE(text.find("tradevane_league_request_seconds_sum{route=\"table\"} 0.0044\n"),
            std::string::npos);
}

// A store that fails on demand, as a database gone away does, and is the
// test's SQLite file otherwise.
class FailingStore final : public Store {
 public:
  explicit FailingStore(std::unique_ptr<Store> real) : real_(std::move(real)) {}
  std::atomic<bool> failing{false};
  // The runs of a date read for a table, each after this long, and failing
  // then when told.
  std::atomic<int> tableReads{0};
  std::atomic<int> readDelayMs{0};
  std::atomic<bool> failingTableReads{false};

  std::string marketKey() override { return check().marketKey(); }
  bool allowRegistration(std::string_view address, std::int64_t now, std::int64_t since,
                         int most) override {
    return check().allowRegistration(address, now, since, most);
  }
  std::string latestRound() override { return check().latestRound(); }
  bool addPlayer(std::string_view name, std::string_view key, std::string_view hash) override {
    return check().addPlayer(name, key, hash);
  }
  std::optional<Player> playerByToken(std::string_view hash) override {
    return check().playerByToken(hash);
  }
  bool startRun(std::int64_t player, std::string_view date, int joined, double cash) override {
    return check().startRun(player, date, joined, cash);
  }
  std::optional<Run> run(std::int64_t player, std::string_view date) override {
    return check().run(player, date);
  }
  Made makeRound(const PrivateRound& round, std::int64_t since, int most) override {
    return check().makeRound(round, since, most);
  }
  std::optional<PrivateRound> privateRound(std::string_view code, int days) override {
    return check().privateRound(code, days);
  }
  Joined joinRound(std::int64_t player, std::string_view code, int joined, double cash,
                   int most) override {
    return check().joinRound(player, code, joined, cash, most);
  }
  std::optional<TradingRun> tradingRun(std::int64_t player, std::string_view date,
                                       std::string_view key, int day, Reading reading) override {
    return check().tradingRun(player, date, key, day, reading);
  }
  Kept keepTrade(const Run& after, int day, std::string_view key, std::string_view request,
                 std::string_view answer) override {
    return check().keepTrade(after, day, key, request, answer);
  }
  std::vector<KeptTrade> tradesOf(std::int64_t run) override { return check().tradesOf(run); }
  std::vector<std::pair<std::int64_t, std::string>> tradesOfDate(std::string_view date) override {
    return check().tradesOfDate(date);
  }
  std::vector<RunLine> runsOf(std::string_view date) override {
    ++tableReads;
    std::this_thread::sleep_for(std::chrono::milliseconds(readDelayMs.load()));
    if (failingTableReads) throw StoreError("PostgreSQL: no answer within 1500 ms", true);
    return check().runsOf(date);
  }
  std::optional<Round> raiseDay(std::string_view date, int day, const Schedule& schedule) override {
    return check().raiseDay(date, day, schedule);
  }
  std::string document(std::string_view date, std::string_view name) override {
    return check().document(date, name);
  }
  void keepDocument(std::string_view date, std::string_view name, std::string_view body) override {
    check().keepDocument(date, name, body);
  }

 private:
  Store& check() {
    if (failing) throw StoreError("PostgreSQL: no answer within 1500 ms");
    return *real_;
  }
  std::unique_ptr<Store> real_;
};

// A store in memory, which only its own connection sees, reads what it
// wrote: its reads go through the writer.
TEST(LeagueStoreTest, AStoreInMemoryReadsWhatItWrote) {
  const std::unique_ptr<Store> store = openSqliteStore(":memory:");
  EXPECT_EQ(store->marketKey().size(), 64u) << "made with the schema";
  ASSERT_TRUE(store->addPlayer("ann", "ann", "hash"));
  const std::optional<Player> ann = store->playerByToken("hash");
  ASSERT_TRUE(ann);
  ASSERT_TRUE(store->startRun(ann->id, kTodayText, 1, kStartingCash));
  ASSERT_TRUE(store->raiseDay(kTodayText, 1, Schedule{}));
  std::optional<TradingRun> trading =
      store->tradingRun(ann->id, kTodayText, "k", 1, Store::Reading::kAskingTheKey);
  ASSERT_TRUE(trading);
  league::Run after = trading->run;
  after.cash -= 10;
  EXPECT_EQ(store->keepTrade(after, 1, "k", "request", "answer"), Store::Kept::kKept);
  trading = store->tradingRun(ann->id, kTodayText, "k", 1, Store::Reading::kAskingTheKey);
  ASSERT_TRUE(trading && trading->kept);
  EXPECT_EQ(trading->kept->answer, "answer");
  EXPECT_EQ(trading->tradesOn, 1);
  EXPECT_EQ(trading->run.cash, kStartingCash - 10);
}

// The cores SQLite's readers are sized from are the ones this process may
// run on, as taskset or a service's CPUAffinity sets them.
TEST(LeagueStoreTest, TheCoresCountedAreTheOnesThisProcessMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned counted = usableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(counted, 1u);
  EXPECT_EQ(usableCores(), static_cast<unsigned>(CPU_COUNT(&before)));
}

// PostgreSQL's pool, when not told its size: a connection for each thread
// answering, no more than a quarter of the database's room, at least one.
TEST(LeagueStoreTest, ThePoolIsSizedFromTheThreadsAndTheDatabase) {
  struct Case {
    int threads, allowed, size;
  };
  for (const Case& c : {Case{16, 97, 16}, Case{32, 197, 32}, Case{64, 97, 24}, Case{1000, 400, 100},
                        Case{16, 40, 10}, Case{2, 97, 2}, Case{16, 2, 1}, Case{16, 0, 1}})
    EXPECT_EQ(poolSize(c.threads, c.allowed), c.size)
        << c.threads << " threads, " << c.allowed << " allowed";
}

// A database that fails is a 503 with the refusal's body, whatever was
// asked, and the failure is kept for the operator's log, never sent.
TEST(LeagueStoreTest, AFailingDatabaseIsA503ForEveryRequest) {
  TempDir dir;
  FailingStore store(openSqliteStore((dir.path() / "league.db").string()));
  League league(
      store, {}, [] { return during(1); }, RateLimit{1000, 1000});
  const auto ask = [&](const std::string& method, const std::string& path, const std::string& body,
                       const std::string& token = "", const std::string& date = "") {
    return league.handle({method, path, date, token.empty() ? "" : "Bearer " + token, body,
                          "10.0.0.1", "k", "", ""});
  };
  const Response made = ask("POST", "/api/players", R"({"name":"ann"})");
  ASSERT_EQ(made.status, 201);
  const std::string token = Json::parse(made.body)["token"];
  ASSERT_EQ(ask("POST", "/api/daily", "", token).status, 201);

  store.failing = true;
  const struct {
    const char* what;
    std::string method, path, body, token, date;
  } requests[] = {
      {"the health check", "GET", "/healthz", "", "", ""},
      {"a registration", "POST", "/api/players", R"({"name":"bo"})", "", ""},
      {"a run", "GET", "/api/daily", "", token, ""},
      {"a trade", "POST", "/api/trades",
       R"({"date":"2026-12-14","day":1,"company":1,"action":"buy","shares":1})", token, ""},
      {"a table not yet worked out", "GET", "/api/table", "", "", "2026-12-13"},
  };
  for (const auto& r : requests) {
    const Response got = ask(r.method, r.path, r.body, r.token, r.date);
    EXPECT_EQ(got.status, 503) << r.what;
    EXPECT_EQ(Json::parse(got.body, nullptr, false).value("error", ""),
              "the database failed; try again")
        << r.what << ": " << got.body;
    EXPECT_EQ(got.failure, "PostgreSQL: no answer within 1500 ms") << r.what;
  }
  store.failing = false;
  const Response back = ask("GET", "/api/daily", "", token);
  EXPECT_EQ(back.status, 200) << back.body;
  EXPECT_EQ(back.failure, "");
  EXPECT_EQ(Json::parse(back.body)["held"][0], 0) << "the trade refused was not made";
}

// A close's table is worked out once, however many ask for it at once:
// the others wait for that one's answer, or its failure.
TEST(LeagueStoreTest, ATableAskedForAtOnceIsWorkedOutOnce) {
  TempDir dir;
  FailingStore store(openSqliteStore((dir.path() / "league.db").string()));
  League league(
      store, {}, [] { return during(1); }, RateLimit{1000, 1000});
  const auto table = [&](const std::string& date) {
    return league.handle({"GET", "/api/table", date, "", "", "10.0.0.1", "", "", ""});
  };
  const Response made =
      league.handle({"POST", "/api/players", "", "", R"({"name":"ann"})", "10.0.0.1", "", "", ""});
  ASSERT_EQ(made.status, 201);
  const std::string token = Json::parse(made.body)["token"];
  ASSERT_EQ(league.handle({"POST", "/api/daily", "", "Bearer " + token, "", "10.0.0.1", "", "", ""})
                .status,
            201);
  // Failing first: a failure is not kept, and the table is made after it.
  for (const bool failing : {true, false}) {
    SCOPED_TRACE(failing ? "the database failing" : "the database answering");
    store.tableReads = 0;
    store.readDelayMs = 300;
    store.failingTableReads = failing;
    constexpr int kAtOnce = 8;
    std::vector<Response> answers(kAtOnce);
    std::vector<std::thread> readers;
    for (int i = 0; i < kAtOnce; ++i)
      readers.emplace_back([&, i] { answers[i] = table(kTodayText); });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(store.tableReads.load(), 1);
    for (const Response& answer : answers) {
      EXPECT_EQ(answer.status, failing ? 503 : 200) << answer.body;
      EXPECT_EQ(answer.body, answers[0].body);
    }
    store.failingTableReads = false;
    store.readDelayMs = 0;
  }
}

// The health check asks the database at most once a second, however often
// it is asked, within an allowance of its own.
TEST(LeagueStoreTest, TheHealthCheckAsksTheDatabaseAtMostOnceASecond) {
  TempDir dir;
  FailingStore store(openSqliteStore((dir.path() / "league.db").string()));
  wire::Time now = during(1);
  League league(
      store, {}, [&now] { return now; }, RateLimit{1, 3});
  const auto health = [&](const char* client) {
    return league.handle({"GET", "/healthz", "", "", "", client, "", "", ""}).status;
  };
  EXPECT_EQ(health("10.0.0.1"), 200);
  store.failing = true;
  EXPECT_EQ(health("10.0.0.1"), 200) << "asked again within the second: the database is not";
  now += std::chrono::seconds(1);
  EXPECT_EQ(health("10.0.0.1"), 503) << "a second on, it is";
  EXPECT_EQ(health("10.0.0.1"), 429) << "a burst of three from one address";
  EXPECT_EQ(health("10.0.0.2"), 503) << "another address has its own";
}

TEST(LeagueLimitTest, RequestsFasterThanTheRateAreRefused) {
  TempDir dir;
  const std::unique_ptr<Store> store = openSqliteStore((dir.path() / "league.db").string());
  League league(
      *store, {}, [] { return during(1); }, RateLimit{1, 2}, RateLimit{1.0 / 60, 2});
  const auto ask = [&](const std::string& token, const std::string& client,
                       const std::string& path = "/api/table", const std::string& method = "GET",
                       const std::string& body = "") {
    return league.handle(
        {method, path, "", token.empty() ? "" : "Bearer " + token, body, client, "", "", ""});
  };
  const auto registered = [&](const std::string& name, const std::string& client) {
    const Response made = ask("", client, "/api/players", "POST", Json{{"name", name}}.dump());
    return made.status == 201 ? Json::parse(made.body)["token"].get<std::string>() : "";
  };
  const std::string ann = registered("ann", "10.0.0.9");
  ASSERT_FALSE(ann.empty());
  const std::string made = std::string(64, '7');
  const struct {
    const char* what;
    std::string token, client, path, method;
    int status;
  } steps[] = {
      {"an address's first", "", "10.0.0.1", "/api/table", "GET", 200},
      {"its second, of a burst of two", "", "10.0.0.1", "/api/table", "GET", 200},
      {"its third", "", "10.0.0.1", "/api/table", "GET", 429},
      {"a made-up token from it counts against it", made, "10.0.0.1", "/api/table", "GET", 429},
      {"another made-up token too", "x", "10.0.0.1", "/api/daily", "GET", 429},
      {"another address", "", "10.0.0.2", "/api/table", "GET", 200},
      {"a made-up token from there, refused", made, "10.0.0.2", "/api/daily", "GET", 401},
      {"a third made-up token: the address's allowance is gone", "y", "10.0.0.2", "/api/daily",
       "GET", 429},
      {"a player's token is found, from an address of its own", ann, "10.0.0.4", "/api/daily",
       "POST", 201},
      {"then it has an allowance of its own, from any address", ann, "10.0.0.1", "/api/table",
       "GET", 200},
      {"until it is spent too", ann, "10.0.0.1", "/api/table", "GET", 200},
      {"spent", ann, "10.0.0.1", "/api/table", "GET", 429},
  };
  for (const auto& step : steps) {
    const Response got = ask(step.token, step.client, step.path, step.method);
    EXPECT_EQ(got.status, step.status) << step.what << ": " << got.body;
    if (step.status == 429) {
      EXPECT_NE(got.body.find("too many requests"), std::string::npos) << step.what;
    }
  }
  // Registrations: two in a burst from an address, then one every two
  // seconds, however fast other requests may come.
  League open(
      *store, {}, [] { return during(1); }, RateLimit{1000, 1000}, RateLimit{0.5, 2});
  const auto registration = [&](const std::string& name) {
    return open.handle(
        {"POST", "/api/players", "", "", Json{{"name", name}}.dump(), "10.0.0.3", "", "", ""});
  };
  EXPECT_EQ(registration("bob").status, 201);
  EXPECT_EQ(registration("cy").status, 201);
  const Response refused = registration("di");
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.body.find("too many registrations from one address: at most 30 a minute"),
            std::string::npos)
      << refused.body;
}

// An IPv6 address counts by its /64, which one subscriber has, and by its /56
// for registrations; IPv4, and IPv4 mapped into IPv6, by the address.
TEST(LeagueLimitTest, AnIpv6AddressCountsByWhatASubscriberHas) {
  const struct {
    const char* client;
    int bits;
    const char* counted;
  } cases[] = {
      {"2001:db8:1:2::1", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", 64, "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", 64, "2001:db8:1:3::/64"},
      {"2001:db8:0:1ff::1", 56, "2001:db8:0:100::/56"},
      {"2001:db8:0:200::1", 56, "2001:db8:0:200::/56"},
      {"::ffff:10.0.0.1", 64, "10.0.0.1"},
      {"10.0.0.1", 64, "10.0.0.1"},
      {"not an address", 64, "not an address"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(limitedAddress(c.client, c.bits), c.counted) << c.client << "/" << c.bits;

  TempDir dir;
  const std::unique_ptr<Store> store = openSqliteStore((dir.path() / "league.db").string());
  League league(
      *store, {}, [] { return during(1); }, RateLimit{1, 2}, RateLimit{1.0 / 60, 2});
  const auto ask = [&](const char* client, const std::string& path, const std::string& body) {
    return league.handle({body.empty() ? "GET" : "POST", path, "", "", body, client, "", "", ""})
        .status;
  };
  const auto table = [&](const char* client) { return ask(client, "/api/table", ""); };
  EXPECT_EQ(table("2001:db8:1:2::1"), 200);
  EXPECT_EQ(table("2001:db8:1:2::2"), 200);
  EXPECT_EQ(table("2001:db8:1:2:abcd::9"), 429) << "the same /64";
  EXPECT_EQ(table("2001:db8:1:3::1"), 200) << "another /64";
  const auto health = [&](const char* client) { return ask(client, "/healthz", ""); };
  EXPECT_EQ(health("2001:db8:5:6::1"), 200);
  EXPECT_EQ(health("2001:db8:5:6:8000::1"), 200);
  EXPECT_EQ(health("2001:db8:5:6::2"), 429) << "the health check's allowance, by the /64 too";
  const auto registration = [&](const char* client, const char* name) {
    return ask(client, "/api/players", Json{{"name", name}}.dump());
  };
  EXPECT_EQ(registration("2001:db8:7:100::1", "eve"), 201);
  EXPECT_EQ(registration("2001:db8:7:1ff::1", "fay"), 201);
  EXPECT_EQ(registration("2001:db8:7:180::1", "gus"), 429) << "the same /56";
  EXPECT_EQ(registration("2001:db8:7:200::1", "hal"), 201) << "another /56";
}

// The shape of a JSON value as a message has it: an object's keys, each with
// the shape of its value; an array's elements' together; else the type. An
// error's words are kept whole, since they are what a reader sees.
std::string shapeOf(const Json& value, const std::string& key = "") {
  if (value.is_object()) {
    std::string shape = "{";
    for (const auto& [name, field] : value.items())
      shape += name + ":" + shapeOf(field, name) + ",";
    return shape + "}";
  }
  if (value.is_array()) {
    // The elements' shapes together: an object's fields are those any of
    // them has (a company's letter only where it is tipped).
    if (value.empty()) return "[]";
    if (!value.front().is_object()) return "[" + shapeOf(value.front()) + "]";
    Json fields = Json::object();
    for (const Json& element : value)
      if (element.is_object()) fields.update(element);
    return "[" + shapeOf(fields) + "]";
  }
  if (key == "error") return value.dump();
  return value.is_number() ? "number" : value.type_name();
}

// Every example of the API in the operators' guide, asked in turn of a
// league on 2026-12-14, day 1: each answer has the status and the shape the
// guide shows. TOKEN stands for the token the first registration got.
// A run's past is each day's prices from the day joined and its trades in
// the order made, whatever order the store keeps them in; the run's answers
// count its trades and say whose it is.
TEST_P(LeagueTest, ARunsPastIsItsDaysAndItsTradesInOrder) {
  const std::string ann = registered("ann");
  const std::string bob = registered("bob");
  now_ = during(2);
  EXPECT_EQ(joined(ann)["trades"], 0);
  EXPECT_EQ(run(ann)["name"], "ann");
  joined(bob);
  // Keys that sort against the trades' order.
  const struct {
    int day, company;
    const char* action;
    int shares;
    const char* key;
  } made[] = {{2, 5, "buy", 10, "z"},
              {2, 5, "sell", 4, "y"},
              {3, 7, "buy", 2, "x"},
              {4, 5, "sell", 6, "w"}};
  int count = 0;
  for (const auto& t : made) {
    now_ = during(t.day);
    const Response got = traded(ann, trade(t.day, t.company, t.shares, t.action), t.key);
    ASSERT_EQ(got.status, 200) << got.body;
    EXPECT_EQ(Json::parse(got.body)["trades"], ++count);
  }
  EXPECT_EQ(traded(bob, trade(4, 1, 1), "bob-1").status, 200);
  EXPECT_EQ(run(ann)["trades"], 4);
  // The first trade kept again, as a restore may leave it: last in the
  // store's own order.
  sql("CREATE TEMP TABLE first AS SELECT * FROM trades WHERE key = 'z';"
      " DELETE FROM trades WHERE key = 'z'; INSERT INTO trades SELECT * FROM first");

  const Response past = ask("GET", "/api/past", "", ann);
  ASSERT_EQ(past.status, 200) << past.body;
  const std::optional<wire::Past> read = wire::read<wire::Past>(past.body);
  ASSERT_TRUE(read) << past.body;
  EXPECT_EQ(read->joined, 2);
  EXPECT_EQ(read->day, 4);
  ASSERT_EQ(read->prices.size(), 3u);
  for (int day = 2; day <= 4; ++day) {
    const std::vector<double> prices = pricesOn(day);
    EXPECT_TRUE(std::equal(prices.begin(), prices.end(), read->prices[day - 2].begin())) << day;
  }
  ASSERT_EQ(read->trades.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(wire::write(read->trades[i]),
              trade(made[i].day, made[i].company, made[i].shares, made[i].action))
        << i;

  // The table's line for the run: its net worth at each day's prices from
  // the day joined, worked out here from the trades.
  const std::vector<double> p2 = pricesOn(2), p3 = pricesOn(3), p4 = pricesOn(4);
  const double cash3 = kStartingCash - 6 * p2[4] - 2 * p3[6];
  const std::vector<double> expected = {kStartingCash, cash3 + 6 * p3[4] + 2 * p3[6],
                                        cash3 + 6 * p4[4] + 2 * p4[6]};
  const Json table = Json::parse(ask("GET", "/api/table").body);
  for (const Json& line : table["standings"]) {
    if (line["name"] != "ann") continue;
    ASSERT_EQ(line["byDay"].size(), 3u) << line;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(line["byDay"][i].get<double>(), expected[i], 0.005) << i;  // to the cent
    EXPECT_EQ(line["byDay"][2], line["netWorth"]);
  }

  // Once the round is over, its end's prices too.
  now_ = at(kToday, 48 * kLeagueDays);
  const std::optional<wire::Past> over =
      wire::read<wire::Past>(ask("GET", "/api/past", "", ann, kTodayText).body);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->day, kLeagueDays + 1);
  EXPECT_EQ(over->prices.size(), static_cast<std::size_t>(kLeagueDays));

  EXPECT_EQ(ask("POST", "/api/past", "", ann, kTodayText).status, 405);
  EXPECT_EQ(ask("GET", "/api/past", "", "", kTodayText).status, 401);
  EXPECT_EQ(ask("GET", "/api/past", "", registered("cy"), kTodayText).status, 404);
}

// The season on the server: the rounds finished, each player of at least
// ten of the last thirty listed with how many; none before any round ends.
TEST_P(LeagueTest, TheSeasonListsThePlayersOfTenRoundsAndMore) {
  Json season = Json::parse(ask("GET", "/api/season").body);
  EXPECT_EQ(season["dates"], 0);
  EXPECT_TRUE(season["standings"].empty()) << season;
  EXPECT_EQ(ask("GET", "/season").status, 200);
  const std::string ann = registered("ann"), bob = registered("bob");
  for (int date = 0; date < 10; ++date) {
    now_ = at(dateOfDayNumber(dayNumber(kToday) + date), 24);
    joined(ann);
    if (date > 0) joined(bob);  // one round short
  }
  now_ = at(dateOfDayNumber(dayNumber(kToday) + 10), 24);
  const Response answered = ask("GET", "/api/season");
  ASSERT_EQ(answered.status, 200) << answered.body;
  season = Json::parse(answered.body);
  EXPECT_EQ(season["dates"], 10);
  EXPECT_EQ(season["through"], dateText(dateOfDayNumber(dayNumber(kToday) + 9)));
  ASSERT_EQ(season["standings"].size(), 1u) << season;
  EXPECT_EQ(season["standings"][0]["name"], "ann");
  EXPECT_EQ(season["standings"][0]["rounds"], 10);
  EXPECT_EQ(season["standings"][0]["judgement"], 0) << "cash all through";
  const Response page = ask("GET", "/season");
  EXPECT_NE(page.body.find("<td class=\"name\" title=\"ann\">ann</td>"), std::string::npos)
      << page.body;
  EXPECT_EQ(page.body.find(">bob<"), std::string::npos) << page.body;
  EXPECT_EQ(ask("POST", "/api/season").status, 405);
  // One more round for bob: ten, and on it.
  joined(bob);
  now_ = at(dateOfDayNumber(dayNumber(kToday) + 11), 24);
  season = Json::parse(ask("GET", "/api/season").body);
  EXPECT_EQ(season["standings"].size(), 2u) << season;
}

TEST_P(LeagueTest, TheGuidesExamplesAreWhatTheLeagueAnswers) {
  std::ifstream file(std::string(TRADEVANE_SOURCE_DIR) + "/doc/league.md");
  ASSERT_TRUE(file) << "doc/league.md";
  std::vector<std::vector<std::string>> examples;
  bool inside = false;
  for (std::string line; std::getline(file, line);) {
    if (!inside && line == "```http") {
      inside = true;
      examples.emplace_back();
    } else if (inside && line == "```") {
      inside = false;
    } else if (inside) {
      examples.back().push_back(line);
    }
  }
  ASSERT_GE(examples.size(), 7u);
  std::string token;
  for (const std::vector<std::string>& lines : examples) {
    const std::string& first = lines.at(0);
    const std::size_t blank = first.find(' ');
    std::string method = first.substr(0, blank), path = first.substr(blank + 1), date;
    if (const std::size_t query = path.find("?date="); query != std::string::npos) {
      date = path.substr(query + 6);
      path.resize(query);
    }
    std::string body, key, authorization;
    std::size_t at = 1;
    for (; at < lines.size() && !lines[at].empty(); ++at) {
      const std::string& l = lines[at];
      if (l.starts_with("Authorization: Bearer TOKEN")) authorization = "Bearer " + token;
      if (l.starts_with("Idempotency-Key: ")) key = l.substr(17);
      if (l.starts_with("{")) body = l;
    }
    ASSERT_LT(at + 1, lines.size()) << first << ": no answer";
    const int status = std::stoi(lines[at + 1].substr(9, 3));  // "HTTP/1.1 201 Created"
    std::string expected;
    for (std::size_t i = at + 2; i < lines.size(); ++i) expected += lines[i] + "\n";
    const Response got = league_->handle(
        {method, path, date, authorization, body, "127.0.0.1", key, "", "league.test:8470"});
    EXPECT_EQ(got.status, status) << first << ": " << got.body;
    if (!expected.empty()) {
      const Json want = Json::parse(expected, nullptr, false);
      ASSERT_FALSE(want.is_discarded()) << first << ": the guide's answer is not JSON";
      const Json answer = Json::parse(got.body);
      EXPECT_EQ(shapeOf(answer), shapeOf(want)) << first << ": " << got.body;
      if (answer.contains("token")) token = answer["token"];
    }
  }
}

// When the limiter keeps as many buckets as it may, it forgets those full
// again and none still being spent: a spent bucket stays spent.
TEST(LeagueLimitTest, AFullLimiterForgetsOnlyBucketsFullAgain) {
  using std::chrono::seconds;
  RateLimiter limiter(3);
  const RateLimit limit{1, 2};  // full again 2 s after the last request
  const RateLimiter::Clock::time_point t0{};
  ASSERT_TRUE(limiter.allowed("spent", limit, t0));
  ASSERT_TRUE(limiter.allowed("spent", limit, t0));
  ASSERT_FALSE(limiter.allowed("spent", limit, t0));
  EXPECT_TRUE(limiter.allowed("idle 1", limit, t0));
  EXPECT_TRUE(limiter.allowed("idle 2", limit, t0));
  // 1 s on, "spent" has one request back and spends it; the idle ones are
  // not full again yet, so a fourth key makes the map grow.
  EXPECT_TRUE(limiter.allowed("spent", limit, t0 + seconds(1)));
  EXPECT_TRUE(limiter.allowed("new 1", limit, t0 + seconds(1)));
  EXPECT_EQ(limiter.size(), 4u);
  // 2.5 s on, the idle ones are full again and forgotten; "spent", last
  // asked 1.5 s ago, is kept with the half request it has earned since.
  EXPECT_TRUE(limiter.allowed("new 2", limit, t0 + std::chrono::milliseconds(2500)));
  EXPECT_EQ(limiter.size(), 3u) << "spent, new 1 and new 2";
  EXPECT_TRUE(limiter.allowed("spent", limit, t0 + std::chrono::milliseconds(2500)));
  EXPECT_FALSE(limiter.allowed("spent", limit, t0 + std::chrono::milliseconds(2500)))
      << "a forgotten bucket would have allowed a burst of two";
}

// A bucket fills at its own rate and is forgotten once full again, burst /
// rate after its last request; however fast new keys come, at most twice
// `most` buckets are kept.
TEST(LeagueLimitTest, ABucketFillsAtItsRateAndTheLimiterStaysBounded) {
  using std::chrono::milliseconds;
  RateLimiter limiter(2);
  const RateLimit limit{4, 8};  // a request back each 250 ms, full 2 s after it was emptied
  const RateLimiter::Clock::time_point t0{};
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(limiter.allowed("a", limit, t0)) << i;
  EXPECT_FALSE(limiter.allowed("a", limit, t0));
  EXPECT_TRUE(limiter.allowed("a", limit, t0 + milliseconds(250))) << "one back";
  EXPECT_FALSE(limiter.allowed("a", limit, t0 + milliseconds(250)));
  EXPECT_TRUE(limiter.allowed("b", limit, t0));
  EXPECT_TRUE(limiter.allowed("c", limit, t0 + milliseconds(1500)));
  EXPECT_EQ(limiter.size(), 3u) << "none full again yet";
  EXPECT_TRUE(limiter.allowed("d", limit, t0 + milliseconds(2500)));
  EXPECT_EQ(limiter.size(), 2u) << "a and b full again and forgotten; c and d kept";
  for (int i = 0; i < 10; ++i) {
    std::string key = "new ";
    key += std::to_string(i);
    EXPECT_TRUE(limiter.allowed(key, limit, t0 + milliseconds(2500)));
  }
  EXPECT_EQ(limiter.size(), 4u) << "twice most at the most";
}

// A database of the version before is brought to this one's as it opens:
// its players' keys are made again, so that a look-alike of a name
// registered then is taken, and the later of two registered then that look
// alike keeps its name under a key of its own.
TEST_P(LeagueTest, ADatabaseOfTheVersionBeforeHasItsNameKeysMadeAgain) {
  league_.reset();
  // As version 2 kept them (only ASCII letters folded), and as version 3 did
  // (the skeleton taken after folding, which kept BiII from Bill).
  ASSERT_TRUE(store_->addPlayer("Ann", "ann", "hash-ann"));
  ASSERT_TRUE(store_->addPlayer("\u0430nn", "\u0430nn", "hash-cyrillic"));
  ASSERT_TRUE(store_->addPlayer("BARN", "barn", "hash-barn"));
  ASSERT_TRUE(store_->addPlayer("Bill", "bill", "hash-bill"));
  ASSERT_TRUE(store_->addPlayer("BiII", "biii", "hash-biii"));
  store_.reset();
  const std::string version = GetParam() == "sqlite" ? "2" : "3";
  sql("UPDATE meta SET value = '" + version + "' WHERE name = 'schema'");
  // What those versions had not: registrations, documents, the rounds'
  // schedules and the private rounds.
  sql("DROP TABLE private_rounds");
  sql("DROP TABLE registrations");
  sql("DROP TABLE documents");
  sql("ALTER TABLE rounds DROP COLUMN opens");
  sql("ALTER TABLE rounds DROP COLUMN day_length");
  sql("INSERT INTO rounds (date, day) VALUES ('2026-12-13', 7)");
  store_ = open();
  const Schedule given{std::chrono::minutes(60), std::chrono::seconds(90), kLeagueDays};
  const std::optional<Round> kept = store_->raiseDay("2026-12-13", 9, given);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->day, 9) << "a round of no schedule takes the one it is raised on";
  EXPECT_EQ(store_->raiseDay("2026-12-13", 0, Schedule{})->schedule, given);
  EXPECT_TRUE(store_->allowRegistration("10.0.0.1", 100, 40, 5)) << "the table made";
  EXPECT_EQ(store_->makeRound({std::string(wire::kRoundCodeLength, 'b'),
                               store_->playerByToken("hash-ann")->id, 100, kTodayText, given},
                              0, 5),
            Store::Made::kMade)
      << "the private rounds' table made";
  EXPECT_FALSE(store_->addPlayer("\uff41nn", nameKey("\uff41nn"), "hash-wide"));
  EXPECT_FALSE(store_->addPlayer("barn", nameKey("barn"), "hash-barn-2"));
  EXPECT_FALSE(store_->addPlayer("BilI", nameKey("BilI"), "hash-bili"));
  EXPECT_TRUE(store_->addPlayer("bob", nameKey("bob"), "hash-bob"));
  for (const auto& [hash, name] : {std::pair{"hash-ann", "Ann"},
                                   {"hash-cyrillic", "\u0430nn"},
                                   {"hash-bill", "Bill"},
                                   {"hash-biii", "BiII"}}) {
    const std::optional<Player> kept = store_->playerByToken(hash);
    ASSERT_TRUE(kept) << name;
    EXPECT_EQ(kept->name, name);
  }
  // Made once: opened again, it is of this version and changes nothing.
  store_ = open();
  EXPECT_FALSE(store_->addPlayer("ANN", nameKey("ANN"), "hash-ann-2"));
}

// A database of version 5 gains the private rounds' table and its runs'
// holdings as bytes, read exactly from their text, and keeps its rounds'
// schedules and documents as they were; a holding's text that cannot be
// read leaves it all as it was.
TEST_P(LeagueTest, ADatabaseOfVersion5GainsPrivateRoundsAndHoldingsAsBytes) {
  league_.reset();
  ASSERT_TRUE(store_->addPlayer("Ann", "ann", "hash-ann"));
  ASSERT_TRUE(store_->addPlayer("Bob", "bob", "hash-bob"));
  const std::int64_t annId = store_->playerByToken("hash-ann")->id;
  const std::int64_t bobId = store_->playerByToken("hash-bob")->id;
  ASSERT_TRUE(store_->startRun(annId, kTodayText, 1, 1234.5));
  ASSERT_TRUE(store_->startRun(bobId, kTodayText, 2, kStartingCash));
  const Schedule kept{std::chrono::minutes(60), std::chrono::seconds(90), kLeagueDays};
  ASSERT_TRUE(store_->raiseDay("2026-12-13", 4, kept));
  store_->keepDocument("2026-12-13", "table", "{}");
  store_.reset();
  std::array<double, Max> held{};
  held[0] = 0.1;
  held[7] = 1e15;
  held[22] = 123456789;
  // As version 5 kept them: the holdings as text.
  const auto asVersion5 = [&](const std::string& annHeld) {
    sql("UPDATE meta SET value = '5' WHERE name = 'schema'");
    sql("DROP TABLE IF EXISTS private_rounds");
    sql("ALTER TABLE runs DROP COLUMN held");
    sql("ALTER TABLE runs ADD COLUMN held TEXT NOT NULL DEFAULT '" + heldText({}) + "'");
    sql("UPDATE runs SET held = '" + annHeld + "' WHERE player = " + std::to_string(annId));
  };
  asVersion5("0.1 0 x");
  EXPECT_THROW(open(), StoreError) << "a holding that cannot be read";
  sql("UPDATE runs SET held = '" + heldText(held) + "' WHERE player = " + std::to_string(annId));
  store_ = open();
  const std::optional<league::Run> ann = store_->run(annId, kTodayText);
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->held, held) << "read exactly";
  EXPECT_EQ(ann->cash, 1234.5);
  EXPECT_EQ(store_->run(bobId, kTodayText)->held, (std::array<double, Max>{}));
  EXPECT_FALSE(sqlSucceeds("UPDATE runs SET held = '" + heldText({}) + "'"))
      << "text is refused as in a database made as this one";
  EXPECT_EQ(store_->raiseDay("2026-12-13", 0, Schedule{})->schedule, kept);
  EXPECT_EQ(store_->document("2026-12-13", "table"), "{}");
  const PrivateRound round{std::string(wire::kRoundCodeLength, 'c'), annId, 100, kTodayText, kept};
  ASSERT_EQ(store_->makeRound(round, 0, 5), Store::Made::kMade);
  const std::optional<PrivateRound> read = store_->privateRound(round.code, kLeagueDays);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::tie(read->owner, read->made, read->date, read->schedule),
            std::tie(round.owner, round.made, round.date, round.schedule));
  EXPECT_EQ(store_->makeRound(round, 0, 5), Store::Made::kCodeTaken);
  ASSERT_TRUE(store_->raiseDay(round.code, 1, kept));
  EXPECT_EQ(store_->latestRound(), "2026-12-13") << "a code is no date";
}

// A run's holdings are kept as the bytes of each company held and read back
// exactly; bytes of any other form are none.
TEST(LeagueStoreTest, HoldingsAreKeptAsTheirBytesAndReadBackExactly) {
  std::array<double, Max> held{};
  held[0] = 1;
  held[1] = 0.1;
  held[2] = 1e15;
  held[3] = std::numeric_limits<double>::denorm_min();
  held[22] = std::numeric_limits<double>::max();
  const std::string bytes = heldBytes(held);
  // The form's byte, then company 0 and 1 as binary64, the least
  // significant byte first.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x01\x00\0\0\0\0\0\0\xf0\x3f", 10));
  EXPECT_EQ(bytes.size(), 1u + 5 * 9) << "the five companies held, no more";
  EXPECT_EQ(heldOfBytes(bytes), held);
  EXPECT_EQ(heldBytes({}), "\x01") << "nothing held";
  EXPECT_EQ(heldOfBytes("\x01"), (std::array<double, Max>{}));
  // One company's 9 bytes, as they are kept.
  const auto entry = [](int slot, double shares) {
    std::string kept(1, static_cast<char>(slot));
    const auto bits = std::bit_cast<std::uint64_t>(shares);
    for (int i = 0; i < 8; ++i) kept += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return kept;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"none", ""},
      {"another form", "\x02" + entry(0, 1)},
      {"one byte short", bytes.substr(0, bytes.size() - 1)},
      {"one byte more", bytes + '\0'},
      {"companies out of order", "\x01" + entry(3, 1) + entry(2, 1)},
      {"a company twice", "\x01" + entry(3, 1) + entry(3, 2)},
      {"a company of no number", "\x01" + entry(23, 1)},
      {"a holding of 0", "\x01" + entry(4, 0)},
      {"a holding below zero", "\x01" + entry(4, -1)},
      {"a holding that is not a number", "\x01" + entry(4, std::nan(""))},
  };
  for (const auto& c : cases) EXPECT_FALSE(heldOfBytes(c.bytes)) << c.what;
  EXPECT_TRUE(heldOfBytes("\x01" + entry(2, 1) + entry(3, 1))) << "in order";
}

// Names that now share a key keep their own: the first registered takes the
// key, each later one the key with its number.
TEST(LeagueStoreTest, NamesThatNowLookAlikeEachKeepAKeyOfTheirOwn) {
  const std::vector<Player> players = {{1, "Ann"}, {2, "bob"}, {5, "ANN"}, {9, "\u0430nn"}};
  EXPECT_EQ(renamedKeys(players), (std::vector<std::string>{"ann", "bob", "ann#5", "ann#9"}));
}

// Another process holding the SQLite file's write lock for a moment is
// waited for: the trade is made, not refused.
TEST(LeagueStoreTest, ASqliteFileLockedForAMomentIsWaitedFor) {
  TempDir dir;
  const std::string file = (dir.path() / "league.db").string();
  const std::unique_ptr<Store> store = openSqliteStore(file);
  League league(
      *store, {}, [] { return during(1); }, RateLimit{1000, 1000}, RateLimit{1000, 1000});
  const auto ask = [&league](const std::string& method, const std::string& path,
                             const std::string& body, const std::string& token,
                             const std::string& key) {
    return league.handle(
        {method, path, "", token.empty() ? "" : "Bearer " + token, body, "10.0.0.1", key, "", ""});
  };
  const Response made = ask("POST", "/api/players", R"({"name":"ann"})", "", "");
  ASSERT_EQ(made.status, 201);
  const std::string token = Json::parse(made.body)["token"];
  ASSERT_EQ(ask("POST", "/api/daily", "", token, "").status, 201);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::jthread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  const Response traded = ask(
      "POST", "/api/trades",
      R"({"date":"2026-12-14","day":1,"company":1,"action":"buy","shares":1})", token, "waited");
  EXPECT_EQ(traded.status, 200) << traded.body;
}

// Each request forgets four buckets at most, however many are full again.
TEST(LeagueLimitTest, ARequestForgetsFourBucketsAtMost) {
  RateLimiter limiter(3);
  const RateLimit limit{10, 20};  // full 2 s after it was emptied
  const RateLimiter::Clock::time_point t0{};
  for (int i = 0; i < 6; ++i) {
    std::string key = "old ";
    key += std::to_string(i);
    ASSERT_TRUE(limiter.allowed(key, limit, t0 + std::chrono::milliseconds(i)));
  }
  EXPECT_EQ(limiter.size(), 6u) << "twice most, none full again";
  // Later all six are full again: a request forgets four of them, no more.
  EXPECT_TRUE(limiter.allowed("new", limit, t0 + std::chrono::seconds(10)));
  EXPECT_EQ(limiter.size(), 3u) << "six, less four, and the new one";
}

// A file that cannot be opened is refused with the reason, and nothing of
// it is kept open.
TEST(LeagueStoreTest, ASqliteFileThatCannotBeOpenedIsRefused) {
  TempDir dir;
  const std::string file = (dir.path() / "no such folder" / "league.db").string();
  try {
    openSqliteStore(file);
    ADD_FAILURE() << "opened";
  } catch (const StoreError& error) {
    EXPECT_EQ(std::string(error.what()).rfind(file + ": ", 0), 0u) << error.what();
  }
}

// A database made by a newer server is not read as if it were this one's.
TEST(LeagueStoreTest, ADatabaseOfAnotherSchemaVersionIsRefused) {
  TempDir dir;
  const std::string file = (dir.path() / "league.db").string();
  openSqliteStore(file).reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string later =
      "UPDATE meta SET value = '" + std::to_string(kSchemaVersion + 1) + "' WHERE name = 'schema'";
  ASSERT_EQ(sqlite3_exec(db, later.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  try {
    openSqliteStore(file);
    ADD_FAILURE() << "opened";
  } catch (const StoreError& error) {
    EXPECT_NE(
        std::string(error.what()).find("schema is version " + std::to_string(kSchemaVersion + 1)),
        std::string::npos)
        << error.what();
  }
}

TEST(LeagueNameTest, NamesReadAsWhatTheyAre) {
  const struct {
    std::string name;
    std::string kept;  // empty: refused
  } cases[] = {
      {"ann", "ann"},
      {"Zoë Ångström", "Zoë Ångström"},
      {"株式会社", "株式会社"},
      {std::string(20, 'x'), std::string(20, 'x')},
      {"ééééééééééééééééééé€", "ééééééééééééééééééé€"},    // 20 characters, 41 bytes
      {"Zoe\xcc\x88", "Zoë"},                              // kept in NFC
      {"e\xcc\x81\xcc\x81\xcc\x81", "é\xcc\x81\xcc\x81"},  // marks after a letter
      {std::string(21, 'x'), ""},
      {"", ""},
      {" ", ""},
      {"a\tb", ""},
      {"a\x7f", ""},
      {"a\xc2\x85", ""},  // C1 next line
      {"a\xe2\x80\x8b"
       "b",
       ""},  // zero width space
      {"\xef\xbb\xbf"
       "ann",
       ""},  // byte-order mark
      {"a\xd8\x9c"
       "b",
       ""},  // U+061C, the Arabic letter mark
      {"a\xe1\xa0\x8e"
       "b",
       ""},                       // U+180E, the Mongolian vowel separator
      {"a\xf3\xa0\x81\x81", ""},  // U+E0041, a tag
      {"a\xef\xb7\x90", ""},      // U+FDD0, a noncharacter
      {"a\xee\x80\x80", ""},      // U+E000, private use
      {"a\xcd\xb8", ""},          // U+0378, unassigned
      {"\xe3\x85\xa4", ""},       // U+3164 alone, the Hangul filler
      {"\xe2\xa0\x80", ""},       // U+2800 alone, the braille blank
      {"\xe2\x80\x83", ""},       // U+2003 alone, the em space
      {"\xe2\xa0\x80"
       "ann",
       ""},  // a braille blank first
      {"\xc2\xa0"
       "ann",
       ""},                     // a no-break space first
      {"ann\xe3\x80\x80", ""},  // an ideographic space last
      {"\xcc\x81"
       "ann",
       ""},                   // a combining mark first
      {"a\xff", ""},          // not UTF-8
      {"a\xc0\xaf", ""},      // an overlong slash
      {"a\xed\xa0\x80", ""},  // a surrogate
  };
  for (const auto& c : cases) {
    const NameRead read = readName(c.name);
    EXPECT_EQ(read.problem.empty(), !c.kept.empty()) << c.name << ": " << read.problem;
    EXPECT_EQ(read.name, c.kept) << c.name;
  }
  // What the player is told of each kind of name refused.
  const std::pair<std::string, std::string> said[] = {
      {"", "the name is empty"},
      {std::string(21, 'x'), "the name is longer than 20 characters"},
      {"a\xff", "the name is not UTF-8"},
      {"a\tb", "the name has a control, formatting or invisible character"},
      {"   ", "the name is blank"},
      {"\xe2\xa0\x80\xe2\xa0\x80", "the name is blank"},
      {" ann", "the name begins or ends with a blank"},
      {"ann ", "the name begins or ends with a blank"},
      {"\xcc\x81"
       "ann",
       "the name begins with a combining mark"},
  };
  for (const auto& [name, problem] : said) EXPECT_EQ(readName(name).problem, problem) << name;
}

TEST(LeagueNameTest, NamesThatLookAlikeShareAKey) {
  const std::string ann = nameKey("ann");
  for (const char* alike :
       {"ANN", "Ann", "\xd0\xb0nn" /* Cyrillic a */, "\xef\xbd\x81nn" /* full-width a */,
        "\xef\xbc\xa1\xef\xbc\xae\xef\xbc\xae"})
    EXPECT_EQ(nameKey(alike), ann) << alike;
  for (const char* other : {"anne", "an", "bnn", "ánn"}) EXPECT_NE(nameKey(other), ann) << other;
  EXPECT_EQ(nameKey("Zoe\xcc\x88"), nameKey("Zo\xc3\xab"));
  EXPECT_EQ(nameKey("a\xff"), "a\xff") << "bytes that are not UTF-8 are their own key";

  // Pairs drawn alike, and pairs that only look near: a capital I beside an
  // l, small capitals, the palochka, letters joined.
  const struct {
    const char* one;
    const char* other;
    bool alike;
  } pairs[] = {
      {"Bill", "BiII", true},
      {"Ol", "OI", true},
      {"ALl", "ALI", true},
      {"lll", "III", true},
      {"Paul", "PauI", true},
      {"bi\xd3\x8fl" /* U+04CF */, "bill", true},
      {"\xc6\x84ill" /* U+0184 */, "bill", true},
      {"\xe1\xb4\x80\xe1\xb4\x85\xe1\xb4\x8d\xc9\xaa\xc9\xb4", "ADMIN", true},
      {"vv", "w", true},
      {"VV", "w", true},
      {"cl", "d", true},
      {"rn", "m", true},
      {"b0b", "bob", true},
      {"ann", "anna", false},
      {"bill", "bil", false},
      {"dan", "don", false},
      {"will", "wil", false},
      {"ed", "ec", false},
  };
  for (const auto& pair : pairs)
    EXPECT_EQ(nameKey(pair.one) == nameKey(pair.other), pair.alike)
        << pair.one << " " << pair.other << ": " << nameKey(pair.one) << " " << nameKey(pair.other);
}

}  // namespace
}  // namespace tradevane::league
