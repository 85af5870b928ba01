// The animal selection list "Select an Animal record": the master animal
// records (through ADMAST99) in four orders (identity number, name, category,
// classification rating), each with a "Find by" entry, and a filter that
// each login keeps per list type in SDATA01A.
//
// The list types: "G" any animal (the same stored row as the animal master
// browse's), "F" a female is wanted, "M" a male is wanted; the type is only a
// key of the stored row and restricts nothing by itself. With any other type
// nothing is loaded or stored, and a filter set in the window applies only
// while it is open.
//
// A click on a column heading sorts the list by that column (the framework's
// heading sort, kept under "SelAnimals"); the tab's order comes back with
// Shift+click or another tab.
//
// This list uses filter items 1 to 26 (not eye pigmentation): it loads and
// stores flags 1-26, codes 1-13 and breeds 1-4, so that a "G" row keeps the
// master browse's item 27.
#pragma once

#include <QPushButton>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/select/animalfilter.h"
#include "table/table.h"
#include "tables/ADATA01A.h"
#include "ui/declare.h"

namespace kvr::common {

// The stored filter of a login (upper-cased) and list type. `items` is 26 for
// this list (items 1-26, codes 1-13, breeds 1-4) and 27 for the master browse
// (every element). load: false when there is no row (the filter is then left
// as it was). store: adds the row when there is none, else changes it; false
// after a failure was reported.
bool loadStoredAnimalFilter(Context& ctx, std::string_view login, std::string_view listType, AnimalFilter& filter,
                            int items = 26);
bool storeAnimalFilter(Context& ctx, std::string_view procedure, std::string_view login, std::string_view listType,
                       const AnimalFilter& filter, int items = 26);
// The login the stored filters are kept under: the run's login, upper-cased.
std::string filterLogin();

namespace decl {
extern const ui::SelectListDecl SelAnimals;
}  // namespace decl

// The list with its filter: the "Set Filter" button, the stored filter of
// the list type, the filter's conditions on each tab's order.
class SelAnimalsWindow : public ui::SelectList {
 public:
  SelAnimalsWindow(Context& ctx, std::string_view listType);

  const AnimalFilter& filterValues() const { return work_; }
  bool filterOn() const { return filterOn_; }
  QPushButton* filterButton() const { return filterBtn_; }
  // "Set Filter": edits the filter in SelAnimalFilters, stores and applies it.
  void setAnimalFilter();
  // Whether the filter's conditions are on a tab's order now.
  bool applied(int tab) const { return applied_[tab]; }

 protected:
  bool opening() override;
  void tabChanged(int tab) override;

 private:
  bool storedType() const;
  void buildFilter();
  void applyConditions(int tab);
  void clearFilterConditions(int tab);
  std::string type_;
  AnimalFilter work_;
  AnimalFilter bound_;  // the values the conditions read
  bool filterOn_ = false;
  std::array<bool, 4> applied_{};
  QPushButton* filterBtn_ = nullptr;
};

// Runs the list with the select request. Completed: the animal, whose whole
// record also stays in the ADMAST99 buffer of the caller's context.
std::optional<db::ADATA01A::Record> SelAnimals(Context& ctx, std::string_view listType);

}  // namespace kvr::common
