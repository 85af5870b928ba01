// The single-selection lists over the reference and code tables: the user
// picks one row (a breed, a system or user code, a group, a health activity,
// a dispensary item, a buyer or seller, a semen agent, a piece of accessory
// equipment, a ration, a feed material, supplier or buyer).
//
// Each list is a window class (a short declaration on SingleSelectList, the
// framework's selection list with orders of a tab after its key) and a
// function of the procedure's name that runs it in the caller's context with
// the select request. The scope a list is limited to
// (category, breed, send group) is an argument of the call. Completed: the
// function returns the chosen record, which also stays, read again from the
// table, in the record buffer of the list's table (and of each table joined
// to it) in the caller's context; cancelled: nothing, and the caller keeps its
// own values. The context's globalResponse holds the response as well.
//
//   if (auto code = kvr::common::SelSystemCode(ctx, "GENC", "000")) use(code->SCNUMBER);
#pragma once

#include <QPlainTextEdit>
#include <QSortFilterProxyModel>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/select/selectbase.h"
#include "table/table.h"
#include "tables/GDATA01A.h"
#include "tables/GDATA02A.h"
#include "tables/GDATA05A.h"
#include "tables/GDATA06A.h"
#include "tables/GUSER01A.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER03A.h"
#include "tables/GUSER04A.h"
#include "tables/GUSER05A.h"
#include "tables/GUSER15A.h"
#include "tables/GUSER15B.h"
#include "tables/GUSER16A.h"
#include "tables/GUSER17A.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"
#include "ui/selectlist.h"

namespace kvr::common {

// ---- the selection list ---------------------------------------------------------

// A single-selection list of the system: the framework's selection list (whose
// column headings sort it, see ui::Browse) with orders of a tab that go on
// after the tab's key, which no key of the table gives. While a tab with such
// an order shows and no heading sort is in force, the list shows every row of
// its scope in that order, in a plain list in the framework list's place (the
// framework's list keeps the highlighted row, so Select reads it as always);
// the tab's locator then searches its locator field in that order. A click on
// a heading sorts as on any list, and clearing the heading sort gives the
// tab's order back.
class SingleSelectList : public ui::SelectList {
 public:
  SingleSelectList(Context& ctx, std::string procedure, const TableDef& primary);
  ~SingleSelectList() override;

  // The list as the user sees it (the rows in the tab's further order while
  // they show).
  QTableView& shownList();
  bool sortedShown() const;

 protected:
  // The order of a tab after its key: these columns, ascending (or
  // descending), the first first; rows alike in them keep the key's order.
  void setTabOrder(int tab, std::vector<ui::SortColumn> order);
  // Puts the focus back on the list as shown.
  void focusList();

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
  std::map<int, std::vector<ui::SortColumn>> tabOrders_;
  int pageSize_ = 0;  // the list's own page size while every row is held
  QString search_;
  bool syncing_ = false;
  bool watching_ = false;
};

// The link of a look-up join by one field of the list's table.
inline std::vector<ui::JoinDef::Link> byField(int field, int joinedField) {
  return {{ui::FieldRef{nullptr, field, 0}, joinedField}};
}

// Runs selection window W (scope as its arguments) with the select request
// in the caller's context: the chosen record of table T, or nothing.
template <class T, class W, class... Scope>
std::optional<typename T::Record> selectRecord(Context& ctx, Scope&&... scope) {
  W window(ctx, std::forward<Scope>(scope)...);
  return chooseRecord<T>(ctx, window);
}

// ---- the windows ------------------------------------------------------------

class SelBreedCodeWindow : public SingleSelectList {
 public:
  explicit SelBreedCodeWindow(Context& ctx);
};

// The codes of one category and breed ("000": the codes common to all breeds).
// The title is the category's description.
class SelSystemCodeWindow : public SingleSelectList {
 public:
  SelSystemCodeWindow(Context& ctx, std::string_view category, std::string_view breed);
  const std::string& category() const { return category_; }

 private:
  std::string category_;
};

// Exported but called by no window of the system: there is no table of body
// parts, so it lists what it was bound to, the landscape print settings.
class SelBodyPartWindow : public SingleSelectList {
 public:
  explicit SelBodyPartWindow(Context& ctx);
};

class SelUserCodeWindow : public SingleSelectList {
 public:
  SelUserCodeWindow(Context& ctx, std::string_view category);
};

class SelProductionGroupWindow : public SingleSelectList {
 public:
  explicit SelProductionGroupWindow(Context& ctx);
};

class SelFeedingGroupWindow : public SingleSelectList {
 public:
  explicit SelFeedingGroupWindow(Context& ctx);
};

class SelSemenSupplierAgentWindow : public SingleSelectList {
 public:
  explicit SelSemenSupplierAgentWindow(Context& ctx);
};

// The activities of one health category (the three-character code of a
// system code of category "AHAC", breed "000"), with the remarks of the
// highlighted activity under the list.
class SelHealthActivityWindow : public SingleSelectList {
 public:
  SelHealthActivityWindow(Context& ctx, std::string_view category);
  std::uint16_t categoryNumber() const { return ahaCode_; }
  QPlainTextEdit* remarks() const { return remarks_; }

 protected:
  bool opening() override;
  void rowChanged(int row) override;

 private:
  std::string category_;
  std::uint16_t ahaCode_ = 0;
  QPlainTextEdit* remarks_ = nullptr;
};

class SelDispensaryItemWindow : public SingleSelectList {
 public:
  explicit SelDispensaryItemWindow(Context& ctx);
  QPlainTextEdit* remarks() const { return remarks_; }

 protected:
  void rowChanged(int row) override;

 private:
  QPlainTextEdit* remarks_ = nullptr;
};

class SelBuyerWindow : public SingleSelectList {
 public:
  explicit SelBuyerWindow(Context& ctx);
};

class SelSellerWindow : public SingleSelectList {
 public:
  explicit SelSellerWindow(Context& ctx);
};

// The send definitions of one send group ("MILK_MACHINE", "REGIS_AUTH" ...).
class SelAccessaryEquipmentWindow : public SingleSelectList {
 public:
  SelAccessaryEquipmentWindow(Context& ctx, std::string_view sendGroup);
};

class SelICARBreedCodeWindow : public SingleSelectList {
 public:
  explicit SelICARBreedCodeWindow(Context& ctx);
};

class SelFeedingRationWindow : public SingleSelectList {
 public:
  explicit SelFeedingRationWindow(Context& ctx);
};

class SelFeedingMaterialSupplierWindow : public SingleSelectList {
 public:
  explicit SelFeedingMaterialSupplierWindow(Context& ctx);
};

class SelFeedingMaterialWindow : public SingleSelectList {
 public:
  explicit SelFeedingMaterialWindow(Context& ctx);
};

class SelFeedingMaterialBuyerWindow : public SingleSelectList {
 public:
  explicit SelFeedingMaterialBuyerWindow(Context& ctx);
};

// The title of the user-code list of a category.
std::string userCodeListTitle(std::string_view category);

// ---- the calls ----------------------------------------------------------------

std::optional<db::GDATA01A::Record> SelBreedCode(Context& ctx);
std::optional<db::GDATA02A::Record> SelSystemCode(Context& ctx, std::string_view category, std::string_view breed);
std::optional<db::GDATA05A::Record> SelBodyPart(Context& ctx);
std::optional<db::GUSER01A::Record> SelUserCode(Context& ctx, std::string_view category);
std::optional<db::HDATA06A::Record> SelProductionGroup(Context& ctx);
std::optional<db::HDATA07A::Record> SelFeedingGroup(Context& ctx);
std::optional<db::GUSER03A::Record> SelSemenSupplierAgent(Context& ctx);
std::optional<db::GUSER02A::Record> SelHealthActivity(Context& ctx, std::string_view category);
std::optional<db::GUSER02B::Record> SelDispensaryItem(Context& ctx);
std::optional<db::GUSER04A::Record> SelBuyer(Context& ctx);
std::optional<db::GUSER05A::Record> SelSeller(Context& ctx);
std::optional<db::GDATA06A::Record> SelAccessaryEquipment(Context& ctx, std::string_view sendGroup);
std::optional<db::GDATA01A::Record> SelICARBreedCode(Context& ctx);
std::optional<db::GUSER17A::Record> SelFeedingRation(Context& ctx);
std::optional<db::GUSER15A::Record> SelFeedingMaterialSupplier(Context& ctx);
std::optional<db::GUSER16A::Record> SelFeedingMaterial(Context& ctx);
std::optional<db::GUSER15B::Record> SelFeedingMaterialBuyer(Context& ctx);

}  // namespace kvr::common
