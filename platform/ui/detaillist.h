// A second list under the first of a selection window: the rows of a table
// related to the highlighted row of the first list, read through the browse
// model (columns, pictures and look-up joins as a browse declares them). It
// only shows information; the selection list that owns it puts its
// highlighted row into the record buffers when asked. A selection list also
// shows the rows of a tab's further order in one (see SelectList).
#pragma once

#include <QTableView>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "table/table.h"
#include "ui/browsemodel.h"

class QSortFilterProxyModel;

namespace kvr::ui {

class DetailList : public QTableView {
 public:
  DetailList(kvr::Context& ctx, const kvr::TableDef& table, QWidget* parent = nullptr);
  ~DetailList() override;

  BrowseModel& browseModel() { return *model_; }
  // ---- declaration (as a browse's)
  int addColumn(const QString& heading, FieldRef field, std::string_view picture);
  int addColumn(const QString& heading, int field, std::string_view picture) {
    return addColumn(heading, FieldRef{nullptr, field, 0}, picture);
  }
  int join(const kvr::TableDef& table, int key, std::vector<JoinDef::Link> links);
  void group(const QString& heading) { group_ = heading; }
  // The order (a key of the table) and the range: the first `parts` key
  // components take the values `fill` puts into the buffer.
  void setOrder(int key, int parts, std::function<void(kvr::FileManager&)> fill);
  // Orders the rows shown by a column's text after reading them (a further
  // order the table's keys do not give).
  void sortByColumn(int column);
  // An incremental locator on a column's text.
  void setLocatorColumn(int column) { locatorColumn_ = column; }

  // Opens the tables in the context (the table and its joins) and the
  // model's reader; false after telling why.
  bool open();
  void close();
  // Reads the rows again from the top (after the first list moved).
  void reload();
  int rows() const;
  int currentRow() const;
  void setCurrentRow(int row);
  // The text shown in a cell.
  QString text(int row, int column) const;
  // Puts the highlighted row into the record buffers of the context.
  bool loadCurrent();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int sourceRow(int row) const;
  kvr::Context& ctx_;
  const kvr::TableDef& table_;
  std::unique_ptr<BrowseModel> model_;
  QSortFilterProxyModel* proxy_ = nullptr;
  QString group_;
  QString search_;
  int locatorColumn_ = -1;
  bool opened_ = false;
};

}  // namespace kvr::ui
