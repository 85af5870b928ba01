// The rules and the storing of an animal's health records: the follow-up
// proposals of health activities and treatments, the treatment lines of a
// new health activity (withdrawal, cost, quarter code), the quarter proposal
// of a mastitis case, the cysts rule of an ovary substance, and the writes
// that go together, each in one transaction: a new health activity with its
// treatments, stock changes, examination and dead quarters; a single
// treatment with its stock change; a mastitis record with the animal's dead
// quarters; an ovary or post-partum examination with its substances.
//
// Every new record number is taken inside the transaction that writes the
// record, and an item's stock is read again there, so that two stations
// storing at the same moment get distinct numbers and both lower the stock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"
#include "tables/ADATA01A.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01E.h"
#include "tables/ADMED01F.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"

namespace kvr::animals::vet {

inline constexpr std::string_view kAdvancedForm = "UpdAnimalHealthStatisticsAdvanced";
inline constexpr std::string_view kTreatmentForm = "UpdTreatmentStatistics";
inline constexpr std::string_view kMastitisForm = "UpdMastitisStatistics";
inline constexpr std::string_view kOvaryForm = "UpdOvaryStatistics";
inline constexpr std::string_view kPostPartumForm = "UpdPostPartumStatistics";
inline constexpr std::string_view kSubstanceForm = "UpdSubstanceStatistics";

// Quarters in record order: right front, right hind, left front, left hind.
using Quarters = std::array<char, 4>;
inline constexpr std::array<std::string_view, 4> kQuarterNames = {"RFQ", "RHQ", "LFQ", "LHQ"};

// ---- the animal

// Gender codes "002" and "004" are male, "001" and "003" female.
bool isMaleCode(std::string_view gender);
bool isFemaleCode(std::string_view gender);
// Whether a treatment's milk withdrawal applies: not a male, and calved or
// with a pregnancy status.
bool mayGiveMilk(std::string_view gender, std::uint16_t lactation, std::uint16_t pregnancyStatus);
// The animal's recorded quarter statuses.
Quarters recordedQuarters(const db::ADATA01A::Record& animal);

// ---- the health activity header

// The refusal of a health category (empty when it may be used): only the
// caller's default category, and no udder or reproduction category for a male.
std::string categoryRefusal(const std::optional<std::string>& defaultCategory, std::string_view gender,
                            std::string_view category);
// The refusal of an ailment date (empty when it may be used); the last calf
// date counts only for a new activity.
std::string ailDateRefusal(Date date, const db::ADATA01A::Record& animal, bool insert);
inline constexpr std::string_view kFollowUpNotAfter = "The Follow-up date must be a date after the Ailment date";

// ---- follow-ups

// The date `interval` units after `from`: 'D' days, 'W' weeks, 'M' months of
// 30.4375 days, 'Y' years of 365.25 days (whole days, halves away from
// zero); none for another unit.
std::optional<Date> addRepeat(char unit, int interval, Date from);

struct FollowUp {
  enum class Outcome { NoRepeats, Repeat, LastApplication, AllApplied };
  Outcome outcome = Outcome::NoRepeats;
  char type = 'N';
  Date date = 0;  // kept as given when a repeat's unit has no length
};
// The follow-up of a new health activity of `activity` on `ailDate`, from
// the animal's earlier activities of it (all lactations).
FollowUp proposeFollowUp(Context& ctx, std::uint32_t animal, const db::GUSER02A::Record& activity, Date ailDate,
                         Date currentDate);
inline constexpr std::string_view kLastApplication =
    "This is the Last Application of the\nSelected Activity for this Animal...";
inline constexpr std::string_view kAllApplied =
    "This Animal has already recieved all the\nApplications for the Selected Activity !\n\nDo you want to continue "
    "with the transaction";

// The next application of a dispensary item given on `date` at `time`: 'N'
// none; 'H' hours (past midnight on the next day, by exactly 24 hours); 'D',
// 'W', 'M' at the same time; another unit none.
struct Moment {
  Date date = 0;
  Time time = 0;
};
Moment treatmentFollowUp(char unit, int interval, Date date, Time time);

// ---- treatment lines

// One dispensary item used in a new health activity.
struct TreatmentLine {
  std::uint32_t item = 0;
  std::string code, description;
  Dec dosage;
  char repeatUnit = 'N';
  std::uint16_t repeats = 0, interval = 0;
  Moment followUp;
  std::uint16_t milkWithdrawal = 0;
  char milkUnit = 'N', milkRegion = 'N';
  std::uint16_t meatWithdrawal = 0;
  Dec cost;
  std::string quarterCode;  // "UQTC" system code; empty when none
  std::uint16_t quarterNumber = 0;
  std::string remarks;
};

// Dosage x the unit price of the item's latest purchase on or before `date`
// (0 without one), to two decimals.
Dec treatmentCost(Context& ctx, std::uint32_t item, const Dec& dosage, Date date);
// The quarter code proposed for a line; empty when none.
std::string proposeQuarterCode(std::string_view category, std::uint16_t milkWithdrawal, char region,
                               const Quarters& statuses);
// The number of the "UQTC" code (0 when it is not there).
std::uint16_t quarterCodeNumber(Context& ctx, std::string_view code);

struct LineAnimal {
  std::string gender;
  std::uint16_t lactation = 0, pregnancyStatus = 0;
};
TreatmentLine buildLine(Context& ctx, const db::GUSER02B::Record& item, const LineAnimal& animal,
                        std::string_view category, const Quarters& statuses, Date date, Time time);

// The check of a line's quarter code when the form is completed: the
// message, or empty when it fits.
std::string lineCheck(std::string_view category, const TreatmentLine& line);
// The check of a quarter code typed into a line (empty code: its own
// message).
std::string quarterEditCheck(std::string_view category, const TreatmentLine& line);

// ---- mastitis

// The statuses proposed for a new mastitis case: 'D' where the animal's
// quarter is dead, 'M' where the latest mastitis result of the lactation's
// last mastitis activity had 'M', else 'H'.
Quarters proposeMastitisQuarters(Context& ctx, std::string_view procedure, const db::ADATA01A::Record& animal);

// The total cost of the health activity's treatments.
Dec treatmentCostTotal(Context& ctx, std::uint32_t healthActivity);

// One mastitis result of an animal as the mastitis view lists it.
struct MastitisRow {
  Date date = 0;
  std::uint16_t lactation = 0;
  std::string activityCode, activityDescription;
  std::uint16_t udderScc = 0, udderConductivity = 0, udderLactose = 0;
  Quarters status{}, cmct{};
  std::array<std::uint16_t, 4> scc{}, conductivity{}, lactose{};
  std::array<std::string, 4> organisms, tissue;  // system codes, blank when none
  std::string remarks;
};
// Every mastitis result of the animal's health activities of category
// "MAS", newest first (results of one date in the order read).
std::vector<MastitisRow> mastitisRows(Context& ctx, std::string_view procedure, std::uint32_t animal);

// ---- ovary substances

// The number and the type of cysts must agree.
bool cystsAgree(std::uint16_t cysts, char type);
inline constexpr std::string_view kCystsMessage = "The No of Cysts and Cyst Type is not reconcilable";

// ---- storing

// A new health activity and what belongs to it.
struct NewActivity {
  db::ADMED01A::Record header{};
  std::string remarks;
  std::string category;  // "MAS", "OVA", "PPE" or another
  std::vector<TreatmentLine> lines;
  Date treatDate = 0;
  Time treatTime = 0;
  std::uint16_t treatOperator = 0;
  db::ADMED01C::Record mastitis{};
  std::string mastitisRemarks;
  db::ADMED01D::Record ovary{};
  std::string ovaryRemarks;
  db::ADMED01F::Record postPartum{};
  std::string postPartumRemarks;
};
// Stores it in one transaction; the new activity's number, 0 when nothing
// was stored (a refused header, a lock not granted: told). A failing table
// halts with the transaction rolled back.
std::uint32_t storeNewActivity(Context& ctx, NewActivity& activity);

// Adds the treatment in the buffer of ADMED01B (numbered) and lowers its
// item's stock by the dosage, in one transaction. False when nothing was
// stored (told).
bool storeNewTreatment(Context& ctx, std::string_view procedure);

// Writes the mastitis record in the buffer of ADMED01C (insert or change)
// and, for an insert, marks the animal's quarters that it makes dead, in one
// transaction. False when nothing was stored (told).
bool storeMastitis(Context& ctx, bool insert);

// Ovary examination with its substances, written together.
struct NewOvary {
  db::ADMED01D::Record exam{};
  std::string remarks;
  std::vector<db::ADMED01E::Record> substances;
};
bool storeOvary(Context& ctx, NewOvary& ovary);

// The login of the run.
std::string currentLogin();
// Stamps the record's USERNAME, USERDATE and USERTIME.
template <class R>
void stamp(R& r) {
  r.USERNAME = currentLogin();
  r.USERDATE = today();
  r.USERTIME = clockNow();
}

}  // namespace kvr::animals::vet
