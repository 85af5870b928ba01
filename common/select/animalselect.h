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
#include <vector>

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

// The stored animal filter on the tabs of a list: the working copy of the
// filter, its conditions on the order of each tab (a tab gets them, or loses
// them, when it is next shown after a change), and the "Set Filter" button,
// which reads "Filtered" (red, underlined) while a filter is on. `items`: how
// many filter items the list uses (26 for the animal list, 27 for the master
// browse). The list's table is the animal master table or its alias ADMAST99.
class AnimalFilterTabs {
 public:
  AnimalFilterTabs(ui::Browse& list, QPushButton& button, int items);
  AnimalFilter values;
  bool on() const { return on_; }
  // Whether the filter's conditions are on a tab's order now.
  bool applied(int tab) const { return tab >= 0 && tab < static_cast<int>(applied_.size()) && applied_[tab]; }
  // Takes the values as the filter and puts its conditions on the tab
  // showing (or takes them away).
  void build();
  // After the tab changed.
  void tabChanged(int tab);

 private:
  void apply(int tab);
  void clear(int tab);
  ui::Browse& list_;
  QPushButton& button_;
  int items_;
  bool alias_;          // the list's table is ADMAST99, else ADATA01A
  AnimalFilter bound_;  // the values the conditions read
  bool on_ = false;
  std::vector<bool> applied_;
};

namespace decl {
extern const ui::SelectListDecl SelAnimals;
}  // namespace decl

// The list with its filter: the "Set Filter" button, the stored filter of
// the list type, the filter's conditions on each tab's order.
class SelAnimalsWindow : public ui::SelectList {
 public:
  SelAnimalsWindow(Context& ctx, std::string_view listType);

  const AnimalFilter& filterValues() const { return filter_.values; }
  bool filterOn() const { return filter_.on(); }
  QPushButton* filterButton() const { return filterBtn_; }
  // "Set Filter": edits the filter in SelAnimalFilters, stores and applies it.
  void setAnimalFilter();
  // Whether the filter's conditions are on a tab's order now.
  bool applied(int tab) const { return filter_.applied(tab); }

 protected:
  bool opening() override;
  void tabChanged(int tab) override;

 private:
  bool storedType() const;
  std::string type_;
  QPushButton* filterBtn_ = nullptr;
  AnimalFilterTabs filter_;
};

// Runs the list with the select request. Completed: the animal, whose whole
// record also stays in the ADMAST99 buffer of the caller's context.
std::optional<db::ADATA01A::Record> SelAnimals(Context& ctx, std::string_view listType);

}  // namespace kvr::common
