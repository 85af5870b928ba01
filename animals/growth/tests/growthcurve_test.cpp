// The growth curve's points: standards and measurements merged by month (the
// month's latest wins), the X range, the growing-age cut-off, a measurement
// before birth told and skipped, no herd/breed record, gaps left empty.
#include "../../../common/tests/fixture.h"
#include "animals/growth/growthcurve.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/HDATA01F.h"

using namespace kvr;
using namespace kvr::animals;
using kvr::common::testing::CommonTest;

namespace {

class GrowthCurveTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST");
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    herd(1);
    herdBreed(7, 1, "HST", [](db::HDATA01B::Record&) {});
    for (int age : {0, 12, 24})
      put<db::HDATA01F>([&](db::HDATA01F::Record& r) {
        r.BRDNUMB = 7;
        r.GENDER = 2;
        r.AGE = static_cast<std::uint8_t>(age);
        r.MINMASS = static_cast<std::uint16_t>(30 + 10 * age);
        r.MAXMASS = static_cast<std::uint16_t>(50 + 20 * age);
      });
  }
  void bull(std::uint32_t number, const char* breedCode = "HST") {
    animal(number, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = breedCode;
      r.GENDER = 2;
      r.BRTDATE = birth;
    });
  }
  void mass(std::uint32_t number, int daysOld, std::uint16_t kg) {
    put<db::ADGRW01A>([&](db::ADGRW01A::Record& r) {
      r.ANIMNUMB = number;
      r.MEASDATE = birth + daysOld;
      r.WEIGHT = kg;
    });
  }
  static std::string text(const GrowthCurve& c) {
    std::string s;
    auto v = [](const std::optional<std::uint16_t>& x) { return x ? std::to_string(*x) : std::string("-"); };
    for (const auto& r : c.rows)
      s += std::to_string(r.age) + ":" + v(r.minimum) + "/" + v(r.value) + "/" + v(r.maximum) + " ";
    return s;
  }
  Date birth = day(2020, 1, 1);
};

TEST_F(GrowthCurveTest, StandardsAndMeasurementsMergeByMonthAndTheMonthsLatestWins) {
  bull(1);
  mass(1, 15, 40);    // month 0
  mass(1, 16, 42);    // month 1
  mass(1, 400, 300);  // month 13
  mass(1, 410, 310);  // month 13, later: kept
  auto c = gatherGrowthCurve(*ctx, 1, GrowthKind::Mass);
  ASSERT_TRUE(c);
  EXPECT_EQ(text(*c), "0:30/40/50 1:-/42/- 12:150/-/290 13:-/310/- 24:270/-/530 ");
  EXPECT_EQ(c->points, 26);
  EXPECT_TRUE(shown().empty());
}

TEST_F(GrowthCurveTest, TheXRangeEndsAtTheEvenNumberAboveTheHighestAge) {
  struct Case {
    int days;
    int points;
  };
  std::uint32_t n = 10;
  for (const Case& k : {Case{761, 26}, Case{730, 26}, Case{0, 26}}) {  // months 25, 24, 0 (standards to 24)
    SCOPED_TRACE(k.days);
    bull(++n);
    mass(n, k.days, 100);
    EXPECT_EQ(gatherGrowthCurve(*ctx, n, GrowthKind::Mass)->points, k.points);
  }
  // Without standards: the measurement alone.
  bull(20, "JSE");
  mass(20, 335, 200);  // month 11
  EXPECT_EQ(gatherGrowthCurve(*ctx, 20, GrowthKind::Mass)->points, 12);
}

TEST_F(GrowthCurveTest, TheGrowingAgeEndsAt852DaysWithoutAFirstCalving) {
  bull(1);
  mass(1, 852, 600);
  mass(1, 853, 610);
  auto c = gatherGrowthCurve(*ctx, 1, GrowthKind::Mass);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rows.back().age, 28);
  EXPECT_EQ(*c->rows.back().value, 600);
}

TEST_F(GrowthCurveTest, AMeasurementBeforeBirthIsToldAndSkippedAndTheRestIsShown) {
  bull(1);
  mass(1, -3, 35);
  mass(1, 30, 60);
  auto c = gatherGrowthCurve(*ctx, 1, GrowthKind::Mass);
  ASSERT_TRUE(c);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "The Animal has a Weight Measurement (29/12/2019) before it's Birth Date");
  EXPECT_EQ(text(*c), "0:30/-/50 1:-/60/- 12:150/-/290 24:270/-/530 ");
  EXPECT_TRUE(halts.empty());
}

TEST_F(GrowthCurveTest, AnAnimalWithoutAHerdBreedRecordHasNoStandardsAndNoHalt) {
  bull(1, "JSE");
  put<db::ADGRW02A>([&](db::ADGRW02A::Record& r) {
    r.ANIMNUMB = 1;
    r.MEASDATE = birth + 61;
    r.HEIGHT = 80;
  });
  auto c = gatherGrowthCurve(*ctx, 1, GrowthKind::Height);
  ASSERT_TRUE(c);
  EXPECT_EQ(text(*c), "2:-/80/- ");
  EXPECT_TRUE(halts.empty());
  EXPECT_TRUE(shown().empty());
}

}  // namespace
