#ifndef TRADEVANE_LEAGUE_METRICS_H_
#define TRADEVANE_LEAGUE_METRICS_H_

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "league/League.h"

namespace tradevane::league {

// What the server counts for its operator, and its text in the Prometheus
// exposition format (GET /metrics). Each count is an atomic, taken on the
// serving threads without a lock. No label names a player, a token or an
// address: routes, statuses and outcomes are fixed sets.

// The part of the API a request went to.
enum class Route { kPlayers, kDaily, kTrades, kDays, kTable, kPage, kHealth, kMetrics, kOther };
inline constexpr std::size_t kRoutes = 9;
Route routeOf(std::string_view path);

// The upper bounds of the latency histogram's buckets, in seconds.
inline constexpr std::array<double, 13> kLatencyBuckets = {
    0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};

class Metrics {
 public:
  // A request to `route` answered with `status` after `took`; what a trade
  // came to, and whether the database failed, from the league's response.
  void answered(Route route, int status, std::chrono::microseconds took);
  void counted(const Response& response);

  // What is read when the text is asked for.
  struct Gauges {
    std::size_t openConnections = 0;
    int openDay = 0;  // of the current round: 0 before it opens, days + 1 once over
  };
  std::string text(const Gauges& gauges) const;

 private:
  using Count = std::atomic<std::uint64_t>;
  static constexpr int kLowestStatus = 100, kStatuses = 500;  // 100 to 599
  std::array<std::array<Count, kStatuses>, kRoutes> byStatus_{};
  struct Latency {
    std::array<Count, kLatencyBuckets.size()> buckets{};  // each counts those under its bound
    Count count{0}, micros{0};
  };
  std::array<Latency, kRoutes> latency_{};
  std::array<Count, kTradeOutcomes> trades_{};
  Count databaseErrors_{0}, databaseStalls_{0};
};

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_METRICS_H_
