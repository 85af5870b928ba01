// The day-yield curve: recorded milk, straight lines, back-fill, tail and the
// component kilograms from the test days.

#include <map>
#include <string>
#include <vector>

#include "common/posting/dayyield.h"
#include "fixture.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"

using kvr::Dec;
using kvr::common::DayYieldCurve;
using kvr::common::TestDayPercentages;

namespace {

const kvr::Date kCalved = kvr::dateFromYmd(2024, 1, 1);

Dec kg(const char* text) {
  return *Dec::parse(text);
}

// A curve of days 0..n with the recorded milk of the given days, lines drawn.
DayYieldCurve curveOf(std::uint16_t n, const std::map<int, const char*>& recorded) {
  DayYieldCurve c;
  c.build(kCalved, n);
  for (const auto& [d, milk] : recorded) c.addRecorded(kCalved + d, kg(milk));
  c.drawLines();
  return c;
}

std::vector<std::string> milkOf(const DayYieldCurve& c) {
  std::vector<std::string> out;
  for (const auto& d : c.days()) out.push_back(d.MILK.toString(2));
  return out;
}

struct LineCase {
  const char* name;
  std::uint16_t n;
  std::map<int, const char*> recorded;
  std::vector<std::string> milk;  // days 0..n
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class DayYieldLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DayYieldLines, FillsTheDaysAsTheRulesSay) {
  const LineCase& c = GetParam();
  EXPECT_EQ(milkOf(curveOf(c.n, c.recorded)), c.milk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayYieldLines,
    ::testing::Values(
        // Slope 0.50 from day 3 to day 13, back-filled to day 0, the tail
        // falling from day 13 itself (its 25.00 is replaced).
        LineCase{"BackFillLineAndTail",
                 16,
                 {{3, "20.0"}, {13, "25.0"}},
                 {"18.50", "19.00", "19.50", "20.00", "20.50", "21.00", "21.50", "22.00", "22.50", "23.00", "23.50",
                  "24.00", "24.50", "24.50", "24.00", "23.50", "23.00"}},
        // First recorded day 1: no back-fill; the slope of 1.00 falls as the
        // tail from day 5 on.
        LineCase{"NoBackFillFromDayOne",
                 7,
                 {{1, "10.0"}, {5, "14.0"}},
                 {"0.00", "10.00", "11.00", "12.00", "13.00", "13.00", "12.00", "11.00"}},
        // Days 3 and 4 only: no back-fill, no forward fill, tail from day 4.
        LineCase{
            "GapOfOne", 6, {{3, "20.0"}, {4, "21.0"}}, {"0.00", "0.00", "0.00", "20.00", "20.00", "19.00", "18.00"}},
        // A recorded 0 kg between two others is filled by their line.
        LineCase{"ZeroDayFilledLikeAGap",
                 4,
                 {{1, "10.0"}, {2, "0.0"}, {3, "12.0"}},
                 {"0.00", "10.00", "11.00", "11.00", "10.00"}},
        // A falling tail stores 0 once it goes below 0, and the days after stay 0.
        LineCase{
            "TailStopsAtZero", 6, {{1, "3.0"}, {4, "0.6"}}, {"0.00", "3.00", "2.20", "1.40", "0.00", "0.00", "0.00"}},
        // So does a back-fill that would go below 0.
        LineCase{"BackFillStopsAtZero", 5, {{3, "1.0"}, {5, "3.0"}}, {"0.00", "0.00", "0.00", "1.00", "2.00", "3.00"}},
        // One recorded day: only that day has milk, no tail.
        LineCase{"SingleDay", 4, {{2, "15.0"}}, {"0.00", "0.00", "15.00", "0.00", "0.00"}},
        // A flat last segment leaves the days after it at 0.
        LineCase{
            "FlatLastSegment", 5, {{1, "10.0"}, {3, "10.0"}}, {"0.00", "10.00", "10.00", "10.00", "0.00", "0.00"}}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(DayYieldCurve, AddsMilkingsOfOneDateAndKeepsDayZeroOutOfTheFirstDay) {
  DayYieldCurve c;
  c.build(kCalved, 5);
  EXPECT_TRUE(c.addRecorded(kCalved, kg("8.0")));
  EXPECT_EQ(c.first(), 0);
  EXPECT_TRUE(c.addRecorded(kCalved + 2, kg("9.5")));
  EXPECT_TRUE(c.addRecorded(kCalved + 2, kg("10.5")));
  EXPECT_EQ(c.first(), 2);
  EXPECT_EQ(c.day(0).MILK, kg("8.0"));
  EXPECT_EQ(c.day(2).MILK, kg("20.0"));
}

TEST(DayYieldCurve, PassesOverYieldsOutsideItsDays) {
  DayYieldCurve c;
  c.build(kCalved, 5);
  EXPECT_FALSE(c.addRecorded(kCalved - 1, kg("10.0")));
  EXPECT_FALSE(c.addRecorded(kCalved + 6, kg("10.0")));
  EXPECT_EQ(c.passedOver(), 2);
  EXPECT_EQ(c.first(), 0);
  for (const auto& d : c.days()) EXPECT_TRUE(d.MILK.isZero());
}

TEST(DayYieldCurve, EachTestDayHoldsFromTheDayAfterThePreviousOne) {
  DayYieldCurve c;
  c.build(kCalved, 45);
  for (int d = 0; d <= 45; ++d) c.addRecorded(kCalved + d, kg("20.0"));
  c.drawLines();
  c.applyComponents(
      {{kCalved + 10, kg("4.00"), kg("3.20"), kg("4.80")}, {kCalved + 40, kg("3.60"), kg("3.00"), kg("0.00")}});
  struct Expect {
    int day;
    const char* bfatp;
    const char* bfat;
    const char* prot;
    const char* lact;
  };
  for (const Expect& e : {Expect{0, "4.00", "0.80", "0.64", "0.96"}, Expect{10, "4.00", "0.80", "0.64", "0.96"},
                          Expect{11, "3.60", "0.72", "0.60", "0.00"}, Expect{40, "3.60", "0.72", "0.60", "0.00"},
                          Expect{45, "3.60", "0.72", "0.60", "0.00"}}) {
    SCOPED_TRACE(e.day);
    const auto& y = c.day(static_cast<std::uint16_t>(e.day));
    EXPECT_EQ(y.BFATP, kg(e.bfatp));
    EXPECT_EQ(y.BFAT, kg(e.bfat));
    EXPECT_EQ(y.PROT, kg(e.prot));
    // A percentage of 0 applies nothing: the day keeps no lactose.
    EXPECT_EQ(y.LACT, kg(e.lact));
  }
}

TEST(DayYieldCurve, NoTestDayGivesNoComponents) {
  DayYieldCurve c = curveOf(3, {{1, "20.0"}, {3, "22.0"}});
  c.applyComponents({});
  for (const auto& d : c.days()) {
    EXPECT_TRUE(d.BFAT.isZero());
    EXPECT_TRUE(d.BFATP.isZero());
  }
}

TEST(DayYieldCurve, ComponentKilogramsAreRoundedToTwoDecimals) {
  DayYieldCurve c = curveOf(2, {{1, "20.3"}, {2, "20.3"}});
  c.applyComponents({{kCalved + 2, kg("3.75"), kg("0.00"), kg("0.00")}});
  EXPECT_EQ(c.day(1).BFAT, kg("0.76"));  // 20.3 × 3.75 % = 0.76125
}

// Read from the tables: several milkings of a date, a yield dated after the
// last day passed over (no halt), another lactation's yields left out.
class DayYieldTables : public kvr::common::testing::CommonTest {};

TEST_F(DayYieldTables, BuildsFromTheDailyYieldsAndTestDays) {
  auto yield = [&](kvr::Date calf, int d, kvr::Time t, int milking, const char* milk) {
    put<kvr::db::ADPRD03A>([&](kvr::db::ADPRD03A::Record& r) {
      r.ANIMNUMB = 7;
      r.CALFDATE = calf;
      r.MEASDATE = calf + d;
      r.MEASTIME = t;
      r.MILKING = static_cast<std::uint16_t>(milking);
      r.MILKYIELD.set(kg(milk));
    });
  };
  yield(kCalved, 2, kvr::timeFromHms(6, 0), 1, "10.0");
  yield(kCalved, 2, kvr::timeFromHms(16, 0), 2, "11.0");
  yield(kCalved, 4, kvr::timeFromHms(6, 0), 1, "23.0");
  yield(kCalved, 9, kvr::timeFromHms(6, 0), 1, "30.0");       // after day N = 6
  yield(kCalved - 400, 2, kvr::timeFromHms(6, 0), 1, "5.0");  // the lactation before
  put<kvr::db::ADPRD04A>([&](kvr::db::ADPRD04A::Record& r) {
    r.ANIMNUMB = 7;
    r.CALFDATE = kCalved;
    r.MEASDATE = kCalved + 3;
    r.OLRESULTS = "O";
    r.BFATPERC.set(kg("4.00"));
  });

  auto& yields = ctx->access<kvr::db::ADPRD03A>();
  ASSERT_EQ(yields.open(), kvr::Level::Benign);
  DayYieldCurve c;
  EXPECT_EQ(kvr::common::BuildDayYieldCurve(*ctx, yields, 7, kCalved, 6, c), 2);
  yields.close();
  // Days 2 (10.0 + 11.0) and 4 (23.0): slope 1.00, back-filled, tail from day 4.
  EXPECT_EQ(milkOf(c), (std::vector<std::string>{"19.00", "20.00", "21.00", "22.00", "22.00", "21.00", "20.00"}));
  EXPECT_EQ(c.passedOver(), 1);
  EXPECT_EQ(c.day(3).BFAT, kg("0.88"));
  EXPECT_TRUE(halts.empty());
  EXPECT_TRUE(shown().empty());
}

}  // namespace
