// The multiple-selection lists: the user ticks any number of rows of one
// reference list (production or feeding groups, where-is-animal codes, health
// activities, user comments, the system codes of a category, dispensary
// items, herds, vet-visit attention codes, cancellation reasons) and confirms
// with OK.
//
// The tick list is a copy of the source rows in the run's work table WRKTAB09
// (rows of the caller's context only), built afresh each time a window opens;
// the framework's MultiSelect does the ticking. Each call returns the keys of
// the ticked rows after OK (in build order, or in tick order for the system
// code and vet-visit lists) and nothing after Cancel: the keys travel back
// with the call, never through a list another window could read.
//
// The production-group and feeding-group windows also remember, under a
// category code beginning with "$" or "#", which groups were ticked when the
// window was last confirmed with that category (HDATA06D, HDATA07D) and tick
// them again the next time; OK replaces the category's rows in one
// transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "table/table.h"
#include "tables/WRKTAB09.h"
#include "ui/multiselect.h"

namespace kvr::common {

// What a multiple selection hands back.
struct MultipleSelection {
  int response = 2;                 // ui::RequestCompleted (1) or ui::RequestCancelled (2)
  std::vector<std::uint32_t> keys;  // the ticked rows' keys; empty after Cancel
  bool completed() const { return response == 1; }
};

// The rows of one window in WRKTAB09, ticked by the framework.
class TickList : public ui::MultiSelect {
 public:
  enum class KeyField { GroupNumber, ActivityCode, DispensaryCode, CancellationCode };
  TickList(Context& ctx, std::string procedure, KeyField key, bool priorities = false);

  // The keys of the ticked rows after OK.
  std::vector<std::uint32_t> keys() const;

 protected:
  bool opening() override;
  bool closing(int response) override;
  // Source tables opened before the list is built (a database cannot be
  // joined to the connection inside the transaction that builds the rows).
  void addSource(const TableDef& table) { sources_.push_back(&table); }

  // What a source record gives the list.
  enum class Row { Unticked, Ticked, Skipped };
  static Row tickedIf(bool ticked) { return ticked ? Row::Ticked : Row::Unticked; }

  // Builds the list from the records of source table T, read by `key`:
  // `fix` sets the first `parts` components of the key (a range; 0 reads the
  // whole table), then `fill` fills a primed row of WRKTAB09 from each record
  // and says whether the row is listed and whether it is ticked in advance.
  // A failure (of adding a row, or one that `fix` or `fill` reports) halts
  // and answers false.
  template <class T, class Fix, class Fill>
  bool rowsFrom(int key, int parts, Fix fix, Fill fill) {
    return haltGuard([&] {
      Use<T> source(context());
      auto& w = static_cast<Access<db::WRKTAB09>&>(rows());
      source->clearBuffer();
      fix(source.rec());
      if (parts > 0)
        source->setRange(key, parts);
      else
        source->set(key);
      while (source->next() == Level::Benign) {
        w.primeRecord();
        const Row r = fill(std::as_const(source.rec()), w.rec);
        if (r != Row::Skipped) addRow(r == Row::Ticked);
      }
    });
  }
  template <class T, class Fill>
  bool rowsFrom(int key, Fill fill) {
    return rowsFrom<T>(key, 0, [](typename T::Record&) {}, fill);
  }

  // A failed tick action goes to the error handler with the failure number
  // of its step (which ends the program); the window closes cancelled.
  void tickFailed(Action action, bool update, FileManager& rows, int code) override;
  // The failure numbers of a rule's transaction and row update (the
  // production-group buttons each have their own).
  void setRuleFailureNumbers(std::uint16_t begin, std::uint16_t update) { ruleNumbers_ = {begin, update}; }

 private:
  // Adds the row in WRKTAB09's buffer, ticked or not (a failure halts).
  void addRow(bool ticked);
  void closeSources();

  std::vector<const TableDef*> sources_;
  std::vector<const TableDef*> opened_;
  std::pair<std::uint16_t, std::uint16_t> ruleNumbers_{4, 5};
};

class SelMultipleProductionGroupsWindow : public TickList {
 public:
  SelMultipleProductionGroupsWindow(Context& ctx, std::optional<std::uint16_t> herd = std::nullopt,
                                    std::optional<std::string> category = std::nullopt,
                                    std::optional<std::string> title = std::nullopt);
  QPushButton* lactButton() const { return lact_; }
  QPushButton* dryButton() const { return dry_; }
  void selectLactGroups();
  void selectDryGroups();

 protected:
  bool buildRows() override;
  bool accepted() override;

 private:
  bool steamUp(std::uint32_t group);
  std::optional<std::uint16_t> herd_;
  std::optional<std::string> category_;
  QPushButton* lact_ = nullptr;
  QPushButton* dry_ = nullptr;
};

class SelMultipleFeedingGroupsWindow : public TickList {
 public:
  SelMultipleFeedingGroupsWindow(Context& ctx, std::optional<std::string> category = std::nullopt,
                                 std::optional<std::string> title = std::nullopt);

 protected:
  bool buildRows() override;
  bool accepted() override;

 private:
  std::optional<std::string> category_;
};

class SelMultipleWhereIsAnimalWindow : public TickList {
 public:
  explicit SelMultipleWhereIsAnimalWindow(Context& ctx);

 protected:
  bool buildRows() override;
};

// The activities of a health category ("FER", "INO", "MNG", "EDC"; "FUP" all
// of them) whose repeat unit occurs in the set ("|S|D|W|M|Y|").
class SelMultipleHealthActivityWindow : public TickList {
 public:
  SelMultipleHealthActivityWindow(Context& ctx, std::string_view category, std::string_view repeatUnits);

 protected:
  bool buildRows() override;

 private:
  std::string category_, units_;
};

class SelMultipleUserCommentsWindow : public TickList {
 public:
  explicit SelMultipleUserCommentsWindow(Context& ctx);

 protected:
  bool buildRows() override;
};

// The system codes of a category and breed, returned in tick order.
class SelMultipleSystemCodesWindow : public TickList {
 public:
  SelMultipleSystemCodesWindow(Context& ctx, std::string_view category, std::string_view breed);

 protected:
  SelMultipleSystemCodesWindow(Context& ctx, std::string procedure, std::string_view category, std::string_view breed);
  bool buildRows() override;
  std::string category_, breed_;
  // Codes kept (all when empty).
  std::vector<std::string> only_;
};

class SelMultipleDispensaryItemWindow : public TickList {
 public:
  SelMultipleDispensaryItemWindow(Context& ctx, std::string_view repeatUnits);

 protected:
  bool buildRows() override;

 private:
  std::string units_;
};

class SelMultipleHerdNumbersWindow : public TickList {
 public:
  explicit SelMultipleHerdNumbersWindow(Context& ctx);

 protected:
  bool opening() override;
  bool buildRows() override;

 private:
  std::uint16_t systemHerd_ = 0;
};

class SelMultipleVetVisitCodesWindow : public SelMultipleSystemCodesWindow {
 public:
  explicit SelMultipleVetVisitCodesWindow(Context& ctx);
};

class SelMultipleCancellationReasonsWindow : public TickList {
 public:
  SelMultipleCancellationReasonsWindow(Context& ctx, std::string_view category);

 protected:
  bool buildRows() override;

 private:
  std::string category_;
};

// Whether a repeat-unit letter occurs in a set such as "|S|D|W|M|Y|".
bool repeatUnitIn(std::string_view unit, std::string_view set);

// ---- the calls ----------------------------------------------------------------

// An omitted argument is told apart from one passed empty: no category
// applies; the default title (an empty title gives an empty title).
MultipleSelection SelMultipleProductionGroups(Context& ctx, std::optional<std::uint16_t> herd = std::nullopt,
                                              std::optional<std::string> category = std::nullopt,
                                              std::optional<std::string> title = std::nullopt);
MultipleSelection SelMultipleFeedingGroups(Context& ctx, std::optional<std::string> category = std::nullopt,
                                           std::optional<std::string> title = std::nullopt);
MultipleSelection SelMultipleWhereIsAnimal(Context& ctx);
MultipleSelection SelMultipleHealthActivity(Context& ctx, std::string_view category, std::string_view repeatUnits);
MultipleSelection SelMultipleUserComments(Context& ctx);
MultipleSelection SelMultipleSystemCodes(Context& ctx, std::string_view category, std::string_view breed);
MultipleSelection SelMultipleDispensaryItem(Context& ctx, std::string_view repeatUnits);
MultipleSelection SelMultipleHerdNumbers(Context& ctx);
MultipleSelection SelMultipleVetVisitCodes(Context& ctx);
MultipleSelection SelMultipleCancellationReasons(Context& ctx, std::string_view category);

}  // namespace kvr::common
