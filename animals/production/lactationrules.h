// The rules of an official completed lactation, without the lactation
// form's window: the official lactation year, the percentages from the
// totals, the averages of the lactation's test days, the overlap with the
// cow's other lactations, the insert that takes the place of the
// lactation's test days, and the cow's life-time totals.
#pragma once

#include <cstdint>
#include <optional>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"
#include "tables/ADPRD01A.h"

namespace kvr::animals::production {

inline constexpr const char* kLactationForm = "UpdOffCompletedLactations";

inline constexpr const char* kLactationOverlaps = "This Lactation overlaps with another Completed Lactation...\r";
inline constexpr const char* kTestDaysNotDeleted = "Unable to Delete Test-Day results";

// The official lactation year of a dry-off date: its own year up to August,
// the next year from September.
std::uint16_t lactationYear(kvr::Date dryDate);

// Fills a percentage still at zero with part / whole x 100, rounded to two
// decimals; nothing when either is zero, the percentage holds a value or the
// result does not fit. Answers whether it was filled.
bool fillPercentage(kvr::Decimal<3, 2>& percentage, std::uint16_t part, std::uint16_t whole);

// Sets the average cell count (of the counts above zero, fraction cut off),
// urea (of the levels above zero) and citric acid (of the levels not zero) of
// the test days of the lactation (animal, calf date); an average with no test
// day counted is left as it was.
void testDayAverages(kvr::Context& ctx, kvr::db::ADPRD01A::Record& lactation);

// The other official lactation of the cow that the lactation overlaps: its
// calf date or dry-off date lies within the other one (the ends included), or
// the other one begins within it. The lactation with the same calf date (the
// one being changed) is not compared. The operator is told of the first one
// found; answers whether the lactation overlaps.
bool overlapsAnotherLactation(kvr::Context& ctx, const kvr::db::ADPRD01A::Record& lactation);

// Adds the official lactation held in the context's ADPRD01A record buffer
// and, unless the test days are kept, removes the test days of that calving,
// all in one transaction: a lactation that cannot be added (a calving that
// already has one, a lock not granted) leaves the test days as they were.
// Answers whether the lactation was added.
bool insertOfficialLactation(kvr::Context& ctx, bool keepTestDays);

// A cow's life-time totals over her completed official lactations, and the
// average of each percentage over the lactations where it is above zero
// (0.00 when there is none).
struct LifeTimeTotals {
  std::uint32_t totMilk = 0, milk305 = 0, totBFat = 0, bfat305 = 0, totProt = 0, prot305 = 0, totLact = 0, lact305 = 0;
  kvr::Dec bfatPerc, bfat305Perc, protPerc, prot305Perc, lactPerc, lact305Perc;
};

// The totals of the cow; nothing when her lactations cannot be read.
std::optional<LifeTimeTotals> lifeTimeTotals(kvr::Context& ctx, std::uint32_t animal);

}  // namespace kvr::animals::production
