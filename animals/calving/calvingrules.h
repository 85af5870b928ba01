// The rules that make a calving plausible, without the calving form's window:
// the dam's dry period, the breed of the progeny from its parents' breeds,
// and the check before a calving is saved (every code given, the mating date
// against the dam's history, the birth status against the gestation, the
// parents' puberty and presence, the progeny's breed against the parents').
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "animals/master/formrules.h"
#include "core/datetime.h"
#include "table/table.h"
#include "tables/ADREP01A.h"

namespace kvr::animals::calving {

inline constexpr const char* kFormProcedure = "UpdCalvingStats";

// Days of a month when ages are reckoned in months.
inline constexpr double kDaysPerMonth = 30.4375;
// A gestation of this many days or fewer ended before seven months.
inline constexpr int kSevenMonths = 210;

// The form's control that a refusal puts the focus on.
enum class Focus {
  None,
  ReqCode,
  ImpCode,
  BrsCode,
  DysCode,
  CtyCode,
  GenCode,
  ColCode,
  CidmCode,
  MidmCode,
  HorCode,
  EyeCode,
  DamPgDate,
  DamFgDate,
  ProgHerd,
  IdentityPart1,
  IdentityPart2,
  IdentityPart3,
  MatDate,
  SireIden,
  GdamIden,
  BrdCode,
};

// What the calving form holds besides the calving record: the external
// codes it shows, the mating date and how many services carried one, the
// gestation limits of the dam's herd and breed and the identity parts.
struct CalvingEntry {
  bool insert = true;
  std::string reqCode, impCode, brsCode, genCode, horCode, eyeCode;
  kvr::Date matingDate = 0;
  int matingCount = 0;
  std::uint16_t minGestation = 0, maxGestation = 0;
  master::IdentityLayout layout;
  master::IdentityParts parts;
};

// Checks a calving before it is saved or before further calves are entered:
// tells the operator why it is refused or asks to confirm, and answers the
// control to correct (None: it may be saved). Reads the dam, the parents and
// the herd/breed parameters; changes nothing.
Focus checkCalvingRules(kvr::Context& ctx, const kvr::db::ADREP01A::Record& calving, const CalvingEntry& entry);

// The dam's dry period before the calf date (0 while she is lactating or has
// no record of her current lactation); nothing when the calf date lies before
// the dry-off date of that lactation.
std::optional<std::uint16_t> damDryPeriod(kvr::Context& ctx, std::uint32_t dam, kvr::Date calfDate);
inline constexpr const char* kBeforeDryOff =
    "The Calf Date cannot be Before the Dry-Off Date of the Previous Lactation";

// The progeny's breed from the parents' breeds: the common breed, "FLD"/"HST"
// as one breed, else the cross-breed code of their species; blank when none
// (the operator is told when the species do not match).
std::string progenyBreed(kvr::Context& ctx, std::string_view damBreed, std::string_view sireBreed);

// Birth status groups.
bool normalGestationStatus(std::string_view code);
bool prematureStatus(std::string_view code);
bool overmatureStatus(std::string_view code);

}  // namespace kvr::animals::calving
