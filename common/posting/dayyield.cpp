#include "common/posting/dayyield.h"

#include "common/tableuse.h"
#include "table/range.h"
#include "tables/ADPRD04A.h"
#include "tables/ADTDRS99.h"

namespace kvr::common {

namespace {

const Dec kZero = Dec::fromRaw(0, 2);
const Dec kHundred(100);

Dec notNegative(const Dec& v) {
  return v.negative() ? kZero : v;
}

}  // namespace

void DayYieldCurve::build(Date calfDate, std::uint16_t lastDay) {
  calfDate_ = calfDate;
  lastDay_ = lastDay;
  first_ = 0;
  passedOver_ = 0;
  days_.assign(static_cast<std::size_t>(lastDay) + 1, DayYield{});
  for (std::size_t d = 0; d < days_.size(); ++d) {
    DayYield& y = days_[d];
    y.PERNUMB = static_cast<std::uint16_t>(d);
    y.PERDATE = calfDate + static_cast<Date>(d);
    y.MILK = y.BFAT = y.PROT = y.LACT = kZero;
    y.BFATP = y.PROTP = y.LACTP = kZero;
  }
}

bool DayYieldCurve::addRecorded(Date measDate, const Dec& milk) {
  const std::int64_t d = static_cast<std::int64_t>(measDate) - calfDate_;
  if (days_.empty() || d < 0 || d > lastDay_) {
    ++passedOver_;
    return false;
  }
  DayYield& y = days_[static_cast<std::size_t>(d)];
  if (first_ == 0 && d != 0) first_ = static_cast<std::uint16_t>(d);
  y.MILK += milk;
  return true;
}

void DayYieldCurve::drawLines() {
  if (first_ == 0) return;
  const int start = first_;  // S: the first recorded day stays the start of the curve
  const int last = lastDay_;
  Dec slope = kZero;
  int c = first_;
  Dec v = days_[c].MILK;
  for (;;) {
    v = days_[c].MILK;
    int n = -1;
    for (int d = c + 1; d <= last; ++d)
      if (!days_[d].MILK.isZero()) {
        n = d;
        break;
      }
    if (n < 0) break;
    const int gap = n - c;
    slope = (days_[n].MILK - v).divide(Dec(gap), 2);
    if (gap > 1) {
      if (c == start && start > 1) {
        Dec b = v;
        for (int d = c - 1; d >= 0; --d) {
          days_[d].MILK = notNegative(b - slope.abs());
          b = days_[d].MILK;
        }
      }
      Dec w = v;
      for (int d = c + 1; d < n; ++d) {
        days_[d].MILK = notNegative(w + slope);
        w = days_[d].MILK;
      }
    }
    c = n;
  }
  // The tail falls from the last recorded day on, that day included.
  if (!slope.isZero() && c < last) {
    Dec w = v;
    for (int d = c; d <= last; ++d) {
      w = w - slope.abs();
      days_[d].MILK = notNegative(w);
    }
  }
}

void DayYieldCurve::applyComponents(const std::vector<TestDayPercentages>& testDays) {
  if (testDays.empty() || days_.empty()) return;
  std::size_t t = 0;
  bool exhausted = false;
  Dec bfat = testDays[0].BFATPERC, prot = testDays[0].PROTPERC, lact = testDays[0].LACTPERC;
  for (std::size_t d = 0; d < days_.size(); ++d) {
    DayYield& y = days_[d];
    // At most one test day is passed a day: each test day's percentages hold
    // from the day after the previous test day to its own measuring date.
    if (d > 0 && !exhausted && y.PERDATE > testDays[t].MEASDATE) {
      if (t + 1 < testDays.size()) {
        ++t;
        bfat = testDays[t].BFATPERC;
        prot = testDays[t].PROTPERC;
        lact = testDays[t].LACTPERC;
      } else {
        exhausted = true;
      }
    }
    if (y.MILK > kZero) {
      auto apply = [&](const Dec& pct, Dec& kg, Dec& applied) {
        if (pct > kZero) {
          kg = (y.MILK * pct).divide(kHundred, 2);
          applied = pct;
        }
      };
      apply(bfat, y.BFAT, y.BFATP);
      apply(prot, y.PROT, y.PROTP);
      apply(lact, y.LACT, y.LACTP);
    }
  }
}

std::uint16_t addRecordedYields(FileManager& yields, std::uint32_t animal, Date calfDate, DayYieldCurve& curve,
                                const DailyYieldVisitor& each) {
  auto& rec = *static_cast<db::ADPRD03A::Record*>(yields.buffer());
  rec.MEASDATE = 0;
  rec.MEASTIME = 0;
  for ([[maybe_unused]] FileManager& row : range(yields, db::ADPRD03A::ANIMNUMBCALFMEASDATETIMEK, animal, calfDate)) {
    const bool in = curve.addRecorded(rec.MEASDATE, rec.MILKYIELD.value());
    if (each) each(rec, in);
  }
  return curve.first();
}

std::vector<TestDayPercentages> readTestDays(FileManager& tests, std::uint32_t animal, Date calfDate) {
  std::vector<TestDayPercentages> out;
  auto& rec = *static_cast<db::ADPRD04A::Record*>(tests.buffer());
  rec.MEASDATE = 0;
  for ([[maybe_unused]] FileManager& row : range(tests, db::ADPRD04A::ANIMNUMBCALFMEASDATEK, animal, calfDate)) {
    out.push_back({rec.MEASDATE, rec.BFATPERC.value(), rec.PROTPERC.value(), rec.LACTPERC.value()});
  }
  return out;
}

std::uint16_t BuildDayYieldCurve(Context& ctx, FileManager& yields, std::uint32_t animal, Date calfDate,
                                 std::uint16_t lastDay, DayYieldCurve& curve) {
  curve.build(calfDate, lastDay);
  addRecordedYields(yields, animal, calfDate, curve);
  if (curve.first() == 0) return 0;
  curve.drawLines();
  Use<db::ADTDRS99> tests(ctx);
  curve.applyComponents(readTestDays(*tests, animal, calfDate));
  return curve.first();
}

}  // namespace kvr::common
