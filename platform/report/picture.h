// Display pictures of report fields: one function turns a picture text and a
// value into the text that is printed. Numbers, dates and times are shown by
// the platform's pictures (core/picture.h, every form it knows), so a report
// shows a value exactly as the windows and export files do; text and the
// page-number pattern are shown here. Pictures are written with or without
// the leading "@":
//   sN          text, the first N characters (trailing blanks dropped)
//   nN, n-N, n0N, n_N, nN.M, n-N.M
//               numbers (see core/picture.h): a negative value always shows
//               its sign; a value too wide for the picture shows "#"s
//   d05 dd/mm/yy, d06 dd/mm/yyyy, d12 yyyymmdd, t01 hh:mm (and the other
//               date and time forms of the platform)
//   p...p       pattern: "<" and "#" stand for digits, the rest is printed
//               as it stands; the number is left-aligned ("pPage: <<<#p")
// A trailing "B" or "b" prints nothing when the value is zero (a date or
// time: when there is none); a value that shows as blanks prints nothing.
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
QDate dateFromDayNumber(qint64 day);          // invalid QDate for 0 or less
qint64 dayNumberFromDate(const QDate& date);  // 0 for an invalid date
QTime timeFromClock(qint64 clock);            // invalid QTime for 0 or less
qint64 clockFromTime(const QTime& time);      // 0 for an invalid time

}  // namespace kvr::report
