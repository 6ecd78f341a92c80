// The league's messages: what the server writes reads back the same, and
// whatever else comes is refused whole.

#include "wire/Wire.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "league/Market.h"

namespace tradevane::wire {
namespace {

using Json = nlohmann::json;

// A good day that the tests below copy and spoil one field at a time, so each value has to pass
// every check of the reader by itself. It is day 3 of 30, which sets the limit on the letters'
// calls.
Day aDay() {
  Day day{"2026-12-14",
          3,
          30,
          *parseTime("2026-12-14T01:36:00Z"),
          *parseTime("2026-12-14T02:24:00Z"),
          {}};
  // Odd companies rise by 2 and even ones fall by 7, so moves of both signs are covered. Company 5
  // alone carries a tip, from letter 3, written "D"; the other 22 have no "letter" field at all.
  for (int company = 1; company <= Max; ++company)
    day.companies.push_back({company, "Company " + std::to_string(company), "Bank", 100.5 * company,
                             company % 2 ? 2.0 : -7.0, company == 5 ? Tip{Call::kRise, 3} : Tip{}});
  // Day 3 has two days before it, so a letter may have at most 2 * 23 = 46 calls. The third record
  // sits exactly on that limit, and the others leave room to go one past it.
  day.letters = {{{44, 40}, {40, 2}, {46, 25}, {8, 7}}};
  return day;
}

// A day with its letters' records day by day: two days before day 3, which
// add up to the whole records.
Day aDayByDay() {
  Day day = aDay();
  day.byDay = {{{{4, 4}, {4, 3}, {5, 2}, {3, 0}}}, {{{4, 3}, {3, 3}, {4, 1}, {3, 1}}}};
  day.letters = {{{8, 7}, {7, 6}, {9, 3}, {6, 1}}};
  return day;
}

// The same day where each industry has its own deal: the records of each
// industry's companies apart, which add up to the records above, day by day
// and in all.
Day aDayByIndustry() {
  Day day = aDayByDay();
  day.byIndustry = true;
  day.industryByDay = {
      {{{{{2, 2}, {1, 1}, {0, 0}, {1, 0}}}, {{{2, 2}, {3, 2}, {5, 2}, {2, 0}}}, {}, {}}},
      {{{{{4, 3}, {0, 0}, {0, 0}, {0, 0}}},
        {},
        {{{0, 0}, {3, 3}, {4, 1}, {0, 0}}},
        {{{0, 0}, {0, 0}, {0, 0}, {3, 1}}}}}};
  day.industryLetters = industryRecords(day.industryByDay);
  return day;
}

Run aRun() {
  Run run{"2026-12-14",
          2,
          3,
          30,
          false,
          *parseTime("2026-12-14T01:40:07Z"),
          *parseTime("2026-12-14T02:24:00Z"),
          99000.25,
          100012.5,
          {},
          {},
          "",
          -1};
  run.held[4] = 10;
  run.available.fill(1000);
  return run;
}

TEST(WireTest, WhatIsWrittenReadsBackTheSame) {
  const Trade trade{"2026-12-14", 3, 23, false, 1'000'000'000'000'000};
  EXPECT_EQ(read<Trade>(write(trade)), trade);
  EXPECT_EQ(read<Day>(write(aDay())), aDay());
  EXPECT_EQ(read<Day>(write(aDayByDay())), aDayByDay());
  EXPECT_EQ(read<Day>(write(aDayByIndustry())), aDayByIndustry());
  EXPECT_EQ(Json::parse(write(aDayByDay())).count("industries"), 0U)
      << "no industries where they share one deal";
  EXPECT_EQ(Json::parse(write(aDay())).count("byDay"), 0U) << "none to send, none written";
  EXPECT_EQ(read<wire::Run>(write(aRun())), aRun());
  wire::Run over = aRun();
  over.finished = !over.finished;
  EXPECT_EQ(read<wire::Run>(write(over)), over);
  const Table table{"2026-12-14",
                    31,
                    30,
                    true,
                    *parseTime("2026-12-15T00:00:00Z"),
                    {{"ann", 123456.78, 1, {100000, 123456.78}, 0.943, 1, 50},
                     {"株式会社", 99999.5, 30, {}, std::nullopt, 2, 0}}};
  EXPECT_EQ(read<Table>(write(table)), table);
  const Registration registration{"ann", std::string(64, 'a')};
  EXPECT_EQ(read<Registration>(write(registration)), registration);
  const MadeRound made{"k7q2mxhw9dfr3tbp", *parseTime("2026-12-14T01:42:00Z"), 120, 30};
  EXPECT_EQ(read<MadeRound>(write(made)), made);
  // A line of a server before places and judgements: none of them, never 0%
  // or first.
  const std::optional<Standing> older =
      read<Standing>(R"({"name":"ann","netWorth":100000.5,"joined":2})");
  ASSERT_TRUE(older);
  EXPECT_EQ(*older, (Standing{"ann", 100000.5, 2, {}, std::nullopt, 0, 0}));
  const Trade inRound{"k7q2mxhw9dfr3tbp", 2, 5, false, 3};
  EXPECT_EQ(read<Trade>(write(inRound)), inRound) << "a round's code names it as a date does";
  EXPECT_EQ(write(ErrorAnswer{"no"}), R"({"error":"no"})");
}

TEST(WireTest, TimesAreUtcToTheSecond) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2026-12-14T00:48:00Z", true},
      {"2000-01-01T23:59:59Z", true},
      {"2026-12-14T24:00:00Z", false},
      {"2026-12-14T00:60:00Z", false},
      {"2026-02-30T00:00:00Z", false},
      {"2026-12-14T00:48:00", false},
      {"2026-12-14 00:48:00Z", false},
      {"2026-12-14T00:48:00+01:00", false},
      {"2026-12-14T0a:48:00Z", false},
      {"2026-12-14T/9:48:00Z", false},  // '/' is just below '0'
      {"2026-12-14T00:00:60Z", false},
      {"", false},
      // What the game's clock holds, with room to spare.
      {"2000-01-01T00:00:00Z", true},
      {"1999-12-31T23:59:59Z", false},
      {"2199-12-31T23:59:59Z", true},
      {"2200-01-01T00:00:00Z", false},
      {"2262-04-12T00:00:00Z", false},
      {"9999-12-31T23:59:59Z", false},
  };
  for (const auto& c : cases) {
    const std::optional<Time> time = parseTime(c.text);
    EXPECT_EQ(time.has_value(), c.valid) << c.text;
    if (time) {
      EXPECT_EQ(timeText(*time), c.text);
    }
  }
}

// A message with one field changed from a good one: refused whole.
TEST(WireTest, AnythingElseIsRefused) {
  const Json run = Json(aRun());
  const struct {
    const char* what;
    const char* field;
    Json value;
  } runs[] = {
      {"a date with an escape", "date", "\x1b[31m2026-12-14"},
      {"a date that is no date", "date", "2026-13-01"},
      {"a code of 15 letters", "date", "k7q2mxhw9dfr3tb"},
      {"a code of 17 letters", "date", "k7q2mxhw9dfr3tbpp"},
      {"a code in capitals", "date", "K7Q2MXHW9DFR3TBP"},
      {"a code with a letter no code has", "date", "k7q2mxhw9dfr3tbl"},
      {"a day past the round", "day", 32},
      {"a day of 0", "day", 0},
      {"a day that is text", "day", "3"},
      {"cash that is not finite", "cash", "Infinity"},
      {"cash below zero", "cash", -1},
      {"a time in another form", "closes", "tomorrow"},
      {"holdings of 22 companies", "held", Json(std::vector<double>(22, 0.0))},
      {"a holding below zero", "held", Json(std::vector<double>(23, -1.0))},
      {"finished as text", "finished", "yes"},
  };
  for (const auto& c : runs) {
    Json changed = run;
    changed[c.field] = c.value;
    EXPECT_FALSE(read<wire::Run>(changed.dump())) << c.what;
  }
  Json missing = run;
  missing.erase("cash");
  EXPECT_FALSE(read<wire::Run>(missing.dump()));
  EXPECT_FALSE(read<wire::Run>("[]"));
  EXPECT_FALSE(read<wire::Run>("{"));

  Json day = Json(aDay());
  day["companies"][3]["company"] = 5;
  EXPECT_FALSE(read<Day>(day.dump())) << "companies out of order";
  day = Json(aDay());
  day["companies"][0]["tip"] = "up";
  EXPECT_FALSE(read<Day>(day.dump()));
  day = Json(aDay());
  day["companies"].erase(22);
  EXPECT_FALSE(read<Day>(day.dump()));
  // The news: a tip names its letter, and no letter has more calls than the
  // days before held or more right than its calls.
  const struct {
    const char* what;
    std::function<void(Json&)> change;
  } news[] = {
      {"a tip without its letter", [](Json& d) { d["companies"][4].erase("letter"); }},
      {"a letter past D", [](Json& d) { d["companies"][4]["letter"] = "E"; }},
      {"a letter in lower case", [](Json& d) { d["companies"][4]["letter"] = "d"; }},
      {"three letters", [](Json& d) { d["letters"].erase(3); }},
      {"letters out of order", [](Json& d) { std::swap(d["letters"][0], d["letters"][1]); }},
      {"more right than calls", [](Json& d) { d["letters"][0]["right"] = 45; }},
      {"more calls than two days held", [](Json& d) { d["letters"][0]["calls"] = 47; }},
      {"calls below zero", [](Json& d) { d["letters"][1]["calls"] = -1; }},
      {"no letters", [](Json& d) { d.erase("letters"); }},
  };
  for (const auto& c : news) {
    day = Json(aDay());
    c.change(day);
    EXPECT_FALSE(read<Day>(day.dump())) << c.what;
  }
  day = Json(aDay());
  day["letters"][0]["calls"] = 46;
  EXPECT_TRUE(read<Day>(day.dump())) << "two days of 23 tips each";
  // The records day by day: one for each day before (the last 30 at most),
  // four each, no day tipping more companies than there are, and adding up
  // to the whole records (no more than them when only the last days come).
  const struct {
    const char* what;
    std::function<void(Json&)> change;
  } byDay[] = {
      {"a day missing", [](Json& d) { d["byDay"].erase(1); }},
      {"a day too many", [](Json& d) { d["byDay"].push_back(d["byDay"][0]); }},
      {"three letters a day", [](Json& d) { d["byDay"][0].erase(3); }},
      {"a record that is a number", [](Json& d) { d["byDay"][0][0] = 4; }},
      {"not a list", [](Json& d) { d["byDay"] = Json::object(); }},
      {"more right than calls", [](Json& d) { d["byDay"][1][2]["right"] = 5; }},
      {"a letter tipping more than 23",
       [](Json& d) {
         d["byDay"][0][0] = {{"calls", 24}, {"right", 0}};
         d["letters"][0]["calls"] = 28;
       }},
      {"a day tipping more than 23",
       [](Json& d) {
         d["byDay"][0][0] = {{"calls", 12}, {"right", 4}};
         d["letters"][0] = {{"letter", "A"}, {"calls", 16}, {"right", 7}};
       }},
      {"not adding up", [](Json& d) { d["byDay"][0][3]["right"] = 1; }},
      {"fewer tips than the whole records", [](Json& d) { d["letters"][0]["calls"] = 9; }},
  };
  for (const auto& c : byDay) {
    day = Json(aDayByDay());
    c.change(day);
    EXPECT_FALSE(read<Day>(day.dump())) << c.what;
  }
  // The industries' records must make the records over every industry, day
  // by day and in all.
  const struct {
    const char* what;
    void (*change)(Json&);
  } industries[] = {
      {"not an object", [](Json& d) { d["industries"] = Json::array(); }},
      {"three industries", [](Json& d) { d["industries"]["letters"].erase(3); }},
      {"not adding up in all", [](Json& d) { d["industries"]["letters"][2][1]["right"] = 2; }},
      {"not adding up on a day",
       [](Json& d) {
         d["industries"]["byDay"][1][2][1]["right"] = 2;
         d["industries"]["byDay"][1][0][1]["right"] = 0;
       }},
      {"a day too few", [](Json& d) { d["industries"]["byDay"].erase(1); }},
      {"no byDay beside byDay", [](Json& d) { d["industries"].erase("byDay"); }},
      {"no letters", [](Json& d) { d["industries"].erase("letters"); }},
  };
  for (const auto& c : industries) {
    day = Json::parse(write(aDayByIndustry()));
    ASSERT_TRUE(read<Day>(day.dump()));
    c.change(day);
    EXPECT_FALSE(read<Day>(day.dump())) << c.what;
  }
  // Day 40 of 40: the last 30 days, within the whole records.
  Day late = aDayByDay();
  late.day = late.days = 40;
  late.byDay.assign(30, late.byDay[0]);
  late.letters = {{{150, 140}, {140, 100}, {170, 80}, {100, 10}}};
  EXPECT_EQ(read<Day>(write(late)), late);
  late.byDay.pop_back();
  EXPECT_FALSE(read<Day>(write(late))) << "29 of the last 30";
  late.byDay.assign(30, aDayByDay().byDay[0]);
  late.letters[3].calls = 80;
  EXPECT_FALSE(read<Day>(write(late))) << "more tips of D in 30 days than in all 39";
  late.letters[3].calls = 100;
  late.letters[0].right = 100;
  EXPECT_FALSE(read<Day>(write(late))) << "more of A right in 30 days than in all 39";
  late.letters[0].right = 140;
  late.letters[3] = {100, 20};
  EXPECT_FALSE(read<Day>(write(late))) << "more of D wrong in 30 days than in all 39";

  const struct {
    const char* what;
    std::string token;
  } tokens[] = {
      {"a line break", std::string(32, 'a') + "\r\nX-Evil: 1" + std::string(20, 'a')},
      {"upper case", std::string(64, 'A')},
      {"63 digits", std::string(63, 'a')},
      {"65 digits", std::string(65, 'a')},
  };
  for (const auto& c : tokens) {
    EXPECT_FALSE(isToken(c.token)) << c.what;
    EXPECT_FALSE(read<Registration>(Json{{"name", "ann"}, {"token", c.token}}.dump())) << c.what;
  }

  const Json made =
      Json(MadeRound{"k7q2mxhw9dfr3tbp", *parseTime("2026-12-14T01:42:00Z"), 120, 30});
  const struct {
    const char* what;
    const char* field;
    Json value;
  } rounds[] = {
      {"a code that is a date", "code", "2026-12-14"},
      {"a code of 15 letters", "code", "k7q2mxhw9dfr3tb"},
      {"a code with a zero", "code", "k7q2mxhw9dfr3tb0"},
      {"an opening in another form", "opens", "01:42"},
      {"days of no length", "dayLength", 0},
      {"no days", "days", 0},
      {"days past the longest challenge", "days", kLongestChallenge + 1},
  };
  for (const auto& c : rounds) {
    Json changed = made;
    changed[c.field] = c.value;
    EXPECT_FALSE(read<MadeRound>(changed.dump())) << c.what;
  }

  Json trade = Json(Trade{"2026-12-14", 1, 1, true, 1});
  trade["price"] = 1;
  EXPECT_FALSE(read<Trade>(trade.dump())) << "a trade takes no field but its own";
  const Json standings =
      Json{{"date", "2026-12-14"},
           {"day", 1},
           {"days", 30},
           {"final", false},
           {"closes", "2026-12-14T00:48:00Z"},
           {"standings", Json(std::vector<Standing>(1001, {"a", 1, 1, {}, std::nullopt, 0, 0}))}};
  EXPECT_FALSE(read<Table>(standings.dump())) << "a table of more than 1000 lines";
  // A company's industry of 200 bytes is the longest it may have.
  for (const std::size_t length : {std::size_t{200}, std::size_t{201}}) {
    Day day = aDay();
    day.companies[0].industry = std::string(length, 'i');
    EXPECT_EQ(read<Day>(write(day)).has_value(), length == 200) << length;
  }
  // A name of 200 bytes is the longest a standing may have.
  for (const std::size_t length : {std::size_t{200}, std::size_t{201}}) {
    Json named = standings;
    named["standings"] =
        Json(std::vector<Standing>(1, {std::string(length, 'n'), 1, 1, {}, std::nullopt, 0, 0}));
    EXPECT_EQ(read<Table>(named.dump()).has_value(), length == 200) << length;
  }
}

}  // namespace
}  // namespace tradevane::wire

namespace tradevane::wire {
namespace {

// The examples of the league's manual page, by the message each shows: the
// lines between ".EX" and ".EE" after a ".\" wire: NAME" comment, joined, with
// the page's escapes undone.
std::vector<std::pair<std::string, std::string>> manualExamples() {
  // The build must define TRADEVANE_SOURCE_DIR as a string literal, as it is joined to the path
  // here. If the page can't be opened the result is empty, and the test's last comparison fails.
  std::ifstream page(TRADEVANE_SOURCE_DIR "/doc/tradevane-league.6");
  std::vector<std::pair<std::string, std::string>> examples;
  std::string line, name;
  bool inside = false;
  while (std::getline(page, line)) {
    if (line.starts_with(".\\\" wire: ")) {
      // The prefix is 10 characters long, so a comment ending in "wire: Trade" leaves "Trade".
      name = line.substr(10);
    } else if (line == ".EX" && !name.empty()) {
      inside = true;
      examples.emplace_back(name, "");
    } else if (line == ".EE") {
      inside = false;
      // Forgetting the name makes a later ".EX" without its own comment pass unread, rather than
      // count as another example of this message.
      name.clear();
    } else if (inside) {
      // Lines are joined with nothing between them, so a message may be wrapped on the page.
      // "2026\-12\-14" becomes "2026-12-14": each escape adds one character, and the extra step
      // skips its second half.
      for (std::size_t at = 0; at < line.size(); ++at) {
        if (line.compare(at, 2, "\\-") == 0) {
          examples.back().second += '-';
          ++at;
        } else if (line.compare(at, 2, "\\e") == 0) {
          examples.back().second += '\\';
          ++at;
        } else {
          examples.back().second += line[at];
        }
      }
    }
  }
  return examples;
}

// The comparison is byte for byte, so the page must follow nlohmann's output: keys in alphabetical
// order and no spaces. The function returns void because ASSERT_TRUE requires it.
template <typename Message>
void expectWrittenAsShown(const std::string& shown) {
  // The variable is already in scope in its own initializer and hides the function, hence
  // wire::read.
  const std::optional<Message> read = wire::read<Message>(shown);
  ASSERT_TRUE(read) << shown;
  EXPECT_EQ(write(*read), shown) << "the page shows it as the league writes it";
}

// A run's past, a table's lines and a season: read back as written, and
// refused past each edge of their forms.
TEST(WireTest, APastATablesLinesAndASeasonAreReadStrictly) {
  std::array<double, Max> prices{};
  prices.fill(10);
  const Past past{"2026-12-14",
                  2,
                  4,
                  30,
                  {prices, prices, prices},
                  {{"2026-12-14", 2, 5, true, 10}, {"2026-12-14", 4, 5, false, 4}}};
  EXPECT_EQ(read<Past>(write(past)), past);
  const struct {
    const char* what;
    std::function<void(Json&)> change;
  } pasts[] = {
      {"a day's prices too many", [](Json& p) { p["prices"].push_back(p["prices"][0]); }},
      {"a day's prices too few", [](Json& p) { p["prices"].erase(0); }},
      {"prices that are no list", [](Json& p) { p["prices"] = Json::object(); }},
      {"22 prices a day", [](Json& p) { p["prices"][1].erase(0); }},
      {"a trade of another date", [](Json& p) { p["trades"][0]["date"] = "2026-12-15"; }},
      {"a trade before the day joined", [](Json& p) { p["trades"][0]["day"] = 1; }},
      {"a trade after the day open", [](Json& p) { p["trades"][1]["day"] = 5; }},
      {"joined after the day open", [](Json& p) { p["joined"] = 5; }},
      {"trades that are no list", [](Json& p) { p["trades"] = 1; }},
  };
  for (const auto& c : pasts) {
    Json changed = Json(past);
    c.change(changed);
    EXPECT_FALSE(read<Past>(changed.dump())) << c.what;
  }
  Json over = Json(past);
  over["day"] = 31;
  over["prices"] = Json(std::vector<std::array<double, Max>>(30, prices));
  EXPECT_TRUE(read<Past>(over.dump())) << "a round over: its end's prices too";

  const Standing line{"ann", 100000, 1, {100000, 100100}, 0.25, 2, 50};
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    bool taken;
  } lines[] = {
      {"as written", [](Json&) {}, true},
      {"a judgement of exactly 1", [](Json& l) { l["judgement"] = 1; }, true},
      {"a judgement below zero", [](Json& l) { l["judgement"] = -3.5; }, true},
      {"a judgement over 1", [](Json& l) { l["judgement"] = 1.5; }, false},
      {"a judgement as text", [](Json& l) { l["judgement"] = "94%"; }, false},
      {"a place of 0", [](Json& l) { l["place"] = 0; }, false},
      {"better than 101%", [](Json& l) { l["betterThan"] = 101; }, false},
      {"a place without betterThan", [](Json& l) { l.erase("betterThan"); }, false},
      {"a day's worth below zero", [](Json& l) { l["byDay"][0] = -1; }, false},
      {"days as text", [](Json& l) { l["byDay"] = "many"; }, false},
      {"a worth for every day of the longest round and its end",
       [](Json& l) { l["byDay"] = Json(std::vector<double>(kLongestChallenge + 1, 1.0)); }, true},
      {"a worth more",
       [](Json& l) { l["byDay"] = Json(std::vector<double>(kLongestChallenge + 2, 1.0)); }, false},
  };
  for (const auto& c : lines) {
    Json changed = Json(line);
    c.change(changed);
    EXPECT_EQ(read<Standing>(changed.dump()).has_value(), c.taken) << c.what;
  }
  Json older = Json(line);
  for (const char* field : {"byDay", "judgement", "place", "betterThan"}) older.erase(field);
  const std::optional<Standing> before = read<Standing>(older.dump());
  ASSERT_TRUE(before) << "a line of a server before judgements";
  EXPECT_FALSE(before->judgement) << "never a judgement of zero";
  EXPECT_EQ(before->place, 0);

  const Season season{"2026-12-14", 30, 10, {{"ann", 0.5, 12, 1}, {"bob", -0.25, 10, 2}}};
  EXPECT_EQ(read<Season>(write(season)), season);
  EXPECT_TRUE(read<Season>(write(Season{"", 0, 10, {}}))) << "a league with no round finished";
  const struct {
    const char* what;
    std::function<void(Json&)> change;
  } seasons[] = {
      {"through no date", [](Json& j) { j["through"] = "yesterday"; }},
      {"a least of 0", [](Json& j) { j["least"] = 0; }},
      {"a line of no rounds", [](Json& j) { j["standings"][0]["rounds"] = 0; }},
      {"a line's place of 0", [](Json& j) { j["standings"][0]["place"] = 0; }},
      {"a mean over 1", [](Json& j) { j["standings"][0]["judgement"] = 1.01; }},
      {"lines past the most",
       [](Json& j) {
         j["standings"] = Json(std::vector<SeasonLine>(kMostStandings + 1, {"a", 0, 1, 1}));
       }},
  };
  for (const auto& c : seasons) {
    Json changed = Json(season);
    c.change(changed);
    EXPECT_FALSE(read<Season>(changed.dump())) << c.what;
  }
}

TEST(WireTest, TheManualPagesExamplesAreTheLeaguesMessages) {
  const auto examples = manualExamples();
  std::set<std::string> shown;
  for (const auto& [name, text] : examples) {
    shown.insert(name);
    if (name == "Trade") {
      expectWrittenAsShown<Trade>(text);
    } else if (name == "Day") {
      expectWrittenAsShown<Day>(text);
      // The day is day 3 of the market drawn under the key pinned in the
      // league's tests.
      const league::Market market(
          "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "2026-12-14", 30);
      EXPECT_EQ(read<Day>(text)->companies, market.on(3));
      EXPECT_EQ(read<Day>(text)->letters, market.rules().records(3));
      EXPECT_EQ(read<Day>(text)->byDay, market.rules().history(3));
    } else if (name == "Run") {
      expectWrittenAsShown<wire::Run>(text);
    } else if (name == "Table") {
      expectWrittenAsShown<Table>(text);
    } else if (name == "Registration") {
      expectWrittenAsShown<Registration>(text);
    } else if (name == "ErrorAnswer") {
      expectWrittenAsShown<ErrorAnswer>(text);
    } else if (name == "MadeRound") {
      expectWrittenAsShown<MadeRound>(text);
    } else {
      ADD_FAILURE() << "an example of no message: " << name;
    }
  }
  EXPECT_EQ(shown, (std::set<std::string>{"Trade", "Day", "Run", "Table", "Registration",
                                          "ErrorAnswer", "MadeRound"}));
}

}  // namespace
}  // namespace tradevane::wire
