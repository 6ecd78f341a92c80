#ifndef TRADEVANE_LEAGUE_ROUNDS_H_
#define TRADEVANE_LEAGUE_ROUNDS_H_

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "game/Dates.h"
#include "league/Clock.h"
#include "league/Store.h"
#include "wire/Wire.h"

namespace tradevane::league {

// Makes room in `kept`, a map by round name (a date or a private round's
// code, alone or first of a pair), for the entry of `key` when it holds
// `most`: a private round's goes first, else the earliest date's, so that
// rounds among friends never push the league's own out.
template <typename Map>
void makeRoomFor(Map& kept, const typename Map::key_type& key, std::size_t most) {
  if (kept.size() < most || kept.contains(key)) return;
  const auto nameOf = [](const auto& entry) -> const std::string& {
    if constexpr (std::is_same_v<typename Map::key_type, std::string>)
      return entry.first;
    else
      return entry.first.first;
  };
  auto victim = std::find_if(kept.begin(), kept.end(),
                             [&](const auto& entry) { return !parseDate(nameOf(entry)); });
  kept.erase(victim == kept.end() ? kept.begin() : victim);
}

// Which day of each date's round is open, the same for every server of a
// league: the later of this server's clock (on the round's own schedule) and
// the last day any server kept as opened in the store. A clock set back never
// opens a closed day again nor shuts a round that has opened, and a round
// keeps the schedule it opened with. Safe to share between threads.
class Rounds {
 public:
  // `schedule`: this server's, for rounds not yet opened. Reads the latest
  // round opened from the store.
  Rounds(Store& store, Schedule schedule, std::function<wire::Time()> now);

  // `date`'s round: the last day opened (0: not yet; days + 1: over), and its
  // schedule (this server's for a round not yet opened). None for a date
  // that is over and that no server saw open: no round was played on it.
  std::optional<Round> of(const Date& date);
  // A private round's, on its own schedule from its own date, kept as a
  // date's is (none: it is over and no server saw it open).
  std::optional<Round> of(const PrivateRound& round);
  // Keeps `day` of the round named `name` (a date, or a private round's
  // code) timed from `date`, worked out on `schedule`, as opened in the
  // store unless a later one is (or the round keeps another schedule, by
  // which its day is worked out again), and returns the round, known here
  // from now on.
  std::optional<Round> raise(const std::string& name, const Date& date, int day,
                             const Schedule& schedule);
  // The date of the round open now, or over last.
  Date current();
  // The day open now by this server's clock in the round of its date, on
  // the schedule that round was last seen with here (this server's when
  // not seen): asked of no store, for the operator's gauges, which a
  // database that stalls must not hold up.
  int openByClock();

  // The latest round opened, when it is still open and the schedule it keeps
  // since it opened is not the one this server was given (which holds from
  // the next round on); read without a write.
  struct KeptSchedule {
    std::string date;
    Schedule schedule;
  };
  std::optional<KeptSchedule> keptSchedule();

  // How many dates' rounds are known here (a few dozen at most).
  std::size_t held();

 private:
  Store& store_;
  Schedule schedule_;
  std::function<wire::Time()> now_;
  std::mutex mutex_;                     // guards what follows
  std::map<std::string, Round> rounds_;  // as last seen, by date or code
  // The latest date whose round has opened, here or on another server as
  // the store said at start: a clock set back never makes it not current.
  std::string latest_;
};

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_ROUNDS_H_
