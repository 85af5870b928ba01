// Storing a reproduction cycle as one user action: the cycle record and
// everything the action changes with it commit together or not at all.
//
// The questions of a posting (the barren status, each re-check flag) are
// asked before the transaction opens and travel in with the entry; the new
// cycle number is taken inside the transaction; the re-order warning shows
// after the commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animals/reproduction/postings.h"
#include "table/table.h"
#include "tables/ADATA01A.h"
#include "tables/ADREP02A.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::repro {

inline constexpr std::string_view kNewMating = "NewMatingRecords";
inline constexpr std::string_view kHeatForm = "UpdOestrusRecord";

// Memo indexes of ADREP02A.
enum : int { kHeatRemarks = 0, kMatingRemarks = 1, kPdRemarks = 2 };

// "Must the Barren Status of the Animal be Cleared": true on Yes.
bool askClearBarren();
// The cycles of the animal's lactation whose re-check flag is set on a
// diagnosis, newest diagnosis first, each asked; the ones answered Yes.
std::vector<std::uint32_t> askClearRechecks(Context& ctx, std::uint32_t animal, std::uint16_t lactation);

struct NewMating {
  db::ADREP02A::Record cycle{};  // the entries; the number is given when stored
  std::string remarks;
  std::string impregnation;  // the three-digit code
  std::uint32_t stockDetail = 0;
  GrowthAtEvent growth;
  std::uint16_t generatedHeatCode = 0;  // the internal number of "999"
  std::uint16_t limitedSemenCode = 0;   // of "SEMC" "002"
  // Answers given before the posting.
  bool clearBarren = false;
  std::vector<std::uint32_t> clearRechecks;
};

// Adds the mating's cycle record with the animal's pregnancy cleared, the
// barren status cleared when so answered, the straws taken from stock, the
// growth records of the mating date and the re-check flags cleared that were
// answered so; then warns when the sire's stock fell below its re-order
// level. The new cycle number; 0 when nothing was stored (a lock not granted,
// told). A failing table is told, rolls everything back and ends the
// operation (ProgramHalted).
std::uint32_t storeNewMating(Context& ctx, NewMating& mating, const db::HDATA01B::Record& params);

struct NewHeat {
  db::ADREP02A::Record cycle{};
  std::string remarks;
  std::string heatCode;  // the three-digit observation code
  std::vector<std::uint32_t> clearRechecks;
};

// Adds the heat's cycle record; a pregnant animal whose heat is not coded
// "003" loses its pregnancy status, projected dry date and expected calving
// date; the re-check flags answered so are cleared. As storeNewMating.
std::uint32_t storeNewHeat(Context& ctx, NewHeat& heat);

inline constexpr std::string_view kNewDiagnosis = "NewPregnancyRecords";

struct NewDiagnosis {
  db::ADREP02A::Record cycle{};  // the diagnosis, its worked-back mating and heat, the groups
  std::string remarks;
  std::string impregnation;  // the three-digit code
  std::uint32_t stockDetail = 0;
  std::uint16_t limitedSemenCode = 0;
  bool clearBarren = false;  // answered before the posting
};

// Adds the cycle of a positive diagnosis with the animal marked pregnant, its
// expected calving and projected dry-off date, its barren status cleared when
// so answered, its group changes with their history, the sire's positive
// conceptions by insemination counted and the straws taken from stock; then
// warns when the stock fell below its re-order level. As storeNewMating.
std::uint32_t storeNewDiagnosis(Context& ctx, NewDiagnosis& diagnosis, const db::HDATA01B::Record& params);

inline constexpr std::string_view kMatingEdit = "UpdMatingRecords";

// Deletes the mating of the cycle in the buffer of ADREP02A, as it was read
// before the operator confirmed: its mating and diagnosis parts are cleared
// (the heat, the later checks, the re-check flag and the groups stay), the
// animal loses its pregnancy status and expected dates, and a positive
// diagnosis of an insemination no longer counts as the sire's conception -
// in one transaction. False when nothing was changed: the cycle was changed
// by another station since it was read, or the lock was not granted (told).
bool deleteMating(Context& ctx);

// The heat form's remarks annotation of the nominated sire.
inline constexpr std::string_view kNominatedMarker = "\"/ Nominated Service Sire:";
struct Annotated {
  std::string remarks;
  bool tooLong = false;  // the annotation did not fit (told)
};
// The remarks with the annotation naming the sire (identity and name
// clipped), replacing an older one; left as they are when they mention the
// identity already; without a sire (empty identity), the annotation removed.
// When the new text would pass 1024 characters the remarks keep no
// annotation and the operator is told both lengths.
Annotated annotateNominatedSire(std::string_view remarks, std::string_view identity, std::string_view name);

}  // namespace kvr::animals::repro
