#include "report/picture.h"

#include "core/picture.h"

#include <QDateTime>
#include <QLocale>

#include <optional>
#include <stdexcept>

namespace kvr::report {

namespace {

// Day 0 of the stored date numbers; day 4 is 1 January 1801.
const QDate kDayZero(1800, 12, 28);

enum class Kind { Plain, Text, Number, Date, Time, Pattern };

struct Parsed {
  Kind kind = Kind::Plain;
  int width = 0;
  int decimals = 0;
  bool sign = false;
  bool zeros = false;
  bool noSeparator = false;
  bool blankWhenZero = false;
  int format = 0;  // date or time format number
  QString pattern;
};

[[noreturn]] void badPicture(const QString& picture) {
  throw std::invalid_argument(QStringLiteral("unknown display picture \"%1\"").arg(picture).toStdString());
}

int readNumber(const QString& s, int& pos) {
  int value = 0;
  bool any = false;
  while (pos < s.size() && s[pos].isDigit()) {
    value = value * 10 + s[pos].digitValue();
    if (value > 255) return -1;
    ++pos;
    any = true;
  }
  return any ? value : -1;
}

bool readBlank(const QString& s, int& pos) {
  if (pos < s.size() && (s[pos] == u'B' || s[pos] == u'b')) {
    ++pos;
    return true;
  }
  return false;
}

Parsed parse(const QString& original) {
  QString s = original.trimmed();
  if (s.startsWith(u'@')) s.remove(0, 1);
  Parsed p;
  if (s.isEmpty()) return p;
  const QChar k = s[0].toLower();
  int pos = 1;
  if (k == u's') {
    p.kind = Kind::Text;
    p.width = readNumber(s, pos);
    if (p.width < 0) badPicture(original);
  } else if (k == u'n') {
    p.kind = Kind::Number;
    if (pos < s.size() && s[pos] == u'-') {
      p.sign = true;
      ++pos;
    }
    if (pos + 1 < s.size() && s[pos] == u'0' && s[pos + 1].isDigit()) {
      p.zeros = true;
      p.noSeparator = true;
      ++pos;
    } else if (pos < s.size() && s[pos] == u'_') {
      p.noSeparator = true;
      ++pos;
    }
    p.width = readNumber(s, pos);
    if (p.width < 1) badPicture(original);
    if (pos < s.size() && s[pos] == u'.') {
      ++pos;
      p.decimals = readNumber(s, pos);
      if (p.decimals < 0 || p.decimals > 18) badPicture(original);
    }
    p.blankWhenZero = readBlank(s, pos);
  } else if (k == u'd') {
    p.kind = Kind::Date;
    p.format = readNumber(s, pos);
    if (p.format != 5 && p.format != 6 && p.format != 12) badPicture(original);
    p.blankWhenZero = readBlank(s, pos);
  } else if (k == u't') {
    p.kind = Kind::Time;
    p.format = readNumber(s, pos);
    if (p.format != 1) badPicture(original);
    p.blankWhenZero = readBlank(s, pos);
  } else if (k == u'p') {
    p.kind = Kind::Pattern;
    int close = -1;
    for (int i = s.size() - 1; i > 0; --i) {
      if (s[i] == u'p' || s[i] == u'P') {
        close = i;
        break;
      }
    }
    if (close < 1) badPicture(original);
    p.pattern = s.mid(1, close - 1);
    pos = close + 1;
    p.blankWhenZero = readBlank(s, pos);
  } else {
    badPicture(original);
  }
  if (pos != s.size()) badPicture(original);
  return p;
}

// An exact decimal as digits: negative flag, integer digits and fraction.
struct Digits {
  bool ok = false;
  bool negative = false;
  QString integer;   // no leading zeros except a single "0"
  QString fraction;  // as many digits as given
};

Digits digitsFromText(QString t) {
  Digits d;
  t = t.trimmed();
  t.remove(u',');
  if (t.isEmpty()) {
    d.ok = true;
    d.integer = QStringLiteral("0");
    return d;
  }
  int pos = 0;
  if (t[pos] == u'-' || t[pos] == u'+') {
    d.negative = t[pos] == u'-';
    ++pos;
  }
  QString mantissa;
  int pointAt = -1;
  for (; pos < t.size(); ++pos) {
    const QChar c = t[pos];
    if (c.isDigit())
      mantissa.append(c);
    else if (c == u'.' && pointAt < 0)
      pointAt = mantissa.size();
    else
      break;
  }
  if (mantissa.isEmpty()) return d;
  int exponent = 0;
  if (pos < t.size() && (t[pos] == u'e' || t[pos] == u'E')) {
    bool ok = false;
    exponent = t.mid(pos + 1).toInt(&ok);
    if (!ok || exponent > 400 || exponent < -400) return d;
    pos = t.size();
  }
  if (pos != t.size()) return d;
  if (pointAt < 0) pointAt = mantissa.size();
  pointAt += exponent;
  while (pointAt <= 0) {
    mantissa.prepend(u'0');
    ++pointAt;
  }
  while (pointAt > mantissa.size()) mantissa.append(u'0');
  d.integer = mantissa.left(pointAt);
  d.fraction = mantissa.mid(pointAt);
  while (d.integer.size() > 1 && d.integer[0] == u'0') d.integer.remove(0, 1);
  if (d.integer.isEmpty()) d.integer = QStringLiteral("0");
  d.ok = true;
  return d;
}

Digits digitsOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::UnknownType:
      return digitsFromText(QString());
    case QMetaType::Bool:
      return digitsFromText(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    case QMetaType::Double:
    case QMetaType::Float: {
      const double v = value.toDouble();
      if (!qIsFinite(v)) return Digits{};
      return digitsFromText(QString::number(v, 'g', QLocale::FloatingPointShortest));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return digitsFromText(value.toString());
    default:
      if (value.canConvert<qlonglong>()) {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (ok) return digitsFromText(QString::number(v));
        const qulonglong u = value.toULongLong(&ok);
        if (ok) return digitsFromText(QString::number(u));
      }
      return digitsFromText(value.toString());
  }
}

bool isZero(const Digits& d) {
  for (QChar c : d.integer)
    if (c != u'0') return false;
  for (QChar c : d.fraction)
    if (c != u'0') return false;
  return true;
}

// Rounds half away from zero to `decimals` fraction digits.
Digits rounded(Digits d, int decimals) {
  if (d.fraction.size() <= decimals) {
    d.fraction = d.fraction.leftJustified(decimals, u'0');
    return d;
  }
  const bool up = d.fraction[decimals].digitValue() >= 5;
  QString all = d.integer + d.fraction.left(decimals);
  if (up) {
    int i = all.size() - 1;
    for (; i >= 0; --i) {
      if (all[i] == u'9') {
        all[i] = u'0';
      } else {
        all[i] = QChar(u'0' + all[i].digitValue() + 1);
        break;
      }
    }
    if (i < 0) all.prepend(u'1');
  }
  d.integer = all.left(all.size() - decimals);
  d.fraction = all.right(decimals);
  while (d.integer.size() > 1 && d.integer[0] == u'0') d.integer.remove(0, 1);
  return d;
}

QString grouped(const QString& integer) {
  QString out;
  const int n = integer.size();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.append(u',');
    out.append(integer[i]);
  }
  return out;
}

QString plainText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::UnknownType:
      return QString();
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::Double:
    case QMetaType::Float:
      return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
      return value.toString();
  }
}

QString rightTrimmed(QString s) {
  int n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  s.truncate(n);
  return s;
}

QString formatNumber(const Parsed& p, const QVariant& value) {
  Digits d = digitsOf(value);
  if (!d.ok)  // not a number: print the text as it stands rather than hide it
    return rightTrimmed(value.toString());
  if (p.blankWhenZero && isZero(d)) return QString();
  d = rounded(d, p.decimals);
  const bool negative = d.negative && !isZero(d);
  QString text = p.noSeparator ? d.integer : grouped(d.integer);
  if (p.decimals > 0) text += u'.' + d.fraction;
  if (p.zeros) {
    const int used = text.size() + (negative ? 1 : 0);
    if (used < p.width) text.prepend(QString(p.width - used, u'0'));
    if (negative) text.prepend(u'-');
    return text;
  }
  if (negative) text.prepend(u'-');
  // A value wider than its picture is printed whole, never cut or hidden.
  return text.rightJustified(p.width, u' ');
}

QDate dateOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QDate:
      return value.toDate();
    case QMetaType::QDateTime:
      return value.toDateTime().date();
    case QMetaType::QString: {
      const QString t = value.toString().trimmed();
      bool ok = false;
      const qlonglong n = t.toLongLong(&ok);
      if (ok) return dateFromDayNumber(n);
      return QDate::fromString(t, Qt::ISODate);
    }
    case QMetaType::UnknownType:
      return QDate();
    default: {
      bool ok = false;
      const qlonglong n = value.toLongLong(&ok);
      return ok ? dateFromDayNumber(n) : QDate();
    }
  }
}

QTime timeOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QTime:
      return value.toTime();
    case QMetaType::QDateTime:
      return value.toDateTime().time();
    case QMetaType::UnknownType:
      return QTime();
    default: {
      bool ok = false;
      const qlonglong n = value.toLongLong(&ok);
      return ok ? timeFromClock(n) : QTime();
    }
  }
}

QString formatPattern(const Parsed& p, const QVariant& value) {
  Digits d = digitsOf(value);
  if (!d.ok) return rightTrimmed(value.toString());
  if (p.blankWhenZero && isZero(d)) return QString();
  d = rounded(d, 0);
  QString digits = d.integer;
  QString out = p.pattern;
  int next = digits.size() - 1;
  int first = -1;
  for (int i = out.size() - 1; i >= 0; --i) {
    if (out[i] != u'<' && out[i] != u'#') continue;
    first = i;
    if (next >= 0) {
      out[i] = digits[next--];
    } else if (out[i] == u'#') {
      out[i] = u'0';
    } else {
      out.remove(i, 1);
      --first;
    }
  }
  if (next >= 0 && first >= 0)  // more digits than places: print them all
    out.insert(first, digits.left(next + 1));
  if (d.negative && !isZero(d) && first >= 0) out.insert(first, u'-');
  return out;
}

}  // namespace

QDate dateFromDayNumber(qint64 day) {
  if (day <= 0 || day > 3000000) return QDate();
  return kDayZero.addDays(day);
}

qint64 dayNumberFromDate(const QDate& date) {
  if (!date.isValid()) return 0;
  const qint64 n = kDayZero.daysTo(date);
  return n > 0 ? n : 0;
}

QTime timeFromClock(qint64 clock) {
  if (clock <= 0 || clock > 8640000) return QTime();
  return QTime(0, 0).addMSecs(static_cast<int>((clock - 1) * 10));
}

qint64 clockFromTime(const QTime& time) {
  if (!time.isValid()) return 0;
  return time.msecsSinceStartOfDay() / 10 + 1;
}

namespace {

// Numbers, dates and times are shown by the platform's pictures, so that a
// report shows a value exactly as the windows and the export files do.
std::optional<QString> formatWithPlatform(const QString& picture, const QVariant& value) {
  QString body = picture.trimmed();
  if (!body.startsWith(u'@')) body.prepend(u'@');
  const kvr::Picture p(body.toStdString());
  if (!p.valid()) return std::nullopt;
  // A value shown as blanks (blank when zero, no date) prints nothing.
  auto out = [](const std::string& s) {
    const QString t = QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
    return t.trimmed().isEmpty() ? QString() : t;
  };
  switch (p.kind()) {
    case kvr::Picture::Kind::Number: {
      switch (value.typeId()) {
        case QMetaType::UnknownType:
          return out(p.format(std::int64_t{0}));
        case QMetaType::Double:
        case QMetaType::Float:
          return out(p.format(value.toDouble()));
        case QMetaType::QString:
        case QMetaType::QByteArray: {
          QString t = value.toString().trimmed();
          if (t.isEmpty()) return out(p.format(std::int64_t{0}));
          if (const auto d = kvr::Dec::parse(t.toStdString())) return out(p.format(*d));
          return rightTrimmed(value.toString());  // not a number: shown as it is
        }
        default: {
          bool ok = false;
          const qlonglong n = value.toLongLong(&ok);
          if (ok) return out(p.format(static_cast<std::int64_t>(n)));
          return std::nullopt;
        }
      }
    }
    case kvr::Picture::Kind::Date: {
      const QDate date = dateOf(value);
      return out(p.format(static_cast<std::int64_t>(date.isValid() ? dayNumberFromDate(date) : 0)));
    }
    case kvr::Picture::Kind::Time: {
      const QTime time = timeOf(value);
      return out(p.format(static_cast<std::int64_t>(time.isValid() ? clockFromTime(time) : 0)));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

QString formatPicture(const QString& picture, const QVariant& value) {
  std::optional<Parsed> mine;
  try {
    mine = parse(picture);
  } catch (const std::invalid_argument&) {
    // A picture of the platform that the report's own forms do not cover.
    if (const auto text = formatWithPlatform(picture, value)) return *text;
    throw;
  }
  const Parsed& p = *mine;
  switch (p.kind) {
    case Kind::Plain:
      return plainText(value);
    case Kind::Text: {
      QString t = value.typeId() == QMetaType::QString ? value.toString() : plainText(value);
      return rightTrimmed(t.left(p.width));
    }
    case Kind::Number:
    case Kind::Date:
    case Kind::Time:
      if (const auto text = formatWithPlatform(picture, value)) return *text;
      break;
    case Kind::Pattern:
      return formatPattern(p, value);
  }
  switch (p.kind) {
    case Kind::Number:
      return formatNumber(p, value);
    case Kind::Date: {
      const QDate date = dateOf(value);
      if (!date.isValid()) return QString();
      switch (p.format) {
        case 5:
          return date.toString(QStringLiteral("dd/MM/yy"));
        case 6:
          return date.toString(QStringLiteral("dd/MM/yyyy"));
        default:
          return date.toString(QStringLiteral("yyyyMMdd"));
      }
    }
    case Kind::Time: {
      const QTime time = timeOf(value);
      return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
    }
    default:
      return QString();
  }
}

int pictureWidth(const QString& picture) {
  Parsed p;
  try {
    p = parse(picture);
  } catch (const std::invalid_argument&) {
    QString body = picture.trimmed();
    if (!body.startsWith(u'@')) body.prepend(u'@');
    const kvr::Picture platform(body.toStdString());
    if (!platform.valid()) throw;
    return platform.width();
  }
  switch (p.kind) {
    case Kind::Plain:
      return 0;
    case Kind::Text:
    case Kind::Number:
      return p.width;
    case Kind::Date:
      return p.format == 5 ? 8 : (p.format == 6 ? 10 : 8);
    case Kind::Time:
      return 5;
    case Kind::Pattern:
      return p.pattern.size();
  }
  return 0;
}

bool isValidPicture(const QString& picture) {
  try {
    parse(picture);
    return true;
  } catch (const std::invalid_argument&) {
    QString body = picture.trimmed();
    if (!body.startsWith(u'@')) body.prepend(u'@');
    return kvr::Picture(body.toStdString()).valid();
  }
}

}  // namespace kvr::report
