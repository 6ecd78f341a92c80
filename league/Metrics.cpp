#include "league/Metrics.h"

#include <charconv>

namespace tradevane::league {

namespace {

constexpr std::array<std::string_view, kRoutes> kRouteNames = {
    "players", "daily", "trades", "days", "table", "page", "healthz", "metrics", "other"};

constexpr std::array<std::string_view, kTradeOutcomes> kOutcomeNames = {
    "none",     "kept",       "repeated", "cash",      "shares",     "available",  "whole_shares",
    "over_cap", "day_closed", "too_many", "malformed", "not_joined", "key_reused", "busy"};

std::size_t indexOf(Route route) { return static_cast<std::size_t>(route); }

// A number as the format reads it, whatever the locale, never in exponent form.
std::string number(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

std::string number(std::uint64_t value) { return std::to_string(value); }

std::uint64_t read(const std::atomic<std::uint64_t>& count) {
  return count.load(std::memory_order_relaxed);
}

// The lines that name and describe a family.
void family(std::string& text, std::string_view name, std::string_view type,
            std::string_view help) {
  text.append("# HELP ").append(name).append(" ").append(help).append("\n");
  text.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// A sample's line: the series (its name and labels) and its value.
void sample(std::string& text, std::string_view series, const std::string& value) {
  text.append(series).append(" ").append(value).append("\n");
}

// A family of one sample, without labels.
void single(std::string& text, std::string_view name, std::string_view type, std::string_view help,
            const std::string& value) {
  family(text, name, type, help);
  sample(text, name, value);
}

}  // namespace

Route routeOf(std::string_view path) {
  if (path == "/api/players") return Route::kPlayers;
  if (path == "/api/daily") return Route::kDaily;
  if (path == "/api/trades") return Route::kTrades;
  if (path.starts_with("/api/days/")) return Route::kDays;
  if (path == "/api/table") return Route::kTable;
  if (path == "/healthz") return Route::kHealth;
  if (path == "/metrics") return Route::kMetrics;
  if (path.starts_with("/api/")) return Route::kOther;
  return Route::kPage;
}

void Metrics::answered(Route route, int status, std::chrono::microseconds took) {
  const std::size_t at = indexOf(route);
  if (status >= kLowestStatus && status < kLowestStatus + kStatuses)
    byStatus_[at][static_cast<std::size_t>(status - kLowestStatus)].fetch_add(
        1, std::memory_order_relaxed);
  Latency& latency = latency_[at];
  const double seconds = static_cast<double>(took.count()) / 1e6;
  for (std::size_t bucket = 0; bucket < kLatencyBuckets.size(); ++bucket)
    if (seconds <= kLatencyBuckets[bucket])
      latency.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
  latency.count.fetch_add(1, std::memory_order_relaxed);
  latency.micros.fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, took.count())),
                           std::memory_order_relaxed);
}

void Metrics::counted(const Response& response) {
  if (response.trade != TradeOutcome::kNone)
    trades_[static_cast<std::size_t>(response.trade)].fetch_add(1, std::memory_order_relaxed);
  if (response.database == Response::Database::kFailed)
    databaseErrors_.fetch_add(1, std::memory_order_relaxed);
  if (response.database == Response::Database::kStalled)
    databaseStalls_.fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::text(const Gauges& gauges) const {
  std::string text;
  family(text, "tradevane_league_requests_total", "counter",
         "Requests answered, by route and status.");
  for (std::size_t route = 0; route < kRoutes; ++route)
    for (int status = 0; status < kStatuses; ++status)
      if (const std::uint64_t count = read(byStatus_[route][static_cast<std::size_t>(status)]);
          count > 0)
        sample(text,
               "tradevane_league_requests_total{route=\"" + std::string(kRouteNames[route]) +
                   "\",status=\"" + std::to_string(status + kLowestStatus) + "\"}",
               number(count));

  family(text, "tradevane_league_request_seconds", "histogram",
         "Time from a request's whole arrival to its answer, by route.");
  for (std::size_t route = 0; route < kRoutes; ++route) {
    const Latency& latency = latency_[route];
    const std::string label = "route=\"" + std::string(kRouteNames[route]) + "\"";
    for (std::size_t bucket = 0; bucket < kLatencyBuckets.size(); ++bucket)
      sample(text,
             "tradevane_league_request_seconds_bucket{" + label + ",le=\"" +
                 number(kLatencyBuckets[bucket]) + "\"}",
             number(read(latency.buckets[bucket])));
    const std::uint64_t count = read(latency.count);
    sample(text, "tradevane_league_request_seconds_bucket{" + label + ",le=\"+Inf\"}",
           number(count));
    sample(text, "tradevane_league_request_seconds_sum{" + label + "}",
           number(static_cast<double>(read(latency.micros)) / 1e6));
    sample(text, "tradevane_league_request_seconds_count{" + label + "}", number(count));
  }

  family(text, "tradevane_league_trades_total", "counter",
         "Trades asked for, by what they came to: kept, a kept answer sent again, or why refused.");
  for (std::size_t outcome = 1; outcome < kTradeOutcomes; ++outcome)
    sample(text,
           "tradevane_league_trades_total{outcome=\"" + std::string(kOutcomeNames[outcome]) + "\"}",
           number(read(trades_[outcome])));

  single(text, "tradevane_league_registrations_total", "counter", "Players registered here.",
         number(read(byStatus_[indexOf(Route::kPlayers)][201 - kLowestStatus])));
  single(text, "tradevane_league_open_connections", "gauge", "Connections open now.",
         number(static_cast<std::uint64_t>(gauges.openConnections)));
  single(text, "tradevane_league_database_errors_total", "counter",
         "Requests answered 503 because the database failed.", number(read(databaseErrors_)));
  single(text, "tradevane_league_database_stalls_total", "counter",
         "Requests answered 503 because the database gave no answer in time.",
         number(read(databaseStalls_)));
  single(text, "tradevane_league_open_day", "gauge",
         "The day open in the current round: 0 before it opens, 31 once it is over.",
         std::to_string(gauges.openDay));
  return text;
}

}  // namespace tradevane::league
