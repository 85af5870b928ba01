// Dates and times as the records hold them.
//
// Date: a day number; consecutive days differ by 1; 0 = no date; day 4 is
// 1 January 1801, so 1 January 2000 is 72687. Valid dates run from
// 1 January 1801 to 31 December 9999. Day number modulo 7 gives the day of
// the week, 0 being Sunday.
//
// Time: hundredths of a second since midnight plus one; 0 = no time;
// 1 = midnight; one hour is 360000; the last hundredth of the day is 8640000.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"

namespace kvr {

using Date = std::int32_t;
using Time = std::int32_t;

inline constexpr Date kNoDate = 0;
inline constexpr Time kNoTime = 0;

inline constexpr std::int32_t kTimeSecond = 100;
inline constexpr std::int32_t kTimeMinute = 6000;
inline constexpr std::int32_t kTimeHour = 360000;
inline constexpr std::int32_t kTimeDay = 8640000;  // hundredths in a day
inline constexpr Time kMidnight = 1;
inline constexpr Time kLastTime = kTimeDay;  // 23:59:59.99

// The average month length the herd calculations use (365.25 / 12).
inline constexpr double kAverageMonthDays = 30.4375;

inline constexpr int kMinYear = 1801;
inline constexpr int kMaxYear = 9999;

struct Ymd {
  int year = 0, month = 0, day = 0;
  friend constexpr bool operator==(const Ymd&, const Ymd&) = default;
};

struct Hms {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  friend constexpr bool operator==(const Hms&, const Hms&) = default;
};

namespace detail {
// Days since 1 January 1970 of a proleptic Gregorian date.
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) noexcept {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
constexpr Ymd civilFromDays(std::int64_t z) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Ymd{static_cast<int>(y + (m <= 2)), m, d};
}
// Day number of 1 January 1970.
inline constexpr std::int64_t kEpochDay = 61730;
}  // namespace detail

// ---- calendar ----

constexpr bool isLeapYear(int year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days of the month (28..31); 0 for a month outside 1..12.
constexpr int daysInMonth(int year, int month) noexcept {
  constexpr int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : len[month - 1];
}

constexpr int daysInYear(int year) noexcept {
  return isLeapYear(year) ? 366 : 365;
}

// Whether the day, month and year name a real date within 1801..9999.
constexpr bool isValidYmd(int year, int month, int day) noexcept {
  return year >= kMinYear && year <= kMaxYear && day >= 1 && day <= daysInMonth(year, month);
}

// The day number of a date; 0 (no date) when it is not a valid date.
constexpr Date dateFromYmd(int year, int month, int day) noexcept {
  if (!isValidYmd(year, month, day)) return kNoDate;
  return static_cast<Date>(detail::daysFromCivil(year, month, day) + detail::kEpochDay);
}

inline constexpr Date kFirstDate = 4;  // 1 January 1801
inline constexpr Date kLastDate = dateFromYmd(kMaxYear, 12, 31);

constexpr bool isValidDate(Date d) noexcept {
  return d >= kFirstDate && d <= kLastDate;
}

// Year, month and day of a day number; all zero when it is not a valid date.
constexpr Ymd ymdFromDate(Date d) noexcept {
  if (!isValidDate(d)) return Ymd{};
  return detail::civilFromDays(static_cast<std::int64_t>(d) - detail::kEpochDay);
}

constexpr int yearOf(Date d) noexcept {
  return ymdFromDate(d).year;
}
constexpr int monthOf(Date d) noexcept {
  return ymdFromDate(d).month;
}
constexpr int dayOf(Date d) noexcept {
  return ymdFromDate(d).day;
}

// A date from parts that may lie outside their ranges, carried over as a
// calendar does: month 13 of 2023 is January 2024, day 0 is the last day of
// the month before, day 32 of January is 1 February, month 0 is December of
// the year before. 0 when the result lies outside the valid dates.
Date dateNormalized(int year, int month, int day) noexcept;

// 0 = Sunday .. 6 = Saturday; -1 for no date.
constexpr int dayOfWeek(Date d) noexcept {
  return d > 0 ? d % 7 : -1;
}
// 1..366; 0 for no date.
int dayOfYear(Date d) noexcept;

Date firstOfMonth(Date d) noexcept;
Date lastOfMonth(Date d) noexcept;
Date firstOfYear(Date d) noexcept;

// The date `months` later (earlier when negative); a day beyond the end of the
// target month becomes its last day (31 January + 1 month = 28 or 29
// February). 0 for no date or a result outside the valid dates.
Date addMonths(Date d, int months) noexcept;
Date addYears(Date d, int years) noexcept;

// Whole calendar months / years from `from` to `to` (a month is complete on
// the same day of the month, or on the last day of a shorter month); negative
// when `to` lies before `from`; 0 when either is no date.
int monthsBetween(Date from, Date to) noexcept;
int yearsBetween(Date from, Date to) noexcept;
// Days from `from` to `to`; 0 when either is no date.
constexpr int daysBetween(Date from, Date to) noexcept {
  return from > 0 && to > 0 ? to - from : 0;
}
// Days / 30.4375, rounded half away from zero to `decimals` decimals,
// computed exactly (the herd calculations' "age in months").
Dec averageMonths(Date from, Date to, int decimals);

// ---- time of day ----

// The time value of a time of day; 0 (no time) when a part is out of range
// (hour 0..23, minute and second 0..59, hundredths 0..99).
constexpr Time timeFromHms(int hour, int minute, int second = 0, int hundredths = 0) noexcept {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || hundredths < 0 ||
      hundredths > 99)
    return kNoTime;
  return hour * kTimeHour + minute * kTimeMinute + second * kTimeSecond + hundredths + 1;
}

constexpr bool isValidTime(Time t) noexcept {
  return t >= 1 && t <= kTimeDay;
}

// Parts of a time value; all zero for no time. A value beyond one day gives
// hours of 24 and more (durations).
constexpr Hms hmsFromTime(Time t) noexcept {
  if (t <= 0) return Hms{};
  const std::int32_t h = t - 1;
  return Hms{h / kTimeHour, h / kTimeMinute % 60, h / kTimeSecond % 60, h % 100};
}

// Hundredths of a second from (d1, t1) to (d2, t2); a missing time counts as
// midnight. Negative when the second moment lies before the first.
constexpr std::int64_t hundredthsBetween(Date d1, Time t1, Date d2, Time t2) noexcept {
  const std::int64_t a = static_cast<std::int64_t>(d1) * kTimeDay + (t1 > 0 ? t1 - 1 : 0);
  const std::int64_t b = static_cast<std::int64_t>(d2) * kTimeDay + (t2 > 0 ? t2 - 1 : 0);
  return b - a;
}

// ---- the clock ----

// Today's date and the time of day on this computer's local clock.
Date today();
Time clockNow();

// Makes today() and clockNow() answer a fixed moment (for tests); cleared by
// clearFixedClock().
void setFixedClock(Date date, Time time);
void clearFixedClock();

// ---- conversions ----

constexpr std::chrono::sys_days toSysDays(Date d) noexcept {
  return std::chrono::sys_days(std::chrono::days(static_cast<std::int64_t>(d) - detail::kEpochDay));
}
constexpr Date fromSysDays(std::chrono::sys_days d) noexcept {
  const std::int64_t n = d.time_since_epoch().count() + detail::kEpochDay;
  return n >= kFirstDate && n <= kLastDate ? static_cast<Date>(n) : kNoDate;
}

// ---- names ----

// "January".."December"; empty outside 1..12.
std::string_view monthName(int month) noexcept;
// "Jan".."Dec"; empty outside 1..12.
std::string_view monthAbbreviation(int month) noexcept;
// "Sunday".."Saturday" for 0..6; empty otherwise.
std::string_view dayName(int dayOfWeek) noexcept;
// 1..12 for a month name or its three-letter abbreviation, any case; 0 else.
int monthFromName(std::string_view name) noexcept;

// ---- plain text forms ----

// "2024-03-01"; "" for no date. Displays use pictures (core/picture.h).
std::string isoDate(Date d);
// Reads "yyyy-mm-dd"; nothing when it is not a valid date.
std::optional<Date> parseIsoDate(std::string_view text);

}  // namespace kvr
