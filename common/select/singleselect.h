// The single-selection lists over the reference and code tables: the user
// picks one row (a breed, a system or user code, a group, a health activity,
// a dispensary item, a buyer or seller, a semen agent, a piece of accessory
// equipment, a ration, a feed material, supplier or buyer).
//
// Each list is a declaration (ui/declare.h) and a function of the
// procedure's name that opens it in the caller's context with the select
// request. The scope a list is limited to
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
#include "ui/declare.h"

namespace kvr::common {

// ---- the selection list ---------------------------------------------------------

// ---- the declarations ----------------------------------------------------------

// Each list, under its procedure's name (a window of its own:
// ui::SelectList w(ctx, decl::SelBreedCode)).
namespace decl {
extern const ui::SelectListDecl SelBreedCode, SelSystemCode, SelBodyPart, SelUserCode, SelProductionGroup,
    SelFeedingGroup, SelSemenSupplierAgent, SelHealthActivity, SelDispensaryItem, SelBuyer, SelSeller,
    SelAccessaryEquipment, SelICARBreedCode, SelFeedingRation, SelFeedingMaterialSupplier, SelFeedingMaterial,
    SelFeedingMaterialBuyer;
}  // namespace decl

// The activities of one health category (the three-character code of a
// system code of category "AHAC", breed "000"), with the remarks of the
// highlighted activity under the list: the category's number is looked up
// when the list opens.
class SelHealthActivityWindow : public ui::SelectList {
 public:
  SelHealthActivityWindow(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope);
  SelHealthActivityWindow(Context& ctx, std::string_view category)
      : SelHealthActivityWindow(ctx, decl::SelHealthActivity, {std::string(category)}) {}
  std::uint16_t categoryNumber() const { return ahaCode_; }
  QPlainTextEdit* remarks() const;

 protected:
  bool opening() override;

 private:
  std::string category_;
  std::uint16_t ahaCode_ = 0;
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
