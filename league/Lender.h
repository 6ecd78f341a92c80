#ifndef TRADEVANE_LEAGUE_LENDER_H_
#define TRADEVANE_LEAGUE_LENDER_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tradevane::league {

// Things (a store's connections) lent one at a time to whoever asks, and
// given back when done. Safe to share between threads.
template <class Thing>
class Lender {
 public:
  void add(std::unique_ptr<Thing> thing) { giveBack(std::move(thing)); }

  // One free now or given back within `wait`; none when none was.
  std::unique_ptr<Thing> take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!returned_.wait_for(lock, wait, [this] { return !free_.empty(); })) return nullptr;
    std::unique_ptr<Thing> taken = std::move(free_.back());
    free_.pop_back();
    return taken;
  }

  void giveBack(std::unique_ptr<Thing> thing) {
    const std::scoped_lock lock(mutex_);
    free_.push_back(std::move(thing));
    returned_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Thing>> free_;
};

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_LENDER_H_
