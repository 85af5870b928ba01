// Display pictures of report fields: one function turns a picture text and a
// value into the text that is printed. Every field of every report formats
// its value here, so the pictures read the same everywhere.
//
// Pictures (case-insensitive, with or without a leading "@"):
//   sN          text, the first N characters (trailing blanks dropped)
//   nN          whole number right-aligned in N positions, thousands commas
//   n-N         the same with a sign (a negative value always shows its
//               minus sign, with or without "-" in the picture)
//   n0N         N digits with leading zeros, no commas
//   n_N         up to N digits with leading blanks, no commas
//   nN.M, n-N.M number with M decimals in N positions, thousands commas
//   d05 / d5    date dd/mm/yy        d06 / d6    date dd/mm/yyyy
//   d12         date yyyymmdd        t01 / t1    time hh:mm
//   p...p       pattern: "<" and "#" stand for digits, the rest is printed
//               as it stands; the number is left-aligned ("pPage: <<<#p")
// A trailing "B" or "b" prints nothing when the value is zero (a date or
// time: when there is none).
//
// Values: numbers (integers, doubles, or exact decimal text such as
// "12.345"), text, dates (QDate or a day number: 0 = no date, 4 = 1 January
// 1801) and times (QTime or hundredths of a second since midnight plus one:
// 0 = no time).
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace kvr::report {

// The printed text of `value` under `picture`. An empty picture prints the
// value's plain text. Throws std::invalid_argument for a picture it does not
// know, naming the picture.
QString formatPicture(const QString& picture, const QVariant& value);

// The number of character positions a picture prints (0 for a pattern-free
// picture without a width, such as an empty picture).
int pictureWidth(const QString& picture);

// Whether the picture is one this module knows.
bool isValidPicture(const QString& picture);

// Day numbers of the stored dates and the clock times.
QDate dateFromDayNumber(qint64 day);   // invalid QDate for 0 or less
qint64 dayNumberFromDate(const QDate& date);  // 0 for an invalid date
QTime timeFromClock(qint64 clock);     // invalid QTime for 0 or less
qint64 clockFromTime(const QTime& time);  // 0 for an invalid time

}  // namespace kvr::report
