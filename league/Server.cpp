#include "league/Server.h"

#include <httplib.h>
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#include "game/Dates.h"
#include "game/Scores.h"
#include "league/League.h"
#include "league/Options.h"
#include "league/Store.h"

namespace tradevane::league {

namespace {

constexpr int kMisused = 2;
constexpr int kFailed = 1;

// The SQLite file when none is named: league.db in the game's data folder.
std::string defaultDataFile(std::string& problem) {
  const DataFolder folder = dataFolder();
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

// The address a request comes from: its peer's, or, from the trusted
// proxy, the last address that the proxy added to X-Forwarded-For.
std::string clientOf(const httplib::Request& in, const std::string& trustProxy) {
  if (trustProxy.empty() || in.remote_addr != trustProxy) return in.remote_addr;
  const std::string forwarded = in.get_header_value("X-Forwarded-For");
  const std::size_t comma = forwarded.rfind(',');
  std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  if (last.empty() || last.size() > 64) return in.remote_addr;
  return last;
}

int serve(const ServerOptions& options) {
  std::unique_ptr<Store> store;
  std::unique_ptr<League> league;
  try {
    if (!options.database.empty()) {
      store = openPostgresStore(options.database, options.connections);
    } else {
      std::string problem;
      const std::string file = options.data.empty() ? defaultDataFile(problem) : options.data;
      if (file.empty()) {
        std::cerr << "tradevane-league: " << problem << std::endl;
        return kFailed;
      }
      store = openSqliteStore(file);
    }
    league = std::make_unique<League>(
        *store, options.schedule,
        [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); },
        options.limit, options.registrations);
  } catch (const StoreError& error) {
    std::cerr << "tradevane-league: " << error.what() << std::endl;
    return kFailed;
  } catch (const std::invalid_argument& error) {
    // The market key cannot be one: nobody could trust the markets drawn.
    std::cerr << "tradevane-league: " << error.what() << std::endl;
    return kFailed;
  }

  httplib::Server server;
  server.new_task_queue = [threads = options.threads] {
    return new httplib::ThreadPool(static_cast<std::size_t>(threads));
  };
  server.set_payload_max_length(kLargestBody);
  // An answer's header and body go out at once, not a delayed ACK apart.
  server.set_tcp_nodelay(true);
  server.set_read_timeout(5, 0);
  // A connection holds a thread while it is open: one kept alive and idle
  // gives its thread back soon.
  server.set_keep_alive_timeout(2);
  server.set_write_timeout(5, 0);
  const auto handle = [&league = *league, &options](const httplib::Request& in,
                                                    httplib::Response& out) {
    const Request request{in.method,
                          in.path,
                          in.get_param_value("date"),
                          in.get_header_value("Authorization"),
                          in.body,
                          clientOf(in, options.trustProxy),
                          in.get_header_value("Idempotency-Key"),
                          in.get_header_value("If-None-Match"),
                          in.get_header_value("Host")};
    Response response;
    try {
      response = league.handle(request);
    } catch (const StoreError& error) {
      std::cerr << "tradevane-league: " << error.what() << std::endl;
      response = {503, "application/json", errorBody("the database failed; try again"), {}, ""};
    } catch (const std::exception& error) {
      std::cerr << "tradevane-league: " << error.what() << std::endl;
      response = {500, "application/json", errorBody("the server failed"), {}, ""};
    }
    out.status = response.status;
    if (response.maxAge) {
      // The same for every player: any cache may keep it until it changes.
      out.set_header("Cache-Control", "public, max-age=" + std::to_string(*response.maxAge));
      out.set_header("ETag", response.etag);
    } else {
      out.set_header("Cache-Control", "no-store");
    }
    out.set_header("X-Content-Type-Options", "nosniff");
    if (response.contentType.starts_with("text/html"))
      out.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    if (response.status != 304) out.set_content(response.body, response.contentType);
  };
  // A line for each request answered, in the Common Log Format (without the
  // query, where a date is the most a request puts).
  std::FILE* log = options.accessLog == "-" ? stdout : std::fopen(options.accessLog.c_str(), "a");
  if (log == nullptr) {
    std::cerr << "tradevane-league: " << options.accessLog << ": " << std::strerror(errno)
              << std::endl;
    return kFailed;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(
      log == stdout ? nullptr : log, [](std::FILE* file) { return std::fclose(file); });
  server.set_logger([log](const httplib::Request& in, const httplib::Response& out) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[40];
    std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S +0000", &utc);
    std::string path = in.path.substr(0, 200);
    for (char& c : path)
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f) c = '?';
    const std::string line = in.remote_addr + " - - [" + when + "] \"" + in.method.substr(0, 16) +
                             " " + path + " " + in.version.substr(0, 16) + "\" " +
                             std::to_string(out.status) + " " + std::to_string(out.body.size()) +
                             "\n";
    // One write a line, so that the lines of requests answered at once do
    // not mix.
    [[maybe_unused]] const std::size_t written = std::fwrite(line.data(), 1, line.size(), log);
    std::fflush(log);
  });
  server.Get(".*", handle);
  server.Post(".*", handle);
  server.Put(".*", handle);
  server.Delete(".*", handle);
  server.Patch(".*", handle);
  // What the library answers itself (a body too large, a request it cannot
  // read) is said in JSON too.
  server.set_error_handler([](const httplib::Request&, httplib::Response& out) {
    if (!out.body.empty()) return;
    const std::string message = out.status == 413   ? "the body is larger than 64 KiB"
                                : out.status == 414 ? "the address is too long"
                                                    : "the request cannot be read";
    out.set_content(errorBody(message), "application/json");
  });

  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port < 0) {
    std::cerr << "tradevane-league: cannot listen on " << options.host << ":" << options.port
              << std::endl;
    return kFailed;
  }
  // SIGINT and SIGTERM stop the server once the requests being answered are.
  std::thread stopper([&server] {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    int signal = 0;
    sigwait(&stop, &signal);
    server.stop();
  });
  std::cout << "tradevane-league: listening on http://" << options.host << ":" << port << std::endl;
  const bool listened = server.listen_after_bind();
  if (!listened) {
    // Not stopped by a signal: wake the stopper so that it can end.
    ::kill(::getpid(), SIGTERM);
  }
  stopper.join();
  return listened ? 0 : kFailed;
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
