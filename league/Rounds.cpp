#include "league/Rounds.h"

#include <algorithm>
#include <utility>

namespace tradevane::league {

Rounds::Rounds(Store& store, Schedule schedule, std::function<wire::Time()> now)
    : store_(store), schedule_(schedule), now_(std::move(now)), latest_(store.latestRound()) {}

std::optional<Round> Rounds::of(const Date& date) {
  const wire::Time now = now_();
  const std::string text = dateText(date);
  Schedule schedule = schedule_;
  {
    const std::scoped_lock lock(mutex_);
    if (const auto seen = rounds_.find(text); seen != rounds_.end()) {
      if (seen->second.day >= dayAt(seen->second.schedule, date, now)) return seen->second;
      schedule = seen->second.schedule;
    } else if (dayAt(schedule_, date, now) == 0 && (latest_.empty() || text > latest_)) {
      // Not open by this clock, nor by any server's before this one started:
      // the store is asked only for a round no later than the latest opened
      // (a clock set back).
      return Round{0, schedule_};
    }
  }
  // A later day than any seen here: kept, so that a clock set back (here or
  // on another server) never opens a closed day again.
  return raise(text, date, dayAt(schedule, date, now), schedule);
}

std::optional<Round> Rounds::of(const PrivateRound& round) {
  const Date date = *parseDate(round.date);
  const int day = dayAt(round.schedule, date, now_());
  {
    const std::scoped_lock lock(mutex_);
    if (const auto seen = rounds_.find(round.code);
        seen != rounds_.end() && seen->second.day >= day)
      return seen->second;
  }
  return raise(round.code, date, day, round.schedule);
}

std::optional<Round> Rounds::raise(const std::string& name, const Date& date, int day,
                                   const Schedule& schedule) {
  std::optional<Round> kept = store_.raiseDay(name, day, schedule);
  // The round opened on another schedule, which holds to its end: its day
  // is the one that schedule gives.
  if (kept && kept->schedule != schedule) {
    const int byKept = dayAt(kept->schedule, date, now_());
    if (byKept > kept->day) kept = store_.raiseDay(name, byKept, kept->schedule);
  }
  if (!kept) {
    if (day == 0) return Round{0, schedule};
    return std::nullopt;
  }
  const std::scoped_lock lock(mutex_);
  // Dates, and the private rounds playing beside them.
  constexpr std::size_t kRoundsSeen = 256;
  makeRoomFor(rounds_, name, kRoundsSeen);
  Round& seen = rounds_.try_emplace(name, *kept).first->second;
  seen.day = std::max(seen.day, kept->day);
  seen.schedule = kept->schedule;
  // Only a date's round is the league's current one.
  if (seen.day >= 1 && name == dateText(date) && name > latest_) latest_ = name;
  return seen;
}

int Rounds::openByClock() {
  const wire::Time now = now_();
  const Date date = roundDate(schedule_, now);
  Schedule schedule = schedule_;
  {
    const std::scoped_lock lock(mutex_);
    if (const auto seen = rounds_.find(dateText(date)); seen != rounds_.end())
      schedule = seen->second.schedule;
  }
  return dayAt(schedule, date, now);
}

Date Rounds::current() {
  const Date byClock = roundDate(schedule_, now_());
  std::string latest;
  {
    const std::scoped_lock lock(mutex_);
    latest = latest_;
  }
  // A clock set back keeps the latest round opened current while it is
  // open; once it is over, the clock's date is.
  if (latest.empty() || latest <= dateText(byClock)) return byClock;
  const Date later = *parseDate(latest);
  const std::optional<Round> round = of(later);
  return round && round->day <= schedule_.days ? later : byClock;
}

std::optional<Rounds::KeptSchedule> Rounds::keptSchedule() {
  std::string latest;
  {
    const std::scoped_lock lock(mutex_);
    latest = latest_;
  }
  if (latest.empty()) return std::nullopt;
  // Read, never written: day 0 raises nothing.
  const std::optional<Round> kept = store_.raiseDay(latest, 0, schedule_);
  if (!kept || kept->schedule == schedule_) return std::nullopt;
  const int day = std::max(kept->day, dayAt(kept->schedule, *parseDate(latest), now_()));
  if (day > schedule_.days) return std::nullopt;
  return KeptSchedule{latest, kept->schedule};
}

std::size_t Rounds::held() {
  const std::scoped_lock lock(mutex_);
  return rounds_.size();
}

}  // namespace tradevane::league
