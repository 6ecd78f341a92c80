// What a request costs the league's rate limiter with few buckets kept and
// with very many: new addresses arriving faster than buckets fill again (an
// attacker's many IPv6 addresses), against a limiter that is already full.
//
//   build/bench/limiter_bench [BUCKETS...]   (default 1000 200000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "league/RateLimiter.h"

int main(int argc, char* argv[]) {
  using tradevane::league::RateLimit;
  using tradevane::league::RateLimiter;
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtol(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {1000, 200000};
  const RateLimit limit{10, 20};  // the server's default: full again 2 s after it was emptied
  constexpr long kAsked = 200000;
  std::printf("%10s %14s\n", "buckets", "ns a request");
  for (const long size : sizes) {
    RateLimiter limiter(static_cast<std::size_t>(size));
    const RateLimiter::Clock::time_point t0{};
    for (long i = 0; i < size; ++i) limiter.allowed("old " + std::to_string(i), limit, t0);
    // Within a second: no bucket is full again, so none can be forgotten
    // until twice `size` are kept.
    const auto now = t0 + std::chrono::milliseconds(500);
    std::vector<std::string> keys;
    keys.reserve(kAsked);
    for (long i = 0; i < kAsked; ++i) keys.push_back("new " + std::to_string(i));
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& key : keys) limiter.allowed(key, limit, now);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%10ld %14.0f\n", size, seconds * 1e9 / kAsked);
  }
  return 0;
}
