// The engine that lays a report's bands out into pages.
//
// PageWriter prints one band at a time into the report area: it opens a page
// with its page header before the first band that lands on it, moves a band
// that does not fit in what is left of the area to the next page, and closes
// each page with its page footer. Reports that walk their rows themselves
// print through it directly.
//
// ReportProcess drives a PageWriter over a data source from the declaration:
// group breaks with their headers and footers, the detail bands of every
// row, the totals, and the closing band after the last row.
#pragma once

#include "report/datasource.h"
#include "report/declaration.h"
#include "report/document.h"

#include <QDate>

#include <functional>
#include <map>

namespace kvr::report {

class PageWriter {
 public:
  explicit PageWriter(const ReportDeclaration& declaration, QDate reportDate = QDate::currentDate());

  const ReportDeclaration& declaration() const { return decl_; }
  QDate reportDate() const { return reportDate_; }

  void setVariable(const QString& name, const QVariant& value) { variables_[name] = value; }
  void setVariables(const Values& values);
  QVariant variable(const QString& name) const { return variables_.value(name); }

  // The current row: the bands, and the page header and footer of the
  // pages they open and close, read their fields from it.
  void setRow(const Values& row) { row_ = row; }
  const Values& row() const { return row_; }

  // Totals: adds a row to every declared total, resets those of a scope.
  void accumulate(const Values& row);
  void resetTotals(Total::Reset scope, const QString& group = QString());
  QVariant totalValue(const QString& name) const;

  // Prints a band into the report area.
  void print(const Band& band);
  // Prints the declaration's band of that name; throws
  // std::invalid_argument when there is none.
  void print(const QString& bandName);
  // Ends the open page; the next band starts a new one.
  void newPage();

  // The number of the open page, or of the last page closed.
  int pageNumber() const { return pageNumber_; }
  bool pageOpen() const { return pageOpen_; }
  // Millimetres left in the report area of the open page.
  double remaining() const;

  // Closes the last page and hands over the pages. A report that printed
  // no band has no pages.
  Document finish();

 private:
  struct Laid {
    std::vector<PlacedItem> items;  // relative to the band's top left
    double height = 0;
  };

  Laid layout(const Band& band) const;
  QString textOf(const Item& item) const;
  void openPage();
  void closePage();
  void place(const Band& band, const Rect& at);
  void place(const std::vector<PlacedItem>& items, double dx, double dy);

  struct TotalState {
    double sum = 0;
    qint64 count = 0;
    double min = 0, max = 0;
    bool any = false;
  };

  ReportDeclaration decl_;
  QDate reportDate_;
  Values variables_;
  Values row_;
  std::map<QString, TotalState> totals_;
  std::vector<Page> pages_;
  int pageNumber_ = 0;
  bool pageOpen_ = false;
  double cursor_ = 0;
};

struct ProcessOptions {
  QDate reportDate = QDate::currentDate();
  Values variables;
  // Further fields to copy from each row, besides those the bands print
  // (for the row hook).
  QStringList extraFields;
  // Leaves a row out when it answers false.
  std::function<bool(const DataSource&)> filter;
  // Called for every row that is printed, after the totals have counted
  // it and before its detail bands: may add computed values to the row.
  std::function<void(const DataSource&, Values& row, PageWriter&)> onRow;
};

class ReportProcess {
 public:
  ReportProcess(const ReportDeclaration& declaration, DataSource& source, ProcessOptions options = {});

  // Reads and prints one row; after the last row prints the closing bands
  // and answers false.
  bool step();
  // Up to `rows` rows; the number processed.
  int run(int rows);
  void runToEnd();
  bool finished() const { return finished_; }

  qint64 rowsRead() const { return read_; }
  qint64 rowsPrinted() const { return printed_; }
  // 0..100: the share of the rows read, by count or by sort text.
  int percent() const;

  PageWriter& writer() { return writer_; }
  Document takeDocument();

 private:
  void printGroupFooters(size_t from);
  void printGroupHeaders(size_t from);
  void closeReport();

  ReportDeclaration decl_;
  DataSource& source_;
  ProcessOptions options_;
  PageWriter writer_;
  QStringList fields_;
  Values previous_;
  bool havePrevious_ = false;
  bool finished_ = false;
  qint64 read_ = 0;
  qint64 printed_ = 0;
  QString currentSort_;
  std::optional<std::pair<QString, QString>> sortLimits_;
};

// Lays out the whole report over the source.
Document buildReport(const ReportDeclaration& declaration, DataSource& source, ProcessOptions options = {});

// Height in millimetres of one line of text in the font.
double lineHeight(const FontSpec& font);

}  // namespace kvr::report
