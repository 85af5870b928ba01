#include "animals/production/lactationrules.h"

#include <string>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "tables/ADPCLO99.h"
#include "tables/ADPRD04A.h"
#include "tables/ADTDRS99.h"

namespace kvr::animals::production {

namespace {

using kvr::db::ADPRD01A;

// An average of `count` values summed in `sum`, two decimals; zero for none.
kvr::Dec average(const kvr::Dec& sum, int count) {
  return count == 0 ? kvr::Dec() : sum.divide(kvr::Dec(count), 2);
}

// A percentage added to its sum, and counted, when it is above zero.
void addPercentage(kvr::Dec& sum, int& count, const kvr::Decimal<3, 2>& percentage) {
  if (percentage.raw <= 0) return;
  sum += percentage.value();
  ++count;
}

bool within(kvr::Date date, kvr::Date from, kvr::Date to) {
  return date != 0 && from <= date && date <= to;
}

}  // namespace

std::uint16_t lactationYear(kvr::Date dryDate) {
  const int year = kvr::yearOf(dryDate);
  return static_cast<std::uint16_t>(kvr::monthOf(dryDate) >= 9 ? year + 1 : year);
}

bool fillPercentage(kvr::Decimal<3, 2>& percentage, std::uint16_t part, std::uint16_t whole) {
  if (!percentage.isZero() || part == 0 || whole == 0) return false;
  return percentage.set((kvr::Dec(part) * kvr::Dec(100)).divide(kvr::Dec(whole), 2));
}

void testDayAverages(kvr::Context& ctx, ADPRD01A::Record& lactation) {
  kvr::common::Use<kvr::db::ADTDRS99> tests(ctx);
  tests->clearBuffer();
  tests.rec().ANIMNUMB = lactation.ANIMNUMB;
  tests.rec().CALFDATE = lactation.CALFDATE;
  tests->setRange(kvr::db::ADTDRS99::ANIMNUMBCALFMEASDATEK, 2);
  std::uint64_t cells = 0;
  int cellCount = 0, ureaCount = 0, citricCount = 0;
  kvr::Dec urea, citric;
  while (tests->next() == kvr::Level::Benign) {
    const auto& t = tests.rec();
    if (t.SOMCELL != 0) {
      cells += t.SOMCELL;
      ++cellCount;
    }
    if (t.UREA.raw > 0) {
      urea += t.UREA.value();
      ++ureaCount;
    }
    if (!t.CITRIC.isZero()) {
      citric += t.CITRIC.value();
      ++citricCount;
    }
  }
  if (cellCount) lactation.AVGSOMCELL = static_cast<std::uint16_t>(cells / cellCount);
  if (ureaCount) lactation.AVGUREA.set(average(urea, ureaCount));
  if (citricCount) lactation.AVGCITRIC.set(average(citric, citricCount));
}

bool overlapsAnotherLactation(kvr::Context& ctx, const ADPRD01A::Record& lactation) {
  kvr::common::Use<kvr::db::ADPCLO99> others(ctx);
  others->clearBuffer();
  others.rec().ANIMNUMB = lactation.ANIMNUMB;
  others->setRange(kvr::db::ADPCLO99::ANIMNUMBCALFDATEK, 1);
  while (others->next() == kvr::Level::Benign) {
    const auto& o = others.rec();
    if (o.CALFDATE == lactation.CALFDATE) continue;
    if (within(lactation.CALFDATE, o.CALFDATE, o.DRYDATE) || within(lactation.DRYDATE, o.CALFDATE, o.DRYDATE) ||
        within(o.CALFDATE, lactation.CALFDATE, lactation.DRYDATE)) {
      kvr::messageBox("Warning",
                      std::string(kLactationOverlaps) + "Calf Date:    " + kvr::common::dateText(o.CALFDATE) +
                          "\rDry-off Date: " + kvr::common::dateText(o.DRYDATE),
                      kvr::Icon::Exclamation);
      return true;
    }
  }
  return false;
}

bool insertOfficialLactation(kvr::Context& ctx, bool keepTestDays) {
  auto& lactations = ctx.access<ADPRD01A>();
  kvr::common::Use<kvr::db::ADPRD04A> testDays(ctx);
  auto& tests = *testDays;
  kvr::common::WriteTransaction tx(ctx, kLactationForm, "ADPRD01A,ADPRD04A");
  if (!tx.begin(1, "The official lactation was not saved.")) return false;
  if (lactations.insert() != kvr::Level::Benign) return false;  // rolled back: the test days stay
  if (!keepTestDays) {
    for (;;) {
      tests.clearBuffer();
      tests.rec.ANIMNUMB = lactations.rec.ANIMNUMB;
      tests.rec.CALFDATE = lactations.rec.CALFDATE;
      tests.setRange(kvr::db::ADPRD04A::ANIMNUMBCALFMEASDATEK, 2);
      if (tests.next() != kvr::Level::Benign) {
        if (tests.errorCode() == kvr::errc::RecordNotAvailable) break;
        kvr::common::fatalTableError(ctx, kLactationForm, 2, tests, kTestDaysNotDeleted);
      }
      if (tests.tryDeleteRecord() != kvr::Level::Benign)
        kvr::common::fatalTableError(ctx, kLactationForm, 2, tests, kTestDaysNotDeleted);
    }
  }
  tx.commit(3);
  return true;
}

std::optional<LifeTimeTotals> lifeTimeTotals(kvr::Context& ctx, std::uint32_t animal) {
  kvr::common::Use<kvr::db::ADPCLO99> rows(ctx);
  if (!rows.opened()) return std::nullopt;
  rows->clearBuffer();
  rows.rec().ANIMNUMB = animal;
  rows.rec().LACTNUMB = 0xFFFF;  // the latest first
  rows->setRange(kvr::db::ADPCLO99::ANIMNUMBLACTNUMBDK, 1);
  LifeTimeTotals t;
  kvr::Dec sums[6];
  int counts[6] = {};
  for (;;) {
    if (rows->next() != kvr::Level::Benign) {
      if (rows->errorCode() == kvr::errc::RecordNotAvailable) break;
      return std::nullopt;
    }
    const auto& r = rows.rec();
    if (r.CMPPRED != 1) continue;
    t.totMilk += r.TOTMILK;
    t.milk305 += r.MILK305D;
    t.totBFat += r.TOTBFAT;
    t.bfat305 += r.BFAT305D;
    t.totProt += r.TOTPROT;
    t.prot305 += r.PROT305D;
    t.totLact += r.TOTLACT;
    t.lact305 += r.LACT305D;
    addPercentage(sums[0], counts[0], r.BFATPERC);
    addPercentage(sums[1], counts[1], r.BFATP305D);
    addPercentage(sums[2], counts[2], r.PROTPERC);
    addPercentage(sums[3], counts[3], r.PROTP305D);
    addPercentage(sums[4], counts[4], r.LACTPERC);
    addPercentage(sums[5], counts[5], r.LACTP305D);
  }
  kvr::Dec* averages[6] = {&t.bfatPerc, &t.bfat305Perc, &t.protPerc, &t.prot305Perc, &t.lactPerc, &t.lact305Perc};
  for (int i = 0; i < 6; ++i) *averages[i] = average(sums[i], counts[i]);
  return t;
}

}  // namespace kvr::animals::production
