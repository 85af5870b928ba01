#include "common/utilities.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/decimal.h"
#include "core/errors.h"
#include "table/table.h"

namespace kvr::common {

namespace {

bool isBlank(char c) {
  return c == ' ';
}

std::string twoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// Days / 30.4375 rounded half upward to whole months (days are not negative).
std::int64_t roundedMonths(std::int64_t days) {
  return Dec(days).divide(Dec::fromRaw(304375, 4), 0).truncated();
}

template <class Allowed>
std::uint8_t checkCharacters(std::string_view text, std::string_view kind, Allowed allowed) {
  std::string_view t = rtrimView(text);
  if (t.size() > 256) {
    warn("String Longer than 256 Characters cannot be Validated (" + std::string(kind) + ")");
    return 0;
  }
  for (char c : t)
    if (!allowed(static_cast<unsigned char>(c))) return 0;
  return 1;
}

std::string fill(std::string_view pad, std::size_t n) {
  std::string f;
  if (n == 0) return f;
  if (pad.empty()) pad = " ";
  while (f.size() < n) f += pad;
  f.resize(n);
  return f;
}

}  // namespace

void warn(std::string_view text) {
  defaultErrors().messageBox("Warning...", text, Icon::Exclamation);
}

std::string ltrimText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string trimText(std::string_view text) {
  return ltrimText(rtrimView(text));
}

std::size_t instring(std::string_view what, std::string_view text, std::size_t from) {
  if (what.empty() || from == 0 || from > text.size()) return 0;
  std::size_t p = text.find(what, from - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string sub(std::string_view text, std::size_t first, std::size_t last) {
  if (first == 0) first = 1;
  if (last < first || first > text.size()) return {};
  last = std::min(last, text.size());
  return std::string(text.substr(first - 1, last - first + 1));
}

std::string dateText(Date date) {
  Ymd d = ymdFromDate(date);
  if (d.year == 0) return {};
  return twoDigits(d.day) + "/" + twoDigits(d.month) + "/" + std::to_string(d.year);
}

// ---- ages and periods ---------------------------------------------------------

String<6> CALCANIMALSAGE(std::uint8_t yearsAndMonths, Date birth, Date asAt, std::optional<std::uint8_t> decimals) {
  String<6> result;
  if (!isValidDate(birth) || !isValidDate(asAt) || birth > asAt) return result;
  if (yearsAndMonths != 0) {
    Ymd b = ymdFromDate(birth), a = ymdFromDate(asAt);
    // The birthday in the as-at year; 29 February of a common year is read
    // back as 1 March, as a date written out and read in would be.
    Date birthday = dateNormalized(a.year, b.month, b.day);
    std::int64_t years, days;
    if (asAt < birthday) {
      years = a.year - b.year - 1;
      days = static_cast<std::int64_t>(asAt) - birthday + 365;
    } else {
      years = a.year - b.year;
      days = static_cast<std::int64_t>(asAt) - birthday;
    }
    std::int64_t months = roundedMonths(days);
    if (months >= 12) {
      months = 0;
      ++years;
    }
    if (years > 999) return result;  // does not fit the result
    result = std::to_string(years) + ":" + twoDigits(static_cast<int>(months));
    return result;
  }
  int d = decimals.value_or(0);
  std::size_t width = d == 0 ? 3 : d == 1 ? 5 : d == 2 ? 6 : 0;
  if (width == 0) return result;
  std::string text = averageMonths(birth, asAt, d).toString(d);
  if (text.size() > width) return result;  // does not fit its field
  result = text;
  return result;
}

std::uint32_t CALCPERIOD(Date fromDate, Time fromTime, Date toDate, Time toTime) {
  if (toDate < fromDate) return 0;
  std::int64_t period;
  if (toDate == fromDate)
    period = toTime >= fromTime ? static_cast<std::int64_t>(toTime) - fromTime : 0;
  else
    period = (static_cast<std::int64_t>(toDate) - fromDate) * kTimeDay + toTime - fromTime;
  if (period <= 0) return 0;
  return static_cast<std::uint32_t>((period + kTimeHour / 2) / kTimeHour);
}

String<8> CONVERTDATES(Date date) {
  String<8> result;
  Ymd d = ymdFromDate(date);
  if (d.year == 0) return result;
  result = twoDigits(d.day) + twoDigits(d.month) + std::to_string(d.year);
  return result;
}

std::uint8_t GETDATEFORMAT(std::string_view text) {
  std::string t = trimText(text).substr(0, 19);
  if (t.size() != 10) return 0;
  std::size_t first = t.find('/'), last = t.rfind('/');
  if (first == std::string::npos) return 0;
  if (first + 1 == 3 && last + 1 == 6) return 1;
  if (first + 1 == 5 && last + 1 == 8) return 2;
  return 0;
}

// ---- calendar -----------------------------------------------------------------

std::uint8_t IsLeapYear(std::uint16_t year) {
  if (year < 1 || year > 9999) {
    warn("The Year Value (" + std::to_string(year) + ") must be in the Range 1-9999");
    return 0;
  }
  return isLeapYear(year) ? 1 : 0;
}

std::uint8_t GetDaysInMonth(std::uint8_t month, std::uint16_t year) {
  if (month < 1 || month > 12) {
    warn("The Month Value (" + std::to_string(month) + ") must be in the Range 1-12");
    return 0;
  }
  if (year < 1 || year > 9999) {
    warn("The Year Value (" + std::to_string(year) + ") must be in the Range 1-9999");
    return 0;
  }
  if (month == 2) return IsLeapYear(year) == 1 ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

String<3> GetMonthAbbreviation(std::int32_t month, std::string* fullName) {
  String<3> result;
  if (fullName) fullName->clear();
  if (month < 1 || month > 12) return result;
  result = monthAbbreviation(month);
  if (fullName) *fullName = std::string(monthName(month));
  return result;
}

std::uint8_t GetMonthNumber(std::string_view month) {
  std::string t(rtrimView(month));
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int i = 0; i < 12; ++i)
    if (t == names[i]) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

// ---- character classes --------------------------------------------------------

std::uint8_t CHECKALPHAUPPER(std::string_view text) {
  return checkCharacters(text, "Upper Case Alpha", [](unsigned char c) { return c == ' ' || (c >= 'A' && c <= 'Z'); });
}

std::uint8_t CHECKALPHALOWER(std::string_view text) {
  return checkCharacters(text, "Lower Case Alpha", [](unsigned char c) { return c == ' ' || (c >= 'a' && c <= 'z'); });
}

std::uint8_t CHECKALPHACHARACTER(std::string_view text) {
  return checkCharacters(text, "Upper/Lower Case Alpha",
                         [](unsigned char c) { return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::uint8_t CHECKNUMERICSTR(std::string_view text) {
  return checkCharacters(text, "Numeric", [](unsigned char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// ---- padding and stripping ----------------------------------------------------

std::string LEFTPADSTRING(std::string_view text, std::string_view pad, std::uint16_t width) {
  std::string t = trimText(text).substr(0, 255);
  std::size_t w = std::min<std::size_t>(width, 255);
  std::string r = fill(pad, width > t.size() ? width - t.size() : 0) + t;
  return r.substr(0, w);
}

std::string RIGHTPADSTRING(std::string_view text, std::string_view pad, std::uint16_t width) {
  std::string t = trimText(text).substr(0, 255);
  std::size_t w = std::min<std::size_t>(width, 255);
  std::string r = t + fill(pad, width > t.size() ? width - t.size() : 0);
  return r.substr(0, w);
}

std::string STRIPSPECIALSTRING(std::string_view remove, std::string_view text) {
  std::string t = trimText(text).substr(0, 1024);
  if (remove.empty()) return rtrim(t);
  std::size_t p;
  while (!t.empty() && (p = instring(remove, t)) != 0) t = rtrim(sub(t, 1, p - 1)) + rtrim(sub(t, p + 1, t.size()));
  return rtrim(t);
}

std::string STRIPMEMOTEXT(std::uint8_t mode, std::string_view memo, std::string_view marker) {
  static constexpr std::string_view closing = "\\\"";
  std::string t(rtrimView(memo).substr(0, 1024));
  std::string_view m = rtrimView(marker);
  std::size_t b = instring(m, t);
  std::size_t c = b ? instring(closing, t, b + m.size()) : 0;
  if (mode == 1) {
    if (b == 0) return rtrim(t);
    std::string head = sub(t, 1, b - 1);
    // A section without its closing runs to the end of the memo.
    std::string tail;
    if (c != 0) {
      std::size_t from = c + 2;
      if (sub(t, from, from + 1) == "\r\n") from += 2;
      tail = sub(t, from, t.size());
    }
    return rtrim(trimText(head) + trimText(tail));
  }
  if (b == 0 || c == 0) return rtrim(t);
  return rtrim(ltrimText(sub(t, b + 2, c - 1)));
}

// ---- pause and folders ---------------------------------------------------------

void PAUSETHEPROGRAM(std::uint32_t hundredths) {
  if (hundredths < 100) return;
  const auto wait = std::chrono::milliseconds(static_cast<std::int64_t>(hundredths) * 10);
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    // A local event loop: the windows keep painting and answering while the
    // timer (on the monotonic clock) runs.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(wait);
    loop.exec();
    return;
  }
  std::this_thread::sleep_for(wait);
}

std::uint8_t CREATENEWFOLDER(std::string_view path) {
  namespace fs = std::filesystem;
  std::string p(rtrimView(path));
  auto failed = [&] {
    defaultErrors().messageBox("Error Creating Folder", "Unable to Create Folder: " + p, Icon::Exclamation);
    return std::uint8_t{0};
  };
  if (p.size() > 255) return failed();  // longer than a stored path may be: told, not cut
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  if (p.empty()) return failed();
  std::error_code ec;
  fs::path folder(p);
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  ec.clear();
  if (!fs::create_directory(folder, ec) || ec) return failed();
  return 1;
}

}  // namespace kvr::common
