#include "cli/League.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#ifdef TRADEVANE_LEAGUE_CLIENT
#include "cli/ScoreLines.h"
#include "game/Game.h"
#include "game/SafeText.h"
#include "online/KeptNames.h"
#include "online/LeagueClient.h"
#endif
#ifdef TRADEVANE_FULL_SCREEN
#include "fullscreen/Terminal.h"
#endif
#include "cli/Options.h"
#include "game/ExitStatus.h"

namespace tradevane {

namespace {

using exit_status::kFailed;

#ifdef TRADEVANE_LEAGUE_CLIENT
// A line's place: the one the league gave, or, from a league that gave
// none, its order.
std::size_t placeOf(const std::vector<wire::Standing>& rows, std::size_t index) {
  return rows[index].place > 0 ? static_cast<std::size_t>(rows[index].place) : index + 1;
}

// A judgement in per cent, to `decimals` places: "94.1%".
std::string judgementPercent(double judgement, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f%%", decimals, judgement * 100);
  return text;
}

// A round's name as a line starts with it: "league 2027-01-03", or "round
// CODE" for a round among friends; and the address of its page.
std::string roundTitle(const std::string& name) {
  return (wire::isRoundCode(name) ? "round " : "league ") + name;
}
std::string pageOf(const std::string& url, const std::string& name) {
  return shownSafely(url, false) + (wire::isRoundCode(name) ? "/r/" : "/") + name;
}

// A round's code as typed, in the letters codes are made of (which are
// lower-case); empty, said as a misuse of the command line, when it is none.
std::string codeTyped(const std::string& typed) {
  std::string code = typed;
  for (char& c : code)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (wire::isRoundCode(code)) return code;
  std::cerr << "tradevane: '" << shownSafely(typed, false)
            << "' is not a round's code: give the 16 letters and digits passed on to you\n"
            << kTryHelp << std::endl;
  return "";
}

// The file the leagues' tokens are kept in; empty, said on standard error,
// when there is nowhere to keep them.
std::filesystem::path tokenFileOrSay() {
  std::string problem;
  std::filesystem::path file = online::tokenFile(problem);
  if (file.empty())
    std::cerr << "tradevane: nowhere to keep the league's token: " << problem << std::endl;
  return file;
}

// The token kept for the league at `url`, or why there is none (said on
// standard error).
std::optional<online::KeptName> keptToken(const std::string& url) {
  const std::filesystem::path file = tokenFileOrSay();
  if (file.empty()) return std::nullopt;
  std::optional<online::KeptName> kept = online::keptName(file, url);
  if (!kept)
    std::cerr << "tradevane: no name is kept for the league at " << shownSafely(url, false)
              << ": play it once (tradevane --league URL) to have one" << std::endl;
  return kept;
}
#endif

}  // namespace

#if defined(TRADEVANE_LEAGUE_CLIENT) && defined(TRADEVANE_FULL_SCREEN)

namespace {

// Once a round is over, where the player finished: the rank, the gain to
// share and the table's page. Nothing while the round goes on, or when the
// table cannot be had.
void printFinish(const std::string& url, const std::string& date, const std::string& name,
                 const std::string& token, std::ostream& out) {
  const online::LeagueTable fetched =
      online::fetchTable(url, date, wire::isRoundCode(date) ? token : "");
  if (!fetched.table || !fetched.table->final) return;
  const std::vector<wire::Standing>& rows = fetched.table->standings;
  const auto mine = std::find_if(rows.begin(), rows.end(),
                                 [&name](const wire::Standing& row) { return row.name == name; });
  if (mine == rows.end()) {
    out << "Not among the best " << rows.size() << " of the " << roundTitle(date) << ".\n";
  } else {
    const double gain = (mine->netWorth / kStartingCash - 1) * 100;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%+.2f%%", gain);
    out << "Tradevane " << roundTitle(date) << ": " << percent << ", "
        << (mine->judgement ? "judgement " + judgementPercent(*mine->judgement, 0) + ", " : "")
        << ordinal(placeOf(rows, static_cast<std::size_t>(mine - rows.begin()))) << " of "
        << rows.size() << "\n";
  }
  out << "The table: " << pageOf(url, date) << std::endl;
}

}  // namespace

int playInTheLeague(const std::string& url, const LeagueRound& round, std::istream& in,
                    std::ostream& out) {
  std::string code;
  if (!round.code.empty()) {
    code = codeTyped(round.code);
    if (code.empty()) return exit_status::kMisused;
  }
  const std::filesystem::path file = tokenFileOrSay();
  if (file.empty()) return kFailed;
  std::optional<online::KeptName> kept = online::keptName(file, url);
  // A league that cannot be reached is said before a name is asked for.
  if (!kept) {
    if (const std::string unreachable = online::unreachableLeague(url); !unreachable.empty()) {
      std::cerr << "tradevane: " << unreachable << std::endl;
      return kFailed;
    }
  }
  while (!kept) {
    out << "Your name in the league at " << url << " (1 to 20 characters): " << std::flush;
    std::string name;
    if (!std::getline(in, name)) {
      std::cerr << "tradevane: no name given: the league was not joined" << std::endl;
      return kFailed;
    }
    name = online::trimmed(name);
    const online::Registered registered = online::registerName(url, name);
    if (registered.token.empty()) {
      out << registered.problem << "." << std::endl;
      if (!registered.askAgain) return kFailed;
      continue;
    }
    kept = online::KeptName{name, registered.token};
    if (const std::string failed = online::keepName(file, url, *kept); !failed.empty()) {
      std::cerr << "tradevane: " << file.string() << ": " << failed
                << ": the league's token could not be kept" << std::endl;
      return kFailed;
    }
  }
  if (round.make) {
    const auto seconds = [](const std::optional<std::chrono::seconds>& length) {
      return length ? std::optional<int>(static_cast<int>(length->count())) : std::nullopt;
    };
    const online::MadeRound made =
        online::makeRound(url, kept->token, seconds(round.startsIn), seconds(round.dayLength));
    if (!made.made) {
      std::cerr << "tradevane: " << made.problem << std::endl;
      return kFailed;
    }
    code = made.made->code;
    out << "Your round among friends opens at " << wire::timeText(made.made->opens) << ": "
        << made.made->days << " days of " << made.made->dayLength << " seconds.\n"
        << "Pass the code on: tradevane --league " << shownSafely(url, false) << " --round " << code
        << "\nIts table: " << pageOf(url, code) << std::endl;
  }
  online::LeagueClient client(url, kept->token, code);
  const online::Joined joined = client.join();
  if (!joined.told && !joined.opens) {
    std::cerr << "tradevane: " << joined.problem << std::endl;
    return kFailed;
  }
  // A round not open yet is waited for on the board.
  const fullscreen::Ending ending =
      joined.told ? fullscreen::playLeague(client, *joined.told, joined.past)
                  : fullscreen::playLeagueWhenOpen(client, joined.date, *joined.opens);
  (ending.toError ? std::cerr : out) << ending.message << std::endl;
  if (ending.status == 0)
    printFinish(url, joined.told ? joined.told->date : joined.date, kept->name, kept->token, out);
  return ending.status;
}

#else

int playInTheLeague(const std::string&, const LeagueRound&, std::istream&, std::ostream&) {
  std::cerr << "tradevane: this build has no league client: it was built without the league's "
               "libraries or without curses"
            << std::endl;
  return exit_status::kMisused;
}

#endif

#ifdef TRADEVANE_LEAGUE_CLIENT

int printLeagueTable(const std::string& url, const std::string& date, std::ostream& out,
                     bool utf8) {
  // A round among friends is its players' alone: asked for with the token.
  std::string token;
  std::string name = date;
  if (!date.empty() && !parseDate(date)) {
    name = codeTyped(date);
    if (name.empty()) return exit_status::kMisused;
    const std::optional<online::KeptName> kept = keptToken(url);
    if (!kept) return kFailed;
    token = kept->token;
  }
  const online::LeagueTable fetched = online::fetchTable(url, name, token);
  if (!fetched.table) {
    std::cerr << "tradevane: " << fetched.problem << std::endl;
    return kFailed;
  }
  const wire::Table& table = *fetched.table;
  out << (wire::isRoundCode(table.date) ? "Round " : "League ") << table.date << ", "
      << (table.final
              ? "final"
              : "live at day " + std::to_string(table.day) + " of " + std::to_string(table.days))
      << (table.byJudgement ? ", ranked by judgement" : "") << '\n';
  if (table.standings.empty()) out << "  nobody yet\n";
  for (std::size_t i = 0; i < table.standings.size(); ++i) {
    const wire::Standing& row = table.standings[i];
    std::string line;
    appendRankedScore(line, placeOf(table.standings, i), row.netWorth, row.name, utf8);
    line += "  joined on day " + std::to_string(row.joined);
    // Before its first close a line has no judgement; never shown as zero.
    if (row.judgement) {
      line += "  judgement " + judgementPercent(*row.judgement, 1);
      if (row.place > 0) line += ", better than " + std::to_string(row.betterThan) + "%";
    }
    out << line << '\n';
  }
  return 0;
}

int printLeagueSeason(const std::string& url, std::ostream& out, bool utf8) {
  const online::LeagueSeason fetched = online::fetchSeason(url);
  if (!fetched.season) {
    std::cerr << "tradevane: " << fetched.problem << std::endl;
    return kFailed;
  }
  const wire::Season& season = *fetched.season;
  if (season.dates == 0) {
    out << "The league's season: no round has finished yet\n";
    return 0;
  }
  out << "The league's season: " << season.dates << (season.dates == 1 ? " round" : " rounds")
      << " through " << shownSafely(season.through, utf8)
      << ", by mean judgement, players of at least " << season.least << "\n";
  if (season.standings.empty()) out << "  nobody yet\n";
  for (const wire::SeasonLine& line : season.standings) {
    std::string text;
    appendRank(text, static_cast<std::size_t>(line.place));
    text += "  " + judgementPercent(line.judgement, 1);
    text += "  " + shownSafely(line.name, utf8);
    text += "  " + std::to_string(line.rounds) + (line.rounds == 1 ? " round" : " rounds");
    out << text << '\n';
  }
  return 0;
}

#else

int printLeagueSeason(const std::string&, std::ostream&, bool) {
  std::cerr << "tradevane: this build has no league client: it was built without the league's "
               "libraries"
            << std::endl;
  return exit_status::kMisused;
}

int printLeagueTable(const std::string&, const std::string&, std::ostream&, bool) {
  std::cerr << "tradevane: this build has no league client: it was built without the league's "
               "libraries"
            << std::endl;
  return exit_status::kMisused;
}

#endif

}  // namespace tradevane
