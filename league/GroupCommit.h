#ifndef TRADEVANE_LEAGUE_GROUPCOMMIT_H_
#define TRADEVANE_LEAGUE_GROUPCOMMIT_H_

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace tradevane::league {

// Writes asked for at once, done together: the first caller in the queue
// leads, and does its own write with every one queued behind it (at most
// `most`) in one go, such as one synced transaction; whoever comes meanwhile
// queues for the next go. Each caller returns once the go that held its
// write is done, and throws what that go threw. Safe to share between
// threads.
template <class Write>
class GroupCommit {
 public:
  explicit GroupCommit(std::size_t most) : most_(most < 1 ? 1 : most) {}

  // Does `write` in a go, with `go(std::span<Write* const>)`, which the
  // leader calls with its own write first.
  template <class Go>
  void run(Write& write, Go&& go) {
    Waiter mine{&write, false, nullptr};
    std::unique_lock lock(mutex_);
    queue_.push_back(&mine);
    changed_.wait(lock, [&] { return mine.done || queue_.front() == &mine; });
    if (mine.done) {
      if (mine.error) std::rethrow_exception(mine.error);
      return;
    }
    const std::size_t size = std::min(queue_.size(), most_);
    std::vector<Write*> writes;
    writes.reserve(size);
    for (std::size_t i = 0; i < size; ++i) writes.push_back(queue_[i]->write);
    lock.unlock();
    std::exception_ptr error;
    try {
      go(std::span<Write* const>(writes));
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    for (std::size_t i = 0; i < size; ++i) {
      queue_.front()->done = true;
      queue_.front()->error = error;
      queue_.pop_front();
    }
    changed_.notify_all();
    if (error) std::rethrow_exception(error);
  }

 private:
  struct Waiter {
    Write* write;
    bool done = false;
    std::exception_ptr error;
  };

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Waiter*> queue_;  // the go being done first, then those waiting
};

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_GROUPCOMMIT_H_
