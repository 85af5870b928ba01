#include "animals/reproduction/checks.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "common/codes.h"
#include "common/groups.h"
#include "common/identity.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/ADATA01A.h"
#include "tables/ADCDSC99.h"
#include "tables/ADHGHT99.h"
#include "tables/ADMAST99.h"
#include "tables/ADOEST99.h"
#include "tables/ADWGHT99.h"
#include "tables/HDATA01B.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals::repro {

namespace {

std::string shown(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '\r') c = '\n';
  return s;
}

using Text = std::function<std::string(const CycleFacts&)>;

Text fixed(std::string_view text) {
  return [t = std::string(text)](const CycleFacts&) { return t; };
}

bool both(const CycleFacts& f) {
  return f.heatDate != 0 && f.matingDate != 0;
}
bool bothTimes(const CycleFacts& f) {
  return both(f) && f.heatTime != 0 && f.matingTime != 0;
}
int daysApart(const CycleFacts& f) {
  return daysBetween(f.heatDate, f.matingDate);
}
bool codeIn(const CycleFacts& f, std::initializer_list<std::string_view> codes) {
  for (auto c : codes)
    if (f.impregnation == c) return true;
  return false;
}
bool heifer(const CycleFacts& f) {
  return !f.calved();
}
// Whether the new mating is not after the moment (an earlier date, or the
// same date at or before its time).
bool notAfter(const CycleFacts& f, Date d, Time t) {
  return f.matingDate < d || (f.matingDate == d && f.matingTime <= t);
}
bool latestMated(const CycleFacts& f) {
  return f.latest && f.latest->matingDate != 0;
}
bool latestHeatOnly(const CycleFacts& f) {
  return f.latest && f.latest->matingDate == 0;
}
int sinceLatestMating(const CycleFacts& f) {
  return daysBetween(f.latest->matingDate, f.matingDate);
}
int sinceLatestHeat(const CycleFacts& f) {
  return daysBetween(f.latest->heatDate, f.matingDate);
}
bool sireNotInHerd(const CycleFacts& f) {
  return f.sire != 0 && f.impregnation == "001" && f.sireInHerdCode != "000" && f.sireInHerdCode != "001" &&
         f.sireOut < f.matingDate;
}
std::string cycleWords(std::string_view more, int days, std::string_view what, std::string_view accept) {
  return std::string("There is ") + std::string(more) + " than " + std::to_string(days) + " days between this\r" +
         "  Mating and the last recorded " + std::string(what) + "\r" + std::string(accept);
}
std::string pdCycleWords(std::string_view more, int days, std::string_view what) {
  return std::string("There is ") + std::string(more) + " than " + std::to_string(days) + " days between this\r" +
         "  Mating and last recorded " + std::string(what) + "\rAccept the entered PD Information";
}
std::string groupChangeWords(std::string_view kind, Date last) {
  return "The Last " + std::string(kind) + " Group Change was on " + dateText(last) + "\r" +
         "The New Date must be On or After the Last Date.";
}

constexpr std::string_view kAccept = "Accept the entered Mating Information";
constexpr std::string_view kBeforeCalf = "The animal cannot be mated before her last calf Date";
constexpr std::string_view kWaiting =
    "The mating is before the voluntary\r       waiting period is over\rAccept the entered Mating Information";
constexpr std::string_view kPuberty = "This animal has not reached puberty on the Mating Date";
constexpr std::string_view kBredAge =
    "The Heifer has not reached the Minimum Bred Age\r   Accept the entered Mating Information";
constexpr std::string_view kBredMass =
    "The Heifer has not reached the Minimum Bred Mass\r     Accept the entered Mating Information";
constexpr std::string_view kSireGone = "The Sire was not Alive and in the Herd on the Mating Date";
constexpr std::string_view kDamPuberty = "The Biological Dam has not reached puberty on the Mating Date";
constexpr std::string_view kSameAnimal =
    "The recipient and donor is the same animal\rAccept the entered Mating Information";

bool beforeCalving(const CycleFacts& f) {
  return f.calved() && f.matingDate < f.lastCalving;
}
bool inWaitingPeriod(const CycleFacts& f) {
  return f.calved() && daysBetween(f.lastCalving, f.matingDate) < f.vwp();
}
bool beforePuberty(const CycleFacts& f) {
  return heifer(f) && youngerThanMonths(f.birth, f.matingDate, f.pubertyFemale);
}
bool belowBredAge(const CycleFacts& f) {
  return heifer(f) && youngerThanMonths(f.birth, f.matingDate, f.minimumBredAge);
}
bool belowBredMass(const CycleFacts& f) {
  return heifer(f) && f.massBeforeMating && *f.massBeforeMating < f.minimumBredMass;
}
bool damBeforePuberty(const CycleFacts& f) {
  return f.dam != 0 && youngerThanMonths(f.damBirth, f.matingDate, f.damPubertyFemale);
}
Text specie() {
  return [](const CycleFacts& f) { return rtrim(f.specieRefusal); };
}

// The growth rows of an event: a record on or after the event's date
// already there, or a value without its operator.
void growthRows(std::vector<CheckRow>& rows, std::string_view ids[6], bool (*gate)(const CycleFacts&)) {
  rows.push_back({ids[0], [gate](const CycleFacts& f) { return gate(f) && f.mass > 0 && f.newestMass >= f.matingDate; },
                  fixed("There is already a Mass record for this\rAnimal on or after the Mating Date..."),
                  CheckKind::Stop, Focus::Mass});
  rows.push_back({ids[1],
                  [gate](const CycleFacts& f) { return gate(f) && f.mass > 0 && f.massOperator == 0; },
                  {},
                  CheckKind::Silent,
                  Focus::MassOperator});
  rows.push_back({ids[2],
                  [gate](const CycleFacts& f) { return gate(f) && f.height > 0 && f.newestHeight >= f.matingDate; },
                  fixed("There is already a Height record for this\rAnimal on or after the Mating Date..."),
                  CheckKind::Stop, Focus::Height});
  rows.push_back({ids[3],
                  [gate](const CycleFacts& f) { return gate(f) && f.height > 0 && f.heightOperator == 0; },
                  {},
                  CheckKind::Silent,
                  Focus::HeightOperator});
  rows.push_back(
      {ids[4],
       [gate](const CycleFacts& f) { return gate(f) && f.conditionTenths > 0 && f.newestCondition >= f.matingDate; },
       fixed("There is already a Condition Score record for\rthis Animal on or after the Mating Date..."),
       CheckKind::Stop, Focus::Condition});
  rows.push_back({ids[5],
                  [gate](const CycleFacts& f) { return gate(f) && f.conditionTenths > 0 && f.conditionOperator == 0; },
                  {},
                  CheckKind::Silent,
                  Focus::ConditionOperator});
}

bool always(const CycleFacts&) {
  return true;
}

std::vector<CheckRow> buildMatingOk() {
  std::vector<CheckRow> r;
  r.push_back({"K1", [](const CycleFacts& f) { return both(f) && f.matingDate < f.heatDate; },
               fixed("The Mating Date must follow the Heat Date"), CheckKind::Stop, Focus::MatingDate});
  r.push_back({"K2", [](const CycleFacts& f) { return both(f) && daysApart(f) > 2; },
               fixed("The Mating and Heat Dates must be within 36 hours of each other"), CheckKind::Stop,
               Focus::MatingDate});
  r.push_back({"K3", [](const CycleFacts& f) { return bothTimes(f) && daysApart(f) == 0 && f.matingTime < f.heatTime; },
               fixed("The Mating Time must follow the Heat Time"), CheckKind::Stop, Focus::MatingTime});
  r.push_back({"K4",
               [](const CycleFacts& f) {
                 const int d = bothTimes(f) ? daysApart(f) : 0;
                 return (d == 1 || d == 2) &&
                        std::int64_t(d) * kTimeDay - f.heatTime + f.matingTime > 36 * std::int64_t(kTimeHour);
               },
               fixed("The Mating and Heat Times must be within 36 hours of each other"), CheckKind::Stop,
               Focus::MatingTime});
  r.push_back({"K5", beforeCalving, fixed(kBeforeCalf), CheckKind::Stop, Focus::MatingDate});
  r.push_back({"K6", inWaitingPeriod, fixed(kWaiting), CheckKind::Ask, Focus::MatingDate});
  r.push_back({"K7", beforePuberty, fixed(kPuberty), CheckKind::Stop, Focus::MatingDate});
  r.push_back({"K8", belowBredAge, fixed(kBredAge), CheckKind::Ask, Focus::MatingDate});
  r.push_back({"K9", belowBredMass, fixed(kBredMass), CheckKind::Ask, Focus::MatingDate});
  r.push_back({"K10", [](const CycleFacts& f) { return f.heatInterval > 210 && f.pregnant; },
               fixed("There is more than 210 Days since the previous mating !\r\rOfficial Milk Recording considers an "
                     "abortion after 210\rdays in Calf as the end of the current lactation and the\rstart of a new "
                     "lactation, in which case you should abort\rthe recording of the Mating and add a Calving Record "
                     "first.\r\r                 Accept the entered Mating Date?\r"),
               CheckKind::Ask, Focus::MatingDate});
  r.push_back(
      {"K11",
       [](const CycleFacts& f) { return latestMated(f) && notAfter(f, f.latest->matingDate, f.latest->matingTime); },
       [](const CycleFacts& f) {
         return "There is already a recorded Mating on:\r" + dateText(f.latest->matingDate) + " - " +
                timeText(f.latest->matingTime);
       },
       CheckKind::Stop, Focus::MatingDate});
  r.push_back({"K12", [](const CycleFacts& f) { return latestMated(f) && sinceLatestMating(f) < f.minimumCycle; },
               [](const CycleFacts& f) { return cycleWords("less", f.minimumCycle, "Mating", kAccept); },
               CheckKind::Ask, Focus::MatingDate});
  r.push_back({"K13",
               [](const CycleFacts& f) {
                 return latestMated(f) && sinceLatestMating(f) > f.maximumCycle && f.heatInterval <= 210;
               },
               [](const CycleFacts& f) { return cycleWords("more", f.maximumCycle, "Mating", kAccept); },
               CheckKind::Ask, Focus::MatingDate});
  r.push_back({"K14",
               [](const CycleFacts& f) {
                 return latestHeatOnly(f) &&
                        (f.matingDate < f.latest->heatDate ||
                         (f.matingDate == f.latest->heatDate && f.latest->heatTime >= f.matingTime));
               },
               [](const CycleFacts& f) {
                 return "There is already a recorded Heat on:\r" + dateText(f.latest->heatDate) + " - " +
                        timeText(f.latest->heatTime);
               },
               CheckKind::Stop, Focus::MatingDate});
  r.push_back({"K15", [](const CycleFacts& f) { return latestHeatOnly(f) && sinceLatestHeat(f) < f.minimumCycle; },
               [](const CycleFacts& f) { return cycleWords("less", f.minimumCycle, "Heat", kAccept); }, CheckKind::Ask,
               Focus::MatingDate});
  r.push_back({"K16",
               [](const CycleFacts& f) {
                 return latestHeatOnly(f) && sinceLatestHeat(f) > f.maximumCycle && f.heatInterval <= 210;
               },
               [](const CycleFacts& f) { return cycleWords("more", f.maximumCycle, "Heat", kAccept); }, CheckKind::Ask,
               Focus::MatingDate});
  r.push_back({"K17",
               [](const CycleFacts& f) {
                 return f.sire == 0 && codeIn(f, {"001", "002", "003", "004", "006", "007"});
               },
               {},
               CheckKind::Silent,
               Focus::Impregnation});
  r.push_back({"K18", sireNotInHerd, fixed(kSireGone), CheckKind::Stop, Focus::Sire});
  r.push_back({"K19", [](const CycleFacts& f) { return f.sire != 0 && !f.specieRefusal.empty(); }, specie(),
               CheckKind::Stop, Focus::Sire});
  r.push_back({"K20", [](const CycleFacts& f) { return f.dam != 0 && f.dam == f.animal; }, fixed(kSameAnimal),
               CheckKind::Ask, Focus::Dam});
  r.push_back({"K21", damBeforePuberty, fixed(kDamPuberty), CheckKind::Stop, Focus::Dam});
  std::string_view ids[6] = {"K22", "K23", "K24", "K25", "K26", "K27"};
  growthRows(r, ids, always);
  r.push_back({"K28", [](const CycleFacts& f) { return f.pregnant; },
               fixed("This Animal was confirmed pregnant !!\rIf the Mating information is accepted\rthe pregnancy "
                     "status will be cleared\r\rAccept the entered Mating Information"),
               CheckKind::Ask, Focus::MatingDate});
  return r;
}

std::vector<CheckRow> buildMatingEditOk() {
  std::vector<CheckRow> r;
  r.push_back({"E1", [](const CycleFacts& f) { return f.cycleLactation != f.lactation; },
               fixed("The Mating Transactions of a Previous Lactation Cannot be Edited"), CheckKind::Stop,
               Focus::Cancel});
  r.push_back({"E2", [](const CycleFacts& f) { return both(f) && f.matingDate < f.heatDate; },
               fixed("The Mating Date must follow the Heat Date"), CheckKind::Stop, Focus::MatingDate});
  r.push_back({"E3", [](const CycleFacts& f) { return bothTimes(f) && daysApart(f) == 0 && f.matingTime < f.heatTime; },
               fixed("The Mating Time must follow the Heat Time"), CheckKind::Stop, Focus::MatingTime});
  auto hours = [](const CycleFacts& f) {
    return both(f) ? common::CALCPERIOD(f.heatDate, f.heatTime, f.matingDate, f.matingTime) : 0u;
  };
  r.push_back({"E4", [hours](const CycleFacts& f) { return f.impregnation == "004" && hours(f) > 240; },
               [hours](const CycleFacts& f) {
                 return "The Heat and Embryo Transfer must be within 240 hours of each other (" +
                        std::to_string(hours(f)) + ")";
               },
               CheckKind::Stop, Focus::MatingDate});
  r.push_back({"E5", [hours](const CycleFacts& f) { return f.impregnation != "004" && hours(f) > 36; },
               [hours](const CycleFacts& f) {
                 return "The Heat and Mating must be within 36 hours of each other (" + std::to_string(hours(f)) + ")";
               },
               CheckKind::Stop, Focus::MatingDate});
  r.push_back({"E6", beforeCalving, fixed(kBeforeCalf), CheckKind::Stop, Focus::MatingDate});
  r.push_back({"E7", inWaitingPeriod, fixed(kWaiting), CheckKind::Ask, Focus::MatingDate});
  r.push_back({"E8", beforePuberty, fixed(kPuberty), CheckKind::Stop, Focus::MatingDate});
  r.push_back({"E9", belowBredAge, fixed(kBredAge), CheckKind::Ask, Focus::MatingDate});
  r.push_back({"E10", belowBredMass, fixed(kBredMass), CheckKind::Ask, Focus::MatingDate});
  r.push_back({"E11", sireNotInHerd, fixed(kSireGone), CheckKind::Stop, Focus::Sire});
  r.push_back({"E12", [](const CycleFacts& f) { return f.sire != 0 && !f.specieRefusal.empty(); }, specie(),
               CheckKind::Stop, Focus::Sire});
  r.push_back({"E13", [](const CycleFacts& f) { return f.dam != 0 && f.dam == f.animal; }, fixed(kSameAnimal),
               CheckKind::Ask, Focus::Dam});
  r.push_back({"E14", damBeforePuberty, fixed(kDamPuberty), CheckKind::Stop, Focus::Dam});
  std::string_view ids[6] = {"E15", "E16", "E17", "E18", "E19", "E20"};
  growthRows(r, ids, [](const CycleFacts& f) { return f.captureMode; });
  return r;
}

std::vector<CheckRow> buildPdCompletion() {
  std::vector<CheckRow> r;
  r.push_back({"C1", [](const CycleFacts& f) { return f.latestPdDate != 0 && f.latestPdDate >= f.pdDate; },
               fixed("The new PD Date cannot be before a Previously Recorded PD Date"), CheckKind::Stop,
               Focus::PdDate});
  r.push_back({"C2",
               [](const CycleFacts& f) { return f.productionGroup != 0 && f.productionGroupDate == 0; },
               {},
               CheckKind::Silent,
               Focus::ProductionGroupDate});
  r.push_back({"C3", [](const CycleFacts& f) { return f.productionGroup != 0 && f.productionGroupDate > f.today; },
               fixed("The Production Group Date cannot be a date in the future"), CheckKind::Stop,
               Focus::ProductionGroupDate});
  r.push_back({"C4",
               [](const CycleFacts& f) {
                 return f.productionGroup != 0 && f.lastProductionChange != 0 &&
                        f.productionGroupDate < f.lastProductionChange;
               },
               [](const CycleFacts& f) { return groupChangeWords("Production", f.lastProductionChange); },
               CheckKind::Stop, Focus::ProductionGroupDate});
  r.push_back({"C5",
               [](const CycleFacts& f) { return f.feedingGroup != 0 && f.feedingGroupDate == 0; },
               {},
               CheckKind::Silent,
               Focus::FeedingGroupDate});
  r.push_back({"C6", [](const CycleFacts& f) { return f.feedingGroup != 0 && f.feedingGroupDate > f.today; },
               fixed("The Feeding Group Date cannot be a date in the future"), CheckKind::Stop,
               Focus::FeedingGroupDate});
  r.push_back({"C7",
               [](const CycleFacts& f) {
                 return f.feedingGroup != 0 && f.lastFeedingChange != 0 && f.feedingGroupDate < f.lastFeedingChange;
               },
               [](const CycleFacts& f) { return groupChangeWords("Feeding", f.lastFeedingChange); }, CheckKind::Stop,
               Focus::FeedingGroupDate});
  r.push_back({"C8",
               [](const CycleFacts& f) {
                 return f.productionGroup != 0 && f.productionGroup != f.currentProductionGroup &&
                        f.productionGroupDate < f.pdDate;
               },
               fixed("The new Production Group Date cannot be before the PD Date"), CheckKind::Stop,
               Focus::ProductionGroupDate});
  r.push_back({"C9",
               [](const CycleFacts& f) {
                 return f.feedingGroup != 0 && f.feedingGroup != f.currentFeedingGroup && f.feedingGroupDate < f.pdDate;
               },
               fixed("The new Feeding Group Date cannot be before the PD Date"), CheckKind::Stop,
               Focus::FeedingGroupDate});
  r.push_back({"C10", beforePuberty, fixed(kPuberty), CheckKind::Stop, Focus::PdDate});
  r.push_back({"C11", belowBredAge, fixed(kBredAge), CheckKind::Ask, Focus::PdDate});
  r.push_back({"C12", belowBredMass, fixed(kBredMass), CheckKind::Ask, Focus::PdDate});
  r.push_back({"C13", beforeCalving, fixed(kBeforeCalf), CheckKind::Stop, Focus::PdDate});
  r.push_back({"C14", inWaitingPeriod, fixed(kWaiting), CheckKind::Ask, Focus::PdDate});
  r.push_back({"C15",
               [](const CycleFacts& f) {
                 return f.sire != 0 && youngerThanMonths(f.sireBirth, f.matingDate, f.sirePubertyMale);
               },
               fixed("This Sire has not reached puberty on the Mating Date"), CheckKind::Stop, Focus::Sire});
  r.push_back({"C16", sireNotInHerd, fixed(kSireGone), CheckKind::Stop, Focus::Sire});
  r.push_back({"C17", [](const CycleFacts& f) { return f.sire != 0 && !f.specieRefusal.empty(); }, specie(),
               CheckKind::Stop, Focus::Sire});
  r.push_back({"C18", [](const CycleFacts& f) { return f.dam != 0 && f.dam == f.animal; },
               fixed("The recipient and donar is the same animal\rAccept the entered Mating Information"),
               CheckKind::Ask, Focus::Dam});
  r.push_back({"C19", damBeforePuberty, fixed(kDamPuberty), CheckKind::Stop, Focus::Dam});
  r.push_back(
      {"C21",
       [](const CycleFacts& f) { return latestMated(f) && notAfter(f, f.latest->matingDate, f.latest->matingTime); },
       [](const CycleFacts& f) {
         return "There is already a recorded Mating on:\r" + dateText(f.latest->matingDate) + " - " +
                timeText(f.latest->matingTime);
       },
       CheckKind::Stop, Focus::PdDate});
  r.push_back({"C22", [](const CycleFacts& f) { return latestMated(f) && sinceLatestMating(f) < 19; },
               [](const CycleFacts&) { return pdCycleWords("less", 19, "Mating"); }, CheckKind::Ask, Focus::PdDate});
  r.push_back({"C23", [](const CycleFacts& f) { return latestMated(f) && sinceLatestMating(f) > 23; },
               [](const CycleFacts&) { return pdCycleWords("more", 23, "Mating"); }, CheckKind::Ask, Focus::PdDate});
  r.push_back(
      {"C24",
       [](const CycleFacts& f) { return latestHeatOnly(f) && notAfter(f, f.latest->heatDate, f.latest->heatTime); },
       [](const CycleFacts& f) {
         return "There is already a recorded Oestrus on:\r" + dateText(f.latest->heatDate) + " - " +
                timeText(f.latest->heatTime);
       },
       CheckKind::Stop, Focus::PdDate});
  r.push_back({"C25", [](const CycleFacts& f) { return latestHeatOnly(f) && sinceLatestHeat(f) < 19; },
               [](const CycleFacts&) { return pdCycleWords("less", 19, "Oestrus"); }, CheckKind::Ask, Focus::PdDate});
  r.push_back({"C26", [](const CycleFacts& f) { return latestHeatOnly(f) && sinceLatestHeat(f) > 23; },
               [](const CycleFacts&) { return pdCycleWords("more", 23, "Oestrus"); }, CheckKind::Ask, Focus::PdDate});
  return r;
}

}  // namespace

bool youngerThanMonths(Date birth, Date at, int months) {
  // days < months x 30.4375, in ten-thousandths of a day.
  return std::int64_t(daysBetween(birth, at)) * 10000 < std::int64_t(months) * 304375;
}

std::string dateText(Date d) {
  const auto ymd = ymdFromDate(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", ymd.day, ymd.month, ymd.year);
  return buf;
}

std::string timeText(Time t) {
  const auto hms = hmsFromTime(t);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hms.hour, hms.minute);
  return buf;
}

std::optional<Refusal> runChecks(std::span<const CheckRow> rows, const CycleFacts& facts, bool completionPass) {
  for (const CheckRow& row : rows) {
    if (completionPass && row.skippedInCompletion) continue;
    if (!row.applies(facts)) continue;
    const Refusal refusal{row.id, row.focus};
    switch (row.kind) {
      case CheckKind::Silent:
        return refusal;
      case CheckKind::Stop:
        messageBox(row.caption, shown(row.message(facts)), Icon::Exclamation);
        return refusal;
      case CheckKind::Ask: {
        const int answer =
            messageBox(row.caption, shown(row.message(facts)), row.exclamation ? Icon::Exclamation : Icon::Question,
                       {std::string(button::Yes), std::string(button::No)}, row.yesDefault ? 1 : 2);
        if (answer != 1) return refusal;
        break;
      }
    }
  }
  return std::nullopt;
}

std::span<const CheckRow> matingOkRows() {
  static const std::vector<CheckRow> rows = buildMatingOk();
  return rows;
}

std::span<const CheckRow> matingEditOkRows() {
  static const std::vector<CheckRow> rows = buildMatingEditOk();
  return rows;
}

std::span<const CheckRow> pdCompletionRows() {
  static const std::vector<CheckRow> rows = buildPdCompletion();
  return rows;
}

namespace {

// The newest record's date of a growth table on or before `upTo` (the
// highest date: the newest of all); 0 when none.
template <class T>
Date newestDate(Context& ctx, int key, std::uint32_t animal, Date upTo, std::uint16_t* mass = nullptr) {
  common::Use<T> growth(ctx);
  auto& r = growth.rec();
  if constexpr (requires { r.MEASDATE; })
    r.MEASDATE = upTo;
  else
    r.EVALDATE = upTo;
  const auto* newest = range(*growth, key, animal).first();
  if (!newest) return 0;
  if constexpr (requires { newest->WEIGHT; })
    if (mass) *mass = newest->WEIGHT;
  if constexpr (requires { newest->MEASDATE; })
    return newest->MEASDATE;
  else
    return newest->EVALDATE;
}

constexpr Date kHighestDate = std::numeric_limits<Date>::max();

}  // namespace

void gatherFacts(Context& ctx, std::string_view procedure, CycleFacts& f, std::uint32_t ownCycle,
                 bool damOwnParameters) {
  f.today = today();
  db::ADATA01A::Record animal{};
  db::HDATA01B::Record params{};
  {
    common::Use<db::ADMAST99> animals(ctx);
    animals.rec().ANIMNUMB = f.animal;
    common::mustFetch(*animals, db::ADMAST99::ANIMNUMBK, procedure, 90, "Unable to read Animal record");
    animal = animals.rec();
  }
  {
    common::Use<db::HDHBRB99> herdBreeds(ctx);
    herdBreeds.rec().HRDNUMB = animal.HRDNUMB;
    herdBreeds.rec().BRDCODE = animal.BRDCODE;
    common::mustFetch(*herdBreeds, db::HDHBRB99::HRDNUMBBRDCODEK, procedure, 91,
                      "Unable to read Herd/Breed record for this animal");
    params = herdBreeds.rec();
  }
  f.lactation = animal.LACTNUMB;
  f.lastCalving = animal.LASTCALFDATE;
  f.birth = animal.BRTDATE;
  f.pregnant = animal.PREGSTATUS != 0;
  f.highProducer = animal.HPSTATUS != 0;
  f.waitingPeriod = params.MINVWP;
  f.waitingPeriodHigh = params.MINVWPHP;
  f.pubertyFemale = params.PUBERTYFEM;
  f.minimumBredAge = params.MINBREDAGE;
  f.minimumBredMass = params.MINBREDWGHT;
  f.minimumCycle = params.MINCYCLE;
  f.maximumCycle = params.MAXCYCLE;
  f.sirePubertyMale = params.PUBERTYMALE;
  f.damPubertyFemale = params.PUBERTYFEM;
  f.currentProductionGroup = animal.PRODNUMB;
  f.currentFeedingGroup = animal.FEEDNUMB;
  f.lastProductionChange = common::GetLastPGChangeDate(ctx, f.animal);
  f.lastFeedingChange = common::GetLastFGChangeDate(ctx, f.animal);

  f.massBeforeMating.reset();
  std::uint16_t mass = 0;
  if (f.matingDate != 0 &&
      newestDate<db::ADWGHT99>(ctx, db::ADWGHT99::ANIMNUMBMEASDATEDK, f.animal, f.matingDate, &mass) != 0)
    f.massBeforeMating = mass;
  f.newestMass = newestDate<db::ADWGHT99>(ctx, db::ADWGHT99::ANIMNUMBMEASDATEDK, f.animal, kHighestDate);
  f.newestHeight = newestDate<db::ADHGHT99>(ctx, db::ADHGHT99::ANIMNUMBMEASDATEDK, f.animal, kHighestDate);
  f.newestCondition = newestDate<db::ADCDSC99>(ctx, db::ADCDSC99::ANIMNUMBEVALDATEDK, f.animal, kHighestDate);

  {
    common::Use<db::ADOEST99> cycles(ctx);
    cycles.rec().OESDATE = kHighestDate;
    cycles.rec().OESTIME = std::numeric_limits<Time>::max();
    f.latest.reset();
    for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBOESDATETIME2DK, f.animal, f.cycleLactation)) {
      if (c.OESNUMB == ownCycle) continue;
      f.latest = LatestCycle{c.OESDATE, c.MATDATE, c.OESTIME, c.MATTIME};
      break;
    }
    cycles->clearBuffer();
    cycles.rec().PDDATE = kHighestDate;
    f.latestPdDate = 0;
    for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBPDDATE1DK, f.animal, f.lactation)) {
      if (c.OESNUMB == ownCycle || c.PDDATE == 0) continue;
      f.latestPdDate = c.PDDATE;
      break;
    }
  }

  f.specieRefusal.clear();
  if (f.sire != 0) {
    common::Use<db::ADMAST99> sires(ctx);
    sires.rec().ANIMNUMB = f.sire;
    common::mustFetch(*sires, db::ADMAST99::ANIMNUMBK, procedure, 92, "Unable to read Sire record");
    f.sireBirth = sires.rec().BRTDATE;
    f.sireOut = sires.rec().OUTDATE;
    const std::uint16_t status = sires.rec().INHRDSTATUS;
    const std::string sireBreed(sires.rec().BRDCODE.str());
    f.sireInHerdCode = std::string(common::GetExtSystemCodeData(ctx, status).str());
    std::string message;
    if (!common::CheckSpecieCode(ctx, animal.BRDCODE.str(), sireBreed, message)) f.specieRefusal = message;
  }
  if (f.dam != 0) {
    common::Use<db::ADMAST99> dams(ctx);
    dams.rec().ANIMNUMB = f.dam;
    common::mustFetch(*dams, db::ADMAST99::ANIMNUMBK, procedure, 93, "Unable to read Biological Dam record");
    f.damBirth = dams.rec().BRTDATE;
    if (damOwnParameters) {
      common::Use<db::HDHBRB99> herdBreeds(ctx);
      herdBreeds.rec().HRDNUMB = dams.rec().HRDNUMB;
      herdBreeds.rec().BRDCODE = dams.rec().BRDCODE;
      common::mustFetch(*herdBreeds, db::HDHBRB99::HRDNUMBBRDCODEK, procedure, 94,
                        "Unable to read Biological Dam Herd/Breed Parameter record");
      f.damPubertyFemale = herdBreeds.rec().PUBERTYFEM;
    }
  }
}

}  // namespace kvr::animals::repro
