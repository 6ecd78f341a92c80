#include "league/Options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "game/NumberText.h"
#include "league/RateLimiter.h"

namespace tradevane::league {

namespace {

// HOST:PORT, the port from 0 to 65535.
bool readListen(const std::string& text, ServerOptions& options) {
  // The last colon divides host from port, so an IPv6 host keeps its own colons: [::1]:8470 gives
  // the host [::1], brackets included, and port 8470. A colon in first place means an empty host
  // and is refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::optional<long long> port = readWhole(text.substr(colon + 1), 0, 65535);
  if (!port) return false;
  options.host = text.substr(0, colon);
  options.port = static_cast<int>(*port);
  return true;
}

// HH:MM, a time of day.
std::optional<std::chrono::minutes> readOpens(const std::string& text) {
  // The fixed length makes the two substrings below line up: 09:30 gives 9 * 60 + 30 = 570
  // minutes, while 9:30 is refused for its four characters.
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  const std::optional<long long> hours = readWhole(text.substr(0, 2), 0, 23);
  const std::optional<long long> minutes = readWhole(text.substr(3), 0, 59);
  if (!hours || !minutes) return std::nullopt;
  return std::chrono::minutes(*hours * 60 + *minutes);
}

// Takes the value of the option `arg` into `options`; what is wrong with it,
// or empty.
std::string takeValue(const std::string& arg, const std::string& value, ServerOptions& options) {
  if (arg == "--listen") {
    if (!readListen(value, options)) return "--listen needs HOST:PORT";
  } else if (arg == "--data") {
    if (value.empty()) return "--data needs a file";
    options.data = value;
  } else if (arg == "--database") {
    options.database = value;
  } else if (arg == "--access-log") {
    if (value.empty()) return "--access-log needs a file, or - for standard output";
    options.accessLog = value;
  } else if (arg == "--trust-proxy") {
    if (value.empty() || value.size() > 64 ||
        value.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos)
      return "--trust-proxy needs the proxy's IP address";
    options.trustProxy = value;
  } else if (arg == "--metrics") {
    // Comma-separated IP addresses, each as the limits write a client's.
    options.metrics.clear();
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t comma = std::min(value.find(',', start), value.size());
      const std::string address = value.substr(start, comma - start);
      in6_addr six{};
      in_addr four{};
      if (::inet_pton(AF_INET, address.c_str(), &four) != 1 &&
          ::inet_pton(AF_INET6, address.c_str(), &six) != 1)
        return "--metrics needs IP addresses, separated by commas";
      if (options.metrics.size() == 64) return "--metrics takes 64 addresses at most";
      options.metrics.push_back(limitedAddress(address, 128));
      start = comma + 1;
    }
  } else if (arg == "--opens") {
    const std::optional<std::chrono::minutes> opens = readOpens(value);
    if (!opens) return "--opens needs a time of day, HH:MM (UTC)";
    options.schedule.opens = *opens;
  } else if (arg == "--day-length") {
    const std::optional<std::chrono::seconds> length = readLength(value, kShortestDay, kLongestDay);
    if (!length) return "--day-length needs 10s to 48m (seconds: Ns, minutes: Nm)";
    options.schedule.dayLength = *length;
  } else {
    const std::optional<long long> number = readWhole(value, 1, 100000);
    if (!number) return "option '" + arg + "' needs a whole number from 1 to 100000";
    if (arg == "--registrations") {
      options.registrations = {static_cast<double>(*number) / 60, static_cast<double>(*number)};
    } else if (arg == "--rate") {
      options.limit = {static_cast<double>(*number), 2.0 * static_cast<double>(*number)};
    } else if (arg == "--per-address") {
      options.perAddress = static_cast<int>(*number);
    } else if (arg == "--threads") {
      options.threads = static_cast<int>(std::min(*number, 1000LL));
    } else if (arg == "--rounds-a-day") {
      options.rounds.roundsADay = static_cast<int>(*number);
    } else if (arg == "--round-players") {
      options.rounds.members = static_cast<int>(*number);
    } else {
      options.connections = static_cast<int>(std::min(*number, 1000LL));
    }
  }
  return "";
}

}  // namespace

ServerCommandLine parseServerCommandLine(const std::vector<std::string>& args,
                                         const std::string& database) {
  ServerCommandLine line;
  line.options.database = database;
  const auto misuse = [&line](const std::string& problem) {
    line.action = ServerCommandLine::Action::kMisuse;
    line.problem = problem;
    return line;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (const std::size_t equals = arg.find('=');
        arg.starts_with("--") && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    if (arg == "--help" || arg == "-h") {
      line.action = ServerCommandLine::Action::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.action = ServerCommandLine::Action::kVersion;
      return line;
    }
    const bool takesValue = arg == "--listen" || arg == "--data" || arg == "--database" ||
                            arg == "--rate" || arg == "--threads" || arg == "--connections" ||
                            arg == "--opens" || arg == "--day-length" || arg == "--registrations" ||
                            arg == "--trust-proxy" || arg == "--access-log" ||
                            arg == "--per-address" || arg == "--metrics" ||
                            arg == "--rounds-a-day" || arg == "--round-players";
    if (!takesValue) return misuse("unknown option '" + args[i] + "'");
    if (!hasValue) {
      if (i + 1 >= args.size()) return misuse("option '" + arg + "' needs a value");
      value = args[++i];
    }
    if (std::string problem = takeValue(arg, value, line.options); !problem.empty())
      return misuse(problem);
  }
  return line;
}

std::string serverUsage() {
  return "Usage: tradevane-league [OPTION]...\n"
         "Serves the Tradevane league: every player plays the same daily market, a round\n"
         "of 30 days on the server's clock; each day closes for everyone at once, and no\n"
         "day's prices exist before it opens.\n"
         "\n"
         "  --listen=HOST:PORT   where to listen (default 127.0.0.1:8470; port 0: any free one)\n"
         "  --data=FILE          the SQLite database (default league.db in the data folder,\n"
         "                       $XDG_DATA_HOME/tradevane or ~/.local/share/tradevane)\n"
         "  --database=URL       a PostgreSQL database (postgresql://...) instead; also read\n"
         "                       from TRADEVANE_LEAGUE_DATABASE, which keeps a password out\n"
         "                       of the process list\n"
         "  --rate=N             requests a second per player, or per address for requests\n"
         "                       without a player's token (bursts of 2N; default 10)\n"
         "  --registrations=N    registrations a minute per address (default 5)\n"
         "  --access-log=FILE    a line a request, in the Common Log Format with the\n"
         "                       microseconds it took, added to FILE\n"
         "                       (default -: standard output)\n"
         "  --trust-proxy=ADDR   believe the X-Forwarded-For of requests from the proxy at\n"
         "                       ADDR (default: none; behind a proxy, every request\n"
         "                       comes from its address)\n"
         "  --metrics=ADDR,...   serve GET /metrics, in the Prometheus text format, to\n"
         "                       these IP addresses alone (default: not served)\n"
         "  --per-address=N      connections open at once from one address (default 32)\n"
         "  --threads=N          requests answered at once (default 16)\n"
         "  --connections=N      connections to PostgreSQL (default: --threads, at\n"
         "                       most a quarter of what the database allows)\n"
         "  --opens=HH:MM        when each date's round opens, UTC (default 19:00)\n"
         "  --day-length=LENGTH  each day's length, 10s to 48m (default 2m: a round\n"
         "                       of one live hour; 48m fills its date)\n"
         "  --rounds-a-day=N     private rounds one player may make in a day (default 5)\n"
         "  --round-players=N    players a private round may have (default 50)\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "The table is at http://HOST:PORT/ and the API under /api/ (see the manual page).\n";
}

}  // namespace tradevane::league
