#include "common/posting/synopsis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/posting/dayyield.h"
#include "common/tableuse.h"
#include "table/range.h"
#include "tables/ADMILK99.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"
#include "tables/ADTDRS99.h"

namespace kvr::common {

namespace synopsis {

namespace {

// The value in hundredths (the test-day fields hold 2 decimals).
std::int64_t hundredths(const Dec& v) {
  const Dec r = v.round(2);
  return r.scale() == 2 ? r.raw() : r.rescaled(2).raw();
}

// The value in tenths (the weekly averages are rounded to 1 decimal).
std::int64_t tenths(const Dec& v) {
  const Dec r = v.round(1);
  return r.scale() == 1 ? r.raw() : r.rescaled(1).raw();
}

int capped(std::int64_t code) {
  return static_cast<int>(std::min<std::int64_t>(code, 255));
}

char asChar(int code) {
  return static_cast<char>(static_cast<unsigned char>(code));
}

}  // namespace

int weeklyMilkCode(const Dec& averageKgPerDay) {
  const std::int64_t a = tenths(averageKgPerDay);
  if (a <= 0) return ' ';
  return capped((2 * a + 325) / 10);  // INT(avg × 2 + 32.5)
}

int weeklyComponentCode(const Dec& averageKgPerDay) {
  const std::int64_t a = tenths(averageKgPerDay);
  if (a <= 0) return ' ';
  return capped((10 * a + 325) / 10);  // INT(avg × 10 + 32.5)
}

int percentCode(const Dec& percent) {
  const std::int64_t h = hundredths(percent);
  if (h <= 150 || h > 816) return 0;
  return static_cast<int>((h - 150) / 3 + 33);
}

int ureaCode(const Dec& urea) {
  const std::int64_t h = hundredths(urea);
  if (h <= 500 || h > 3164) return 0;
  return static_cast<int>((h - 500) / 12 + 33);
}

int somaticCellCode(std::uint32_t thousands, bool includeUpperLimit) {
  if (thousands <= 2) return 0;
  if (includeUpperLimit ? thousands > 18000 : thousands >= 18000) return 0;
  return capped(static_cast<std::int64_t>(std::floor(std::log(static_cast<double>(thousands)) * 26.0 + 0.5)));
}

int daysInMilkCode(int daysInMilk) {
  if (daysInMilk < 0 || daysInMilk > kMaxDaysInMilk) return 0;
  return (daysInMilk + 4) / 4;
}

Weekly weeklyStrings(const DayYieldCurve& curve) {
  Weekly w;
  const int last = curve.lastDay();
  int s = 1;
  while (s <= last) {
    if (w.weeks == kMaxWeeks) break;
    const int rest = last - s;
    if (rest < 4) break;
    const int n = rest >= 7 ? 7 : rest;
    ++w.weeks;
    Dec milk, bfat, prot, lact;
    for (int d = s; d < s + n; ++d) {
      const DayYield& y = curve.day(static_cast<std::uint16_t>(d));
      milk += y.MILK;
      bfat += y.BFAT;
      prot += y.PROT;
      lact += y.LACT;
    }
    const Dec days(n);
    w.milk += asChar(weeklyMilkCode(milk.divide(days, 1)));
    w.bfat += asChar(weeklyComponentCode(bfat.divide(days, 1)));
    w.prot += asChar(weeklyComponentCode(prot.divide(days, 1)));
    w.lact += asChar(weeklyComponentCode(lact.divide(days, 1)));
    s += 7;
  }
  w.milk += '\0';
  w.bfat += '\0';
  w.prot += '\0';
  w.lact += '\0';
  return w;
}

TestDays testDayStrings(FileManager& tests, std::uint32_t animal, Date calfDate, bool includeSccUpperLimit) {
  TestDays t;
  t.bfatSum = t.protSum = t.lactSum = t.ureaSum = t.citricSum = Dec::fromRaw(0, 2);
  auto& rec = *static_cast<db::ADPRD04A::Record*>(tests.buffer());
  rec.MEASDATE = 0;
  for ([[maybe_unused]] FileManager& row : range(tests, db::ADPRD04A::ANIMNUMBCALFMEASDATEK, animal, calfDate)) {
    const std::int64_t dim = static_cast<std::int64_t>(rec.MEASDATE) - calfDate;
    if (dim < 0 || dim > kMaxDaysInMilk) break;
    if (t.tests == kMaxTestDays) break;
    ++t.tests;
    t.days += asChar(daysInMilkCode(static_cast<int>(dim)));
    auto component = [](const Dec& v, int code, std::string& s, int& count, Dec& sum) {
      s += asChar(code);
      if (code != 0) {
        ++count;
        sum += v;
      }
    };
    component(rec.BFATPERC.value(), percentCode(rec.BFATPERC.value()), t.bfat, t.bfatCount, t.bfatSum);
    component(rec.PROTPERC.value(), percentCode(rec.PROTPERC.value()), t.prot, t.protCount, t.protSum);
    component(rec.LACTPERC.value(), percentCode(rec.LACTPERC.value()), t.lact, t.lactCount, t.lactSum);
    component(rec.UREA.value(), ureaCode(rec.UREA.value()), t.urea, t.ureaCount, t.ureaSum);
    const int scc = somaticCellCode(rec.SOMCELL, includeSccUpperLimit);
    t.somcell += asChar(scc);
    if (scc != 0) {
      ++t.somcellCount;
      t.somcellSum += rec.SOMCELL;
    }
    if (rec.CITRIC.value() > Dec(0)) {
      ++t.citricCount;
      t.citricSum += rec.CITRIC.value();
    }
  }
  if (t.tests > 0) {
    for (std::string* s : {&t.bfat, &t.prot, &t.lact, &t.urea, &t.somcell, &t.days}) *s += '\0';
  }
  return t;
}

}  // namespace synopsis

namespace {

int memoIndex(const TableDef& def, const char* name) {
  for (int m = 0; m < def.memoCount; ++m)
    if (std::strcmp(def.memos[m].name, name) == 0) return m;
  return -1;
}

void setMemo(FileManager& fm, const char* name, const std::string& value) {
  fm.setMemo(memoIndex(fm.base(), name), value);
}

}  // namespace

void BuildGraphSynopsis(Context& ctx, std::uint32_t animal, Date calfDate, std::string_view /*text*/) {
  // The lactation record is the caller's buffer: read and changed in place.
  auto& lact = ctx.access<db::ADPRD02A>();
  const bool opened = lact.open() == Level::Benign;
  const std::uint16_t lastDay = lact.rec.LACTLENGTH;

  std::uint16_t first = 0;
  if (lastDay > 0) {
    Use<db::ADPRD03A> yields(ctx);
    DayYieldCurve curve;
    first = BuildDayYieldCurve(ctx, *yields, animal, calfDate, lastDay, curve);
    if (first != 0) {
      const synopsis::Weekly w = synopsis::weeklyStrings(curve);
      setMemo(lact, "WKLYIELDS", w.milk);
      setMemo(lact, "WKLBFAT", w.bfat);
      setMemo(lact, "WKLPROT", w.prot);
      setMemo(lact, "WKLLACT", w.lact);
    }
  }

  Use<db::ADTDRS99> tests(ctx);
  const synopsis::TestDays t = synopsis::testDayStrings(*tests, animal, calfDate, true);
  if (t.tests > 0) {
    setMemo(lact, "CTDBFATPERC", t.bfat);
    setMemo(lact, "CTDPROTPERC", t.prot);
    setMemo(lact, "CTDLACTPERC", t.lact);
    setMemo(lact, "CTDUREA", t.urea);
    setMemo(lact, "CTDCITRIC", std::string());
    setMemo(lact, "CTDSOMCELL", t.somcell);
    setMemo(lact, "CTDDAYS", t.days);
    if (first == 0) {
      // No recorded day: the lactation's test-day averages come from here.
      if (t.bfatCount > 0) lact.rec.BFATPERC.set(t.bfatSum.divide(Dec(t.bfatCount), 2));
      if (t.protCount > 0) lact.rec.PROTPERC.set(t.protSum.divide(Dec(t.protCount), 2));
      if (t.lactCount > 0) lact.rec.LACTPERC.set(t.lactSum.divide(Dec(t.lactCount), 2));
      if (t.somcellCount > 0) {
        const Dec avg = Dec(t.somcellSum).divide(Dec(t.somcellCount), 0);
        lact.rec.AVGSOMCELL = static_cast<std::uint16_t>(std::min<std::int64_t>(avg.truncated(), 65535));
      }
      if (t.ureaCount > 0) lact.rec.AVGUREA.set(t.ureaSum.divide(Dec(t.ureaCount), 2));
      if (t.citricCount > 0) lact.rec.AVGCITRIC.set(t.citricSum.divide(Dec(t.citricCount), 2));
    }
  }
  if (opened) lact.close();
}

void BuildProductionSynopsis(Context& ctx, std::uint32_t animal, Date calfDate, std::uint16_t days,
                             std::string& weekMilk, std::string& weekBFat, std::string& weekProt, std::string& weekLact,
                             std::string& testBFatPerc, std::string& testProtPerc, std::string& testLactPerc,
                             std::string& testUrea, std::string& testSomCell, std::string& testDays) {
  for (std::string* s : {&weekMilk, &weekBFat, &weekProt, &weekLact, &testBFatPerc, &testProtPerc, &testLactPerc,
                         &testUrea, &testSomCell, &testDays})
    s->clear();
  if (days > 0) {
    Use<db::ADMILK99> yields(ctx);
    DayYieldCurve curve;
    if (BuildDayYieldCurve(ctx, *yields, animal, calfDate, days, curve) != 0) {
      synopsis::Weekly w = synopsis::weeklyStrings(curve);
      weekMilk = std::move(w.milk);
      weekBFat = std::move(w.bfat);
      weekProt = std::move(w.prot);
      weekLact = std::move(w.lact);
    }
  }
  Use<db::ADTDRS99> tests(ctx);
  synopsis::TestDays t = synopsis::testDayStrings(*tests, animal, calfDate, false);
  if (t.tests > 0) {
    testBFatPerc = std::move(t.bfat);
    testProtPerc = std::move(t.prot);
    testLactPerc = std::move(t.lact);
    testUrea = std::move(t.urea);
    testSomCell = std::move(t.somcell);
    testDays = std::move(t.days);
  }
}

void CALC24HOURBUTTERFAT(std::uint16_t interval, const Dec& rawBFatPerc, const Dec& protPerc, const Dec& milk,
                         Dec& result) {
  result = Dec::fromRaw(0, 2);
  const Dec t1 = (Dec::fromRaw(60210, 5) * rawBFatPerc * Dec(100)).round(4);
  const Dec t2 = (Dec::fromRaw(34690, 5) * protPerc * Dec(100)).round(4);
  const Dec t3 = (Dec::fromRaw(5520, 5) * Dec(interval)).round(4);
  const Dec t4 = (Dec::fromRaw(10950, 5) * milk * Dec(10)).round(4);
  result = (Dec::fromRaw(286754, 4) + t1 + t2 + t3 - t4).divide(Dec(100), 2);
}

}  // namespace kvr::common
