#ifndef TRADEVANE_GAME_DATES_H_
#define TRADEVANE_GAME_DATES_H_

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace tradevane {

// A day of the calendar, the date a daily challenge is named by. Dailies go
// by UTC, so that everyone plays the same market on the same day.
struct Date {
  int year = 1970, month = 1, day = 1;

  bool operator==(const Date&) const = default;
  // The earlier date first.
  bool operator<(const Date& other) const {
    return std::tie(year, month, day) < std::tie(other.year, other.month, other.day);
  }
};

// The first day with a daily challenge.
inline constexpr Date kFirstDaily{2000, 1, 1};

// "2026-12-14": four digits, two and two, a real day of the calendar from
// the year 2000 to 9999; nullopt for anything else.
std::optional<Date> parseDate(std::string_view text);
// The same for any year from 0000 (dates before the dailies began too).
std::optional<Date> parseCalendarDay(std::string_view text);
std::string dateText(const Date& date);

// Days since 1970-01-01, for counting days between dates; and back.
long dayNumber(const Date& date);
Date dateOfDayNumber(long days);

// Today's date in UTC.
Date todayUtc();

}  // namespace tradevane

#endif  // TRADEVANE_GAME_DATES_H_
