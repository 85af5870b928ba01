// Posting a new calving: in one transaction the calving record itself (its
// number taken inside), the sire's, the dam's and the biological dam's master
// records, the lactation closed by an abortion and the one the calving
// opens, the purge of the previous lactation's daily yields and test-day
// results, the dam's sire recommendations, group history and measurements,
// and for every calf kept (the calf of the record and each further calf of a
// multiple birth) its calving record, master record, pedigree, breed
// composition, group history, birth measurements and counters. Questions are
// asked before the transaction begins and warnings shown after it commits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/table.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP01B.h"

namespace kvr::animals::calving {

// A further calf of a multiple birth, held by the calving form until the
// calving is posted (so two stations entering calvings never see each
// other's calves).
struct FurtherCalf {
  kvr::db::ADREP01B::Record row{};
  std::string remarks;
  std::string reqCode, genCode;  // external codes of REQREGSTS and GENDER
  bool linkToFamily = true;      // the answer to the bull-calf question
};

// The form's values the posting reads besides the calving record.
struct CalvingPosting {
  std::string remarks;  // the calving's remarks
  std::string reqCode, genCode, impCode, midmCode;
  bool abortion = false;                    // ends the lactating dam's lactation
  bool clearNormalRecommendations = false;  // the system parameters' choice
  bool clearFlushingRecommendations = false;
  bool clearBarren = false;  // the answer to the barren question
  bool linkToFamily = true;  // the answer to the bull-calf question
  std::uint8_t identitySeqAt = 0, identityHerdSeqAt = 0, nameSeqAt = 0;
  std::string structuredName;  // 'S' or 'F'
  std::uint16_t familySeq = 0;
  std::vector<FurtherCalf> furtherCalves;
  // The electronic chip numbers as entered (up to the 24 characters of the
  // animal records; blank: the calving record's).
  std::string damElectronic, progenyElectronic;
};

// Asks, before the posting, whether each bull calf (the calving's and the
// further calves') is linked to the dam's cow family; sets the answers.
void askFamilyLinks(kvr::Context& ctx, const kvr::db::ADREP01A::Record& calving, CalvingPosting& posting);

// Posts the new calving in `calving` and stores it; on success `calving`
// holds it as stored (its number and its calf's animal number). False when
// nothing was written: the tables were held past the wait, or a calf's
// identity number was taken meanwhile, or a record the posting needs is
// missing (the operator was told). A failing write halts through the error
// handler with everything rolled back.
bool postCalving(kvr::Context& ctx, kvr::db::ADREP01A::Record& calving, CalvingPosting& posting);

// Stores a changed calving: the electronic numbers are cleared (they live in
// the master records) and the record stamped. False when not stored.
bool saveChangedCalving(kvr::Context& ctx, kvr::db::ADREP01A::Record& calving, const std::string& remarks);

inline constexpr const char* kMarkerBarren = "\"/ Reason(s) for marking an Animal Barren:";

}  // namespace kvr::animals::calving
