// The day-yield curve of one lactation: one entry per day from the calving
// day (day 0) to a last day N, the recorded milk of each day, straight lines
// through the days between recorded days, a falling tail after the last one,
// and each day's butterfat, protein and lactose kilograms from the
// percentages of the lactation's test days.
//
// The daily milk posting, the lactation synopsis strings and the production
// synopsis strings build it the same way:
//
//   kvr::common::DayYieldCurve curve;
//   std::uint16_t first = kvr::common::BuildDayYieldCurve(ctx, yields, animal, calfDate, n, curve);
//
// or step by step (the posting gathers its own figures on the pass that adds
// the recorded yields):
//
//   curve.build(calfDate, n);
//   kvr::common::addRecordedYields(yields, animal, calfDate, curve, each);
//   if (curve.first() != 0) {
//     curve.drawLines();
//     curve.applyComponents(kvr::common::readTestDays(tests, animal, calfDate));
//   }
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"
#include "tables/ADPRD03A.h"

namespace kvr::common {

// One day of the curve. Kilograms and percentages hold 2 decimals.
struct DayYield {
  std::uint16_t PERNUMB = 0;  // day number d; 0 is the calving day
  Date PERDATE = 0;           // calving date + d
  Dec MILK, BFAT, PROT, LACT;
  Dec BFATP, PROTP, LACTP;  // the percentages applied to the day
};

// The percentages of one test day, as the components step reads them.
struct TestDayPercentages {
  Date MEASDATE = 0;
  Dec BFATPERC, PROTPERC, LACTPERC;
};

class DayYieldCurve {
 public:
  // Step 1: the days 0..lastDay, every value 0.
  void build(Date calfDate, std::uint16_t lastDay);

  // Step 2 for one daily yield: adds its milk to the day of its measuring
  // date and sets the first recorded day when it is the first record after
  // the calving day. A yield dated before the calving date or after the last
  // day has no day in the curve: it is passed over and false is returned.
  bool addRecorded(Date measDate, const Dec& milk);

  // Steps 3 to 5: straight lines between the recorded days, the back-fill
  // before the first one and the falling tail after the last one. Nothing
  // happens when no day after the calving day was recorded.
  void drawLines();

  // Step 6: the component kilograms of each day with milk, from the test days
  // in measuring-date order. Nothing happens without a test day.
  void applyComponents(const std::vector<TestDayPercentages>& testDays);

  // The first recorded day after the calving day (F); 0 when none.
  std::uint16_t first() const { return first_; }
  std::uint16_t lastDay() const { return lastDay_; }
  Date calfDate() const { return calfDate_; }
  const std::vector<DayYield>& days() const { return days_; }
  const DayYield& day(std::uint16_t d) const { return days_.at(d); }

  // The days passed over by addRecorded (dated outside the curve).
  int passedOver() const { return passedOver_; }

 private:
  std::vector<DayYield> days_;
  Date calfDate_ = 0;
  std::uint16_t lastDay_ = 0;
  std::uint16_t first_ = 0;
  int passedOver_ = 0;
};

// Reads the daily yields of (animal, calving date) in the order of
// ANIMNUMBCALFMEASDATETIMEK through `yields` (ADPRD03A or its alias ADMILK99)
// and adds each to the curve. `each`, when given, sees every record of the
// lactation on the same pass, with whether it lay within the curve.
// Returns the first recorded day.
using DailyYieldVisitor = std::function<void(const db::ADPRD03A::Record&, bool inCurve)>;
std::uint16_t addRecordedYields(FileManager& yields, std::uint32_t animal, Date calfDate, DayYieldCurve& curve,
                                const DailyYieldVisitor& each = {});

// The test days of (animal, calving date) in measuring-date order, read
// through `tests` (ADTDRS99).
std::vector<TestDayPercentages> readTestDays(FileManager& tests, std::uint32_t animal, Date calfDate);

// Every step: builds the curve of days 0..lastDay from the daily yields read
// through `yields` (ADPRD03A or ADMILK99) and the test days of the context's
// ADTDRS99. Returns the first recorded day (0: no recorded day after the
// calving day; the curve then holds only the recorded milk).
std::uint16_t BuildDayYieldCurve(Context& ctx, FileManager& yields, std::uint32_t animal, Date calfDate,
                                 std::uint16_t lastDay, DayYieldCurve& curve);

}  // namespace kvr::common
