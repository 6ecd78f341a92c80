/*
 * Converts dates between text, year, month and day, and a count of days, with std::chrono doing
 * the calendar arithmetic. Parsing refuses what is not a real day, while the other conversions do
 * not check and expect a Date that is one.
 */
#include "game/Dates.h"

#include <chrono>
#include <cstdio>

namespace tradevane {

std::optional<Date> parseDate(std::string_view text) {
  const std::optional<Date> date = parseCalendarDay(text);
  if (!date || *date < kFirstDaily) return std::nullopt;
  return date;
}

std::optional<Date> parseCalendarDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&text](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) {
      // The -1 falls below the least value of each field, so the test after the three calls
      // refuses signs, spaces and letters alike.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const Date date{number(0, 4), number(5, 2), number(8, 2)};
  if (date.year < 0 || date.month < 1 || date.day < 1) return std::nullopt;
  const std::chrono::year_month_day calendar{std::chrono::year(date.year),
                                             std::chrono::month(static_cast<unsigned>(date.month)),
                                             std::chrono::day(static_cast<unsigned>(date.day))};
  // Knows the length of each month and leap years: 2024-02-29 passes and 2023-02-29 does not.
  if (!calendar.ok()) return std::nullopt;
  return date;
}

std::string dateText(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

long dayNumber(const Date& date) {
  const std::chrono::sys_days days{std::chrono::year_month_day{
      std::chrono::year(date.year), std::chrono::month(static_cast<unsigned>(date.month)),
      std::chrono::day(static_cast<unsigned>(date.day))}};
  // 1970-01-02 gives 1, and 1969-12-31 gives -1.
  return static_cast<long>(days.time_since_epoch().count());
}

Date dateOfDayNumber(long days) {
  const std::chrono::year_month_day calendar{std::chrono::sys_days(std::chrono::days(days))};
  return {static_cast<int>(calendar.year()),
          static_cast<int>(static_cast<unsigned>(calendar.month())),
          static_cast<int>(static_cast<unsigned>(calendar.day()))};
}

Date todayUtc() {
  // The system clock counts from 1970-01-01 UTC, so the time rounded down to whole days is already
  // a day number.
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return dateOfDayNumber(static_cast<long>(now.time_since_epoch().count()));
}

}  // namespace tradevane
