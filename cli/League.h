#ifndef TRADEVANE_CLI_LEAGUE_H_
#define TRADEVANE_CLI_LEAGUE_H_

#include <iosfwd>
#include <string>

namespace tradevane {

// tradevane --league URL: the round open at the league at `url`, on the board.
// The first time on a league it asks for a name on `in` and `out` and keeps
// the token the league gives. The process's exit status.
int playInTheLeague(const std::string& url, std::istream& in, std::ostream& out);

// tradevane --scores --league URL [--date=D]: the table of the round open now
// (or of `date`'s, when not empty) to `out`, names shown as they are only
// where the terminal reads UTF-8.
int printLeagueTable(const std::string& url, const std::string& date, std::ostream& out, bool utf8);
// Prints the league's season at `url` to `out`, in the same way.
int printLeagueSeason(const std::string& url, std::ostream& out, bool utf8);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_LEAGUE_H_
