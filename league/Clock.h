#ifndef TRADEVANE_LEAGUE_CLOCK_H_
#define TRADEVANE_LEAGUE_CLOCK_H_

#include <chrono>

#include "game/Dates.h"
#include "wire/Wire.h"

namespace tradevane::league {

// The league's days on the server's clock. The round of a UTC date opens at
// a fixed time of that date and plays its days one after another, each the
// same length; at each close the next day opens for everyone at once, and
// nothing a player sends ends a day.
// The length of a league's round, in days.
inline constexpr int kLeagueDays = 30;

struct Schedule {
  std::chrono::minutes opens{0};            // after 00:00 UTC
  std::chrono::seconds dayLength{48 * 60};  // 30 of them fill a date
  int days = kLeagueDays;

  friend bool operator==(const Schedule&, const Schedule&) = default;
};

// The shortest and longest day: a live round among friends, and a date's.
inline constexpr std::chrono::seconds kShortestDay{10};
inline constexpr std::chrono::seconds kLongestDay{48 * 60};

// When `day` (1 to days + 1) of `date`'s round opens; day days + 1 "opens"
// when the last day closes, the round's end.
wire::Time dayOpens(const Schedule& schedule, const Date& date, int day);

// When `day` of `date`'s round closes: when the next opens; the round's end
// for the last day and the end itself.
wire::Time dayCloses(const Schedule& schedule, const Date& date, int day);

// The day of `date`'s round open at `now` by the clock alone: 0 before the
// round opens, days + 1 once it is over.
int dayAt(const Schedule& schedule, const Date& date, wire::Time now);

// The date of the round that opened last at `now` (open, or over until the
// next one opens).
Date roundDate(const Schedule& schedule, wire::Time now);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_CLOCK_H_
