#include "report/datasource.h"

#include <algorithm>

namespace kvr::report {

DataSource::~DataSource() = default;

RowsSource::RowsSource(std::vector<Values> rows, QString sortField)
    : rows_(std::move(rows)), sortField_(std::move(sortField)) {}

bool RowsSource::next() {
  if (pos_ + 1 >= static_cast<qint64>(rows_.size())) {
    pos_ = static_cast<qint64>(rows_.size());
    return false;
  }
  ++pos_;
  return true;
}

QVariant RowsSource::value(const QString& field) const {
  if (pos_ < 0 || pos_ >= static_cast<qint64>(rows_.size())) return QVariant();
  return rows_[static_cast<size_t>(pos_)].value(field);
}

QString RowsSource::sortText() const {
  return sortField_.isEmpty() ? QString() : value(sortField_).toString();
}

std::optional<std::pair<QString, QString>> RowsSource::sortLimits() const {
  if (sortField_.isEmpty() || rows_.empty()) return std::nullopt;
  return std::make_pair(rows_.front().value(sortField_).toString(), rows_.back().value(sortField_).toString());
}

namespace {

// The letters and digits of `text` after `skip` characters, upper-cased, as
// a number in base 36 over four places.
double position(const QString& text, int skip) {
  QString chars;
  for (int i = skip; i < text.size() && chars.size() < 4; ++i)
    if (text[i].isLetterOrNumber()) chars.append(text[i].toUpper());
  double value = 0;
  for (int i = 0; i < 4; ++i) {
    int digit = 0;
    if (i < chars.size()) {
      const QChar c = chars[i];
      if (c.isDigit())
        digit = c.digitValue();
      else if (c >= u'A' && c <= u'Z')
        digit = 10 + (c.unicode() - u'A');
      else
        digit = 35;
    }
    value = value * 36 + digit;
  }
  return value;
}

}  // namespace

int sortTextPercent(const QString& first, const QString& last, const QString& current) {
  const QString a = first.toUpper();
  const QString b = last.toUpper();
  int common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  const double lo = position(a, common);
  const double hi = position(b, common);
  if (hi <= lo) return 100;
  const QString c = current.toUpper();
  if (!c.startsWith(a.left(common))) return c < a ? 0 : 100;
  const double at = position(c, common);
  const double pct = (at - lo) * 100.0 / (hi - lo);
  return std::clamp(static_cast<int>(pct), 0, 100);
}

}  // namespace kvr::report
