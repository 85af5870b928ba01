// The single-selection lists over herd, operator and per-animal records: a
// herd (with its breeds beside it), a herd operator (with the operator's
// responsibilities), a breed of one herd, a cow family of one herd, a semen
// agent's supply of one sire, a flask and canister of one sire's semen stock,
// a heat/mating/pregnancy record of one lactation and a calving of one animal.
//
// As the other single selections (singleselect.h): a declaration, or a window
// class where the list has logic of its own, and a call of the procedure's
// name; the herd, sire, animal and lactation the list is
// limited to are arguments of the call; completed, the chosen record is
// returned and stays in the record buffers of the caller's context. Each list
// has its sort header, the second list of a two-list window its own.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>
#include <string>

#include "common/select/selectbase.h"
#include "common/select/singleselect.h"
#include "table/table.h"
#include "tables/ADATA01C.h"
#include "tables/ADCSS01B.h"
#include "tables/ADCSS02A.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP02A.h"
#include "tables/GUSER06A.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA01B.h"
#include "ui/selectlist.h"

namespace kvr::common {

// Each list, under its procedure's name (scopes: the herd, the sire, the
// animal and lactation, as texts). SelHerd and SelHerdOperator are two-list
// windows (ui::LinkedSelectList): the herd's breeds, the operator's
// responsibilities.
namespace decl {
extern const ui::SelectListDecl SelHerd, SelHerdOperator, SelHerdBreed, SelCowFamily, SelSemenSupplier,
    SelFlaskCanister, SelMating, SelCalving;
}  // namespace decl

// The semen stock of one sire (the scope), with the sire's identity and
// straw details above the list (read once when the window opens).
class SelFlaskCanisterWindow : public ui::SelectList {
 public:
  SelFlaskCanisterWindow(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope);
  QLineEdit* sireIdentity() const { return sireIden_; }
  QLineEdit* strawIdentity() const { return strawIden_; }
  QLineEdit* strawColour() const { return strawColour_; }
  QLineEdit* totalStock() const { return totalStock_; }

 protected:
  bool opening() override;

 private:
  bool readHeader();
  std::uint32_t sire_;
  QLineEdit* sireIden_ = nullptr;
  QLineEdit* strawIden_ = nullptr;
  QLineEdit* strawColour_ = nullptr;
  QLineEdit* totalStock_ = nullptr;
};

// A list whose locator field is also fixed by its range: typing steps
// through the rows without leaving the range.
class RangeStepList : public ui::SelectList {
 public:
  RangeStepList(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope);
};

// The matings of a lactation, with the pregnancy-diagnosis icon.
class SelMatingWindow : public RangeStepList {
 public:
  SelMatingWindow(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope);
  SelMatingWindow(Context& ctx, std::uint32_t animal, std::uint16_t lactation)
      : SelMatingWindow(ctx, decl::SelMating, {std::to_string(animal), std::to_string(lactation)}) {}
  // The column with the pregnancy-diagnosis icon.
  int pdColumn() const { return pdColumn_; }

 private:
  int pdColumn_ = 11;
};

// ---- the calls ----------------------------------------------------------------

// The herd; the HDATA01B buffer holds the highlighted breed of the herd.
std::optional<db::HDATA01A::Record> SelHerd(Context& ctx);
// The operator; the GUSER06B buffer holds the highlighted responsibility.
std::optional<db::GUSER06A::Record> SelHerdOperator(Context& ctx);
std::optional<db::HDATA01B::Record> SelHerdBreed(Context& ctx, std::uint16_t herd);
std::optional<db::ADATA01C::Record> SelCowFamily(Context& ctx, std::uint16_t herd);
std::optional<db::ADCSS02A::Record> SelSemenSupplier(Context& ctx, std::uint32_t sire);
std::optional<db::ADCSS01B::Record> SelFlaskCanister(Context& ctx, std::uint32_t sire);
std::optional<db::ADREP02A::Record> SelMating(Context& ctx, std::uint32_t animal, std::uint16_t lactation);
std::optional<db::ADREP01A::Record> SelCalving(Context& ctx, std::uint32_t animal);

}  // namespace kvr::common
