#ifndef TRADEVANE_WIRE_WIRE_H_
#define TRADEVANE_WIRE_WIRE_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/OpeningMarket.h"
#include "game/Rules.h"

// The league's messages as JSON, written once for the server that sends them
// and the game that reads them. Reading (from_json) is strict: a missing
// field, a field of the wrong type, a number out of its range or a text out of
// its form throws nlohmann::json::exception, so that whatever reads a message
// from the network gets a checked value or nothing.
namespace tradevane::wire {

// The most shares one trade names, and the most lines a table sends.
inline constexpr std::int64_t kMostWholeShares = 1'000'000'000'000'000;
inline constexpr std::size_t kMostStandings = 1000;
// The most trades a run makes in a day (more than a person makes), and in a
// round of the longest.
inline constexpr int kMostTradesADay = 200;
inline constexpr std::int64_t kMostPastTrades = std::int64_t{kMostTradesADay} * kLongestChallenge;

// A moment, to the second, as the league writes it: "2026-12-14T00:48:00Z".
using Time = std::chrono::sys_seconds;
std::string timeText(Time time);
std::optional<Time> parseTime(std::string_view text);
// The latest time a message may carry (the earliest is the first daily's
// start, in 2000): the game's clock counts nanoseconds from 1970 in 64 bits,
// which run out in 2262, and this leaves it room for the differences it works
// out between two times.
inline constexpr Time kLatestTime =
    std::chrono::sys_days(std::chrono::year(2200) / 1 / 1) - std::chrono::seconds(1);

// One trade asked for: `shares` of `company` (1 to 23), bought or sold, on
// `day` of the round `date` names.
struct Trade {
  std::string date;  // the round's name: YYYY-MM-DD, or a private round's code
  int day = 1;
  int company = 1;
  bool buying = true;
  std::int64_t shares = 1;

  bool operator==(const Trade&) const = default;
};

// One company on a day of a round, the same for every player.
struct Company {
  int company = 1;  // 1 to 23
  std::string name, industry;
  double price = 0;
  double move = 0;  // the last day's end, in percent
  Tip tip;          // "tip" and, when tipped, its "letter" (A to D)

  bool operator==(const Company&) const = default;
};

// The most days of records a day's document holds day by day.
inline constexpr int kDaysOfRecords = 30;

// The public part of a day of a round: its prices, their last moves and the
// news for its end, the same for everyone and never changed once the day
// opens. Day days + 1 is the round's end: its final prices and no news.
struct Day {
  std::string date;
  int day = 1;
  int days = 30;
  Time opens{}, closes{};
  std::vector<Company> companies;  // all 23, in order
  // "letters": each newsletter's record over the days before this one, A
  // first: {"letter": "A", "calls": 9, "right": 7}.
  LetterRecords letters{};
  // "byDay": each letter's record on each of the last kDaysOfRecords days
  // before this one (all of them before day kDaysOfRecords + 1), the oldest
  // first, each a list of four records, A first: {"calls": 4, "right": 3}.
  // Empty from a server that does not send it.
  std::vector<LetterRecords> byDay = {};
  // "industries", where each industry has its own deal: {"letters": [...],
  // "byDay": [...]}, the same records for each industry's companies apart:
  // "letters" a list of four industries (in the market's order), each a
  // list of four records, A first, {"calls": 9, "right": 7}; "byDay" one such
  // list for each day of "byDay". Together they make the records above.
  bool byIndustry = false;
  IndustryRecords industryLetters{};
  std::vector<IndustryRecords> industryByDay = {};

  bool operator==(const Day&) const = default;
};

// A player's run of a round, as it stands.
struct Run {
  std::string date;
  int joined = 1;  // the day the player joined on
  int day = 1;     // the day open now; days + 1 once the round is over
  int days = 30;
  bool finished = false;  // the round is over
  Time now{};             // the server's clock when it answered
  Time closes{};          // when the open day closes
  double cash = 0;
  double netWorth = 0;  // at the open day's prices
  std::array<double, Max> held{};
  std::array<double, Max> available{};
  std::string name;  // the player's; empty from a server that did not say
  // How many trades the run has made in all; -1 from a server that did not
  // say. The answer to a trade counts it.
  std::int64_t trades = -1;

  bool operator==(const Run&) const = default;
};

// What a player's run has done so far: each day's prices from the day it
// joined on to the day open (or the round's end), and every trade it made,
// in the order it made them.
struct Past {
  std::string date;
  int joined = 1;
  int day = 1;
  int days = 30;
  std::vector<std::array<double, Max>> prices;  // day `joined` first, `day` last
  std::vector<Trade> trades;                    // each of this date, on a day joined to day

  bool operator==(const Past&) const = default;
};

// A line of a round's table.
struct Standing {
  std::string name;
  double netWorth = 0;
  int joined = 1;
  // The net worth at each day's prices from the day joined to the table's
  // day; empty from a server that did not say.
  std::vector<double> byDay;
  // The share of the best expected move known each day that the holdings
  // took over the days closed (1: always the best; see game/Judgement.h);
  // none before any day closed with something to take, or from a server
  // that did not say.
  std::optional<double> judgement;
  // The line's place, shared by judgements equal to a tenth of a per cent
  // (0: not said), and the per cent of the field whose judgement is lower.
  int place = 0;
  int betterThan = 0;

  bool operator==(const Standing&) const = default;
};

// A round's table: net worth at the prices of `day` (the day open, or
// days + 1 once final), ranked by judgement, best first (by net worth, when
// `byJudgement` is false: a table kept before judgements were).
struct Table {
  std::string date;
  int day = 1;
  int days = 30;
  bool final = false;
  Time closes{};  // the next close; the round's end once final
  std::vector<Standing> standings;
  bool byJudgement = true;

  bool operator==(const Table&) const = default;
};

// A line of a season's table: a player's mean judgement over the rounds of
// the season it played, and how many.
struct SeasonLine {
  std::string name;
  double judgement = 0;
  int rounds = 0;
  int place = 1;  // shared by means equal to a tenth of a per cent

  bool operator==(const SeasonLine&) const = default;
};

// A season: the last `dates` finished rounds up to `through` (none: a
// league with none), and the players who played at least `least` of them,
// best first.
struct Season {
  std::string through;
  int dates = 0;
  int least = 10;
  std::vector<SeasonLine> standings;

  bool operator==(const Season&) const = default;
};

// A refusal's body: {"error": "..."}.
struct ErrorAnswer {
  std::string error;

  bool operator==(const ErrorAnswer&) const = default;
};

// The refusal of a join while no round is open: the refusal's words, and
// the next round's date and opening.
struct RoundNotOpen {
  std::string error;
  std::string date;
  Time opens{};

  bool operator==(const RoundNotOpen&) const = default;
};

// A registration's answer.
struct Registration {
  std::string name;
  std::string token;  // 64 hexadecimal digits

  bool operator==(const Registration&) const = default;
};

// The form of a player's token: 64 lower-case hexadecimal digits.
bool isToken(std::string_view text);

// A private round's code, the invite its maker passes on: 16 of the 32
// letters and digits below (80 bits drawn at random), which no date reads
// as. A round's name, in every message's "date", is the date of a public
// round (YYYY-MM-DD) or a private round's code.
inline constexpr std::size_t kRoundCodeLength = 16;
inline constexpr std::string_view kRoundCodeLetters = "abcdefghijkmnpqrstuvwxyz23456789";
bool isRoundCode(std::string_view text);
bool isRoundName(std::string_view text);

// A private round just made: its code, when its first day opens, and its
// days' length and count.
struct MadeRound {
  std::string code;
  Time opens{};
  int dayLength = 120;  // in seconds
  int days = 30;

  bool operator==(const MadeRound&) const = default;
};

void to_json(nlohmann::json& json, const Trade& trade);
void from_json(const nlohmann::json& json, Trade& trade);
void to_json(nlohmann::json& json, const Company& company);
void from_json(const nlohmann::json& json, Company& company);
void to_json(nlohmann::json& json, const Day& day);
void from_json(const nlohmann::json& json, Day& day);
void to_json(nlohmann::json& json, const Run& run);
void from_json(const nlohmann::json& json, Run& run);
void to_json(nlohmann::json& json, const Past& past);
void from_json(const nlohmann::json& json, Past& past);
void to_json(nlohmann::json& json, const Standing& standing);
void from_json(const nlohmann::json& json, Standing& standing);
void to_json(nlohmann::json& json, const Table& table);
void from_json(const nlohmann::json& json, Table& table);
void to_json(nlohmann::json& json, const SeasonLine& line);
void from_json(const nlohmann::json& json, SeasonLine& line);
void to_json(nlohmann::json& json, const Season& season);
void from_json(const nlohmann::json& json, Season& season);
void to_json(nlohmann::json& json, const ErrorAnswer& answer);
void from_json(const nlohmann::json& json, ErrorAnswer& answer);
void to_json(nlohmann::json& json, const RoundNotOpen& refusal);
void from_json(const nlohmann::json& json, RoundNotOpen& refusal);
void to_json(nlohmann::json& json, const Registration& registration);
void from_json(const nlohmann::json& json, Registration& registration);
void to_json(nlohmann::json& json, const MadeRound& made);
void from_json(const nlohmann::json& json, MadeRound& made);

// A message read from `text`, or nullopt when it is not one (not JSON, or
// any field not as the message's form says).
template <typename Message>
std::optional<Message> read(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  try {
    return json.get<Message>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

template <typename Message>
std::string write(const Message& message) {
  return nlohmann::json(message).dump();
}

}  // namespace tradevane::wire

#endif  // TRADEVANE_WIRE_WIRE_H_
