#ifndef TRADEVANE_CLI_LEAGUE_H_
#define TRADEVANE_CLI_LEAGUE_H_

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

namespace tradevane {

// The round that --league plays: the league's open one, one among friends
// made now (when it opens, in how long, and its days' length; the league's
// defaults when none), or the one among friends of `code`.
struct LeagueRound {
  bool make = false;
  std::optional<std::chrono::seconds> startsIn, dayLength;
  std::string code;
};

// tradevane --league URL: `round` of the league at `url`, on the board (a
// round made is said on `out` first, with its code to pass on). The first
// time on a league it asks for a name on `in` and `out` and keeps the token
// the league gives. The process's exit status.
int playInTheLeague(const std::string& url, const LeagueRound& round, std::istream& in,
                    std::ostream& out);

// tradevane --scores --league URL [--date=D | --round=CODE]: the table of the
// round open now (or of `date`'s, or of the round among friends of the code
// `date`, as its player whose token is kept) to `out`, names shown as they
// are only where the terminal reads UTF-8.
int printLeagueTable(const std::string& url, const std::string& date, std::ostream& out, bool utf8);
// Prints the league's season at `url` to `out`, in the same way.
int printLeagueSeason(const std::string& url, std::ostream& out, bool utf8);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_LEAGUE_H_
