// The single-selection lists over herd, operator and per-animal records: a
// herd (with its breeds beside it), a herd operator (with the operator's
// responsibilities), a breed of one herd, a cow family of one herd, a semen
// agent's supply of one sire, a flask and canister of one sire's semen stock,
// a heat/mating/pregnancy record of one lactation and a calving of one animal.
//
// As the other single selections (singleselect.h): a window class and a call
// of the procedure's name; the herd, sire, animal and lactation the list is
// limited to are arguments of the call; completed, the chosen record is
// returned and stays in the record buffers of the caller's context.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>
#include <string>

#include "common/select/selectbase.h"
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

class QTabWidget;

namespace kvr::common {

// A selection list with a second, linked list under it: the rows related to
// the highlighted row of the first list. Only the first list is chosen from;
// on completion both lists' highlighted rows are in the record buffers.
class LinkedSelectList : public ui::SelectList {
 public:
  LinkedSelectList(Context& ctx, std::string procedure, const TableDef& primary, const TableDef& detail,
                   const QString& detailTab);
  DetailList& detail() { return *detail_; }

 protected:
  bool opening() override;
  bool closing(int response) override;
  void rowChanged(int row) override;
  // The link value of the first list's row (the herd or operator number).
  virtual std::int64_t linkOf(const FileManager::Saved& row) const = 0;
  std::int64_t link() const { return link_; }
  // Whether the focus goes back to the first list after the second reloads.
  bool refocus_ = false;

 private:
  DetailList* detail_ = nullptr;
  QTabWidget* detailTabs_ = nullptr;
  std::int64_t link_ = 0;
};

class SelHerdWindow : public LinkedSelectList {
 public:
  explicit SelHerdWindow(Context& ctx);

 protected:
  std::int64_t linkOf(const FileManager::Saved& row) const override;
};

class SelHerdOperatorWindow : public LinkedSelectList {
 public:
  explicit SelHerdOperatorWindow(Context& ctx);

 protected:
  std::int64_t linkOf(const FileManager::Saved& row) const override;
};

class SelHerdBreedWindow : public ui::SelectList {
 public:
  SelHerdBreedWindow(Context& ctx, std::uint16_t herd);

 private:
  std::uint16_t herd_;
};

class SelCowFamilyWindow : public ui::SelectList {
 public:
  SelCowFamilyWindow(Context& ctx, std::uint16_t herd);

 private:
  std::uint16_t herd_;
};

class SelSemenSupplierWindow : public ui::SelectList {
 public:
  SelSemenSupplierWindow(Context& ctx, std::uint32_t sire);

 private:
  std::uint32_t sire_;
};

// The semen stock of one sire, with the sire's identity and straw details
// above the list (read once when the window opens).
class SelFlaskCanisterWindow : public ui::SelectList {
 public:
  SelFlaskCanisterWindow(Context& ctx, std::uint32_t sire);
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

class SelMatingWindow : public ui::SelectList {
 public:
  SelMatingWindow(Context& ctx, std::uint32_t animal, std::uint16_t lactation);
  // The column with the pregnancy-diagnosis icon.
  int pdColumn() const { return pdColumn_; }

 private:
  std::uint32_t animal_;
  std::uint16_t lactation_;
  int pdColumn_ = -1;
};

class SelCalvingWindow : public ui::SelectList {
 public:
  SelCalvingWindow(Context& ctx, std::uint32_t animal);

 private:
  std::uint32_t animal_;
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
