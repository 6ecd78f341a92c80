// The league's answers, asked in process of a League on a real store: SQLite
// in a file of the test's own, and PostgreSQL in a database of the test's own
// on the tests' cluster (tests/postgres-cluster.sh), each test the same on
// both.

#include "league/League.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/ChallengeMarket.h"
#include "league/KeyedDraws.h"
#include "league/Secrets.h"
#include "tests/Harness.h"
#include "tests/LeagueServer.h"

namespace tradevane::league {
namespace {

using Json = nlohmann::json;
using testing::TempDir;

constexpr Date kToday{2026, 12, 14};
constexpr const char* kTodayText = "2026-12-14";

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
    league_ = std::make_unique<League>(
        *store_, [] { return kToday; }, RateLimit{1000, 2000});
  }
  void TearDown() override {
    league_.reset();
    store_.reset();
    database_.reset();  // once no store holds a connection to it
  }

  // Another store on the test's database, as a server started again opens.
  std::unique_ptr<Store> open() {
    if (GetParam() == "postgres") return openPostgresStore(database_->url(), 4);
    return openSqliteStore((dir_.path() / "league.db").string());
  }

  Response ask(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "", const std::string& date = "") {
    return league_->handle(
        {method, path, date, token.empty() ? "" : "Bearer " + token, body, "127.0.0.1"});
  }
  std::string registered(const std::string& name) {
    const Response made = ask("POST", "/api/players", Json{{"name", name}}.dump());
    EXPECT_EQ(made.status, 201) << made.body;
    return Json::parse(made.body).value("token", "");
  }
  Json started(const std::string& token) {
    const Response start = ask("POST", "/api/daily", "", token);
    EXPECT_EQ(start.status, 201) << start.body;
    return Json::parse(start.body, nullptr, false);
  }
  static std::string dayEnd(int day, const std::vector<Json>& trades = {}) {
    return Json{{"date", kTodayText}, {"day", day}, {"trades", Json(trades)}}.dump();
  }
  static Json buy(int company, long long shares, const char* action = "buy") {
    return {{"company", company}, {"action", action}, {"shares", shares}};
  }
  // What the store holds, as the answers show it.
  std::string everything(const std::string& token) {
    return ask("GET", "/api/table").body + ask("GET", "/api/daily", "", token).body;
  }

  TempDir dir_;
  std::unique_ptr<testing::PostgresDatabase> database_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<League> league_;
};

std::vector<double> pricesOf(const Json& state) {
  std::vector<double> prices;
  for (const Json& company : state["companies"]) prices.push_back(company["price"].get<double>());
  return prices;
}

// Each request of a session in order, with the status it gets and the words
// of its refusal; a refusal leaves everything as it was.
TEST_P(LeagueTest, RequestsGetTheirAnswersAndRefusalsChangeNothing) {
  const std::string ann = registered("ann");
  const struct Step {
    const char* what;
    std::string method, path, body;
    std::string token;
    int status;
    std::string error;  // part of the refusal's words; empty for an answer
  } steps[] = {
      {"a taken name, in other letters", "POST", "/api/players", R"({"name":"ANN"})", "", 409,
       "taken"},
      {"an empty name", "POST", "/api/players", R"({"name":""})", "", 400, "empty"},
      {"a name of 21 characters", "POST", "/api/players",
       Json{{"name", std::string(21, 'x')}}.dump(), "", 400, "longer than 20"},
      {"a name with an escape", "POST", "/api/players", R"({"name":"\u001b[31mEVIL"})", "", 400,
       "control"},
      {"a name that turns text around", "POST", "/api/players", R"({"name":"a\u202eb"})", "", 400,
       "control or formatting"},
      {"a name with a blank at its end", "POST", "/api/players", R"({"name":"ann "})", "", 400,
       "blank"},
      {"a name that is no text", "POST", "/api/players", R"({"name":7})", "", 400, "not text"},
      {"an unknown field", "POST", "/api/players", R"({"name":"cy","admin":true})", "", 400,
       "unknown field \"admin\""},
      {"a body that is not JSON", "POST", "/api/players", "{name: cy", "", 400, "not JSON"},
      {"a body that is a list", "POST", "/api/players", "[]", "", 400, "not a JSON object"},
      {"a start without a token", "POST", "/api/daily", "", "", 401, "no token"},
      {"a start with a wrong token", "POST", "/api/daily", "", std::string(64, '0'), 401,
       "not a player's"},
      {"a day ended before the start", "POST", "/api/daily/end", dayEnd(1), ann, 404,
       "has not been started"},
      {"the start", "POST", "/api/daily", "", ann, 201, ""},
      {"a second start", "POST", "/api/daily", "", ann, 409, "started already"},
      {"a day out of order", "POST", "/api/daily/end", dayEnd(2), ann, 409,
       "not the day being played"},
      {"a company that does not exist", "POST", "/api/daily/end", dayEnd(1, {buy(24, 1)}), ann, 400,
       "\"company\""},
      {"company 0", "POST", "/api/daily/end", dayEnd(1, {buy(0, 1)}), ann, 400, "\"company\""},
      {"a part of a share", "POST", "/api/daily/end",
       R"({"date":"2026-12-14","day":1,"trades":[{"company":1,"action":"buy","shares":1.5}]})", ann,
       400, "\"shares\""},
      {"no shares", "POST", "/api/daily/end", dayEnd(1, {buy(1, 0)}), ann, 400, "\"shares\""},
      {"an action that is neither", "POST", "/api/daily/end", dayEnd(1, {buy(1, 1, "hold")}), ann,
       400, "\"action\""},
      {"an unknown field of a trade", "POST", "/api/daily/end",
       R"({"date":"2026-12-14","day":1,"trades":[{"company":1,"action":"buy","shares":1,"price":1}]})",
       ann, 400, "unknown field \"price\""},
      {"too many trades", "POST", "/api/daily/end", dayEnd(1, std::vector<Json>(1001, buy(1, 1))),
       ann, 400, "more than 1000"},
      {"no date", "POST", "/api/daily/end", R"({"day":1,"trades":[]})", ann, 400, "\"date\""},
      {"more than the cash buys, after a purchase that it does", "POST", "/api/daily/end",
       dayEnd(1, {buy(2, 10), buy(2, 1000)}), ann, 422, "trade 2: not enough cash"},
      {"a sale of shares not held", "POST", "/api/daily/end", dayEnd(1, {buy(3, 1, "sell")}), ann,
       422, "trade 1: not enough shares held"},
      {"more shares than are available", "POST", "/api/daily/end", dayEnd(1, {buy(3, 100000000)}),
       ann, 422, "more shares than are available"},
      {"an address that is not served", "GET", "/api/players/1", "", ann, 404, "no such address"},
      {"a table of a date that is not one", "GET", "/api/table?", "", "", 400, "not a date"},
      {"the end of day 1", "POST", "/api/daily/end", dayEnd(1, {buy(2, 10), buy(3, 5)}), ann, 200,
       ""},
      {"the same end again", "POST", "/api/daily/end", dayEnd(1, {buy(2, 10), buy(3, 5)}), ann, 200,
       ""},
      {"day 1 again with other trades", "POST", "/api/daily/end", dayEnd(1), ann, 409,
       "ended already, with other trades"},
  };
  for (const Step& step : steps) {
    const std::string before = everything(ann);
    const Response got = ask(step.method, step.path, step.body, step.token,
                             step.path == "/api/table?" ? "2026-13-01" : "");
    EXPECT_EQ(got.status, step.status) << step.what << ": " << got.body;
    const Json body = Json::parse(got.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << step.what << ": every answer is JSON: " << got.body;
    if (step.error.empty()) continue;
    EXPECT_NE(body.value("error", "").find(step.error), std::string::npos)
        << step.what << ": " << got.body;
    EXPECT_EQ(everything(ann), before) << step.what << " changed something";
  }
  const Json state = Json::parse(ask("GET", "/api/daily", "", ann).body);
  EXPECT_EQ(state["day"], 2);
  EXPECT_EQ(state["companies"][1]["held"], 10);
  EXPECT_EQ(state["companies"][2]["held"], 5);
}

// The prices of a day are the same for every player, whatever each trades.
TEST_P(LeagueTest, EveryPlayerSeesTheSamePricesWhateverTheyTrade) {
  const std::string ann = registered("ann"), bob = registered("bob");
  EXPECT_EQ(pricesOf(started(ann)), pricesOf(started(bob)));
  for (int day = 1; day <= 3; ++day) {
    const Response a = ask("POST", "/api/daily/end", dayEnd(day, {buy(day, 10 * day)}), ann);
    const Response b = ask("POST", "/api/daily/end", dayEnd(day), bob);
    ASSERT_EQ(a.status, 200) << a.body;
    ASSERT_EQ(b.status, 200) << b.body;
    const Json x = Json::parse(a.body), y = Json::parse(b.body);
    EXPECT_EQ(pricesOf(x), pricesOf(y)) << "day " << day;
    EXPECT_EQ(x["day"], day + 1);
    EXPECT_NE(x["cash"], y["cash"]);
  }
}

// A retried day end gets the answer it got first, and a server started
// again goes on where the last one left off.
TEST_P(LeagueTest, AnAnsweredDayEndIsKeptThroughARestart) {
  const std::string ann = registered("ann");
  started(ann);
  const Response first = ask("POST", "/api/daily/end", dayEnd(1, {buy(5, 3)}), ann);
  ASSERT_EQ(first.status, 200) << first.body;
  league_.reset();
  store_ = open();
  league_ = std::make_unique<League>(
      *store_, [] { return kToday; }, RateLimit{1000, 2000});
  EXPECT_EQ(ask("POST", "/api/daily/end", dayEnd(1, {buy(5, 3)}), ann).body, first.body);
  EXPECT_EQ(ask("GET", "/api/daily", "", ann).body, first.body);
  EXPECT_EQ(ask("POST", "/api/daily/end", dayEnd(2), ann).status, 200);
}

// Two requests ending the same day at once: one day end is kept, and both
// get its answer when they sent the same trades.
TEST_P(LeagueTest, TheSameDayEndedTwiceAtOnceIsKeptOnce) {
  const std::string ann = registered("ann");
  started(ann);
  Response answers[2];
  {
    std::jthread a(
        [&] { answers[0] = ask("POST", "/api/daily/end", dayEnd(1, {buy(4, 2)}), ann); });
    std::jthread b(
        [&] { answers[1] = ask("POST", "/api/daily/end", dayEnd(1, {buy(4, 2)}), ann); });
  }
  EXPECT_EQ(answers[0].status, 200) << answers[0].body;
  EXPECT_EQ(answers[0].body, answers[1].body);
  const Json state = Json::parse(ask("GET", "/api/daily", "", ann).body);
  EXPECT_EQ(state["day"], 2);
  EXPECT_EQ(state["companies"][3]["held"], 2) << "the purchase made once";
}

// A daily played to its end is finished and tabled; a day past its end is
// refused; the players still playing are tabled with their day.
TEST_P(LeagueTest, ADailyPlayedToItsEndIsTabled) {
  const std::string ann = registered("ann"), bob = registered("<b>&\"bob");
  started(ann);
  started(bob);
  Json last;
  for (int day = 1; day <= kLeagueDays; ++day) {
    const Response ended =
        ask("POST", "/api/daily/end",
            dayEnd(day, day == 1 ? std::vector<Json>{buy(7, 20)} : std::vector<Json>{}), ann);
    ASSERT_EQ(ended.status, 200) << ended.body;
    last = Json::parse(ended.body);
  }
  EXPECT_EQ(last["finished"], true);
  EXPECT_EQ(last["day"], kLeagueDays + 1);
  EXPECT_EQ(ask("POST", "/api/daily/end", dayEnd(kLeagueDays + 1), ann).status, 409);
  ASSERT_EQ(ask("POST", "/api/daily/end", dayEnd(1), bob).status, 200);
  const Json table = Json::parse(ask("GET", "/api/table").body);
  EXPECT_EQ(table["date"], kTodayText);
  ASSERT_EQ(table["finished"].size(), 1u);
  EXPECT_EQ(table["finished"][0]["name"], "ann");
  EXPECT_EQ(table["finished"][0]["netWorth"], last["netWorth"]);
  ASSERT_EQ(table["playing"].size(), 1u);
  EXPECT_EQ(table["playing"][0]["day"], 2);
  EXPECT_EQ(Json::parse(ask("GET", "/api/table", "", "", "2026-12-13").body)["finished"].size(),
            0u);

  const Response page = ask("GET", "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("&lt;b&gt;&amp;&quot;bob"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("<b>&"), std::string::npos) << "a name is never markup";
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_EQ(ask("GET", "/2026-12-14").body, page.body);
  EXPECT_EQ(ask("GET", "/nothing").status, 404);
}

INSTANTIATE_TEST_SUITE_P(Stores, LeagueTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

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
}

// A run is played on the key's market: its prices after a day are the
// opening prices moved by the keyed rolls.
TEST(LeagueMarketTest, ARunIsPlayedOnTheKeysMarket) {
  TempDir dir;
  const std::unique_ptr<Store> store = openSqliteStore((dir.path() / "league.db").string());
  League league(
      *store, [] { return kToday; }, RateLimit{1000, 2000});
  const auto ask = [&](const std::string& path, const std::string& body, const std::string& token) {
    return league.handle({"POST", path, "", token.empty() ? "" : "Bearer " + token, body, "::1"});
  };
  const Response made = ask("/api/players", R"({"name":"ann"})", "");
  const std::string token = Json::parse(made.body)["token"];
  ASSERT_EQ(ask("/api/daily", "", token).status, 201);
  const Response ended =
      ask("/api/daily/end",
          Json{{"date", kTodayText}, {"day", 1}, {"trades", Json::array()}}.dump(), token);
  ASSERT_EQ(ended.status, 200) << ended.body;
  const Json state = Json::parse(ended.body);
  const KeyedDraws draws(store->marketKey(), kTodayText, kLeagueDays);
  std::ostringstream sink;
  Game opening(sink, Rules::freePlay());
  for (int slot = 0; slot < Max; ++slot) {
    const Stock& stock = *opening.stocks[slot];
    const double move = stock.moveIfRolled(draws.draw(1, slot, Stream::kRoll));
    EXPECT_DOUBLE_EQ(state["companies"][slot]["move"].get<double>(), move) << slot;
  }
}

// More requests than a token's rate are refused, and another token is not.
TEST(LeagueLimitTest, RequestsFasterThanTheRateAreRefused) {
  TempDir dir;
  const std::unique_ptr<Store> store = openSqliteStore((dir.path() / "league.db").string());
  League league(
      *store, [] { return kToday; }, RateLimit{1, 2});
  const auto ask = [&](const std::string& token, const std::string& client = "10.0.0.1") {
    return league.handle(
        {"GET", "/api/table", "", token.empty() ? "" : "Bearer " + token, "", client});
  };
  EXPECT_EQ(ask("").status, 200);
  EXPECT_EQ(ask("").status, 200);
  const Response refused = ask("");
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.body.find("too many requests"), std::string::npos);
  EXPECT_EQ(ask("", "10.0.0.2").status, 200) << "another address";
  EXPECT_EQ(ask("sometoken").status, 200) << "a token";
}

// A database made by a newer server is not read as if it were this one's.
TEST(LeagueStoreTest, ADatabaseOfAnotherSchemaVersionIsRefused) {
  TempDir dir;
  const std::string file = (dir.path() / "league.db").string();
  openSqliteStore(file).reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value = '2' WHERE name = 'schema'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  try {
    openSqliteStore(file);
    ADD_FAILURE() << "opened";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("schema is version 2"), std::string::npos)
        << error.what();
  }
}

TEST(LeagueNameTest, NamesArePrintableTextOfOneToTwentyCharacters) {
  const struct {
    std::string name;
    bool allowed;
  } cases[] = {
      {"ann", true},
      {"Zoë Ångström", true},
      {"株式会社", true},
      {std::string(20, 'x'), true},
      {"ééééééééééééééééééé€", true},  // 20 characters, 41 bytes
      {std::string(21, 'x'), false},
      {"", false},
      {" ", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"a\xc2\x85", false},  // C1 next line
      {"a\xe2\x80\x8b"
       "b",
       false},  // zero width space
      {"\xef\xbb\xbf"
       "ann",
       false},                   // byte-order mark
      {"a\xff", false},          // not UTF-8
      {"a\xc0\xaf", false},      // an overlong slash
      {"a\xed\xa0\x80", false},  // a surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(nameProblem(c.name).empty(), c.allowed) << c.name << ": " << nameProblem(c.name);
  EXPECT_EQ(nameKey("AnN Ë"), "ann Ë");
}

}  // namespace
}  // namespace tradevane::league
