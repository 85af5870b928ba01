// What the selection lists and filters share: running a list for its caller,
// ending a window cleanly when a table failure halts its work, a second list
// that shows the rows related to the highlighted row of the first, and a step
// locator for lists whose key field is fixed by a range.
#pragma once

#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errorhandler.h"
#include "table/table.h"
#include "ui/browse.h"
#include "ui/browsemodel.h"
#include "ui/window.h"

class QFormLayout;
class QPushButton;
class QSortFilterProxyModel;

namespace kvr::ui {
class Dialog;
}

namespace kvr::common {

// Runs a selection window with the select request in the caller's context.
// Completed: the chosen record, which also stays in the record buffer of T in
// that context (with the records joined to it); otherwise nothing.
template <class T, class W>
std::optional<typename T::Record> chooseRecord(Context& ctx, W& window) {
  ctx.globalRequest = ui::SelectRecord;
  if (window.run() != ui::RequestCompleted) return std::nullopt;
  return ctx.template access<T>().rec;
}

// Runs `work`; a halt of the error handler (the handler has logged the failure,
// told the operator and called the program's halt hook) ends it and answers
// false, so that no more of the work runs and the caller can close its window.
bool haltGuard(const std::function<void()>& work);

// Text compared as the old platform compares strings: trailing blanks ignored.
bool sameText(std::string_view a, std::string_view b);
// The text upper-cased (ASCII letters).
std::string upperText(std::string_view text);
// A code that is a whole number, written as three digits with leading zeros
// ("7" becomes "007"); any other text comes back as it is (without trailing
// blanks).
std::string zeroFillCode(std::string_view code);

// A second list under the first of a selection window: the rows of a table
// related to the highlighted row of the first list, read through the
// framework's browse model (columns, pictures and look-up joins as a browse
// declares them). It only shows information; on completion the window puts
// its highlighted row into the record buffers as well.
class DetailList : public QTableView {
 public:
  DetailList(Context& ctx, const TableDef& table, QWidget* parent = nullptr);
  ~DetailList() override;

  ui::BrowseModel& browseModel() { return *model_; }
  // ---- declaration (as a browse's)
  int addColumn(const QString& heading, ui::FieldRef field, std::string_view picture);
  int addColumn(const QString& heading, int field, std::string_view picture) {
    return addColumn(heading, ui::FieldRef{nullptr, field, 0}, picture);
  }
  int join(const TableDef& table, int key, std::vector<ui::JoinDef::Link> links);
  void group(const QString& heading) { group_ = heading; }
  // The order (a key of the table) and the range: the first `parts` key
  // components take the values `fill` puts into the buffer.
  void setOrder(int key, int parts, std::function<void(FileManager&)> fill);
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
  Context& ctx_;
  const TableDef& table_;
  std::unique_ptr<ui::BrowseModel> model_;
  QSortFilterProxyModel* proxy_ = nullptr;
  QString group_;
  QString search_;
  int locatorColumn_ = -1;
  bool opened_ = false;
};

// Takes the row holding `widget` out of a form layout (the widget itself is
// kept, to be placed elsewhere).
void takeFormRow(QFormLayout* form, QWidget* widget);

// A step locator for a list whose locator field is also fixed by the range
// (every row shown has the same value there): each typed character moves to
// the next row whose field begins with it, without leaving the range.
void installRangeStepLocator(ui::Browse& browse, int field);

// Whether a control shows the look of one not in use (the framework gives a
// read-only field the inactive colour, red 0, green 255, blue 255).
bool showsInactive(const QWidget* control);

// The buttons of a filter window: the dialog's OK becomes "&Filter" (icon
// Filter.Ico) with `filterTip`, Cancel gets `cancelTip`, and an "Erase Filter
// Settings" button that runs `erase` stands before Filter, or after it when
// `eraseAfterFilter` is set. Returns the erase button.
QPushButton* addFilterButtons(ui::Dialog& window, const QString& filterTip, const QString& eraseTip,
                              std::string_view eraseIcon, const QString& cancelTip, std::function<void()> erase,
                              bool eraseAfterFilter = false);

// Begins the transaction of a work over `tables` (their names, for the error
// log), waiting at most 5 seconds. False when another station held them past
// the wait: the failure is logged, the operator is told `notDone`, and nothing
// was written. Any other failure halts with `number` and "Unable to Logout
// Relevant Table(s)".
bool logoutTables(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view tables,
                  std::string_view notDone);
// Commits that transaction; a failure halts with `number`.
void commitTables(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view tables);

}  // namespace kvr::common
