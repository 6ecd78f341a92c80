#include "league/RateLimiter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

namespace tradevane::league {

std::string limitedAddress(const std::string& client, int ipv6Bits) {
  std::array<unsigned char, 16> bytes{};
  if (::inet_pton(AF_INET6, client.c_str(), bytes.data()) != 1) return client;
  // ::ffff:a.b.c.d is an IPv4 peer.
  static constexpr std::array<unsigned char, 12> kMapped = {0, 0, 0, 0, 0,    0,
                                                            0, 0, 0, 0, 0xff, 0xff};
  if (std::equal(kMapped.begin(), kMapped.end(), bytes.begin())) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
    return text;
  }
  const int kept = std::clamp(ipv6Bits, 0, 128);
  // Clears the bits after the kept ones, highest first in each byte: with 64 kept, bytes 8 to 15
  // become zero, so addresses alike in their first 64 bits share a key.
  for (int bit = kept; bit < 128; ++bit)
    bytes[static_cast<std::size_t>(bit / 8)] &= static_cast<unsigned char>(~(0x80 >> (bit % 8)));
  char text[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
  return std::string(text) + "/" + std::to_string(kept);
}

void RateLimiter::forgetSome(Clock::time_point now) {
  // Buckets full again are forgotten, each after its own time to fill, so
  // that nobody's allowance is reset early; the oldest first.
  constexpr int kAtATime = 4;
  for (int looked = 0; looked < kAtATime && !byUse_.empty(); ++looked) {
    const auto oldest = buckets_.find(*byUse_.front());
    const bool fullAgain = now - oldest->second.at > oldest->second.full;
    if (!fullAgain && buckets_.size() < 2 * most_) return;
    byUse_.pop_front();
    buckets_.erase(oldest);
  }
}

bool RateLimiter::allowed(const std::string& key, const RateLimit& limit, Clock::time_point now) {
  const auto full = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(limit.burst / limit.perSecond));
  const std::scoped_lock lock(mutex_);
  if (buckets_.size() >= most_) forgetSome(now);
  auto [bucket, made] = buckets_.try_emplace(key, Bucket{limit.burst, now, full, {}});
  Bucket& b = bucket->second;
  if (made) {
    b.used = byUse_.insert(byUse_.end(), &bucket->first);
  } else {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(limit.burst, b.tokens + seconds * limit.perSecond);
    b.at = now;
    byUse_.splice(byUse_.end(), byUse_, b.used);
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
