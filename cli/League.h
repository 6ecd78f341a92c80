#ifndef TRADEVANE_CLI_LEAGUE_H_
#define TRADEVANE_CLI_LEAGUE_H_

#include <iosfwd>
#include <string>

namespace tradevane {

// tradevane --league URL: today's daily of the league at `url` on the board.
// The first time on a league it asks for a name on `in` and `out` and keeps
// the token the league gives. The process's exit status.
int playInTheLeague(const std::string& url, std::istream& in, std::ostream& out);

// tradevane --scores --league URL: today's table of the league to `out`,
// names shown as they are only where the terminal reads UTF-8.
int printLeagueTable(const std::string& url, std::ostream& out, bool utf8);

}  // namespace tradevane

#endif  // TRADEVANE_CLI_LEAGUE_H_
