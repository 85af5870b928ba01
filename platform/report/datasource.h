// The rows a report prints. A source is stepped with next() and answers the
// value of a field of its current row by name; the report copies the fields
// it prints, so the source may reuse one record buffer.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kvr::report {

using Values = QHash<QString, QVariant>;

class DataSource {
 public:
  virtual ~DataSource();
  // Moves to the next row (the first on the first call); false at the end.
  virtual bool next() = 0;
  // The value of a field of the current row; an invalid QVariant for a
  // field the row does not have.
  virtual QVariant value(const QString& field) const = 0;
  // How many rows there are in all, when the source knows it.
  virtual std::optional<qint64> count() const { return std::nullopt; }
  // The sort text of the current row, for the progress estimate.
  virtual QString sortText() const { return QString(); }
  // The sort texts of the first and the last row, when known.
  virtual std::optional<std::pair<QString, QString>> sortLimits() const { return std::nullopt; }
};

// Rows held as maps of field name to value.
class RowsSource : public DataSource {
 public:
  RowsSource() = default;
  explicit RowsSource(std::vector<Values> rows, QString sortField = QString());
  void append(Values row) { rows_.push_back(std::move(row)); }
  bool next() override;
  QVariant value(const QString& field) const override;
  std::optional<qint64> count() const override { return static_cast<qint64>(rows_.size()); }
  QString sortText() const override;
  std::optional<std::pair<QString, QString>> sortLimits() const override;
  void rewind() { pos_ = -1; }

 private:
  std::vector<Values> rows_;
  QString sortField_;
  qint64 pos_ = -1;
};

// Rows reached through callbacks, for example over a table's record buffer.
class CallbackSource : public DataSource {
 public:
  std::function<bool()> onNext;
  std::function<QVariant(const QString&)> onValue;
  std::function<std::optional<qint64>()> onCount;
  std::function<QString()> onSortText;

  CallbackSource(std::function<bool()> next, std::function<QVariant(const QString&)> value)
      : onNext(std::move(next)), onValue(std::move(value)) {}
  bool next() override { return onNext && onNext(); }
  QVariant value(const QString& field) const override { return onValue ? onValue(field) : QVariant(); }
  std::optional<qint64> count() const override { return onCount ? onCount() : std::nullopt; }
  QString sortText() const override { return onSortText ? onSortText() : QString(); }
};

// The share of the way from `first` to `last` that `current` has come, in
// percent (0..100), from the sort texts: their common beginning is skipped
// and the next four letters or digits are compared, ignoring case.
int sortTextPercent(const QString& first, const QString& last, const QString& current);

}  // namespace kvr::report
