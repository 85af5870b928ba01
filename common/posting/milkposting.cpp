#include "common/posting/milkposting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "common/errorhandler.h"
#include "common/posting/dayyield.h"
#include "common/posting/postingwindow.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "kvr01.h"
#include "table/connection.h"
#include "table/range.h"
#include "tables/ADATA01A.h"
#include "tables/ADGRW01A.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADTDRS99.h"
#include "tables/HDATA01B.h"

namespace kvr::common {

namespace {

constexpr const char* kWindowProcedure = "PstDailyMilkings";
constexpr const char* kBackgroundProcedure = "PstDailyMilkingsBackgound";
constexpr const char* kPostingTables = "ADATA01A,ADPRD02A,ADPRD03A";

std::uint16_t toUShort(std::int64_t v) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(v, 0, 65535));
}

// Whole units, halves away from zero.
std::int64_t whole(const Dec& v) {
  return v.round(0).truncated();
}

// (g / 100) ^ 2.75 rounded to 4 decimals, exactly: the nearest k with
// k / 10^4 to the fourth root of g^11 / 10^22, that is of g^11 / 10^6 in
// units of 10^-4.
Dec power275(int g) {
  using i128 = __int128;
  i128 y = 1;
  for (int i = 0; i < 11; ++i) y *= g;
  // k rounds the root: (k - 1/2)^4 <= y / 10^6 < (k + 1/2)^4, i.e.
  // (2k - 1)^4 * 10^6 <= 16 y.
  auto atOrBelow = [&](std::int64_t k) {
    const i128 h = 2 * static_cast<i128>(k) - 1;
    return h * h * h * h * 1000000 <= 16 * y;
  };
  std::int64_t k = std::llround(std::pow(static_cast<double>(g) / 100.0, 2.75) * 10000.0);
  while (k > 0 && !atOrBelow(k)) --k;
  while (atOrBelow(k + 1)) ++k;
  return Dec::fromRaw(k, 4);
}

struct DateTotal {
  Dec milk = Dec::fromRaw(0, 1);
  std::uint8_t variance = 0;
};

// Counters and sums of one run.
struct Sums {
  std::uint32_t temperatureCount = 0, speedCount = 0, peakFlowCount = 0, conductiveCount = 0, durationCount = 0;
  Dec temperature, speed, peakFlow, conductive;
  std::uint64_t seconds = 0;
  int bfatCount = 0, protCount = 0, lactCount = 0, ureaCount = 0, citricCount = 0, somcellCount = 0;
  Dec bfat, prot, lact, urea, citric;
  std::uint64_t somcell = 0;
};

// The seconds of a milking duration "mmss"; 0 when the four characters do
// not read as a number.
std::uint32_t durationSeconds(const String<4>& duration) {
  const std::string_view d = duration.raw();
  for (char c : d)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  return static_cast<std::uint32_t>((d[0] - '0') * 10 + (d[1] - '0')) * 60 + (d[2] - '0') * 10 + (d[3] - '0');
}

// "mmss" of an average of seconds; a duration of 100 minutes or more is
// stored as the longest the four characters hold, "9959".
std::string durationText(std::uint64_t seconds) {
  if (seconds >= 100 * 60) return "9959";
  const auto two = [](std::uint64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  return two(seconds / 60) + two(seconds % 60);
}

// Opens a table for the length of the posting, leaving its buffer to the
// caller afterwards.
class Opened {
 public:
  explicit Opened(FileManager& fm) : fm_(fm), ok_(fm.open() == Level::Benign) {}
  ~Opened() {
    if (ok_) fm_.close();
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

 private:
  FileManager& fm_;
  bool ok_;
};

// Shows a progress when there is one.
struct Progress {
  PostingProgress* p;
  void stage(std::string_view text) const {
    if (p) p->stage(text);
  }
  void range(int n) const {
    if (p) p->setRange(n);
  }
  void step() const {
    if (p) p->step();
  }
  void steps(int n) const {
    if (p)
      for (int i = 0; i < n; ++i) p->step();
  }
};

}  // namespace

std::uint16_t Calc305DayYield(std::uint16_t total, std::uint16_t days, const Dec& peak, const Dec& average) {
  const int g = 305 - static_cast<int>(days);
  if (g <= 0) return total;
  Dec factor = Dec(g).divide(Dec(100), 4);
  if (g > 100) factor = power275(g);
  // The fall from the peak to the average carried over the remaining days;
  // without a peak (every day 0 kg) there is no fall.
  const Dec drop = (peak - average).round(2);
  const Dec dropPercent = peak > Dec(0) ? (drop * Dec(100)).divide(peak, 2) : Dec::fromRaw(0, 2);
  const Dec adjustment = (average * dropPercent).divide(Dec(100), 2);
  const Dec projected = (average - adjustment).round(2);
  const std::int64_t h = whole(Dec(g) * projected) + total;
  const std::int64_t result = h - whole(Dec(h) * factor / Dec(100));
  return toUShort(result);
}

Dec CalcEfficiencyRatio(Context& ctx, std::uint32_t animal, std::uint16_t fatCorrectedMilk, Date calfDate,
                        Date dryDate) {
  Use<db::ADGRW01A> weighings(ctx);
  weighings->rec.MEASDATE = dryDate != 0 ? dryDate : std::numeric_limits<Date>::max();
  std::uint64_t sum = 0, count = 0;
  for (const auto& rec : range(*weighings, db::ADGRW01A::ANIMNUMBMEASDATEDK, animal)) {
    if (rec.MEASDATE < calfDate) break;
    if (rec.WEIGHT == 0) continue;
    sum += rec.WEIGHT;
    ++count;
  }
  if (count == 0 || sum == 0) return Dec(0);
  return Dec(fatCorrectedMilk) * Dec(count) / Dec(sum);
}

bool postDailyMilkings(Context& ctx, const char* procedure, PostingProgress* progressSink, std::uint32_t animal,
                       std::uint8_t silent, std::optional<std::uint16_t> days,
                       std::optional<std::uint8_t> callerTransaction) {
  using db::ADATA01A;
  using db::ADPRD02A;
  using db::ADPRD03A;
  using db::HDATA01B;
  if (animal == 0) return true;
  const Progress progress{progressSink};

  auto& master = ctx.access<ADATA01A>();
  auto& lact = ctx.access<ADPRD02A>();
  auto& herd = ctx.access<HDATA01B>();
  Opened masterOpen(master), lactOpen(lact), herdOpen(herd);
  // Every table is opened before the transaction begins.
  Use<ADPRD03A> yields(ctx);
  Use<db::ADTDRS99> tests(ctx);
  Use<db::ADGRW01A> weighings(ctx);

  auto missingMaster = [&] {
    ctx.errors().messageBox("Warning...", "Unable to read Master Animal record\n" + rtrim(master.errorText()),
                            Icon::Exclamation);
    return false;
  };
  master.rec.ANIMNUMB = animal;
  if (master.tryFetch(ADATA01A::ANIMNUMBK) != Level::Benign) return missingMaster();
  std::string ident(master.rec.IDENNUMB.view());

  // The posting's own transaction, unless the caller holds one.
  const bool callerHolds = (callerTransaction && *callerTransaction != 0) || ctx.inTransaction();
  WriteTransaction own(ctx, procedure, kPostingTables);
  if (!callerHolds) {
    if (!own.begin(5, "The daily milkings of " + cp1252ToUtf8(ident) + " were not posted.")) return false;
    // Read again inside the transaction, as it stands now.
    if (master.tryFetch(ADATA01A::ANIMNUMBK) != Level::Benign) {
      own.rollback();
      return missingMaster();
    }
    ident = std::string(master.rec.IDENNUMB.view());
  }

  const Date calfDate = master.rec.LASTCALFDATE;
  const std::string commitFailed = "Unable to Commit Relevant Table(s) (" + ident + ")";
  if (calfDate == 0) {  // never calved: no lactation to post
    own.commit(35, commitFailed);
    return true;
  }

  // The lactation record, added when missing.
  lact.rec.ANIMNUMB = animal;
  lact.rec.CALFDATE = calfDate;
  if (lact.tryFetch(ADPRD02A::ANIMNUMBCALFDATEK) != Level::Benign) {
    lact.primeRecord();
    lact.rec.ANIMNUMB = animal;
    lact.rec.CALFDATE = calfDate;
    lact.rec.LACTNUMB = master.rec.LACTNUMB;
    lact.rec.ANIMAGE = CALCANIMALSAGE(1, master.rec.BRTDATE, calfDate);
    if (lact.tryInsert() != Level::Benign)
      fatalTableError(ctx, procedure, 1, lact, "Unable to Add Completed Lactation record for: " + ident);
  }

  herd.rec.HRDNUMB = master.rec.HRDNUMB;
  herd.rec.BRDCODE = master.rec.BRDCODE;
  mustFetch(herd, HDATA01B::HRDNUMBBRDCODEK, procedure, 2, "Unable to read Herd/Breed Parameters record");

  // The window, and the busy cursor for the length of the steps.
  struct Shown {
    PostingProgress* p;
    BusyCursor cursor;
    ~Shown() {
      if (p) p->close();
    }
  } shown{progressSink, {}};
  if (progressSink) progressSink->open("Post Daily Milkings for: " + cp1252ToUtf8(ident));

  auto finish = [&] {
    own.commit(35, commitFailed);
    return true;
  };

  // The last day N of the lactation.
  std::uint16_t lastDay = 0;
  if (days) {
    lastDay = *days;
  } else {
    yields->rec.MEASDATE = std::numeric_limits<Date>::max();
    yields->rec.MILKING = std::numeric_limits<std::uint16_t>::max();
    const auto* y = range(*yields, ADPRD03A::ANIMNUMBMEASDATEMILKINGDDK, animal).first();
    if (!y || y->CALFDATE != calfDate || y->MEASDATE < calfDate) return finish();
    lastDay = toUShort(static_cast<std::int64_t>(y->MEASDATE) - calfDate);
  }

  progress.stage("Construct a Queue for each day of the Lactation...");
  DayYieldCurve curve;
  curve.build(calfDate, lastDay);
  progress.steps(lastDay + 1);
  std::map<Date, DateTotal> totals;
  Sums sums;
  sums.temperature = sums.peakFlow = sums.conductive = Dec::fromRaw(0, 1);
  sums.speed = Dec::fromRaw(0, 2);
  sums.bfat = sums.prot = sums.lact = sums.urea = sums.citric = Dec::fromRaw(0, 2);

  progress.stage("Prime the Queue's with the Recorded Yields...");
  addRecordedYields(*yields, animal, calfDate, curve, [&](const ADPRD03A::Record& r, bool inCurve) {
    progress.step();
    if (!inCurve) return;  // a yield outside the days of the curve is passed over
    totals[r.MEASDATE].milk += r.MILKYIELD.value();
    if (!r.TEMPERATURE.isZero()) {
      ++sums.temperatureCount;
      sums.temperature += r.TEMPERATURE.value();
    }
    if (r.MILKSPEED.raw > 0) {
      ++sums.speedCount;
      sums.speed += r.MILKSPEED.value();
    }
    if (r.PEAKFLOW.raw > 0) {
      ++sums.peakFlowCount;
      sums.peakFlow += r.PEAKFLOW.value();
    }
    if (r.CONDUCTIVE.raw > 0) {
      ++sums.conductiveCount;
      sums.conductive += r.CONDUCTIVE.value();
    }
    if (const std::uint32_t s = durationSeconds(r.DURATION); s > 0) {
      ++sums.durationCount;
      sums.seconds += s;
    }
  });

  progress.stage("Sum the Test-Day Results...");
  {
    tests->rec.MEASDATE = 0;
    for (const auto& t : range(*tests, db::ADTDRS99::ANIMNUMBCALFMEASDATEK, animal, calfDate)) {
      progress.step();
      auto add = [](const Dec& v, int& count, Dec& sum) {
        if (v > Dec(0)) {
          ++count;
          sum += v;
        }
      };
      add(t.BFATPERC.value(), sums.bfatCount, sums.bfat);
      add(t.PROTPERC.value(), sums.protCount, sums.prot);
      add(t.LACTPERC.value(), sums.lactCount, sums.lact);
      add(t.UREA.value(), sums.ureaCount, sums.urea);
      add(t.CITRIC.value(), sums.citricCount, sums.citric);
      if (t.SOMCELL > 0) {
        ++sums.somcellCount;
        sums.somcell += t.SOMCELL;
      }
    }
  }

  // Fewer than two measuring dates: the lactation keeps its figures.
  if (curve.first() == 0 || totals.size() < 2) return finish();

  progress.stage("Calculate Production Yields for every day...");
  curve.drawLines();
  progress.stage("Calculate the Butterfat, Protein and Lactose for each day...");
  curve.applyComponents(readTestDays(*tests, animal, calfDate));
  progress.steps(lastDay + 1);

  progress.stage("Sum the Lactation Yields, Butterfat and Protein Kilograms...");
  auto& l = lact.rec;
  l.PEAKYIELD.clear();
  l.PEAKDIM = 0;
  l.EST300DAY = 0;
  l.AVGYIELD.clear();
  Dec milk = Dec::fromRaw(0, 2), bfat = milk, prot = milk, lactose = milk, milk305 = milk;
  for (std::uint16_t d = 1; d <= lastDay; ++d) {
    const DayYield& y = curve.day(d);
    milk += y.MILK;
    bfat += y.BFAT;
    prot += y.PROT;
    lactose += y.LACT;
    if (d <= 305) milk305 += y.MILK;
    if (y.MILK > l.PEAKYIELD.value()) {
      l.PEAKYIELD.set(y.MILK);
      l.PEAKDIM = d;
    }
    progress.step();
  }
  l.TOTMILK = toUShort(whole(milk));
  l.TOTBFAT = toUShort(whole(bfat));
  l.TOTPROT = toUShort(whole(prot));
  l.TOTLACT = toUShort(whole(lactose));
  l.LACTLENGTH = lastDay;
  l.AVGYIELD.set(Dec(l.TOTMILK).divide(Dec(lastDay), 1));
  l.EST300DAY = lastDay >= 305 ? toUShort(whole(milk305))
                               : Calc305DayYield(l.TOTMILK, lastDay, l.PEAKYIELD.value(), l.AVGYIELD.value());

  if (sums.temperatureCount > 0) l.AVGTEMPERATURE.set(sums.temperature.divide(Dec(sums.temperatureCount), 1));
  if (sums.speedCount > 0) l.AVGMILKSPEED.set(sums.speed.divide(Dec(sums.speedCount), 2));
  if (sums.peakFlowCount > 0) l.AVGPEAKFLOW.set(sums.peakFlow.divide(Dec(sums.peakFlowCount), 1));
  if (sums.conductiveCount > 0) l.AVGCONDUCTIVE.set(sums.conductive.divide(Dec(sums.conductiveCount), 1));
  if (sums.durationCount > 0) {
    const std::int64_t s = whole(Dec(sums.seconds).divide(Dec(sums.durationCount), 0));
    l.AVGDURATION = durationText(static_cast<std::uint64_t>(s));
  }

  // The test days replace the component totals of the day list.
  auto componentTotal = [&](const Dec& percent) { return toUShort((Dec(l.TOTMILK) * percent / Dec(100)).truncated()); };
  if (sums.bfatCount > 0) {
    l.BFATPERC.set(sums.bfat.divide(Dec(sums.bfatCount), 2));
    l.TOTBFAT = componentTotal(l.BFATPERC.value());
  }
  if (sums.protCount > 0) {
    l.PROTPERC.set(sums.prot.divide(Dec(sums.protCount), 2));
    l.TOTPROT = componentTotal(l.PROTPERC.value());
  }
  if (sums.lactCount > 0) {
    l.LACTPERC.set(sums.lact.divide(Dec(sums.lactCount), 2));
    l.TOTLACT = componentTotal(l.LACTPERC.value());
  }
  if (sums.somcellCount > 0) {
    l.AVGSOMCELL = toUShort(whole(Dec(sums.somcell).divide(Dec(sums.somcellCount), 0)));
    l.SOMCELLWARN = l.AVGSOMCELL >= herd.rec.MAXSCC ? 1 : 0;
  } else {
    l.SOMCELLWARN = 0;
  }
  if (sums.ureaCount > 0) l.AVGUREA.set(sums.urea.divide(Dec(sums.ureaCount), 2));
  if (sums.citricCount > 0) l.AVGCITRIC.set(sums.citric.divide(Dec(sums.citricCount), 2));

  // 4 % fat-corrected milk of the 305-day yield and the efficiency ratio.
  if (l.EST300DAY != 0 && !l.BFATPERC.isZero()) {
    const Dec est(l.EST300DAY);
    const Dec fcm = est * Dec::fromRaw(4, 1) + l.BFATPERC.value() * est * Dec(15) / Dec(100);
    l.FCM = toUShort(whole(fcm));
    l.EFFRATIO.set(CalcEfficiencyRatio(ctx, animal, l.FCM, l.CALFDATE, l.DRYDATE).round(1));
  }

  l.USERNAME = db::runSettings().currentLogin;
  l.USERDATE = today();
  l.USERTIME = clockNow();
  if (lact.tryUpdate() != Level::Benign)
    fatalTableError(ctx, procedure, 28, lact, "Unable to Update Completed Lactation record (" + ident + ")");

  // Variances between measuring dates; every daily yield of the dates posted.
  progress.stage("Check for Production Variances...");
  progress.range(static_cast<int>(totals.size()));
  Date lastDate = 0;
  Dec lastTotal;
  bool first = true;
  for (auto& [date, total] : totals) {
    if (!first && total.milk != lastTotal) {
      const Dec limit = (lastTotal * Dec(herd.rec.MAXMILKVAR)).divide(Dec(100), 1);
      if ((lastTotal - total.milk).abs() > limit) total.variance = total.milk > lastTotal ? 2 : 1;
    }
    yields->rec.MILKING = 0;
    for (auto& y : range(*yields, ADPRD03A::ANIMNUMBMEASDATEMILKINGK, animal, date)) {
      if (y.CALFDATE != calfDate) continue;
      y.POSTED = 1;
      y.VARIANCE = total.variance;
      if (yields->tryUpdate() != Level::Benign)
        fatalTableError(ctx, procedure, 30, *yields, "Unable to Update Daily Milk Yield record (" + ident + ")");
    }
    first = false;
    lastDate = date;
    lastTotal = total.milk;
    progress.step();
  }
  finish();

  // Questions and warnings, once the posting is written.
  if (silent == 0) {
    if (master.rec.HPSTATUS == 0) {
      const std::uint16_t limit = master.rec.LACTNUMB == 1 ? herd.rec.HIGHPROD1ST : herd.rec.HIGHPROD;
      if (l.EST300DAY >= limit) {
        const int answer =
            ctx.errors().messageBox("Warning",
                                    "  The Estimated 305 Day Yield (" + std::to_string(l.EST300DAY) +
                                        ") is\nabove the High Producer threshold (" + std::to_string(limit) +
                                        ")\n\nMark her as a High Producing Animal",
                                    Icon::Question, {std::string(button::Yes), std::string(button::No)}, 2);
        if (answer == 1) {
          master.rec.HPSTATUS = 1;
          if (master.tryUpdate() != Level::Benign)
            fatalTableError(ctx, procedure, master.rec.LACTNUMB == 1 ? 31 : 32, master,
                            "Unable to Update Master Animal record (" + ident + ")");
        }
      }
    }
    const std::uint16_t dryLimit = master.rec.HPSTATUS != 0 ? herd.rec.MINDRYUPHP : herd.rec.MINDRYUP;
    if (lastTotal <= Dec(dryLimit)) {
      ctx.errors().messageBox("Warning",
                              "The Daily Yield for the last measurement\nis below the minimum Dry-off quantity...",
                              Icon::Exclamation);
    } else if (master.rec.PROJDRYDATE != 0 && lastDate >= master.rec.PROJDRYDATE - 7) {
      ctx.errors().messageBox("Warning",
                              "The Last Measurement Date is past, or\nwithin 7 Days of the Projected Dry Date...",
                              Icon::Exclamation);
    }
  }
  return true;
}

bool PstDailyMilkings(Context& ctx, std::uint32_t animal, std::uint8_t silent, std::optional<std::uint16_t> days,
                      std::optional<std::uint8_t> callerTransaction) {
  std::unique_ptr<PostingProgress> window = makePostingWindow(kWindowProcedure);
  return postDailyMilkings(ctx, kWindowProcedure, window.get(), animal, silent, days, callerTransaction);
}

bool PstDailyMilkingsBackgound(Context& ctx, std::uint32_t animal, std::uint8_t silent,
                               std::optional<std::uint16_t> days, std::optional<std::uint8_t> callerTransaction) {
  return postDailyMilkings(ctx, kBackgroundProcedure, nullptr, animal, silent, days, callerTransaction);
}

}  // namespace kvr::common
