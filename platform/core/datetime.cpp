#include "core/datetime.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace kvr {

namespace {

constexpr std::string_view kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kMonthAbbr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::atomic<bool> gFixed{false};
std::atomic<Date> gFixedDate{0};
std::atomic<Time> gFixedTime{0};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

Date dateNormalized(int year, int month, int day) noexcept {
  // Carry the month into the year first, then count the days from the first
  // of that month.
  std::int64_t y = year;
  std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
  m0 = ((m0 % 12) + 12) % 12;
  if (y < kMinYear - 1 || y > kMaxYear + 1) return kNoDate;
  const std::int64_t n = detail::daysFromCivil(y, static_cast<int>(m0) + 1, 1) + detail::kEpochDay + day - 1;
  return n >= kFirstDate && n <= kLastDate ? static_cast<Date>(n) : kNoDate;
}

int dayOfYear(Date d) noexcept {
  if (!isValidDate(d)) return 0;
  return d - dateFromYmd(yearOf(d), 1, 1) + 1;
}

Date firstOfMonth(Date d) noexcept {
  const Ymd x = ymdFromDate(d);
  return x.year ? dateFromYmd(x.year, x.month, 1) : kNoDate;
}

Date lastOfMonth(Date d) noexcept {
  const Ymd x = ymdFromDate(d);
  return x.year ? dateFromYmd(x.year, x.month, daysInMonth(x.year, x.month)) : kNoDate;
}

Date firstOfYear(Date d) noexcept {
  const Ymd x = ymdFromDate(d);
  return x.year ? dateFromYmd(x.year, 1, 1) : kNoDate;
}

Date addMonths(Date d, int months) noexcept {
  const Ymd x = ymdFromDate(d);
  if (!x.year) return kNoDate;
  const std::int64_t total = static_cast<std::int64_t>(x.year) * 12 + (x.month - 1) + months;
  const std::int64_t y = total >= 0 ? total / 12 : (total - 11) / 12;
  const int m = static_cast<int>(total - y * 12) + 1;
  if (y < kMinYear || y > kMaxYear) return kNoDate;
  const int yi = static_cast<int>(y);
  const int dim = daysInMonth(yi, m);
  return dateFromYmd(yi, m, x.day < dim ? x.day : dim);
}

Date addYears(Date d, int years) noexcept {
  if (years > 10000 || years < -10000) return kNoDate;
  return addMonths(d, years * 12);
}

int monthsBetween(Date from, Date to) noexcept {
  if (!isValidDate(from) || !isValidDate(to)) return 0;
  if (to < from) return -monthsBetween(to, from);
  const Ymd a = ymdFromDate(from), b = ymdFromDate(to);
  int n = (b.year - a.year) * 12 + (b.month - a.month);
  if (addMonths(from, n) > to) --n;
  return n;
}

int yearsBetween(Date from, Date to) noexcept {
  return monthsBetween(from, to) / 12;
}

Dec averageMonths(Date from, Date to, int decimals) {
  // days / 30.4375 = days * 16 / 487, exactly.
  const int days = daysBetween(from, to);
  return Dec(static_cast<std::int64_t>(days) * 16).divide(Dec(487), decimals);
}

Date today() {
  if (gFixed.load()) return gFixedDate.load();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return dateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Time clockNow() {
  if (gFixed.load()) return gFixedTime.load();
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return timeFromHms(tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms / 10));
}

void setFixedClock(Date date, Time time) {
  gFixedDate.store(date);
  gFixedTime.store(time);
  gFixed.store(true);
}

void clearFixedClock() {
  gFixed.store(false);
}

std::string_view monthName(int month) noexcept {
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view();
}

std::string_view monthAbbreviation(int month) noexcept {
  return month >= 1 && month <= 12 ? kMonthAbbr[month - 1] : std::string_view();
}

std::string_view dayName(int dow) noexcept {
  return dow >= 0 && dow <= 6 ? kDays[dow] : std::string_view();
}

int monthFromName(std::string_view name) noexcept {
  for (int m = 1; m <= 12; ++m)
    if (equalsNoCase(name, kMonths[m - 1]) || equalsNoCase(name, kMonthAbbr[m - 1])) return m;
  return 0;
}

std::string isoDate(Date d) {
  const Ymd x = ymdFromDate(d);
  if (!x.year) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", x.year, x.month, x.day);
  return buf;
}

std::optional<Date> parseIsoDate(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto num = [&](std::size_t pos, std::size_t len) {
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const Date d = dateFromYmd(num(0, 4), num(5, 2), num(8, 2));
  if (!d) return std::nullopt;
  return d;
}

}  // namespace kvr
