// The multiple-selection lists: the user ticks any number of rows of one
// reference list (production or feeding groups, where-is-animal codes, health
// activities, user comments, the system codes of a category, dispensary
// items, herds, vet-visit attention codes, cancellation reasons) and confirms
// with OK.
//
// Each list is a declaration (ui/declare.h, under its procedure's name in
// decl::) and a function that opens it. The tick list is a copy of the
// source rows in the run's work table WRKTAB09 (rows of the caller's context
// only), built afresh each time a window opens; the framework does the
// ticking. Each call returns the keys of the ticked rows after OK (in build
// order, or in tick order for the system code and vet-visit lists) and
// nothing after Cancel: the keys travel back with the call, never through a
// list another window could read.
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

#include "table/table.h"
#include "ui/declare.h"

namespace kvr::common {

// What a multiple selection hands back.
struct MultipleSelection {
  int response = 2;                 // ui::RequestCompleted (1) or ui::RequestCancelled (2)
  std::vector<std::uint32_t> keys;  // the ticked rows' keys; empty after Cancel
  bool completed() const { return response == 1; }
};

// A tick list of the common library over WRKTAB09: the work table is emptied
// before the window opens, and a failed tick action goes to the error handler
// with the failure number of its step (which ends the program); the window
// then closes cancelled.
class TickList : public ui::TickList {
 public:
  TickList(Context& ctx, const ui::TickListDecl& decl, const ui::Scope& scope);

  // The keys of the ticked rows after OK.
  std::vector<std::uint32_t> keys() const;
  // The failure numbers of a rule's transaction and row update (the
  // production-group buttons each have their own).
  void setRuleFailureNumbers(std::uint16_t begin, std::uint16_t update) { ruleNumbers_ = {begin, update}; }

 protected:
  bool opening() override;
  void tickFailed(Action action, bool update, FileManager& rows, int code) override;

 private:
  std::pair<std::uint16_t, std::uint16_t> ruleNumbers_{4, 5};
};

// The lists (scopes: production groups herd ("" none), category [, title];
// feeding groups category [, title]; health activities category, repeat
// units; system codes category, breed; dispensary items repeat units;
// cancellation reasons category).
namespace decl {
extern const ui::TickListDecl SelMultipleProductionGroups, SelMultipleFeedingGroups, SelMultipleWhereIsAnimal,
    SelMultipleHealthActivity, SelMultipleUserComments, SelMultipleSystemCodes, SelMultipleDispensaryItem,
    SelMultipleHerdNumbers, SelMultipleVetVisitCodes, SelMultipleCancellationReasons;
}  // namespace decl

// Opens a declared tick list of the common library.
MultipleSelection tickRows(Context& ctx, const ui::TickListDecl& decl, const ui::Scope& scope = {});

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
// The activities of a health category ("FER", "INO", "MNG", "EDC"; "FUP" all
// of them) whose repeat unit occurs in the set ("|S|D|W|M|Y|").
MultipleSelection SelMultipleHealthActivity(Context& ctx, std::string_view category, std::string_view repeatUnits);
MultipleSelection SelMultipleUserComments(Context& ctx);
// The system codes of a category and breed, returned in tick order.
MultipleSelection SelMultipleSystemCodes(Context& ctx, std::string_view category, std::string_view breed);
MultipleSelection SelMultipleDispensaryItem(Context& ctx, std::string_view repeatUnits);
MultipleSelection SelMultipleHerdNumbers(Context& ctx);
MultipleSelection SelMultipleVetVisitCodes(Context& ctx);
MultipleSelection SelMultipleCancellationReasons(Context& ctx, std::string_view category);

}  // namespace kvr::common
