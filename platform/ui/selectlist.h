// The single-selection list: a browse with "&Select" and "Cancel" that a
// caller runs with the select request. When the user picks a row, the list
// leaves the whole record (and its joined records), read again from the
// table, in the record buffers of the caller's context and answers
// RequestCompleted; otherwise RequestCancelled.
//
// A tab may have an order that goes on after its key, which no key of the
// table gives (setTabOrder). While such a tab shows and no heading sort is in
// force, the list shows every row of its scope in that order, in a plain list
// in the framework list's place (the framework's list keeps the highlighted
// row, so Select reads it as always); the tab's locator then searches its
// locator field in that order. A click on a heading sorts as on any list, and
// clearing the heading sort gives the tab's order back.
//
// A list of the system is a declaration (ui/declare.h) opened by one call:
//
//   const kvr::ui::SelectListDecl kGenders{
//       .procedure = "SelCode", .table = &GDATA02A::def(), .title = "Select a System Code record",
//       .tabs = {{"Code", GDATA02A::CATEGORYBREEDSYSCODEK, Locator::Incremental, GDATA02A::F_CATEGORY}},
//       .columns = {{"Code", GDATA02A::F_SYSCODE, "@s3"}, {"Description", GDATA02A::F_SCDESCRIP, "@s68"}},
//       .groups = {{"System Defined Code", 0, 2}},
//   };
//   if (auto code = kvr::ui::select<GDATA02A>(ctx, kGenders)) use(code->SCNUMBER);
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/browse.h"

namespace kvr::ui {

class DetailList;
struct ListDecl;
struct DetailDecl;
// What the caller of a list limits it to, as texts in the order of the call.
using Scope = std::vector<std::string>;

class SelectList : public Browse {
  Q_OBJECT
 public:
  SelectList(kvr::Context& context, std::string procedure, const kvr::TableDef& primary, QWidget* parent = nullptr);
  // The list a declaration describes, for the scope given (ui/declare.h).
  SelectList(kvr::Context& context, const ListDecl& decl, const Scope& scope = {}, QWidget* parent = nullptr);
  ~SelectList() override;

  // Runs the list with the select request: true when a record was chosen
  // (it is then in the record buffers).
  bool choose();

  // The order of a tab after its key: these columns, ascending (or
  // descending), the first first; rows alike in them keep the key's order.
  void setTabOrder(int tab, std::vector<SortColumn> order);
  // The list as the user sees it (the rows in the tab's further order while
  // they show).
  QTableView& shownList();
  bool sortedShown() const;
  // Puts the focus back on the list as shown.
  void focusList();

 protected:
  void opened() override;
  bool closing(int response) override;
  void tabChanged(int tab) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TabOrder;
  void showTabOrder();
  void typed(QKeyEvent* event);
  void followList(int row);
  int shownRow(int row) const;
  TabOrder* order_ = nullptr;
  DetailList* sorted_ = nullptr;  // the rows in the tab's further order
  std::map<int, std::vector<SortColumn>> tabOrders_;
  int pageSize_ = 0;  // the list's own page size while every row is held
  QString search_;
  bool syncing_ = false;
  bool watching_ = false;
};

// A selection list with a second, linked list under it (the declaration's
// `detail`): the rows related to the highlighted row of the first list, read
// again each time the highlight moves. Only the first list is chosen from; on
// completion both lists' highlighted rows are in the record buffers. Each
// list's column headings sort it, the second list's sort kept under
// "SortHeader2".
class LinkedSelectList : public SelectList {
 public:
  LinkedSelectList(kvr::Context& context, const ListDecl& decl, const Scope& scope = {});
  DetailList& detail() { return *detail_; }
  // The heading sort of the second list, as setHeadingSort() of a list.
  void setDetailHeadingSort(std::vector<SortColumn> sort);
  const std::vector<SortColumn>& detailHeadingSort() const;

 protected:
  void opened() override;
  bool opening() override;
  bool closing(int response) override;
  void rowChanged(int row) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void detailHeadingClicked(int column, Qt::KeyboardModifiers modifiers);
  void applyDetailSort(std::vector<SortColumn> sort);
  void detailTyped(QKeyEvent* event);
  int detailSourceRow(int row) const;
  const DetailDecl& decl_;
  DetailList* detail_ = nullptr;
  QString detailSearch_;
  std::int64_t link_ = 0;
};

}  // namespace kvr::ui
