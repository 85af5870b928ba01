// The rules and the storing of a cow's linear classifications: the facts
// that the classification date is held against (latest classification, first
// calving, calving age), the date and score checks, the traits a breed offers
// (with the subjective-trait era of breed "HST") and the writes, each in one
// transaction: a new header numbered inside the transaction that adds it, the
// header saved together with its full score set, the removal of an unfinished
// classification, and the deletion of a classification with everything that
// hangs on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "table/table.h"
#include "tables/ADATA01A.h"
#include "tables/ADGEN01A.h"

namespace kvr::animals::genetics {

inline constexpr std::string_view kClassificationForm = "UpdLinearClassifications";
inline constexpr std::string_view kDeleteClassification = "DeleteClassification";

// At most this many traits fit the classification form.
inline constexpr std::size_t kMaxTraits = 30;
// The highest running number of a classification within one animal.
inline constexpr unsigned kMaxRunningNumber = 255;

inline constexpr std::string_view kMustFirstCalf =
    "An Animal must first Calf before a meaning full\rLinear Classification Evaluation can be performed.";
inline constexpr std::string_view kTooManyClassifications =
    "The Animal already has 255 Classifications:\rno further Classification can be added.";

// ---- the classification date

// What a new classification date of one animal is held against.
struct DateFacts {
  Date birth = 0;
  Date latest = 0;               // the animal's latest classification (0: none)
  Date firstCalving = 0;         // its first calving of lactation 1 (0: none)
  std::uint32_t calvingAge = 0;  // days, when the first calving is of a later lactation
};
// Puberty age in months at 30.4375 days a month, rounded to whole days, plus
// the minimum gestation in days.
std::uint32_t calvingAgeDays(std::uint16_t pubertyMonths, std::uint16_t minimumGestation);
// Reads the facts of the animal: its classifications, calvings and, when
// needed, its herd/breed parameters.
DateFacts readDateFacts(Context& ctx, const db::ADATA01A::Record& animal);
// The first rule that refuses the date of a new classification, with its
// message (empty when the date may be used, and for no date).
std::string dateRefusal(const DateFacts& facts, Date date, Date today);

// ---- traits and scores

struct Trait {
  std::string number;  // eight digits; the sixth is 1 (linear) or 2 (subjective)
  std::uint16_t sequence = 0;
  std::string prompt, help, picture;
  std::uint16_t minimum = 0, maximum = 0;  // 0: no bound
};
// Subjective traits of breed "HST" changed on 1 November 2005: a new
// classification, or one dated on or after that day, is of the new era.
bool newTraitEra(bool insert, Date classificationDate);
// Whether the breed offers the trait in that era.
bool traitOffered(std::string_view breed, std::string_view traitNumber, bool newEra);

struct OfferedTraits {
  std::vector<Trait> traits;  // in display order
  std::string refusal;        // none, or more than the form can take
};
OfferedTraits offeredTraits(Context& ctx, std::string_view breed, bool newEra);

// The refusal of a score (empty when accepted); 0 is always accepted.
std::string scoreRefusal(const Trait& trait, std::uint16_t score);

// ---- writing

struct Score {
  std::string trait;
  std::uint16_t value = 0;
};

// Adds the unofficial header of a new classification of the animal, its
// classification and running numbers taken inside the transaction that adds
// it; 0 when it was refused or could not be added (told).
std::uint32_t addClassification(Context& ctx, std::uint32_t animal);

// Saves the header (date, classifier, last change) together with the full
// score set, which replaces the classification's scores, in one transaction;
// false (nothing written) when it could not be saved, told. The header is
// taken as a copy: it may be the header table's own buffer.
bool saveClassification(Context& ctx, db::ADGEN01A::Record header, const std::vector<Score>& scores);

// Removes a classification that was never saved: its scores, deviations and
// header, in one transaction.
bool removeClassification(Context& ctx, std::uint32_t classification);

// Replaces the classification's deviations by those system codes, in one
// transaction; none chosen leaves them as they were.
bool replaceDeviations(Context& ctx, std::uint32_t classification, const std::vector<std::uint16_t>& codes);

// Asks, then deletes the classification's scores, deviations and header in
// one transaction: 0 when deleted, 3 when nothing was deleted.
int DeleteClassification(Context& ctx, std::uint32_t classification);

}  // namespace kvr::animals::genetics
