#include "animals/production/testdayrules.h"

#include <string>

#include "common/posting/synopsis.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "tables/ADPRD03A.h"
#include "tables/ADTDRS99.h"

namespace kvr::animals::production {

namespace {

using kvr::db::ADPRD04A;

void tell(const std::string& text, std::string_view caption = "Warning") {
  kvr::messageBox(caption, text, kvr::Icon::Exclamation);
}

constexpr std::int64_t kHundredthsPerDay = std::int64_t{kMinutesPerDay} * 6000;

}  // namespace

DayMilkings loadDayMilkings(kvr::Context& ctx, std::uint32_t animal, kvr::Date measDate) {
  DayMilkings day;
  kvr::common::Use<kvr::db::ADPRD03A> yields(ctx);
  yields->clearBuffer();
  yields.rec().ANIMNUMB = animal;
  yields.rec().MEASDATE = measDate;
  yields.rec().MILKING = 0;
  yields->setRange(kvr::db::ADPRD03A::ANIMNUMBMEASDATEMILKINGK, 2);
  while (yields->next() == kvr::Level::Benign) {
    const int milking = yields.rec().MILKING;
    if (milking < 1 || milking > 4) continue;
    day.count = milking;
    day.times[milking - 1] = yields.rec().MEASTIME;
    day.yields[milking - 1] = yields.rec().MILKYIELD;
  }
  return day;
}

std::uint16_t milkingInterval(const DayMilkings& day, std::uint16_t previous) {
  if (day.count == 1) return kMinutesPerDay;
  if (day.count < 2 || day.count > 4) return previous;
  // From the last milking of the day round to the first: a first milking
  // later in the day than the last one still gives the time between them.
  std::int64_t span = std::int64_t{day.times[0]} - day.times[day.count - 1];
  span = ((span % kHundredthsPerDay) + kHundredthsPerDay) % kHundredthsPerDay;
  return static_cast<std::uint16_t>(span / 6000);
}

bool fillMilkYields(ADPRD04A::Record& testDay, const DayMilkings& day) {
  auto& r = testDay;
  if (!(r.MILKYIELD1.isZero() && r.MILKYIELD2.isZero() && r.MILKYIELD3.isZero() && r.MILKYIELD4.isZero())) return false;
  kvr::Decimal<3, 1>* fields[] = {&r.MILKYIELD1, &r.MILKYIELD2, &r.MILKYIELD3, &r.MILKYIELD4};
  for (int i = 0; i < day.count && i < 4; ++i) *fields[i] = day.yields[i];
  return true;
}

bool computeDayButterfat(ADPRD04A::Record& testDay, std::uint16_t interval) {
  auto& r = testDay;
  if (kvr::rtrimView(r.OLRESULTS.view()) != "L") return false;
  if (r.RAWBFATP.isZero() || r.PROTPERC.isZero() || r.MILKYIELD1.isZero()) return false;
  kvr::Dec result;
  kvr::common::CALC24HOURBUTTERFAT(interval, r.RAWBFATP.value(), r.PROTPERC.value(), r.MILKYIELD1.value(), result);
  return r.BFATPERC.set(result);
}

bool computeProteinRatio(ADPRD04A::Record& testDay) {
  auto& r = testDay;
  if (r.BFATPERC.isZero() || r.PROTPERC.isZero()) return false;
  return r.PBRATIO.set(r.PROTPERC.value().divide(r.BFATPERC.value(), 2));
}

bool checkMeasuringDate(ADPRD04A::Record& testDay, kvr::Date dryDate) {
  auto& r = testDay;
  if (r.MEASDATE == 0) return true;
  if (r.MEASDATE > kvr::today()) {
    tell(kMeasuredInFuture);
    return false;
  }
  if (r.MEASDATE < r.CALFDATE) {
    tell(kMeasuredBeforeCalving);
    return false;
  }
  if (dryDate != 0 && dryDate < r.MEASDATE) {
    tell(std::string(kMeasuredAfterDryOff) + kvr::common::dateText(dryDate) + ")");
    return false;
  }
  r.DAYSINMILK = static_cast<std::uint16_t>(r.MEASDATE - r.CALFDATE);
  return true;
}

TestDayFocus checkTestDayBeforeSave(kvr::Context& ctx, const ADPRD04A::Record& testDay, bool insert) {
  if (testDay.SOMCELL > kMaxSomaticCells) {
    tell(kTooManyCells, "Warning...");
    return TestDayFocus::SomaticCells;
  }
  if (!insert) return TestDayFocus::None;
  kvr::common::Use<kvr::db::ADTDRS99> others(ctx);
  others->clearBuffer();
  others.rec().ANIMNUMB = testDay.ANIMNUMB;
  others.rec().CALFDATE = testDay.CALFDATE;
  others.rec().MEASDATE = kvr::kLastDate;  // the latest first
  others->setRange(kvr::db::ADTDRS99::ANIMNUMBCALFMEASDATEDK, 2);
  if (others->next() == kvr::Level::Benign && others.rec().MEASDATE >= testDay.MEASDATE) {
    tell(kNotAfterLastTestDay);
    return TestDayFocus::MeasuringDate;
  }
  return TestDayFocus::None;
}

}  // namespace kvr::animals::production
