#include "league/RateLimiter.h"

#include <algorithm>

namespace tradevane::league {

bool RateLimiter::allowed(const std::string& key, const RateLimit& limit, Clock::time_point now) {
  const auto full = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(limit.burst / limit.perSecond));
  const std::scoped_lock lock(mutex_);
  // Buckets full again are forgotten, each after its own time to fill, so
  // that the map stays small and nobody's allowance is reset early.
  if (buckets_.size() >= most_)
    std::erase_if(buckets_,
                  [&](const auto& entry) { return now - entry.second.at > entry.second.full; });
  auto [bucket, made] = buckets_.try_emplace(key, Bucket{limit.burst, now, full});
  Bucket& b = bucket->second;
  if (!made) {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(limit.burst, b.tokens + seconds * limit.perSecond);
    b.at = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

std::size_t RateLimiter::size() const {
  const std::scoped_lock lock(mutex_);
  return buckets_.size();
}

}  // namespace tradevane::league
