#ifndef TRADEVANE_LEAGUE_RATELIMITER_H_
#define TRADEVANE_LEAGUE_RATELIMITER_H_

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tradevane::league {

// How fast one player (by token) or one address may ask: `perSecond` on
// average, in bursts of up to `burst`. A request counts against its address
// until its token is found to be a player's, so that a made-up token gets no
// allowance of its own.
struct RateLimit {
  double perSecond = 10;
  double burst = 20;
};

// The part of a client's address that its limits count by: an IPv4 address
// whole, an IPv6 one by its first `ipv6Bits` bits (a subscriber is given a
// /64 or more, so a whole address would be one of countless), and one mapped
// from IPv4 (::ffff:a.b.c.d) as that IPv4 address. Text that is no address
// counts as it is.
std::string limitedAddress(const std::string& client, int ipv6Bits);

// A bucket of requests for each key (a token, an address), safe to share
// between threads. From `most` buckets on, each request looks at the few used
// longest ago and forgets those full again (a full bucket and a forgotten one
// allow the same), so that a request costs the same however many are kept;
// at twice `most`, the one used longest ago is forgotten whatever it holds,
// so that memory is bounded when new keys come faster than buckets fill.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimiter(std::size_t most = 100000) : most_(most) {}

  // Takes one request from the bucket of `key`, filled at `limit`, as of
  // `now`; false when it is empty.
  bool allowed(const std::string& key, const RateLimit& limit,
               Clock::time_point now = Clock::now());

  // How many buckets are kept.
  std::size_t size() const;

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
    Clock::duration full;                          // how long an empty one takes to fill
    std::list<const std::string*>::iterator used;  // its place in byUse_
  };
  // Forgets a few of the buckets used longest ago, as of `now`.
  void forgetSome(Clock::time_point now);

  std::size_t most_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::list<const std::string*> byUse_;  // the buckets' keys, the one used longest ago first
};

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_RATELIMITER_H_
