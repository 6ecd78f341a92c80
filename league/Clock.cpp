/*
 * Works out round days from a schedule and a UTC time by arithmetic alone, keeping no state; the
 * closing time and the day number both rest on `dayOpens`.
 */
#include "league/Clock.h"

#include <algorithm>

namespace tradevane::league {

wire::Time dayOpens(const Schedule& schedule, const Date& date, int day) {
  return wire::Time(std::chrono::days(dayNumber(date))) + schedule.opens +
         schedule.dayLength * (day - 1);
}

wire::Time dayCloses(const Schedule& schedule, const Date& date, int day) {
  return dayOpens(schedule, date, std::min(day + 1, schedule.days + 1));
}

int dayAt(const Schedule& schedule, const Date& date, wire::Time now) {
  const wire::Time first = dayOpens(schedule, date, 1);
  if (now < first) return 0;
  // The division rounds down, hence the 1: with 48-minute days, 50 minutes in gives day 2.
  const auto day = (now - first) / schedule.dayLength + 1;
  return day > schedule.days ? schedule.days + 1 : static_cast<int>(day);
}

Date roundDate(const Schedule& schedule, wire::Time now) {
  const auto shifted = now - schedule.opens;
  return dateOfDayNumber(std::chrono::floor<std::chrono::days>(shifted).time_since_epoch().count());
}

}  // namespace tradevane::league
