#ifndef TRADEVANE_ONLINE_LEAGUECLIENT_H_
#define TRADEVANE_ONLINE_LEAGUECLIENT_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "game/LeagueDays.h"
#include "wire/Wire.h"

namespace tradevane::online {

// The league's server as the game reaches it: HTTP (or HTTPS) with the
// league's JSON messages (wire/Wire.h). Every request has 3 seconds to
// connect and 10 in all, however slowly the server sends, and an answer of
// more than 1 MiB is cut off; nothing the server says is taken before it is
// checked, and its words are shown only through the safe display.
inline constexpr std::chrono::seconds kConnectTime{3};
inline constexpr std::chrono::seconds kRequestTime{10};
inline constexpr std::size_t kLargestAnswer = std::size_t{1} << 20;

// A registration: the token, or why there is none (`askAgain` when the league
// refused the name, taken or not allowed, so that another can be asked for).
struct Registered {
  std::string token;
  std::string problem;
  bool askAgain = false;
};
// `name` is sent trimmed of blanks at either end.
Registered registerName(const std::string& url, const std::string& name);

// The open round joined, or the run of it joined before: the run as the
// server has it, or why there is none; while no round is open, the next
// round's date and when it opens (by the server's clock) beside why.
struct Joined {
  std::optional<LeagueRun> told;
  std::string problem;
  std::string date;
  std::optional<std::chrono::system_clock::time_point> opens;
  // The run's past, when it has one and the server gave it.
  std::optional<LeaguePast> past;
};

// One player's way to the server. A request that the board starts runs on
// a thread of its own, and a pipe says when its answer has come, so that the
// board's wait watches it beside the keyboard and the signals.
class LeagueClient final : public LeagueDays {
 public:
  // `token` must be a league token (wire::isToken). The round joined is the
  // league's open one, or the private round of `round` when it is a code.
  LeagueClient(std::string url, std::string token, std::string round = "");
  // Stops a request still out (at once, whatever the server is sending) and
  // waits for its thread.
  ~LeagueClient() override;
  LeagueClient(const LeagueClient&) = delete;
  LeagueClient& operator=(const LeagueClient&) = delete;

  Joined join();
  void sendTrade(const LeagueRun& run, const DayTrade& trade) override;
  void askNextDay(const LeagueRun& run) override;
  void askToJoin() override;
  std::optional<LeagueAnswer> answer() override;
  int answerReady() const override { return ready_[0]; }

  // The same requests, answered before they return.
  LeagueAnswer trade(const LeagueRun& run, const DayTrade& trade);
  LeagueAnswer nextDay(const LeagueRun& run);

 private:
  void start(std::function<LeagueAnswer()> request);
  // The server's run read from `body`, when it is one of this player's runs
  // of `date`.
  std::optional<wire::Run> runOf(const std::string& body, const std::string& date);
  // The past of `run` as the server keeps it, when it reads as that run's.
  std::optional<LeaguePast> pastOf(const LeagueRun& run);

  std::string url_;
  std::string token_;
  std::string round_;  // a private round's code; empty: the league's own
  // The server's clock less this machine's, as measured when joining: the
  // most it can be, so that a close is never shown later than it comes.
  std::chrono::system_clock::duration offset_{};
  // The last trade that got no answer, and the key it was sent under: the
  // same trade sent again goes under the same key, so that one the server
  // kept before its answer was lost is answered as made, never made twice.
  std::optional<std::pair<wire::Trade, std::string>> unanswered_;
  // The player's name as the first run the server sent said it: a later
  // answer of another player's run is not taken.
  std::string name_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
  std::mutex answerMutex_;
  std::optional<LeagueAnswer> answer_;
  int ready_[2] = {-1, -1};  // a byte in it for each answer that has come
};

// A round's table (of the current round when `date` is empty), or why there
// is none; a private round's (`date` its code) is asked for with the
// player's `token`.
struct LeagueTable {
  std::optional<wire::Table> table;
  std::string problem;
};
LeagueTable fetchTable(const std::string& url, const std::string& date,
                       const std::string& token = "");

// A private round made by the player of `token`: when it opens, in seconds
// from now, and its days' length (the league's defaults when none), or
// why there is none.
struct MadeRound {
  std::optional<wire::MadeRound> made;
  std::string problem;
};
MadeRound makeRound(const std::string& url, const std::string& token, std::optional<int> startsIn,
                    std::optional<int> dayLength);

// The league's season, or why there is none.
struct LeagueSeason {
  std::optional<wire::Season> season;
  std::string problem;
};
LeagueSeason fetchSeason(const std::string& url);

// Why the league at `url` cannot be reached (no answer of any kind within
// the deadline, or one too large); empty when it answers at all.
std::string unreachableLeague(const std::string& url);

// `text` without blanks (spaces and tabs) at either end.
std::string trimmed(const std::string& text);

}  // namespace tradevane::online

#endif  // TRADEVANE_ONLINE_LEAGUECLIENT_H_
