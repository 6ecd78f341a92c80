#ifndef TRADEVANE_LEAGUE_RUNCACHE_H_
#define TRADEVANE_LEAGUE_RUNCACHE_H_

// The runs a server has read or kept a trade of, as it last knew them, so
// that a trade on a database across the network is one round trip: the
// run is judged as known here and kept only if the database still holds it
// at that version. A run known wrongly (another server kept a trade of it,
// or a trade failed on the way) costs one refusal to keep (which brings the
// run as it is) or one read, never a wrong trade: whoever keeps a trade
// moves the run's version on.
//
// A run is known with its trades on one day; for a later day it has made
// none yet, and for an earlier one it is not known. At most `most` runs
// are known; when one more comes, all are forgotten. Safe for any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "league/Store.h"

namespace tradevane::league {

class RunCache {
 public:
  explicit RunCache(std::size_t most) : most_(most) {}

  // The run of `player` and `date` as known for a trade of `day`, the
  // database not asked for a trade kept under the trade's key.
  std::optional<TradingRun> find(std::int64_t player, std::string_view date, int day) const {
    const std::lock_guard lock(mutex_);
    const auto found = known_.find(keyOf(player, date));
    if (found == known_.end() || day < found->second.day) return std::nullopt;
    return TradingRun{found->second.run, std::nullopt,
                      day == found->second.day ? found->second.tradesOn : 0, false};
  }

  // Learns `run` with `tradesOn` trades on `day`, unless a later version
  // of it is known already.
  void learn(const Run& run, int day, int tradesOn) {
    const std::lock_guard lock(mutex_);
    const std::string key = keyOf(run.player, run.date);
    if (const auto found = known_.find(key); found != known_.end()) {
      if (found->second.run.version > run.version) return;
      found->second = {run, day, tradesOn};
      return;
    }
    if (known_.size() >= most_) known_.clear();
    known_.emplace(key, Known{run, day, tradesOn});
  }

  // A trade of `day` kept on the run at `after.version`, the run being
  // `after` from now on, one version later. Known at that version, the run
  // counts one more trade; known at another, or not at all, it is
  // forgotten, its count unknown.
  void kept(const Run& after, int day) {
    const std::lock_guard lock(mutex_);
    const auto found = known_.find(keyOf(after.player, after.date));
    if (found == known_.end()) return;
    Known& known = found->second;
    if (known.run.version != after.version || day < known.day) {
      known_.erase(found);
      return;
    }
    known.tradesOn = day == known.day ? known.tradesOn + 1 : 1;
    known.day = day;
    known.run = after;
    ++known.run.version;
  }

  void forget(std::int64_t player, std::string_view date) {
    const std::lock_guard lock(mutex_);
    known_.erase(keyOf(player, date));
  }

  std::size_t size() const {
    const std::lock_guard lock(mutex_);
    return known_.size();
  }

 private:
  struct Known {
    Run run;
    int day = 0;
    int tradesOn = 0;
  };

  static std::string keyOf(std::int64_t player, std::string_view date) {
    std::string key = std::to_string(player);
    key += ' ';
    key += date;
    return key;
  }

  const std::size_t most_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Known> known_;
};

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_RUNCACHE_H_
