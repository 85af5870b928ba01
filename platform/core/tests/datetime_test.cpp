#include "core/datetime.h"

#include <gtest/gtest.h>

using namespace kvr;

static_assert(dateFromYmd(1801, 1, 1) == 4);
static_assert(dateFromYmd(2000, 1, 1) == 72687);

TEST(Date, DayNumbersAndBack) {
  struct Case {
    int y, m, d;
    Date n;
  };
  const Case cases[] = {
      {1801, 1, 1, 4},     {1800 + 1, 1, 2, 5}, {2000, 1, 1, 72687}, {2000, 2, 29, 72746},
      {2000, 3, 1, 72747}, {1970, 1, 1, 61730}, {2024, 3, 1, 81513}, {9999, 12, 31, 2994626},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateFromYmd(c.y, c.m, c.d), c.n) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(ymdFromDate(c.n), (Ymd{c.y, c.m, c.d})) << c.n;
  }
  // every day of a span converts back to itself
  for (Date d = 72000; d < 74000; ++d) {
    const Ymd x = ymdFromDate(d);
    ASSERT_EQ(dateFromYmd(x.year, x.month, x.day), d);
  }
}

TEST(Date, InvalidDatesGiveNoDate) {
  struct Case {
    int y, m, d;
  };
  const Case cases[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31},  {2024, 13, 1},
                        {2024, 0, 10}, {2024, 1, 0},  {1800, 12, 31}, {10000, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(dateFromYmd(c.y, c.m, c.d), kNoDate) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(ymdFromDate(0), Ymd{});
  EXPECT_FALSE(isValidDate(0));
  EXPECT_FALSE(isValidDate(3));
  EXPECT_TRUE(isValidDate(4));
}

TEST(Date, LeapYearsAndMonthLengths) {
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_TRUE(isLeapYear(2024));
  EXPECT_FALSE(isLeapYear(2023));
  EXPECT_EQ(daysInMonth(2000, 2), 29);
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2023, 2), 28);
  EXPECT_EQ(daysInMonth(2023, 4), 30);
  EXPECT_EQ(daysInMonth(2023, 12), 31);
  EXPECT_EQ(daysInMonth(2023, 13), 0);
}

TEST(Date, DayOfWeekIsDayNumberModuloSeven) {
  EXPECT_EQ(dayOfWeek(dateFromYmd(1801, 1, 1)), 4);  // a Thursday
  EXPECT_EQ(dayOfWeek(dateFromYmd(2000, 1, 1)), 6);  // a Saturday
  EXPECT_EQ(dayOfWeek(dateFromYmd(2024, 3, 3)), 0);  // a Sunday
  EXPECT_EQ(dayName(dayOfWeek(dateFromYmd(2024, 3, 4))), "Monday");
  EXPECT_EQ(dayOfWeek(0), -1);
}

TEST(Date, MonthArithmeticClampsTheDay) {
  struct Case {
    Ymd from;
    int months;
    Ymd to;
  };
  const Case cases[] = {
      {{2024, 1, 31}, 1, {2024, 2, 29}},  {{2023, 1, 31}, 1, {2023, 2, 28}},    {{2024, 3, 31}, -1, {2024, 2, 29}},
      {{2024, 1, 15}, 12, {2025, 1, 15}}, {{2024, 1, 15}, -13, {2022, 12, 15}}, {{2024, 5, 31}, 1, {2024, 6, 30}},
      {{2024, 2, 29}, 12, {2025, 2, 28}}, {{2024, 11, 30}, 3, {2025, 2, 28}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ymdFromDate(addMonths(dateFromYmd(c.from.year, c.from.month, c.from.day), c.months)), c.to)
        << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.months;
  EXPECT_EQ(addMonths(0, 1), kNoDate);
  EXPECT_EQ(addMonths(dateFromYmd(9999, 12, 1), 1), kNoDate);
  EXPECT_EQ(ymdFromDate(addYears(dateFromYmd(2024, 2, 29), 1)), (Ymd{2025, 2, 28}));
}

TEST(Date, NormalizedCarriesOver) {
  struct Case {
    int y, m, d;
    Ymd to;
  };
  const Case cases[] = {
      {2023, 13, 1, {2024, 1, 1}}, {2024, 0, 1, {2023, 12, 1}}, {2024, 3, 0, {2024, 2, 29}},
      {2024, 1, 32, {2024, 2, 1}}, {2023, 2, 29, {2023, 3, 1}}, {2024, -11, 1, {2023, 1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ymdFromDate(dateNormalized(c.y, c.m, c.d)), c.to) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(dateNormalized(1800, 12, 31), kNoDate);
}

TEST(Date, MonthHelpers) {
  const Date d = dateFromYmd(2024, 2, 14);
  EXPECT_EQ(firstOfMonth(d), dateFromYmd(2024, 2, 1));
  EXPECT_EQ(lastOfMonth(d), dateFromYmd(2024, 2, 29));
  EXPECT_EQ(firstOfYear(d), dateFromYmd(2024, 1, 1));
  EXPECT_EQ(dayOfYear(dateFromYmd(2024, 12, 31)), 366);
  EXPECT_EQ(dayOfYear(dateFromYmd(2023, 12, 31)), 365);
  EXPECT_EQ(monthName(3), "March");
  EXPECT_EQ(monthAbbreviation(12), "Dec");
  EXPECT_EQ(monthName(13), "");
  EXPECT_EQ(monthFromName("may"), 5);
  EXPECT_EQ(monthFromName("SEPTEMBER"), 9);
  EXPECT_EQ(monthFromName("Sept"), 0);
}

TEST(Date, AgesBetweenDates) {
  struct Case {
    Ymd from, to;
    int days, months, years;
  };
  const Case cases[] = {
      {{2020, 3, 15}, {2024, 5, 20}, 1527, 50, 4},    {{2020, 3, 10}, {2024, 3, 5}, 1456, 47, 3},
      {{2024, 1, 31}, {2024, 2, 29}, 29, 1, 0},  // last day of a shorter month completes it
      {{2024, 1, 31}, {2024, 2, 28}, 28, 0, 0},       {{2024, 2, 29}, {2025, 2, 28}, 365, 12, 1},
      {{2024, 5, 20}, {2020, 3, 15}, -1527, -50, -4}, {{2024, 5, 20}, {2024, 5, 20}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Date a = dateFromYmd(c.from.year, c.from.month, c.from.day);
    const Date b = dateFromYmd(c.to.year, c.to.month, c.to.day);
    EXPECT_EQ(daysBetween(a, b), c.days);
    EXPECT_EQ(monthsBetween(a, b), c.months);
    EXPECT_EQ(yearsBetween(a, b), c.years);
  }
  EXPECT_EQ(monthsBetween(0, dateFromYmd(2024, 1, 1)), 0);
}

TEST(Date, AverageMonthsIsExact) {
  const Date a = dateFromYmd(2020, 3, 10), b = dateFromYmd(2024, 3, 5);  // 1456 days
  EXPECT_EQ(averageMonths(a, b, 0).toString(), "48");
  EXPECT_EQ(averageMonths(a, b, 1).toString(), "47.8");
  EXPECT_EQ(averageMonths(a, b, 2).toString(), "47.84");
  // 30.4375 * 2.5 = 76.09375 days: 76 days is 2.4969..., 77 days 2.5298...
  EXPECT_EQ(averageMonths(1000, 1000 + 76, 0).toString(), "2");
  EXPECT_EQ(averageMonths(1000, 1000 + 77, 0).toString(), "3");
}

TEST(Time, PartsAndValues) {
  struct Case {
    int h, m, s, cs;
    Time t;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1}, {1, 0, 0, 0, 360001}, {9, 30, 0, 0, 3420001}, {23, 59, 59, 99, 8640000}, {12, 0, 1, 50, 4320151},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timeFromHms(c.h, c.m, c.s, c.cs), c.t);
    EXPECT_EQ(hmsFromTime(c.t), (Hms{c.h, c.m, c.s, c.cs}));
    EXPECT_TRUE(isValidTime(c.t));
  }
  EXPECT_EQ(timeFromHms(24, 0), kNoTime);
  EXPECT_EQ(timeFromHms(10, 60), kNoTime);
  EXPECT_EQ(hmsFromTime(0), Hms{});
  EXPECT_FALSE(isValidTime(0));
  EXPECT_FALSE(isValidTime(kTimeDay + 1));
}

TEST(Time, HundredthsBetweenMoments) {
  const Date d = dateFromYmd(2024, 3, 1);
  EXPECT_EQ(hundredthsBetween(d, timeFromHms(10, 0), d, timeFromHms(9, 0)), -kTimeHour);
  EXPECT_EQ(hundredthsBetween(d, timeFromHms(10, 0), d + 2, timeFromHms(9, 59, 30)),
            48LL * kTimeHour - 30 * kTimeSecond);
  EXPECT_EQ(hundredthsBetween(dateFromYmd(2021, 1, 1), 1, dateFromYmd(2024, 1, 1), 1), 26280LL * kTimeHour);
}

TEST(Clock, FixedClockForTests) {
  setFixedClock(dateFromYmd(2024, 3, 1), timeFromHms(8, 15));
  EXPECT_EQ(today(), dateFromYmd(2024, 3, 1));
  EXPECT_EQ(clockNow(), timeFromHms(8, 15));
  clearFixedClock();
  EXPECT_TRUE(isValidDate(today()));
  EXPECT_TRUE(isValidTime(clockNow()));
}

TEST(Date, IsoTextAndSysDays) {
  EXPECT_EQ(isoDate(72687), "2000-01-01");
  EXPECT_EQ(isoDate(0), "");
  EXPECT_EQ(parseIsoDate("2024-02-29"), dateFromYmd(2024, 2, 29));
  EXPECT_FALSE(parseIsoDate("2023-02-29"));
  EXPECT_FALSE(parseIsoDate("2023/02/01"));
  using namespace std::chrono;
  EXPECT_EQ(fromSysDays(sys_days(year{2000} / January / 1)), 72687);
  EXPECT_EQ(toSysDays(72687), sys_days(year{2000} / January / 1));
}
