#ifndef TRADEVANE_LEAGUE_OPTIONS_H_
#define TRADEVANE_LEAGUE_OPTIONS_H_

#include <string>
#include <vector>

#include "league/League.h"

namespace tradevane::league {

// The public round a server plays unless told otherwise: each date's 30
// days of 2 minutes from 19:00 UTC, one live hour that a person can sit
// through from its first close to its last (evening in Europe, the middle
// of the day in the Americas). The operator sets another with --opens.
inline constexpr Schedule kPublicSchedule{std::chrono::minutes(19 * 60), std::chrono::seconds(120),
                                          kLeagueDays};

// The server's command line.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8470;       // 0: any free port
  std::string data;      // the SQLite file; the data folder's league.db when empty
  std::string database;  // a PostgreSQL URL; SQLite when empty
  RateLimit limit;       // per player, or per address
  RateLimit registrations = kRegistrations;  // per address
  std::string trustProxy;       // the address of a proxy whose X-Forwarded-For is believed
  std::string accessLog = "-";  // where a line a request goes; "-": standard output
  int threads = 16;             // requests answered at once
  int perAddress = 32;          // connections open from one address
  int connections = 0;          // to PostgreSQL; 0: as many as poolSize says
  // When rounds open and how long their days last: by default, one live
  // hour a date that a person sits through (see kPublicSchedule).
  Schedule schedule = kPublicSchedule;
  // What rounds among friends may be.
  PrivateLimits rounds;
  // The addresses GET /metrics answers (as limitedAddress(address, 128)
  // writes them); none: it is not served.
  std::vector<std::string> metrics;
};

struct ServerCommandLine {
  enum class Action { kServe, kHelp, kVersion, kMisuse };
  Action action = Action::kServe;
  ServerOptions options;
  std::string problem;  // with kMisuse
};

// Reads the arguments after the program's name; `database` is the value of
// TRADEVANE_LEAGUE_DATABASE (a URL kept out of the process list), empty when
// unset.
ServerCommandLine parseServerCommandLine(const std::vector<std::string>& args,
                                         const std::string& database);

std::string serverUsage();

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_OPTIONS_H_
