// The rules of the animal master form that do not need its window: the
// structured identity number (its layout from the herd/breed record, its
// assembly from the parts, the parts filled from the birth date and the
// sequence counters, the copy into the record), the breed composition a new
// animal gets from its parents, and the acceptance rules (breed code against
// the composition and the minimum pure-bred share, herdbook section against
// registration status, the minimum bred age, the "ZA" registration number).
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
#include "tables/HDATA01B.h"

namespace kvr::animals::master {

inline constexpr const char* kFormProcedure = "UpdMasterRecords";

// Where the elements of a structured identity number lie (part 1 to 3, 0 not
// used) and how long each is, with the separator between the parts.
struct IdentityLayout {
  std::uint8_t hdmPart = 0, yearPart = 0, seqPart = 0, herdSeqPart = 0;
  std::uint8_t hdmLength = 0, yearLength = 0, seqLength = 0, herdSeqLength = 0;
  std::string separator;
};
using IdentityParts = std::array<std::string, 3>;

// The separator of a separator code: "1" a space, "2" '-', "3" '+', "4" '/',
// "5" none; any other code keeps `previous`.
std::string separatorOf(std::string_view code, const std::string& previous);

// The layout of a herd/breed record; `previous` gives the separator kept
// when the record's separator digit is none of 1 to 5.
IdentityLayout identityLayout(const kvr::db::HDATA01B::Record& herdBreed, const std::string& previous = {});

// The identity number assembled from the parts (at most 14 characters).
std::string assembleIdentityNumber(const IdentityLayout& layout, const IdentityParts& parts);

// Fills the blank (or zero) parts for a structured number: the herd
// designation mark valid on the birth date, the year of birth, and the next
// number of the yearly or the herd's running sequence counter. Typed parts
// stay as they are.
void primeIdentityParts(kvr::Context& ctx, const IdentityLayout& layout, std::uint16_t herd,
                        std::uint32_t herdBreedNumber, kvr::Date birth, IdentityParts& parts);

// The counter a saved structured number advances: year 9999 is the herd's
// running counter; number 0 advances nothing.
struct SequenceKey {
  std::uint16_t year = 0;
  std::uint32_t number = 0;
};

// Copies the parts into the record's identity elements and answers the
// sequence key (free format: the elements cleared, key (0, 0)).
SequenceKey copyIdentityParts(const IdentityLayout& layout, const IdentityParts& parts,
                              kvr::db::ADATA01A::Record& animal);

// ---- breed composition

struct BreedShare {
  std::string breed;
  kvr::Dec percentage;
};

// "HXH", "SXS", "GXG", "BXB", "DXB", "DXD".
bool isCrossbredCode(std::string_view breed);

// Half of each parent's composition (rounded to 4 decimals), summed per breed,
// in breed-code order; empty when neither parent has a composition.
std::vector<BreedShare> parentShares(kvr::Context& ctx, std::uint32_t sire, std::uint32_t dam);

// The composition rows an animal gets from its parents' shares: the shares
// when both parents are known or the breed is a crossbred code, else one row
// of 100 for the animal's own breed; none for a crossbred code without shares.
std::vector<BreedShare> compositionFor(const std::vector<BreedShare>& shares, bool bothParents, std::string_view breed);

// The breed code against the parents' composition: the message that refuses
// it, or nothing. Both parents must be known.
std::optional<std::string> breedCodeRefusal(kvr::Context& ctx, std::uint16_t herd, std::string_view breed,
                                            std::uint32_t sire, std::uint32_t dam);

// ---- acceptance rules

// The herdbook section a registration status allows: the message that
// refuses it, or nothing (codes are the three-character external codes).
std::optional<std::string> herdbookSectionRefusal(std::string_view registrationStatus, std::string_view section);

// Whether an animal calved younger than the minimum bred age (months of
// 30.4375 days) plus the minimum gestation allows.
bool calvedBeforeMinimumBredAge(kvr::Date birth, kvr::Date lastCalf, std::uint16_t minBredAgeMonths,
                                std::uint16_t minGestationDays);
inline constexpr const char* kMinimumBredAgeQuestion =
    "The Animal must have been mated before the Minimum Bred Age\rAccept the Last Calf Date ?";

// The question to ask about a registration (or, with `performanceTest`,
// milk recording) number in a herd/breed whose default country is "ZA" when
// the number fails its check digit; nothing when it needs none.
std::optional<std::string> registrationNumberQuestion(kvr::Context& ctx, std::uint16_t herd, std::string_view breed,
                                                      std::string_view number, bool performanceTest);

// A quarter status a female may not have: "N" for a cow (lactation number
// above 0), "A" for a heifer; nothing for the others.
std::optional<std::string> quarterRefusal(std::uint16_t lactation, std::string_view status);

// A production (or feeding) group date against the birth date, today and
// the date of the animal's latest group change (0 none): the message that
// refuses it, or nothing; no date needs nothing.
std::optional<std::string> groupDateRefusal(kvr::Date date, kvr::Date birth, kvr::Date lastChange, bool production);

inline constexpr const char* kInHerdStatusQuestion =
    "The In-Herd Status of the Animal was Changed !\r\rThe 'Historical Information' menu option should\rALWAYS in "
    "normal circumstances be used to cancel or\rreinstate an animal. This method should only be used\rto correct "
    "corrupted data if it is not otherwise possible\r\rAccept and Update the animal with the new In-Herd Status";

// ---- the barren reasons kept in the remarks

// The block of culling reasons opens with this heading and ends with a
// blank, a backslash and a double quote.
inline constexpr const char* kBarrenHeading = "\"/ Reason(s) for marking an Animal Barren:";
// Whether to add culling reasons to the remarks of an animal marked barren.
std::string barrenQuestion();
// The remarks without the block of culling reasons.
std::string withoutBarrenReasons(std::string_view remarks);
// The remarks with a new block of the chosen culling reasons (system code
// numbers, in order; a code not found is skipped) in place of the old one;
// when both do not fit the 1,024 characters of the remarks, the remarks
// without the old block and the warning to show.
struct BarrenRemarks {
  std::string remarks;
  std::optional<std::string> warning;
};
BarrenRemarks withBarrenReasons(kvr::Context& ctx, std::string_view remarks, const std::vector<std::uint32_t>& codes);

}  // namespace kvr::animals::master
