#ifndef TRADEVANE_TESTS_ATTACK_H_
#define TRADEVANE_TESTS_ATTACK_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace tradevane::testing {

// Hostile peers of a league server on loopback, beside an honest load, each
// kind at its own rate (requests a second; 0: none) until the attack goes:
//   - new addresses: a request with a made-up token, each from a loopback
//     address never used before (127.2.0.0 on), as an attacker with an IPv6
//     /64 behind a trusting proxy would send them;
//   - health: GET /healthz, every one from 127.1.255.254;
//   - old dates: a day of a date of the last decades, a new date each time
//     and each from a new address, so that no limit and no cache stops it.
// Every request is a connection of its own, closed once answered (or after
// two seconds).
struct AttackPlan {
  int newAddresses = 0;
  int health = 0;
  int oldDates = 0;
};

class Attack {
 public:
  Attack(int port, const AttackPlan& plan);
  ~Attack();  // stops the peers
  Attack(const Attack&) = delete;
  Attack& operator=(const Attack&) = delete;

  // Requests sent, and answered by status class (2xx, 4xx, 5xx) or not at all.
  std::size_t sent() const { return sent_; }
  std::size_t answered(int hundreds) const { return byClass_.at(hundreds / 100); }
  std::size_t unanswered() const { return unanswered_; }

 private:
  void run(int kind, int perSecond);

  int port_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> sent_{0}, unanswered_{0}, nextAddress_{0}, nextDate_{0};
  std::array<std::atomic<std::size_t>, 6> byClass_{};
  std::vector<std::jthread> peers_;
};

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_ATTACK_H_
