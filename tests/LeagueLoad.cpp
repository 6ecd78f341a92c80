#include "tests/LeagueLoad.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "tests/LeagueServer.h"
#include "tests/SlowCrowd.h"

namespace tradevane::testing {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The company every player buys a share of (its price stays low).
constexpr int kCompany = 3;

// The timeouts bound how long one request can hold a worker: a dead or silent server turns into an
// empty result, which the worker treats as a request to repeat.
std::unique_ptr<httplib::Client> clientOf(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  client->set_connection_timeout(2, 0);
  client->set_read_timeout(10, 0);
  return client;
}

// A request of the load: a player's trade, or its fetch of a day.
struct Job {
  // Latency is counted from this time, not from the sending, so time spent waiting for a free
  // worker shows in the report.
  Clock::time_point due;
  int player = 0;
  int day = 0;     // the day fetched; 0 for a trade
  int number = 0;  // the trade's number, for its key
};

// Sorts the caller's vector in place and picks by index: of 200 values, the 99th percentile is the
// one at 200 * 99 / 100 = 198. The min keeps `which` = 100 inside the vector; no values give 0.
double percentile(std::vector<double>& values, int which) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * static_cast<std::size_t>(which) / 100)];
}

}  // namespace

LoadReport playLoad(const LoadPlan& plan, std::vector<std::string> serverArgs) {
  LoadReport report;
  // With closes, the round opens at this minute, so that a day closes soon.
  if (plan.closes > 0) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char opens[8];
    std::snprintf(opens, sizeof opens, "%02d:%02d", utc.tm_hour, utc.tm_min);
    serverArgs.push_back(std::string("--opens=") + opens);
    serverArgs.push_back("--day-length=" + std::to_string(plan.dayLength.count()) + "s");
  }
  // Every player registers, and plays, from this one address.
  serverArgs.push_back("--registrations=100000");
  serverArgs.push_back("--per-address=100");
  auto server = std::make_unique<LeagueServer>(serverArgs, plan.port, LeagueServer::Environment{},
                                               plan.serverCpus);
  if (!server->listening()) {
    report.problem = "the server did not start (on the processors given, if any)";
    return report;
  }
  const int port = server->port();
  std::unique_ptr<LeagueServer> second;
  if (plan.secondServer) {
    second = std::make_unique<LeagueServer>(serverArgs, plan.port > 0 ? plan.port + 1 : 0,
                                            LeagueServer::Environment{}, plan.secondServerCpus);
    if (!second->listening()) {
      report.problem = "the second server did not start";
      return report;
    }
  }
  const Clock::time_point deadline = Clock::now() + plan.limit;

  // The players, registered and joined one after another.
  const auto players = static_cast<std::size_t>(plan.players);
  std::vector<std::string> tokens(players);
  std::vector<std::atomic<int>> days(players);
  std::string date;
  std::chrono::system_clock::time_point firstClose;
  {
    const auto client = clientOf(port);
    for (std::size_t p = 0; p < players; ++p) {
      const auto made = client->Post(
          "/api/players", Json{{"name", "load " + std::to_string(p)}}.dump(), "application/json");
      if (!made || made->status != 201) {
        report.problem = "registration failed" + (made ? ": " + made->body : std::string());
        return report;
      }
      tokens[p] = Json::parse(made->body)["token"];
      const auto joined = client->Post("/api/daily", {{"Authorization", "Bearer " + tokens[p]}},
                                       "{}", "application/json");
      const Json run = joined ? Json::parse(joined->body, nullptr, false) : Json();
      if (!joined || joined->status != 201 || !run.is_object()) {
        report.problem = "the join failed" + (joined ? ": " + joined->body : std::string());
        return report;
      }
      days[p] = run.value("day", 0);
      date = run.value("date", "");
      std::tm closes{};
      strptime(run.value("closes", "").c_str(), "%Y-%m-%dT%H:%M:%SZ", &closes);
      firstClose = std::chrono::system_clock::from_time_t(timegm(&closes));
    }
  }

  std::unique_ptr<SlowCrowd> crowd;
  if (plan.idle + plan.trickling > 0) {
    crowd = std::make_unique<SlowCrowd>(port, plan.idle, plan.trickling);
    if (!crowd->opened(std::chrono::seconds(60))) {
      report.problem = "the crowd could not connect";
      return report;
    }
  }

  std::unique_ptr<Attack> attack;
  if (plan.attack.newAddresses + plan.attack.health + plan.attack.oldDates > 0)
    attack = std::make_unique<Attack>(port, plan.attack);

  // The schedule: with closes, each player's fetch within the spread after
  // each close and its trades spread over the days; else the trades at the
  // plan's rate.
  std::vector<Job> jobs;
  std::mt19937 random(42);
  const Clock::time_point start = Clock::now();
  const double cpuBefore = server->cpuSeconds() + (second ? second->cpuSeconds() : 0);
  if (plan.closes > 0) {
    const Clock::time_point close = start + std::chrono::duration_cast<Clock::duration>(
                                                firstClose - std::chrono::system_clock::now());
    const int firstDay = days[0] + 1;
    const auto spread = std::chrono::duration_cast<Clock::duration>(plan.spread);
    const auto day = std::chrono::duration_cast<Clock::duration>(plan.dayLength);
    std::uniform_int_distribution<Clock::rep> within(0, spread.count());
    std::uniform_int_distribution<Clock::rep> during(
        0, (day - spread - std::chrono::seconds(1)).count());
    for (int c = 0; c < plan.closes; ++c) {
      const Clock::time_point at = close + day * c;
      for (int p = 0; p < plan.players; ++p) {
        jobs.push_back({at + Clock::duration(within(random)), p, firstDay + c, 0});
        for (int t = c; t < plan.tradesEach; t += plan.closes)
          jobs.push_back({at + spread + Clock::duration(during(random)), p, 0, t});
      }
    }
  } else {
    for (int t = 0; t < plan.tradesEach; ++t)
      for (int p = 0; p < plan.players; ++p) {
        const auto i = static_cast<double>(t * plan.players + p);
        jobs.push_back({start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(i / plan.perSecond)),
                        p, 0, t});
      }
  }
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.due < b.due; });

  std::atomic<std::size_t> next{0}, answered{0}, trades{0}, fetches{0}, retries{0}, refused{0};
  std::atomic<bool> late{false};
  std::mutex latenciesMutex;
  std::vector<double> tradeLatencies, fetchLatencies;
  std::mutex serverMutex;  // the server is swapped once, by whichever worker sees halfway
  std::atomic<int> workersMade{0};
  const auto worker = [&] {
    // With a second server, every other worker asks it.
    const int myPort = second && workersMade++ % 2 == 1 ? second->port() : port;
    std::unique_ptr<httplib::Client> client = clientOf(myPort);
    std::vector<double> myTrades, myFetches;
    const auto answeredOne = [&] {
      if (plan.killHalfway && ++answered == jobs.size() / 2) {
        const std::scoped_lock lock(serverMutex);
        server->stop(SIGKILL);
        server = std::make_unique<LeagueServer>(serverArgs, port, LeagueServer::Environment{},
                                                plan.serverCpus);
      }
    };
    for (std::size_t i = next++; i < jobs.size() && !late; i = next++) {
      const Job& job = jobs[i];
      const auto p = static_cast<std::size_t>(job.player);
      std::this_thread::sleep_until(job.due);
      const httplib::Headers auth{{"Authorization", "Bearer " + tokens[p]}};
      std::string key = "load-" + std::to_string(p) + "-" + std::to_string(job.number);
      for (;;) {
        if (Clock::now() > deadline) {
          late = true;
          break;
        }
        if (job.day > 0) {
          // The run, then the day, as the game reads them at a close.
          const auto state = client->Get("/api/daily?date=" + date, auth);
          if (!state || state->status != 200) {
            ++retries;
            client = clientOf(myPort);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
          }
          const auto result = client->Get("/api/days/" + date + "/" + std::to_string(job.day));
          if (result && result->status == 200) {
            myFetches.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - job.due).count());
            int seen = days[p].load();
            while (seen < job.day && !days[p].compare_exchange_weak(seen, job.day)) {
            }
            ++fetches;
            answeredOne();
            break;
          }
          if (result && result->status == 404) {  // a moment early: asked again
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
          }
        } else {
          const std::string body = Json{
              {"date", date},
              {"day", days[p].load()},
              {"company", kCompany},
              {"action", "buy"},
              {"shares", 1}}.dump();
          httplib::Headers headers = auth;
          headers.emplace("Idempotency-Key", key);
          const auto result = client->Post("/api/trades", headers, body, "application/json");
          if (result && result->status == 409) {
            // The day closed first, so it was never made: the day open now,
            // under a new key.
            const auto state = client->Get("/api/daily", auth);
            const Json run = state ? Json::parse(state->body, nullptr, false) : Json();
            if (run.is_object()) days[p] = run.value("day", 0);
            key += "-again";
            continue;
          }
          if (result && result->status < 500) {
            if (result->status != 200) ++refused;
            myTrades.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - job.due).count());
            ++trades;
            answeredOne();
            break;
          }
        }
        // No answer (the server is down or busy): the same request again.
        ++retries;
        client = clientOf(myPort);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    const std::scoped_lock lock(latenciesMutex);
    tradeLatencies.insert(tradeLatencies.end(), myTrades.begin(), myTrades.end());
    fetchLatencies.insert(fetchLatencies.end(), myFetches.begin(), myFetches.end());
  };
  {
    std::vector<std::jthread> workers;
    for (int w = 0; w < plan.workers; ++w) workers.emplace_back(worker);
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  report.trades = trades;
  report.fetches = fetches;
  report.retries = retries;
  report.refused = refused;
  report.finished = trades + fetches == jobs.size();
  report.p50Ms = percentile(tradeLatencies, 50);
  report.p99Ms = percentile(tradeLatencies, 99);
  report.fetchP50Ms = percentile(fetchLatencies, 50);
  report.fetchP99Ms = percentile(fetchLatencies, 99);
  if (attack) {
    report.attackSent = attack->sent();
    report.attack2xx = attack->answered(200);
    report.attack4xx = attack->answered(400);
    report.attack5xx = attack->answered(500);
    report.attackUnanswered = attack->unanswered();
    attack.reset();
  }
  if (crowd) {
    report.crowdOpen = crowd->open();
    report.crowdCut = crowd->cut();
    crowd.reset();
  }
  report.serverPeakMiB = server->peakMiB();
  report.serverCpuSeconds = server->cpuSeconds() + (second ? second->cpuSeconds() : 0) - cpuBefore;

  // Each run as the server keeps it: every purchase made once.
  const std::scoped_lock lock(serverMutex);
  const auto client = clientOf(port);
  for (const std::string& token : tokens) {
    const auto state =
        client->Get("/api/daily?date=" + date, {{"Authorization", "Bearer " + token}});
    const Json run = state ? Json::parse(state->body, nullptr, false) : Json();
    const bool held = run.is_object() && run.contains("held") && run["held"].is_array() &&
                      run["held"].size() == 23 && run["held"][kCompany - 1] == plan.tradesEach;
    if (!state || state->status != 200 || !held) ++report.wrongRuns;
  }
  return report;
}

}  // namespace tradevane::testing
