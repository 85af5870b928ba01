// Windows as declarations: a list of the system (a selection list, a tick
// list, a browse) is one value that says what it shows, and one call opens it
// and hands back what the user chose. A window gets a class of its own only
// for logic of its own; its constructor then applies the same declaration
// (declare()) and overrides what it must.
//
// A selection list (about ten lines, in one place):
//
//   const kvr::ui::SelectListDecl kFeedingGroups{
//       .procedure = "SelFeedingGroup",
//       .table = &HDATA07A::def(),
//       .title = "Select a Feeding Group record",
//       .tabs = {{"Group Code", HDATA07A::GROUPCODEK, Locator::Incremental, HDATA07A::F_GROUPCODE},
//                {"Description", HDATA07A::GROUPDESCK, Locator::Incremental, HDATA07A::F_GROUPDESC}},
//       .columns = {{"Grp Code", HDATA07A::F_GROUPCODE, "@s8"},
//                   {"Feeding Group Description", HDATA07A::F_GROUPDESC, "@s68"}},
//   };
//   if (auto group = kvr::ui::select<HDATA07A>(ctx, kFeedingGroups)) use(group->GROUPNUMB);
//
// The scope a call passes (a category, a breed ...) reaches the declaration's
// title, range and filter as texts: select<T>(ctx, decl, "GENC", "000").
//
// A tick list declares in addition the work table of its rows (the tick
// spec), how the rows are built from the scope, and what its OK does; tick()
// hands back the values of the ticked rows after OK.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/browse.h"
#include "ui/multiselect.h"
#include "ui/selectlist.h"

class QPushButton;

namespace kvr::ui {

struct FormDecl;

// A tab: its order (a key of the primary table, -1 the file's order), its
// locator on a field of the primary table with the locator's prompt, and the
// order of its rows after the key (columns of the list, for a selection list).
struct TabDecl {
  QString label{};
  int key = -1;
  Locator locator = Locator::None;
  int locatorField = -1;
  QString prompt{};
  std::vector<SortColumn> order{};
};

// A column over a field of the primary table (or, with FieldRef, of a joined
// table), with its display picture; a hidden column is read but not shown.
struct ColumnDecl {
  ColumnDecl(QString heading, int field, std::string picture = {}, bool hidden = false)
      : heading(std::move(heading)), field{nullptr, field, 0}, picture(std::move(picture)), hidden(hidden) {}
  ColumnDecl(QString heading, FieldRef field, std::string picture = {}, bool hidden = false)
      : heading(std::move(heading)), field(field), picture(std::move(picture)), hidden(hidden) {}
  QString heading;
  FieldRef field;
  std::string picture;
  bool hidden = false;
};

// A group heading over `count` columns from column `first`.
struct GroupDecl {
  QString heading{};
  int first = 0;
  int count = 1;
};

// A look-up join (rows without a match are kept, its columns blank).
struct JoinDecl {
  const kvr::TableDef* table = nullptr;
  int key = -1;
  std::vector<JoinDef::Link> links{};
};

// The link of a look-up join by one field of the list's table.
inline std::vector<JoinDef::Link> byField(int field, int joinedField) {
  return {{FieldRef{nullptr, field, 0}, joinedField}};
}

// A button of the window's own: on a tab's row of controls (tab >= 0) or in
// the button row; pressing it runs `pressed` on the window.
struct ButtonDecl {
  QString text{};
  QString tip{};
  std::string icon{};
  std::function<void(Browse&)> pressed{};
  int tab = -1;
};

// The second list of a two-list selection window (LinkedSelectList): the rows
// of `table` in the order of `key`, whose first key component (`linkField`)
// holds the value of field `link` of the first list's highlighted row. Its
// column headings sort it, the sort kept under the procedure ("SortHeader2").
struct DetailDecl {
  const kvr::TableDef* table = nullptr;
  QString tab = QStringLiteral("Tab 2");
  int key = -1;
  int linkField = -1;
  int link = -1;
  std::vector<ColumnDecl> columns{};
  std::vector<GroupDecl> groups{};
  std::vector<JoinDecl> joins{};
  // The column an incremental locator searches while no heading sort is in
  // force (-1 none).
  int locatorColumn = -1;
  // The column that orders the rows after the key while no heading sort is
  // in force (-1 none).
  int orderColumn = -1;
  // The locator on a field of the table instead (a heading sort's first
  // column while one is in force).
  Locator locator = Locator::Incremental;
  int locatorField = -1;
  QString tip{};
  // Whether the focus goes back to the first list after the second reloads.
  bool refocus = false;
};

// A list: what selection lists, tick lists and browses declare.
struct ListDecl {
  std::string procedure{};
  const kvr::TableDef* table = nullptr;
  QString title{};
  // A title made from the scope (instead of `title`).
  std::function<QString(const Scope&)> titleOf{};
  std::vector<TabDecl> tabs{};
  std::vector<ColumnDecl> columns{};
  std::vector<GroupDecl> groups{};
  std::vector<JoinDecl> joins{};
  // A range: the first `rangeParts` components of every tab's key take the
  // values `range` puts into the buffer.
  int rangeParts = 0;
  std::function<void(kvr::FileManager&, const Scope&)> range{};
  // The rows shown (in every tab).
  std::function<bool(const RowView&, const Scope&)> filter{};
  // Further tables the window uses, opened when it opens and closed when it
  // closes (a tick list's source tables).
  std::vector<const kvr::TableDef*> tables{};
  std::vector<ButtonDecl> buttons{};
  bool headingSort = true;
  // A read-only box under the list with the first memo of the highlighted
  // row (its tip); none when empty.
  QString remarks{};
  // A browse: the form its Insert, Change and Delete open (ui/formdecl.h).
  const FormDecl* form = nullptr;
  // The tip of the list and of its Select button (the framework's when empty).
  QString tip{};
  QString selectTip{};
  // The second list of a two-list selection window.
  std::optional<DetailDecl> detail{};

  // ---- a tick list only
  MultiSelect::Spec ticks{};
  // The label before the tick count (the framework's when empty).
  QString countPrompt{};
  // Adds the rows to the emptied work table (inside its transaction); false
  // after telling why ends the opening.
  std::function<bool(MultiSelect&, const Scope&)> rows{};
  // After OK handed back every ticked row; false keeps the window open.
  std::function<bool(MultiSelect&, const Scope&)> accepted{};
  // A failed tick action (see MultiSelect::tickFailed); the framework's
  // message when not set.
  std::function<void(MultiSelect&, MultiSelect::Action, bool update, kvr::FileManager&, int code)> tickFailed{};
};

using SelectListDecl = ListDecl;
using TickListDecl = ListDecl;
using BrowseDecl = ListDecl;

// Declares the list on a window (tabs, columns, groups, joins, range, filter,
// tables, buttons, remarks, and a selection list's further orders).
void declare(Browse& window, const ListDecl& decl, const Scope& scope = {});
// Declares a second list (joins, columns, groups, locator column, tip); its
// order follows the first list's row (LinkedSelectList).
void declare(DetailList& list, const DetailDecl& decl);

// A tick list made from a declaration (its rows, OK and failures as declared).
class TickList : public MultiSelect {
  Q_OBJECT
 public:
  TickList(kvr::Context& context, const ListDecl& decl, Scope scope = {});
  const Scope& scope() const { return scope_; }
  const ListDecl& declaration() const { return decl_; }

 protected:
  bool buildRows() override;
  bool accepted() override;
  void tickFailed(Action action, bool update, kvr::FileManager& rows, int code) override;

 private:
  const ListDecl& decl_;
  Scope scope_;
};

// What a tick list hands back.
struct Ticks {
  int response = RequestCancelled;
  std::vector<std::int64_t> values{};  // of the ticked rows after OK; empty after Cancel
  bool completed() const { return response == RequestCompleted; }
};

namespace detail {
template <class... S>
Scope scopeOf(S&&... s) {
  return Scope{std::string(std::string_view(s))...};
}
}  // namespace detail

// Runs a selection list with the select request in the caller's context.
// Completed: the chosen record of T, which also stays, read again from the
// table, in the record buffer of T (and of each table joined to it) in that
// context; otherwise nothing, and the caller's buffers keep their values.
template <class T>
std::optional<typename T::Record> chosen(kvr::Context& ctx, SelectList& window) {
  if (!window.choose()) return std::nullopt;
  return ctx.template access<T>().rec;
}

// Opens the declared selection list (W: a window class of its own, made
// like SelectList from the context, the declaration and the scope).
template <class T, class W = SelectList, class... S>
std::optional<typename T::Record> select(kvr::Context& ctx, const SelectListDecl& decl, S&&... scope) {
  W window(ctx, decl, detail::scopeOf(std::forward<S>(scope)...));
  return chosen<T>(ctx, window);
}

// Runs a tick list; the values of its ticked rows after OK.
Ticks tick(MultiSelect& window);
// Opens the declared tick list (W: a window class of its own).
template <class W = TickList, class... S>
Ticks tick(kvr::Context& ctx, const TickListDecl& decl, S&&... scope) {
  W window(ctx, decl, detail::scopeOf(std::forward<S>(scope)...));
  return tick(window);
}

}  // namespace kvr::ui
