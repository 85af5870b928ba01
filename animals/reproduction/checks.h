// The entry checks of a reproduction cycle: one table of rows (condition,
// exact message, kind, focus field, whether the completion pass skips it)
// for the new mating, the mating edit, the heat and the pregnancy diagnosis
// forms. The rows judge plain facts that the form gathers from its entries
// and the tables (gatherFacts), so that every rule can be checked at its
// boundary without a window.
//
// A Stop row shows its message in a "Warning" box (exclamation, OK) and
// refuses; an Ask row asks (question icon, Yes/No, No the default unless the
// row says otherwise) and refuses on No; a Silent row refuses without a
// message. A refusal names the field that gets the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::animals::repro {

enum class CheckKind { Stop, Ask, Silent };

// The fields a refusal puts the focus on.
enum class Focus {
  None,
  MatingDate,
  MatingTime,
  HeatDate,
  HeatTime,
  Impregnation,
  Sire,
  Dam,
  MatingOperator,
  HeatObserver,
  Straws,
  Canister,
  Mass,
  MassOperator,
  Height,
  HeightOperator,
  Condition,
  ConditionOperator,
  PdDate,
  PdInspector,
  ProductionGroupDate,
  FeedingGroupDate,
  Cancel,  // the form is cancelled, as by its Cancel button
};

// The previous cycle of the lactation (newest by heat date and time).
struct LatestCycle {
  Date heatDate = 0, matingDate = 0;
  Time heatTime = 0, matingTime = 0;
};

// What the rows judge. Dates 0 and times 0 mean none; numbers 0 mean none.
struct CycleFacts {
  Date today = 0;
  // The cycle being entered.
  Date heatDate = 0, matingDate = 0, pdDate = 0;
  Time heatTime = 0, matingTime = 0;
  std::uint16_t heatInterval = 0;  // days since the previous heat
  std::string impregnation;        // the three-digit code
  std::uint16_t cycleLactation = 0;
  // The animal.
  std::uint32_t animal = 0;
  std::uint16_t lactation = 0;
  Date lastCalving = 0, birth = 0;
  bool pregnant = false;
  bool highProducer = false;
  // Its herd/breed parameters.
  int waitingPeriod = 0, waitingPeriodHigh = 0;  // days
  int pubertyFemale = 0, minimumBredAge = 0;     // months
  int minimumBredMass = 0;                       // kg
  int minimumCycle = 0, maximumCycle = 0;        // days
  // The newest mass on or before the mating date, when there is one.
  std::optional<std::uint16_t> massBeforeMating;
  std::optional<LatestCycle> latest;
  // The sire.
  std::uint32_t sire = 0;
  std::string sireInHerdCode;  // system code of his in-herd status
  Date sireOut = 0, sireBirth = 0;
  int sirePubertyMale = 0;    // months, of his own herd/breed parameters
  std::string specieRefusal;  // CheckSpecieCode's message when the cross is refused
  // The biological dam.
  std::uint32_t dam = 0;
  Date damBirth = 0;
  int damPubertyFemale = 0;  // months (the animal's or the dam's own parameters)
  // Growth measured at the event and the newest stored records (their dates).
  std::uint16_t mass = 0, height = 0;
  int conditionTenths = 0;
  std::uint16_t massOperator = 0, heightOperator = 0, conditionOperator = 0;
  Date newestMass = 0, newestHeight = 0, newestCondition = 0;
  // The pregnancy diagnosis.
  Date latestPdDate = 0;  // of the lactation
  std::uint32_t productionGroup = 0, feedingGroup = 0;
  Date productionGroupDate = 0, feedingGroupDate = 0;
  std::uint32_t currentProductionGroup = 0, currentFeedingGroup = 0;
  Date lastProductionChange = 0, lastFeedingChange = 0;
  // The mating edit form outside its capture mode checks no growth.
  bool captureMode = true;

  int vwp() const { return highProducer ? waitingPeriodHigh : waitingPeriod; }
  bool calved() const { return lastCalving != 0; }
};

struct CheckRow {
  std::string_view id;
  std::function<bool(const CycleFacts&)> applies;
  // The message; empty for a Silent row.
  std::function<std::string(const CycleFacts&)> message;
  CheckKind kind = CheckKind::Stop;
  Focus focus = Focus::None;
  bool skippedInCompletion = false;
  bool yesDefault = false;   // an Ask row with Yes as its default
  bool exclamation = false;  // an Ask row with the exclamation icon
  std::string_view caption = "Warning";
};

struct Refusal {
  std::string_view rule;
  Focus focus = Focus::None;
};

// Runs the rows in order, showing each message through the error manager's
// presenter; the first refusal ends the run. In the completion pass the
// rows marked so are skipped.
std::optional<Refusal> runChecks(std::span<const CheckRow> rows, const CycleFacts& facts, bool completionPass = false);

// The rule sets.
std::span<const CheckRow> matingOkRows();      // the new mating form's OK checks
std::span<const CheckRow> matingEditOkRows();  // the mating edit form's OK checks
std::span<const CheckRow> pdCompletionRows();  // the new diagnosis form's OK checks

// Whether an animal born on `birth` is younger on `at` than `months`
// months of 30.4375 days (compared exactly).
bool youngerThanMonths(Date birth, Date at, int months);

// dd/mm/yyyy and hh:mm as the messages show them.
std::string dateText(Date d);
std::string timeText(Time t);

// Completes the facts of a cycle whose entries (dates, times, code, sire,
// dam, growth, groups, the animal and the cycle's lactation) the form has put
// in: from the animal's master record and herd/breed parameters, the sire's
// and the dam's records and the animal's stored cycles (but `ownCycle`) and
// growth records. A record that cannot be read is told with `procedure` and
// ends the operation (ProgramHalted).
void gatherFacts(Context& ctx, std::string_view procedure, CycleFacts& f, std::uint32_t ownCycle = 0,
                 bool damOwnParameters = false);

}  // namespace kvr::animals::repro
