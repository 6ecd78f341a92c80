#include "league/Server.h"

#include <pthread.h>
#include <sys/stat.h>
#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>

#include "game/Dates.h"
#include "game/ExitStatus.h"
#include "game/Places.h"
#include "league/AccessLog.h"
#include "league/Http.h"
#include "league/League.h"
#include "league/Metrics.h"
#include "league/Options.h"
#include "league/Store.h"

namespace tradevane::league {

namespace {

using exit_status::kFailed;
using exit_status::kMisused;

// The SQLite file when none is named: league.db in the game's data folder.
std::string defaultDataFile(std::string& problem) {
  const Folder folder = dataFolder();
  if (folder.path.empty()) {
    problem = folder.problem + ": name the database with --data";
    return "";
  }
  std::error_code error;
  std::filesystem::create_directories(folder.path, error);
  if (error) {
    problem = folder.path.string() + ": " + error.message();
    return "";
  }
  return (folder.path / "league.db").string();
}

// The league's request made of what the HTTP layer received.
Request request(const HttpRequest& in, const std::string& client) {
  return {in.method,
          in.path,
          in.query("date"),
          in.header("Authorization"),
          in.body,
          client,
          in.header("Idempotency-Key"),
          in.header("If-None-Match"),
          in.header("Host")};
}

// The league's answer, with the headers every answer has.
HttpAnswer answer(Response response) {
  if (!response.failure.empty()) std::cerr << "tradevane-league: " << response.failure << std::endl;
  HttpAnswer out{response.status, "", "", {}};
  if (response.maxAge) {
    // The same for every player: any cache may keep it until it changes.
    out.headers.emplace_back("Cache-Control",
                             "public, max-age=" + std::to_string(*response.maxAge));
    out.headers.emplace_back("ETag", response.etag);
  } else {
    out.headers.emplace_back("Cache-Control", "no-store");
  }
  out.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (response.contentType.starts_with("text/html"))
    out.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'unsafe-inline'");
  if (response.status != 304) {
    out.contentType = response.contentType;
    out.body = std::move(response.body);
  }
  return out;
}

// GET /metrics, for the addresses the operator named alone.
HttpAnswer metricsAnswer(const ServerOptions& options, const std::string& method,
                         const std::string& client, const Metrics& metrics,
                         const std::function<Metrics::Gauges()>& gauges) {
  if (method != "GET" && method != "HEAD")
    return answer({405, "application/json", errorBody("the metrics are read with GET"),
                   std::nullopt, "", ""});
  const std::string address = limitedAddress(client, 128);
  if (std::find(options.metrics.begin(), options.metrics.end(), address) == options.metrics.end())
    return answer({403, "application/json", errorBody("the metrics are not served to this address"),
                   std::nullopt, "", ""});
  try {
    return answer({200, "text/plain; version=0.0.4; charset=utf-8", metrics.text(gauges()),
                   std::nullopt, "", ""});
  } catch (const StoreError& error) {
    return answer(storeFailure(error));
  }
}

// Writes `line` at once, so that the lines of requests answered together do
// not mix.
void logLine(std::FILE* log, const std::string& line) {
  [[maybe_unused]] const std::size_t written = std::fwrite(line.data(), 1, line.size(), log);
  std::fflush(log);
}

// A schedule as the options give it.
std::string scheduleText(const Schedule& schedule) {
  const long long opens = schedule.opens.count();
  char time[8];
  std::snprintf(time, sizeof time, "%02lld:%02lld", opens / 60 % 100, opens % 60);
  return "opens at " + std::string(time) + " UTC, days of " +
         std::to_string(schedule.dayLength.count()) + " s";
}

// The store and the league that `options` name; none, said on standard
// error, when either cannot be had.
std::unique_ptr<League> openLeague(const ServerOptions& options, std::unique_ptr<Store>& store) {
  try {
    if (!options.database.empty()) {
      store = openPostgresStore(options.database, options.connections, options.threads);
    } else {
      std::string problem;
      const std::string file = options.data.empty() ? defaultDataFile(problem) : options.data;
      if (file.empty()) {
        std::cerr << "tradevane-league: " << problem << std::endl;
        return nullptr;
      }
      // The file holds the market key: one open to other users is refused
      // before anything is served from it.
      struct stat status {};
      if (::stat(file.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::cerr << "tradevane-league: " << file
                  << " is open to other users, and it holds the market key: make it its owner's "
                     "alone (chmod 600 "
                  << file << ")" << std::endl;
        return nullptr;
      }
      store = openSqliteStore(file);
    }
    return std::make_unique<League>(
        *store, options.schedule,
        [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); },
        options.limit, options.registrations, options.rounds);
  } catch (const StoreError& error) {
    std::cerr << "tradevane-league: " << error.what() << std::endl;
  } catch (const std::invalid_argument& error) {
    // The market key cannot be one: nobody could trust the markets drawn.
    std::cerr << "tradevane-league: " << error.what() << std::endl;
  }
  return nullptr;
}

int serve(const ServerOptions& options) {
  std::unique_ptr<Store> store;
  const std::unique_ptr<League> league = openLeague(options, store);
  if (!league) return kFailed;

  // A line for each request answered, in the Common Log Format with the time
  // it took (without the query, where a date is the most a request puts).
  std::FILE* log = options.accessLog == "-" ? stdout : std::fopen(options.accessLog.c_str(), "a");
  if (log == nullptr) {
    std::cerr << "tradevane-league: " << options.accessLog << ": " << std::strerror(errno)
              << std::endl;
    return kFailed;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(
      log == stdout ? nullptr : log, [](std::FILE* file) { return std::fclose(file); });

  HttpLimits limits;
  limits.threads = options.threads;
  limits.perAddress = options.perAddress;
  limits.connections = mostConnections();
  limits.largestBody = kLargestBody;
  Metrics metrics;
  // Each answer, the league's or the HTTP layer's own, logged and counted.
  const auto answered = [&options, log, &metrics](const HttpRequest& in, const HttpAnswer& out,
                                                  std::chrono::steady_clock::time_point started) {
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const std::string client =
        clientAddress(in.peer, in.header("X-Forwarded-For"), options.trustProxy);
    metrics.answered(routeOf(in.path), out.status, took);
    logLine(log, accessLine({client, std::time(nullptr), in.method, in.path, in.version, out.status,
                             out.body.size(), took}));
  };
  HttpServer* serving = nullptr;  // set before the first request
  HttpServer server(
      limits,
      [&league = *league, &options, &metrics, &serving, &answered](const HttpRequest& in) {
        const auto started = std::chrono::steady_clock::now();
        const std::string client =
            clientAddress(in.peer, in.header("X-Forwarded-For"), options.trustProxy);
        HttpAnswer out;
        if (routeOf(in.path) == Route::kMetrics && !options.metrics.empty()) {
          out = metricsAnswer(options, in.method, client, metrics, [&] {
            return Metrics::Gauges{serving->openConnections(), league.dayOpenNow()};
          });
        } else {
          Response response;
          try {
            response = league.handle(request(in, client));
          } catch (const std::exception& error) {
            response = {500, "application/json", errorBody("the server failed"), {},
                        "",  error.what()};
          }
          metrics.counted(response);
          out = answer(std::move(response));
        }
        answered(in, out, started);
        return out;
      },
      [&answered](const HttpRequest& in, const HttpAnswer& out) {
        answered(in, out, std::chrono::steady_clock::now());
      });
  serving = &server;
  std::string problem;
  const int port = server.start(options.host, options.port, problem);
  if (port < 0) {
    std::cerr << "tradevane-league: " << problem << std::endl;
    return kFailed;
  }
  std::cout << "tradevane-league: listening on http://" << options.host << ":" << port << std::endl;
  // A service manager that waits for it (Type=notify) is told it is ready;
  // without one, this does nothing.
  const std::string ready =
      "READY=1\nSTATUS=listening on " + options.host + ":" + std::to_string(port);
  sd_notify(0, ready.c_str());
  if (const std::optional<League::KeptSchedule> kept = league->keptSchedule())
    std::cout << "tradevane-league: the round of " << kept->date
              << " keeps the schedule it opened with (" << scheduleText(kept->schedule)
              << "); the one given holds from the next round" << std::endl;
  // SIGINT and SIGTERM stop the server: every connection is closed once the
  // answers being made are.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  int signal = 0;
  sigwait(&stop, &signal);
  sd_notify(0, "STOPPING=1\nSTATUS=sending the answers being made");
  server.stop();
  return 0;
}

}  // namespace

int runServer(int argc, char* argv[]) {
  // Signals to stop are taken by one thread, never by a thread answering.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Every file the server makes (the database and its journal, which hold
  // the market key, and whatever else it writes) is its owner's alone,
  // whatever umask it was started under; set before any thread starts.
  ::umask(::umask(0) | 077);

  const char* database = std::getenv("TRADEVANE_LEAGUE_DATABASE");
  const ServerCommandLine line = parseServerCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), database != nullptr ? database : "");
  switch (line.action) {
    case ServerCommandLine::Action::kHelp:
      std::cout << serverUsage();
      return std::cout.flush() ? 0 : kFailed;
    case ServerCommandLine::Action::kVersion:
      std::cout << "tradevane-league " << TRADEVANE_VERSION << '\n';
      return std::cout.flush() ? 0 : kFailed;
    case ServerCommandLine::Action::kMisuse:
      std::cerr << "tradevane-league: " << line.problem << "\nTry 'tradevane-league --help'."
                << std::endl;
      return kMisused;
    case ServerCommandLine::Action::kServe:
      break;
  }
  return serve(line.options);
}

}  // namespace tradevane::league
