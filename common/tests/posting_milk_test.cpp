// The daily milk posting: a whole posting on a small lactation, the 305-day
// estimate, the variance flags, the questions and warnings, the transaction,
// and the cases that end without figures.

#include <QApplication>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/posting/milkposting.h"
#include "fixture.h"
#include "table/connection.h"
#include "tables/ADGRW01A.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"
#include "tables/GDERRLOG.h"

using kvr::Dec;
using kvr::Level;
namespace db = kvr::db;

namespace {

Dec dec(const char* text) {
  return *Dec::parse(text);
}

const kvr::Date kCalved = kvr::dateFromYmd(2024, 1, 1);

class MilkPosting : public kvr::common::testing::CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("01");
    herd(1);
  }

  struct Herd {
    std::uint16_t highProd = 4000, highProd1st = 3500, maxVar = 10, maxScc = 200, minDry = 10, minDryHp = 15;
  };
  void herdParameters(const Herd& h) {
    herdBreed(1, 1, "01", [&](db::HDATA01B::Record& r) {
      r.HIGHPROD = h.highProd;
      r.HIGHPROD1ST = h.highProd1st;
      r.MAXMILKVAR = h.maxVar;
      r.MAXSCC = h.maxScc;
      r.MINDRYUP = h.minDry;
      r.MINDRYUPHP = h.minDryHp;
    });
  }

  void cow(std::uint32_t number, std::uint16_t lactation = 2, std::uint8_t highProducer = 0, int projectedDry = 14) {
    animal(number, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "01";
      r.LACTNUMB = lactation;
      r.LASTCALFDATE = kCalved;
      r.BRTDATE = day(2020, 3, 15);
      r.HPSTATUS = highProducer;
      r.PROJDRYDATE = projectedDry != 0 ? kCalved + projectedDry : 0;
    });
  }

  struct Milking {
    int day;
    int milking;
    const char* milk;
    const char* duration = "    ";
    const char* temperature = "0";
    const char* speed = "0";
    const char* peakFlow = "0";
    const char* conductive = "0";
  };
  void yield(std::uint32_t animal, kvr::Date calf, const Milking& m) {
    put<db::ADPRD03A>([&](db::ADPRD03A::Record& r) {
      r.ANIMNUMB = animal;
      r.CALFDATE = calf;
      r.MEASDATE = calf + m.day;
      r.MEASTIME = m.milking == 1 ? kvr::timeFromHms(6, 0) : kvr::timeFromHms(16, 0);
      r.MILKING = static_cast<std::uint16_t>(m.milking);
      r.MILKYIELD.set(dec(m.milk));
      r.DURATION = m.duration;
      r.TEMPERATURE.set(dec(m.temperature));
      r.MILKSPEED.set(dec(m.speed));
      r.PEAKFLOW.set(dec(m.peakFlow));
      r.CONDUCTIVE.set(dec(m.conductive));
    });
  }
  void testDay(std::uint32_t animal, int d, const char* bfat, const char* prot, const char* lact, const char* urea,
               const char* citric, std::uint16_t scc) {
    put<db::ADPRD04A>([&](db::ADPRD04A::Record& r) {
      r.ANIMNUMB = animal;
      r.CALFDATE = kCalved;
      r.MEASDATE = kCalved + d;
      r.OLRESULTS = "O";
      r.BFATPERC.set(dec(bfat));
      r.PROTPERC.set(dec(prot));
      r.LACTPERC.set(dec(lact));
      r.UREA.set(dec(urea));
      r.CITRIC.set(dec(citric));
      r.SOMCELL = scc;
    });
  }
  void weighing(std::uint32_t animal, int d, std::uint16_t kg) {
    put<db::ADGRW01A>([&](db::ADGRW01A::Record& r) {
      r.ANIMNUMB = animal;
      r.MEASDATE = kCalved + d;
      r.WEIGHT = kg;
    });
  }

  // Days 2, 6 and 10 of the lactation, two milkings each (20.0, 24.0 and
  // 22.0 kg a day), two test days, three weighings after the calving.
  void lactation(std::uint32_t a) {
    yield(a, kCalved, {2, 1, "10.0", "0700", "38.0", "2.00", "3.0", "5.0"});
    yield(a, kCalved, {2, 2, "10.0", "0750", "38.5", "2.10", "3.1", "5.1"});
    yield(a, kCalved, {6, 1, "12.0", "0725", "39.0", "2.20", "3.2", "0"});
    yield(a, kCalved, {6, 2, "12.0", "0725", "0", "2.30", "3.3", "0"});
    yield(a, kCalved, {10, 1, "11.0", "0710", "38.5", "0", "3.4", "0"});
    yield(a, kCalved, {10, 2, "11.0", "0740", "38.0", "2.40", "3.5", "0"});
    testDay(a, 5, "4.00", "3.20", "4.80", "12.00", "0.15", 150);
    testDay(a, 9, "3.50", "3.40", "4.70", "14.00", "0.00", 250);
    weighing(a, -10, 590);
    weighing(a, 3, 600);
    weighing(a, 5, 0);
    weighing(a, 8, 620);
  }

  db::ADPRD02A::Record lactationRecord(std::uint32_t a, kvr::Date calf = kCalved, bool* found = nullptr) {
    auto other = kvr::db::newContext("check");
    auto& fm = other->access<db::ADPRD02A>();
    fm.open();
    fm.rec.ANIMNUMB = a;
    fm.rec.CALFDATE = calf;
    const bool ok = fm.tryFetch(db::ADPRD02A::ANIMNUMBCALFDATEK) == Level::Benign;
    if (found) *found = ok;
    db::ADPRD02A::Record r = fm.rec;
    fm.close();
    return r;
  }

  // Creates the tables that the fixture did not write, as a data set has them.
  void createTables() {
    for (kvr::FileManager* fm : {static_cast<kvr::FileManager*>(&ctx->access<db::ADPRD02A>()),
                                 static_cast<kvr::FileManager*>(&ctx->access<db::GDERRLOG>())}) {
      ASSERT_EQ(fm->open(), Level::Benign) << fm->errorText();
      fm->close();
    }
  }

  // Every field of the lactation record as text, the animal number left out.
  std::vector<std::string> lactationTexts(std::uint32_t a) {
    auto other = kvr::db::newContext("check");
    auto& fm = other->access<db::ADPRD02A>();
    fm.open();
    fm.rec.ANIMNUMB = a;
    fm.rec.CALFDATE = kCalved;
    EXPECT_EQ(fm.tryFetch(db::ADPRD02A::ANIMNUMBCALFDATEK), Level::Benign);
    std::vector<std::string> out;
    for (int f = 0; f < fm.def().fieldCount; ++f)
      out.push_back(f == db::ADPRD02A::F_ANIMNUMB ? std::string() : fm.fieldText(f));
    fm.close();
    return out;
  }

  // (POSTED, VARIANCE) of each daily yield of the animal, in key order.
  std::vector<std::pair<int, int>> postedFlags(std::uint32_t a) {
    auto other = kvr::db::newContext("check");
    auto& fm = other->access<db::ADPRD03A>();
    fm.open();
    fm.rec.ANIMNUMB = a;
    fm.rec.CALFDATE = 0;
    fm.setRange(db::ADPRD03A::ANIMNUMBCALFMEASDATETIMEK, 1);
    std::vector<std::pair<int, int>> out;
    while (fm.next() == Level::Benign && fm.rec.ANIMNUMB == a) out.push_back({fm.rec.POSTED, fm.rec.VARIANCE});
    fm.close();
    return out;
  }

  std::uint8_t highProducer(std::uint32_t a) {
    auto other = kvr::db::newContext("check");
    auto& fm = other->access<db::ADATA01A>();
    fm.open();
    fm.rec.ANIMNUMB = a;
    fm.tryFetch(db::ADATA01A::ANIMNUMBK);
    const std::uint8_t hp = fm.rec.HPSTATUS;
    fm.close();
    return hp;
  }
};

TEST_F(MilkPosting, PostsAWholeLactation) {
  herdParameters({});
  cow(1);
  lactation(1);
  yield(1, kCalved - 400, {100, 1, "30.0"});  // the lactation before
  cow(2);
  yield(2, kCalved, {3, 1, "15.0"});

  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1));

  const auto l = lactationRecord(1);
  EXPECT_EQ(l.LACTNUMB, 2);
  EXPECT_EQ(l.ANIMAGE, "3:10");
  EXPECT_EQ(l.LACTLENGTH, 10);
  // Days 1..10: 19, 20 (recorded), 21, 22, 23, 24 (recorded), 23.5, 23, 22.5, 22 (recorded).
  EXPECT_EQ(l.TOTMILK, 220);
  EXPECT_EQ(l.AVGYIELD, dec("22.0"));
  EXPECT_EQ(l.PEAKYIELD, dec("24.0"));
  EXPECT_EQ(l.PEAKDIM, 6);
  // g = 295: factor 2.95 ^ 2.75 = 19.5889; fall 8.33 %, 20.17 kg/day projected;
  // h = 5950 + 220 = 6170; 6170 - 1209.
  EXPECT_EQ(l.EST300DAY, 4961);
  // Test-day averages replace the day-list totals.
  EXPECT_EQ(l.BFATPERC, dec("3.75"));
  EXPECT_EQ(l.PROTPERC, dec("3.30"));
  EXPECT_EQ(l.LACTPERC, dec("4.75"));
  EXPECT_EQ(l.TOTBFAT, 8);   // 220 × 3.75 % = 8.25
  EXPECT_EQ(l.TOTPROT, 7);   // 7.26
  EXPECT_EQ(l.TOTLACT, 10);  // 10.45
  EXPECT_EQ(l.AVGSOMCELL, 200);
  EXPECT_EQ(l.SOMCELLWARN, 1);  // at the herd's limit of 200
  EXPECT_EQ(l.AVGUREA, dec("13.00"));
  EXPECT_EQ(l.AVGCITRIC, dec("0.15"));
  // 4961 × 0.4 + 3.75 % × 4961 × 15 = 4774.96; 4775 / 610 kg = 7.83.
  EXPECT_EQ(l.FCM, 4775);
  EXPECT_EQ(l.EFFRATIO, dec("7.8"));
  EXPECT_EQ(l.AVGTEMPERATURE, dec("38.4"));  // five of six counted
  EXPECT_EQ(l.AVGMILKSPEED, dec("2.20"));
  EXPECT_EQ(l.AVGPEAKFLOW, dec("3.3"));    // 3.25
  EXPECT_EQ(l.AVGCONDUCTIVE, dec("5.1"));  // 5.05
  EXPECT_EQ(l.AVGDURATION, "0725");        // 445 seconds
  EXPECT_EQ(l.USERNAME, "TESTER");
  EXPECT_EQ(l.USERDATE, now);
  EXPECT_EQ(l.USERTIME, kvr::timeFromHms(10, 0));

  // Variance 10 %: 20.0 -> 24.0 rose beyond 2.0; 24.0 -> 22.0 within 2.4.
  EXPECT_EQ(postedFlags(1), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 0}, {1, 2}, {1, 2}, {1, 0}, {1, 0}}));
  EXPECT_EQ(postedFlags(2), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(halts.empty());
  EXPECT_FALSE(ctx->inTransaction());
  // The master and lactation records stay in the caller's buffers.
  EXPECT_EQ(ctx->access<db::ADATA01A>().rec.ANIMNUMB, 1u);
  EXPECT_EQ(ctx->access<db::ADPRD02A>().rec.TOTMILK, 220);
}

TEST_F(MilkPosting, WindowAndBackgroundWriteTheSameRecord) {
  kvr::common::testing::ensureQtApp();
  herdParameters({});
  cow(1);
  lactation(1);
  cow(3);
  lactation(3);
  ASSERT_TRUE(kvr::common::PstDailyMilkings(*ctx, 1, 1));
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());  // the window closed by itself
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 3, 1));
  const auto a = lactationTexts(1), b = lactationTexts(3);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[db::ADPRD02A::F_TOTMILK], "220");
  EXPECT_EQ(postedFlags(1), postedFlags(3));
  EXPECT_TRUE(shown().empty());
}

TEST_F(MilkPosting, DaysGivenShorterPassOverTheLaterYields) {
  herdParameters({});
  cow(1);
  lactation(1);
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1, 6));
  const auto l = lactationRecord(1);
  EXPECT_EQ(l.LACTLENGTH, 6);
  EXPECT_EQ(l.TOTMILK, 129);  // 19 + 20 + 21 + 22 + 23 + 24
  EXPECT_EQ(postedFlags(1), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {1, 2}, {1, 2}, {0, 0}, {0, 0}}));
  EXPECT_TRUE(halts.empty());
}

struct VarianceCase {
  const char* next;
  int variance;
};

void PrintTo(const VarianceCase& c, std::ostream* os) {
  *os << "20.0 to " << c.next;
}

class MilkPostingVariance : public MilkPosting, public ::testing::WithParamInterface<VarianceCase> {};

TEST_P(MilkPostingVariance, FlagsTheChangeBeyondTheAllowedPercentage) {
  Herd h;
  h.maxVar = 20;
  herdParameters(h);
  cow(1);
  yield(1, kCalved, {1, 1, "20.0"});
  yield(1, kCalved, {2, 1, GetParam().next});
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1));
  EXPECT_EQ(postedFlags(1), (std::vector<std::pair<int, int>>{{1, 0}, {1, GetParam().variance}}));
}

INSTANTIATE_TEST_SUITE_P(Limit4kg, MilkPostingVariance,
                         ::testing::Values(VarianceCase{"25.0", 2}, VarianceCase{"24.0", 0}, VarianceCase{"16.5", 0},
                                           VarianceCase{"16.0", 0}, VarianceCase{"15.9", 1}),
                         [](const ::testing::TestParamInfo<VarianceCase>& i) {
                           std::string n = std::string("To") + i.param.next;
                           n.erase(std::remove(n.begin(), n.end(), '.'), n.end());
                           return n;
                         });

struct QuestionCase {
  const char* name;
  std::uint16_t lactation;
  std::uint8_t highProducer;
  int projectedDry;  // days after calving; 0 = none (the last measurement is day 10)
  int answer;        // 1 Yes, 2 No
  std::uint8_t silent;
  std::vector<std::string> texts;
  std::uint8_t highProducerAfter;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
  *os << c.name;
}

class MilkPostingQuestions : public MilkPosting, public ::testing::WithParamInterface<QuestionCase> {};

const std::string kAsk =
    "  The Estimated 305 Day Yield (4961) is\nabove the High Producer threshold (4000)\n\n"
    "Mark her as a High Producing Animal";
const std::string kDryOff = "The Daily Yield for the last measurement\nis below the minimum Dry-off quantity...";
const std::string kProjected = "The Last Measurement Date is past, or\nwithin 7 Days of the Projected Dry Date...";

TEST_P(MilkPostingQuestions, AskAndWarnAsTheFiguresSay) {
  const QuestionCase& c = GetParam();
  Herd h;
  h.highProd = 4000;
  h.highProd1st = 5000;
  h.minDry = 10;
  h.minDryHp = 25;
  herdParameters(h);
  cow(1, c.lactation, c.highProducer, c.projectedDry);
  lactation(1);
  recorder->queueAnswer(c.answer);
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, c.silent));
  std::vector<std::string> texts;
  for (const auto& m : shown()) {
    EXPECT_EQ(m.title, "Warning");
    texts.push_back(m.text);
  }
  EXPECT_EQ(texts, c.texts);
  if (!shown().empty() && shown()[0].text == kAsk) {
    EXPECT_EQ(shown()[0].icon, kvr::Icon::Question);
    EXPECT_EQ(shown()[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(shown()[0].defaultButton, 2);
  }
  EXPECT_EQ(highProducer(1), c.highProducerAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, MilkPostingQuestions,
                         ::testing::Values(
                             // Yes marks her; the high producers' dry-off limit (25 kg) applies at once.
                             QuestionCase{"YesThenDryOff", 2, 0, 14, 1, 0, {kAsk, kDryOff}, 1},
                             QuestionCase{"NoThenProjectedDryDate", 2, 0, 14, 2, 0, {kAsk, kProjected}, 0},
                             // A first lactation is compared with its own limit (5000).
                             QuestionCase{"FirstLactationNotAsked", 1, 0, 14, 1, 0, {kProjected}, 0},
                             QuestionCase{"AlreadyMarkedNotAsked", 2, 1, 0, 1, 0, {kDryOff}, 1},
                             // The last measurement (day 10) against the projected dry date.
                             QuestionCase{"MeasuredThreeDaysAfter", 1, 0, 7, 1, 0, {kProjected}, 0},
                             QuestionCase{"MeasuredFiveDaysBefore", 1, 0, 15, 1, 0, {kProjected}, 0},
                             QuestionCase{"MeasuredSevenDaysBefore", 1, 0, 17, 1, 0, {kProjected}, 0},
                             QuestionCase{"MeasuredEightDaysBefore", 1, 0, 18, 1, 0, {}, 0},
                             QuestionCase{"MeasuredTenDaysBefore", 1, 0, 20, 1, 0, {}, 0},
                             QuestionCase{"NoProjectedDryDate", 1, 0, 0, 1, 0, {}, 0},
                             QuestionCase{"SilentShowsNothing", 2, 0, 14, 1, 1, {}, 0}),
                         [](const ::testing::TestParamInfo<QuestionCase>& i) { return std::string(i.param.name); });

TEST_F(MilkPosting, Calc305DayYield) {
  struct Case {
    std::uint16_t total, days;
    const char *peak, *average;
    std::uint16_t estimate;
  };
  for (const Case& c : {Case{4100, 205, "25.0", "20.0", 5643},  // g = 100: factor 1.0000, 16.00 kg/day, 5700 - 57
                        Case{2100, 105, "25.0", "20.0", 4943},  // factor 2 ^ 2.75 = 6.7272, 5300 - 357
                        Case{220, 10, "24.0", "22.0", 4961},
                        Case{3000, 300, "10.0", "10.0", 3048},  // no fall: 3050, less 0.05 % (1.525)
                        Case{0, 100, "0.0", "0.0", 0}}) {       // every day 0 kg: no division by the peak
    SCOPED_TRACE(c.days);
    EXPECT_EQ(kvr::common::Calc305DayYield(c.total, c.days, dec(c.peak), dec(c.average)), c.estimate);
  }
}

TEST_F(MilkPosting, EveryDayZeroKilogramsGivesZeroFigures) {
  herdParameters({});
  cow(1);
  yield(1, kCalved, {1, 1, "0.0"});
  yield(1, kCalved, {2, 1, "0.0"});
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1));
  const auto l = lactationRecord(1);
  EXPECT_EQ(l.LACTLENGTH, 2);
  EXPECT_EQ(l.TOTMILK, 0);
  EXPECT_EQ(l.AVGYIELD, dec("0"));
  EXPECT_EQ(l.PEAKYIELD, dec("0"));
  EXPECT_EQ(l.EST300DAY, 0);
  EXPECT_TRUE(halts.empty());
}

TEST_F(MilkPosting, DurationsOfAHundredMinutesOrMoreAreStoredAsTheLongest) {
  herdParameters({});
  cow(1);
  yield(1, kCalved, {1, 1, "10.0", "9999"});
  yield(1, kCalved, {2, 1, "10.0", "9999"});
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1));
  EXPECT_EQ(lactationRecord(1).AVGDURATION, "9959");
}

TEST_F(MilkPosting, EndsWithoutFiguresWhenThereIsNothingToPost) {
  herdParameters({});
  // Animal 0: nothing at all.
  EXPECT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 0, 0));
  // The latest daily yield belongs to the lactation before: only the missing
  // lactation record is added.
  cow(1);
  yield(1, kCalved - 400, {30, 1, "20.0"});
  yield(1, kCalved - 400, {31, 1, "20.0"});
  EXPECT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 0));
  bool found = false;
  auto l = lactationRecord(1, kCalved, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(l.LACTNUMB, 2);
  EXPECT_EQ(l.ANIMAGE, "3:10");
  EXPECT_EQ(l.LACTLENGTH, 0);
  EXPECT_EQ(postedFlags(1), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  // One measuring date only: no figures, nothing marked.
  cow(2);
  yield(2, kCalved, {4, 1, "20.0"});
  yield(2, kCalved, {4, 2, "21.0"});
  EXPECT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 2, 0));
  l = lactationRecord(2, kCalved, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(l.TOTMILK, 0);
  EXPECT_EQ(postedFlags(2), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  EXPECT_TRUE(shown().empty());
}

TEST_F(MilkPosting, AMissingMasterRecordIsToldAndNothingIsWritten) {
  herdParameters({});
  EXPECT_FALSE(kvr::common::PstDailyMilkingsBackgound(*ctx, 9, 1));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text.rfind("Unable to read Master Animal record\n", 0), 0u) << shown()[0].text;
  bool found = true;
  lactationRecord(9, 0, &found);
  EXPECT_FALSE(found);
}

TEST_F(MilkPosting, AMissingHerdBreedRecordHaltsWithNothingWritten) {
  cow(1);
  lactation(1);
  EXPECT_THROW(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1), kvr::common::ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "PstDailyMilkingsBackgound");
  EXPECT_EQ(halts[0].number, 2);
  ASSERT_FALSE(shown().empty());
  EXPECT_NE(shown()[0].text.find("Message: Unable to read Herd/Breed Parameters record"), std::string::npos);
  EXPECT_FALSE(ctx->inTransaction());
  bool found = true;
  lactationRecord(1, kCalved, &found);
  EXPECT_FALSE(found);  // the lactation record added before is rolled back
}

TEST_F(MilkPosting, WritesInsideTheCallersTransaction) {
  herdParameters({});
  cow(1);
  lactation(1);
  createTables();  // no table is created inside a transaction
  ASSERT_EQ(ctx->beginTransaction(5), 0);
  ASSERT_TRUE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1, std::nullopt, 1));
  EXPECT_TRUE(ctx->inTransaction());
  ctx->rollback();
  bool found = true;
  lactationRecord(1, kCalved, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(postedFlags(1)[0], std::make_pair(0, 0));
}

TEST_F(MilkPosting, ALockNotGrantedEndsOnlyThePosting) {
  herdParameters({});
  cow(1);
  lactation(1);
  createTables();
  auto other = kvr::db::newContext("OtherStation");
  auto& held = other->access<db::ADPRD02A>();
  ASSERT_EQ(held.open(), Level::Benign);
  ASSERT_EQ(other->beginTransaction(1), 0);
  held.clearBuffer();
  held.rec.ANIMNUMB = 77;
  ASSERT_EQ(held.tryInsert(), Level::Benign);  // the other station is writing

  EXPECT_FALSE(kvr::common::PstDailyMilkingsBackgound(*ctx, 1, 1));
  EXPECT_TRUE(halts.empty());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_NE(shown()[0].text.find("Unable to Logout Relevant Table(s)"), std::string::npos) << shown()[0].text;
  EXPECT_NE(shown()[0].text.find("The daily milkings of ID1 were not posted."), std::string::npos);
  EXPECT_FALSE(ctx->inTransaction());
  other->rollback();
  held.close();
  bool found = true;
  lactationRecord(1, kCalved, &found);
  EXPECT_FALSE(found);
}

}  // namespace
