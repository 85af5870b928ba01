// The structured name of a calf: up to five elements (the herd-book prefix or
// suffix valid on the calf date, the biological dam's cow family, the calf's
// sequence number in that family, the sire's identity number, the calf's own
// identity number) in the order the name rule of its herd and breed gives,
// joined by the rule's separator.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "table/table.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::calving {

struct NameRule {
  std::uint8_t prefixAt = 0, familyAt = 0, familySeqAt = 0, sireAt = 0, identityAt = 0;  // 1..5, 0 not used
  std::uint8_t prefixLength = 0, familyLength = 0, familySeqLength = 0, sireLength = 0, identityLength = 0;
  std::string separator;
  bool stripIdentity = false;  // a numeric identity number without leading zeros
  std::uint32_t herdBreed = 0;
};
NameRule nameRule(const kvr::db::HDATA01B::Record& herdBreed, const std::string& previousSeparator = " ");

struct NameSource {
  kvr::Date calfDate = 0;
  std::uint32_t biologicalDam = 0;
  std::string sireIdentity, identity;
};

// What building the name gave besides the name: the prefix text (kept by the
// form for the next build when no valid prefix is found) and the family
// sequence number the calf takes (0 when its dam has no family).
struct NameState {
  std::string prefix;
  std::uint16_t familySeq = 0;
};

// The name (at most 65 characters); updates `state`.
std::string structuredName(kvr::Context& ctx, const NameRule& rule, const NameSource& source, NameState& state);

}  // namespace kvr::animals::calving
