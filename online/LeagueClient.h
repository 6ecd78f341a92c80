#ifndef TRADEVANE_ONLINE_LEAGUECLIENT_H_
#define TRADEVANE_ONLINE_LEAGUECLIENT_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/LeagueDays.h"

namespace httplib {
class Client;
}

namespace tradevane::online {

// The league's server as the game reaches it: HTTP (or HTTPS) with JSON
// bodies, a few seconds at most for each request.

// A registration: the token, or why there is none (`askAgain` when the league
// refused the name, taken or not allowed, so that another can be asked for).
struct Registered {
  std::string token;
  std::string problem;
  bool askAgain = false;
};
Registered registerName(const std::string& url, const std::string& name);

// Today's daily started, or the run of it already started: the run as the
// server has it, or why there is none.
struct Joined {
  std::optional<ToldDay> told;
  std::string problem;
};

// One player's way to the server.
class LeagueClient final : public LeagueDays {
 public:
  LeagueClient(const std::string& url, std::string token);
  ~LeagueClient() override;
  LeagueClient(const LeagueClient&) = delete;
  LeagueClient& operator=(const LeagueClient&) = delete;

  Joined join();
  LeagueAnswer endDay(int day, std::span<const DayTrade> trades) override;

 private:
  std::unique_ptr<httplib::Client> client_;
  std::string token_;
  std::string date_;  // the run's date, once joined
};

// The table of a date's daily (today's when `date` is empty).
struct Standing {
  std::string name;
  double worth = 0;
  int day = 0;  // of a run still being played
};
struct LeagueTable {
  std::string date;
  std::vector<Standing> finished, playing;
  std::string problem;  // why there is no table
};
LeagueTable fetchTable(const std::string& url);

// The tokens kept for the league servers a player has joined, one line each
// (URL, name, token, tab-separated), in a file only its owner can read.
struct KeptName {
  std::string name, token;
};
// The file: $XDG_CONFIG_HOME/tradevane/league, or ~/.config/tradevane/league;
// empty, with the reason, when neither is an absolute path.
std::filesystem::path tokenFile(std::string& problem);
std::optional<KeptName> keptName(const std::filesystem::path& file, const std::string& url);
// Adds (or replaces) the line of `url`; the reason when it could not.
std::string keepName(const std::filesystem::path& file, const std::string& url,
                     const KeptName& kept);

}  // namespace tradevane::online

#endif  // TRADEVANE_ONLINE_LEAGUECLIENT_H_
