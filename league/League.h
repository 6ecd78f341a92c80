#ifndef TRADEVANE_LEAGUE_LEAGUE_H_
#define TRADEVANE_LEAGUE_LEAGUE_H_

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "game/Dates.h"
#include "game/DayTrades.h"
#include "league/KeyedDraws.h"
#include "league/Store.h"

namespace tradevane::league {

// A request as the server received it, and the answer to send.
struct Request {
  std::string method;         // GET, POST, ...
  std::string path;           // without the query
  std::string date;           // the query's date=, when given
  std::string authorization;  // the Authorization header
  std::string body;
  std::string client;  // the peer's address, for requests without a token
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};

// How fast one token (or, without one, one address) may ask: `perSecond`
// on average, in bursts of up to `burst`.
struct RateLimit {
  double perSecond = 10;
  double burst = 20;
};

// The league's answers, each worked out from the store alone:
//   POST /api/players        {"name": N}  -> 201 {"name", "token"}
//   POST /api/daily                       -> 201 the run of today's daily
//   GET  /api/daily[?date=D]              -> 200 the player's run
//   POST /api/daily/end      {"date", "day", "trades": [{"company", "action", "shares"}]}
//                                         -> 200 the run after the day's end
//   GET  /api/table[?date=D]              -> 200 the best net worths
//   GET  /  and  /D                       -> the table as a web page
// A refusal is a 4xx status with {"error": "..."} and changes nothing.
class League {
 public:
  using Clock = std::chrono::steady_clock;

  // Throws std::invalid_argument when the store's market key cannot be one
  // (keyProblem() says why).
  League(Store& store, std::function<Date()> today, RateLimit limit);

  Response handle(const Request& request);

 private:
  bool allowed(const std::string& key);
  // The answers of each address, once the request may be answered at all.
  Response page(const std::string& date);
  Response table(const std::string& date);
  Response registerPlayer(const std::string& body);
  Response startDaily(const Player& player, const std::string& body);
  Response runState(const Player& player, const std::string& date);
  Response endDay(const Player& player, const std::string& body);
  // The run played again from its first day through its kept day ends; null
  // when one of them does not replay.
  std::unique_ptr<ReplayedChallenge> replayed(const Run& run);
  // The rules of `date`'s daily: the challenge's, its market drawn under the
  // key. Each date's draws are made once and kept for the last few dates.
  Rules rulesOf(const std::string& date);

  Store& store_;
  std::function<Date()> today_;
  std::string marketKey_;
  RateLimit limit_;
  std::mutex drawsMutex_;
  std::map<std::string, std::shared_ptr<const KeyedDraws>> draws_;
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  std::mutex bucketsMutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// The length of the league's daily, in days.
inline constexpr int kLeagueDays = 30;
// The longest name, in characters.
inline constexpr std::size_t kLongestName = 20;
// The largest request body taken, in bytes.
inline constexpr std::size_t kLargestBody = std::size_t{64} * 1024;
// The most trades in one day's end.
inline constexpr std::size_t kMostTrades = 1000;

// Why `name` cannot be a player's name (empty when it can): 1 to 20
// characters of UTF-8, none a control or formatting character, and no blank
// at either end.
std::string nameProblem(std::string_view name);
// The form that two names that look alike share: ASCII letters in lower case.
std::string nameKey(std::string_view name);

// A refusal's body: {"error": message}.
std::string errorBody(const std::string& message);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_LEAGUE_H_
