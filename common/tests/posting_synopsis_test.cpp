// The lactation and production synopsis strings and the 24-hour butterfat.

#include <cstring>
#include <string>
#include <vector>

#include "common/posting/dayyield.h"
#include "common/posting/synopsis.h"
#include "fixture.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"

using kvr::Dec;
namespace db = kvr::db;
namespace syn = kvr::common::synopsis;

namespace {

Dec dec(const char* text) {
  return *Dec::parse(text);
}

// A text of character codes.
std::string codes(std::initializer_list<int> c) {
  std::string s;
  for (int v : c) s += static_cast<char>(static_cast<unsigned char>(v));
  return s;
}

std::vector<int> codesOf(const std::string& s) {
  std::vector<int> out;
  for (char c : s) out.push_back(static_cast<unsigned char>(c));
  return out;
}

TEST(SynopsisCodes, PercentagesUreaAndCellCountsAtTheirEdges) {
  struct Case {
    const char* value;
    int code;
  };
  for (const Case& c : {Case{"8.16", 255}, Case{"8.17", 0}, Case{"1.50", 0}, Case{"1.51", 33}, Case{"4.00", 116},
                        Case{"3.30", 93}, Case{"4.80", 143}, Case{"0.00", 0}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(syn::percentCode(dec(c.value)), c.code);
  }
  for (const Case& c : {Case{"5.00", 0}, Case{"5.01", 33}, Case{"12.00", 91}, Case{"31.64", 255}, Case{"31.65", 0}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(syn::ureaCode(dec(c.value)), c.code);
  }
  struct Cells {
    std::uint32_t count;
    int stored, production;
  };
  for (const Cells& c : {Cells{2, 0, 0}, Cells{3, 29, 29}, Cells{150, 130, 130}, Cells{17999, 255, 255},
                         Cells{18000, 255, 0}, Cells{18001, 0, 0}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(syn::somaticCellCode(c.count, true), c.stored);
    EXPECT_EQ(syn::somaticCellCode(c.count, false), c.production);
  }
  struct Days {
    int days, code;
  };
  for (const Days& d : {Days{0, 1}, Days{3, 1}, Days{4, 2}, Days{35, 9}, Days{1012, 254}, Days{1013, 0}}) {
    SCOPED_TRACE(d.days);
    EXPECT_EQ(syn::daysInMilkCode(d.days), d.code);
  }
}

TEST(SynopsisCodes, WeeklyAverages) {
  struct Case {
    const char* average;
    int milk, component;
  };
  for (const Case& c :
       {Case{"20.0", 'H', 232}, Case{"1.0", 34, 42}, Case{"0.0", ' ', ' '}, Case{"-1.0", ' ', ' '},
        Case{"22.3", 77, 255}, Case{"22.4", 77, 255}, Case{"111.7", 255, 255}, Case{"150.0", 255, 255}}) {
    SCOPED_TRACE(c.average);
    EXPECT_EQ(syn::weeklyMilkCode(dec(c.average)), c.milk);
    EXPECT_EQ(syn::weeklyComponentCode(dec(c.average)), c.component);
  }
}

// The weekly strings of a curve whose day d holds 10 + d kg (d = 1..n).
std::string weeklyMilk(std::uint16_t n) {
  kvr::common::DayYieldCurve c;
  const kvr::Date calved = kvr::dateFromYmd(2024, 1, 1);
  c.build(calved, n);
  for (int d = 1; d <= n; ++d) c.addRecorded(calved + d, Dec(10 + d));
  return syn::weeklyStrings(c).milk;
}

TEST(SynopsisWeeks, AWeekIsCodedWhenFourDaysFollowItsFirstDay) {
  // Averages × 2 + 32.5: days 1-7 average 14 (60); days 8-13 20.5 (73); days
  // 8-14 21 (74); days 8-11 19.5 (71); days 15-19 27 (86).
  EXPECT_EQ(codesOf(weeklyMilk(20)), (std::vector<int>{60, 74, 86, 0}));
  EXPECT_EQ(codesOf(weeklyMilk(14)), (std::vector<int>{60, 73, 0}));
  EXPECT_EQ(codesOf(weeklyMilk(12)), (std::vector<int>{60, 71, 0}));
  EXPECT_EQ(codesOf(weeklyMilk(11)), (std::vector<int>{60, 0}));
  EXPECT_EQ(codesOf(weeklyMilk(4)), (std::vector<int>{0}));
}

TEST(SynopsisWeeks, TheTerminatorAlwaysFitsTheField) {
  kvr::common::DayYieldCurve c;
  const kvr::Date calved = kvr::dateFromYmd(2020, 1, 1);
  c.build(calved, 1800);  // 257 weeks
  c.addRecorded(calved + 1, dec("20.0"));
  c.addRecorded(calved + 1800, dec("20.0"));
  c.drawLines();
  const auto w = syn::weeklyStrings(c);
  EXPECT_EQ(w.weeks, 254);
  ASSERT_EQ(w.milk.size(), syn::kFieldLength);
  EXPECT_EQ(w.milk[253], 'H');
  EXPECT_EQ(w.milk[254], '\0');
}

class Synopsis : public kvr::common::testing::CommonTest {
 protected:
  const kvr::Date calved = day(2024, 1, 1);

  void yield(int d, const char* milk) {
    put<db::ADPRD03A>([&](db::ADPRD03A::Record& r) {
      r.ANIMNUMB = 5;
      r.CALFDATE = calved;
      r.MEASDATE = calved + d;
      r.MEASTIME = kvr::timeFromHms(6, 0);
      r.MILKING = 1;
      r.MILKYIELD.set(dec(milk));
    });
  }
  void testDay(int d, const char* bfat, const char* prot, const char* lact, const char* urea, std::uint16_t scc,
               const char* citric = "0.00") {
    put<db::ADPRD04A>([&](db::ADPRD04A::Record& r) {
      r.ANIMNUMB = 5;
      r.CALFDATE = calved;
      r.MEASDATE = calved + d;
      r.OLRESULTS = "O";
      r.BFATPERC.set(dec(bfat));
      r.PROTPERC.set(dec(prot));
      r.LACTPERC.set(dec(lact));
      r.UREA.set(dec(urea));
      r.CITRIC.set(dec(citric));
      r.SOMCELL = scc;
    });
  }

  kvr::FileManager& lactation() { return ctx->access<db::ADPRD02A>(); }
  int memo(const char* name) {
    const auto& def = lactation().def().baseTable();
    for (int m = 0; m < def.memoCount; ++m)
      if (std::strcmp(def.memos[m].name, name) == 0) return m;
    ADD_FAILURE() << name;
    return -1;
  }
  std::string field(const char* name) { return lactation().memo(memo(name)); }
  void preset(std::uint16_t lastDay) {
    auto& l = ctx->access<db::ADPRD02A>();
    l.clearBuffer();
    l.rec.ANIMNUMB = 5;
    l.rec.CALFDATE = calved;
    l.rec.LACTLENGTH = lastDay;
    l.rec.BFATPERC.set(dec("9.99"));
    for (const char* m : {"WKLYIELDS", "WKLBFAT", "WKLPROT", "WKLLACT", "CTDBFATPERC", "CTDPROTPERC", "CTDLACTPERC",
                          "CTDUREA", "CTDCITRIC", "CTDSOMCELL", "CTDDAYS"})
      l.setMemo(memo(m), "old");
  }
};

TEST_F(Synopsis, CodesTheWeeksAndTestDaysOfALactation) {
  yield(1, "20.0");
  yield(20, "20.0");
  testDay(35, "4.00", "3.30", "4.80", "12.00", 150, "0.20");
  preset(20);
  kvr::common::BuildGraphSynopsis(*ctx, 5, calved, "ID5");

  // 20.0 kg a day; 4.00 % = 0.80 kg butterfat, 3.30 % = 0.66 (0.7), 4.80 % = 0.96 (1.0).
  EXPECT_EQ(field("WKLYIELDS"), codes({'H', 'H', 'H', 0}));
  EXPECT_EQ(field("WKLBFAT"), codes({40, 40, 40, 0}));
  EXPECT_EQ(field("WKLPROT"), codes({39, 39, 39, 0}));
  EXPECT_EQ(field("WKLLACT"), codes({42, 42, 42, 0}));
  EXPECT_EQ(field("CTDDAYS"), codes({9, 0}));
  EXPECT_EQ(field("CTDBFATPERC"), codes({116, 0}));
  EXPECT_EQ(field("CTDPROTPERC"), codes({93, 0}));
  EXPECT_EQ(field("CTDLACTPERC"), codes({143, 0}));
  EXPECT_EQ(field("CTDUREA"), codes({91, 0}));
  EXPECT_EQ(field("CTDSOMCELL"), codes({130, 0}));
  EXPECT_EQ(field("CTDCITRIC"), "");
  // With daily yields the test-day averages are the posting's, not set here.
  EXPECT_EQ(ctx->access<db::ADPRD02A>().rec.BFATPERC, dec("9.99"));
  EXPECT_TRUE(shown().empty());
}

TEST_F(Synopsis, WithoutDailyYieldsTheTestDaysGiveTheAverages) {
  testDay(35, "4.00", "3.30", "4.80", "12.00", 150, "0.20");
  testDay(70, "0.00", "3.50", "4.70", "3.00", 18000, "0.00");
  preset(90);
  kvr::common::BuildGraphSynopsis(*ctx, 5, calved, "ID5");

  EXPECT_EQ(field("WKLYIELDS"), "old");
  EXPECT_EQ(field("WKLBFAT"), "old");
  EXPECT_EQ(field("CTDDAYS"), codes({9, 18, 0}));
  EXPECT_EQ(field("CTDBFATPERC"), codes({116, 0, 0}));  // butterfat 0.00: code 0, the day still coded
  EXPECT_EQ(field("CTDPROTPERC"), codes({93, 99, 0}));  // 3.50 %: INT(200 / 3) + 33
  EXPECT_EQ(field("CTDUREA"), codes({91, 0, 0}));
  EXPECT_EQ(field("CTDSOMCELL"), codes({130, 255, 0}));
  EXPECT_EQ(field("CTDCITRIC"), "");
  const auto& l = ctx->access<db::ADPRD02A>().rec;
  // Only the coded values are averaged.
  EXPECT_EQ(l.BFATPERC, dec("4.00"));
  EXPECT_EQ(l.PROTPERC, dec("3.40"));
  EXPECT_EQ(l.LACTPERC, dec("4.75"));
  EXPECT_EQ(l.AVGUREA, dec("12.00"));
  EXPECT_EQ(l.AVGCITRIC, dec("0.20"));
  EXPECT_EQ(l.AVGSOMCELL, 9075);
}

TEST_F(Synopsis, WithoutTestDaysTheTestDayFieldsStay) {
  yield(1, "20.0");
  yield(12, "20.0");
  preset(12);
  kvr::common::BuildGraphSynopsis(*ctx, 5, calved, "ID5");
  EXPECT_EQ(field("WKLYIELDS"), codes({'H', 'H', 0}));
  EXPECT_EQ(field("WKLBFAT"), codes({' ', ' ', 0}));  // no test day: no components
  for (const char* m : {"CTDBFATPERC", "CTDCITRIC", "CTDSOMCELL", "CTDDAYS"}) EXPECT_EQ(field(m), "old") << m;
  EXPECT_EQ(ctx->access<db::ADPRD02A>().rec.BFATPERC, dec("9.99"));
}

TEST_F(Synopsis, TestDaysBeyondTheLimitsAreNotCoded) {
  // 256 test days, one a day from day 1: 254 are coded and the terminator fits.
  for (int d = 1; d <= 256; ++d) testDay(d, "4.00", "3.30", "4.80", "12.00", 150);
  testDay(1013 + 10, "4.00", "3.30", "4.80", "12.00", 150);
  preset(0);
  kvr::common::BuildGraphSynopsis(*ctx, 5, calved, "ID5");
  const std::string days = field("CTDDAYS");
  ASSERT_EQ(days.size(), 255u);
  EXPECT_EQ(static_cast<unsigned char>(days[253]), 64u);  // day 254: INT(258 / 4)
  EXPECT_EQ(days[254], '\0');
  EXPECT_EQ(field("CTDBFATPERC").size(), 255u);
}

TEST_F(Synopsis, TheProductionSynopsisGivesTheSameStrings) {
  yield(1, "20.0");
  yield(20, "20.0");
  testDay(35, "4.00", "3.30", "4.80", "12.00", 150, "0.20");
  testDay(70, "3.80", "3.50", "4.70", "14.00", 18000);
  preset(20);
  kvr::common::BuildGraphSynopsis(*ctx, 5, calved, "ID5");

  std::string s[10];
  kvr::common::BuildProductionSynopsis(*ctx, 5, calved, 20, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9]);
  const char* fields[10] = {"WKLYIELDS",   "WKLBFAT",     "WKLPROT", "WKLLACT",    "CTDBFATPERC",
                            "CTDPROTPERC", "CTDLACTPERC", "CTDUREA", "CTDSOMCELL", "CTDDAYS"};
  for (int i = 0; i < 10; ++i) {
    if (std::string(fields[i]) == "CTDSOMCELL") continue;
    EXPECT_EQ(s[i], field(fields[i])) << fields[i];
  }
  // A count of exactly 18000 is coded 255 in the lactation record, 0 here.
  EXPECT_EQ(field("CTDSOMCELL"), codes({130, 255, 0}));
  EXPECT_EQ(s[8], codes({130, 0, 0}));

  // No days: no weeks, the test days still coded.
  kvr::common::BuildProductionSynopsis(*ctx, 5, calved, 0, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9]);
  EXPECT_EQ(s[0], "");
  EXPECT_EQ(s[3], "");
  EXPECT_EQ(s[9], codes({9, 18, 0}));

  // Another lactation without test days: empty test-day strings.
  kvr::common::BuildProductionSynopsis(*ctx, 5, calved - 400, 20, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8],
                                       s[9]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s[i], "") << i;
}

TEST(Calc24HourButterfat, EstimatesFromTheRawResult) {
  struct Case {
    std::uint16_t interval;
    const char *raw, *prot, *milk, *result;
  };
  for (const Case& c : {Case{720, "4.00", "3.20", "12.0", "4.07"},    // 4.071274
                        Case{1440, "3.80", "3.30", "20.0", "4.30"},   // 4.295384
                        Case{720, "0.00", "0.00", "0.0", "0.68"}}) {  // 0.286754 + 0.39744
    SCOPED_TRACE(c.raw);
    Dec result = dec("9.99");
    kvr::common::CALC24HOURBUTTERFAT(c.interval, dec(c.raw), dec(c.prot), dec(c.milk), result);
    EXPECT_EQ(result, dec(c.result));
    EXPECT_EQ(result.toString(), c.result);
  }
}

}  // namespace
