#include "tests/LeagueLoad.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "game/Dates.h"
#include "tests/LeagueServer.h"

namespace tradevane::testing {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The company every player buys a share of each day (its price stays low).
constexpr int kCompany = 3;

std::unique_ptr<httplib::Client> clientOf(int port) {
  auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  client->set_connection_timeout(2, 0);
  client->set_read_timeout(10, 0);
  return client;
}

}  // namespace

LoadReport playLoad(const LoadPlan& plan, const std::vector<std::string>& serverArgs) {
  LoadReport report;
  auto server = std::make_unique<LeagueServer>(serverArgs);
  if (!server->listening()) {
    report.problem = "the server did not start";
    return report;
  }
  const int port = server->port();
  const Clock::time_point deadline = Clock::now() + plan.limit;
  const std::string date = dateText(todayUtc());

  // The players, registered and started one after another.
  std::vector<std::string> tokens(static_cast<std::size_t>(plan.players));
  {
    const auto client = clientOf(port);
    for (int p = 0; p < plan.players; ++p) {
      const auto made = client->Post(
          "/api/players", Json{{"name", "load " + std::to_string(p)}}.dump(), "application/json");
      if (!made || made->status != 201) {
        report.problem = "registration failed" + (made ? ": " + made->body : std::string());
        return report;
      }
      tokens[static_cast<std::size_t>(p)] = Json::parse(made->body)["token"];
      const auto started = client->Post(
          "/api/daily", {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(p)]}}, "{}",
          "application/json");
      if (!started || started->status != 201) {
        report.problem = "the start failed";
        return report;
      }
    }
  }

  // Day d of player p is request (d - 1) * players + p, sent at its place on
  // the schedule once the player's day before has been answered.
  const std::size_t total =
      static_cast<std::size_t>(plan.players) * static_cast<std::size_t>(plan.days);
  std::vector<std::atomic<int>> ended(static_cast<std::size_t>(plan.players));
  std::atomic<std::size_t> next{0}, answered{0}, retries{0}, refused{0};
  std::atomic<bool> late{false};
  std::mutex latenciesMutex;
  std::vector<double> latencies;
  latencies.reserve(total);
  std::mutex serverMutex;  // the server is swapped once, by whichever worker sees halfway
  const Clock::time_point start = Clock::now();
  const auto worker = [&] {
    std::unique_ptr<httplib::Client> client = clientOf(port);
    std::vector<double> mine;
    for (std::size_t i = next++; i < total && !late; i = next++) {
      const int player = static_cast<int>(i % static_cast<std::size_t>(plan.players));
      const int day = static_cast<int>(i / static_cast<std::size_t>(plan.players)) + 1;
      const Clock::time_point due =
          start + std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(static_cast<double>(i) / plan.perSecond));
      std::this_thread::sleep_until(due);
      while (ended[static_cast<std::size_t>(player)].load() < day - 1) {
        if (Clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const std::string body =
          Json{{"date", date},
               {"day", day},
               {"trades", Json::array({{{"company", kCompany}, {"action", "buy"}, {"shares", 1}}})}}
              .dump();
      const httplib::Headers auth{
          {"Authorization", "Bearer " + tokens[static_cast<std::size_t>(player)]}};
      for (;;) {
        if (Clock::now() > deadline) {
          late = true;
          break;
        }
        const auto result = client->Post("/api/daily/end", auth, body, "application/json");
        if (result && result->status < 500) {
          if (result->status != 200) ++refused;
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
          ended[static_cast<std::size_t>(player)] = day;
          const std::size_t count = ++answered;
          if (plan.killHalfway && count == total / 2) {
            const std::scoped_lock lock(serverMutex);
            server->stop(SIGKILL);
            server = std::make_unique<LeagueServer>(serverArgs, port);
          }
          break;
        }
        // No answer (the server is down or busy): the same request again.
        ++retries;
        client = clientOf(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    const std::scoped_lock lock(latenciesMutex);
    latencies.insert(latencies.end(), mine.begin(), mine.end());
  };
  {
    std::vector<std::jthread> workers;
    for (int w = 0; w < plan.workers; ++w) workers.emplace_back(worker);
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  report.dayEnds = answered;
  report.retries = retries;
  report.refused = refused;
  report.finished = answered == total;
  report.perSecond = static_cast<double>(report.dayEnds) / report.seconds;
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    report.p50Ms = latencies[latencies.size() / 2];
    report.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  }

  // Each run as the server keeps it: every day ended once.
  const std::scoped_lock lock(serverMutex);
  const auto client = clientOf(port);
  for (const std::string& token : tokens) {
    const auto state = client->Get("/api/daily", {{"Authorization", "Bearer " + token}});
    const Json run = state ? Json::parse(state->body, nullptr, false) : Json();
    if (!state || state->status != 200 || run.value("day", 0) != plan.days + 1 ||
        run["companies"][kCompany - 1].value("held", -1.0) != plan.days)
      ++report.wrongRuns;
  }
  return report;
}

}  // namespace tradevane::testing
