#include "common/groups.h"
#include "fixture.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/GDATA03A.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"

namespace kvr::common::testing {
namespace {

using kvr::timeFromHms;

class Groups : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    for (std::uint32_t g : {1u, 2u, 3u, 4u}) {
      put<kvr::db::HDATA06A>([&](auto& r) {
        r.GROUPNUMB = g;
        r.GROUPCODE = "PG" + std::to_string(g);
        r.AGEUNIT = "N";
        r.SUM2NDMILK = timeFromHms(15, 30);
        r.WIN1STMILK = timeFromHms(5, 0);
      });
      put<kvr::db::HDATA07A>([&](auto& r) {
        r.GROUPNUMB = g;
        r.GROUPCODE = "FG" + std::to_string(g);
        r.AGEUNIT = "N";
      });
    }
    animal(1, [](auto&) {});
    animal(2, [](auto&) {});
    // Animal 1 changed production group on 10 March (twice) and 1 April.
    pg(1, 1, day(2024, 3, 10), timeFromHms(8, 0));
    pg(1, 2, day(2024, 3, 10), timeFromHms(16, 0));
    pg(1, 3, day(2024, 4, 1), timeFromHms(7, 0));
    pg(2, 4, day(2024, 1, 1), timeFromHms(7, 0));
    fg(1, 4, day(2024, 2, 1), timeFromHms(9, 0));
    fg(1, 1, day(2024, 5, 1), timeFromHms(9, 0));
  }
  void pg(std::uint32_t animalNumber, std::uint32_t group, kvr::Date date, kvr::Time time) {
    put<kvr::db::ADATA01E>([&](auto& r) {
      r.ANIMNUMB = animalNumber;
      r.PRODNUMB = group;
      r.PGDATE = date;
      r.PGTIME = time;
    });
  }
  void fg(std::uint32_t animalNumber, std::uint32_t group, kvr::Date date, kvr::Time time) {
    put<kvr::db::ADATA01F>([&](auto& r) {
      r.ANIMNUMB = animalNumber;
      r.FEEDNUMB = group;
      r.FGDATE = date;
      r.FGTIME = time;
    });
  }
};

TEST_F(Groups, ProductionGroupAsOnADateAtTheBoundariesOfItsKey) {
  struct Case {
    std::uint32_t animal;
    kvr::Date date;
    std::uint32_t group;
  } cases[] = {
      {1, day(2024, 3, 9), 0},                            // before the first change
      {1, day(2024, 3, 10), 2},                           // two changes that day: the later time decides
      {1, day(2024, 3, 31), 2},                           // the day before the next change
      {1, day(2024, 4, 1), 3},                            // a change dated on the day counts
      {1, day(2030, 1, 1), 3},  {2, day(2024, 3, 9), 4},  // not another animal's group
      {3, day(2024, 3, 9), 0},                            // an animal without history
      {0, day(2024, 3, 9), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPGasonDateSupplied(*ctx, c.animal, c.date), c.group) << c.animal << " " << kvr::isoDate(c.date);
}

TEST_F(Groups, FeedingGroupAsOnADate) {
  EXPECT_EQ(GetFGasonDateSupplied(*ctx, 1, day(2024, 1, 31)), 0u);
  EXPECT_EQ(GetFGasonDateSupplied(*ctx, 1, day(2024, 2, 1)), 4u);
  EXPECT_EQ(GetFGasonDateSupplied(*ctx, 1, day(2024, 4, 30)), 4u);
  EXPECT_EQ(GetFGasonDateSupplied(*ctx, 1, day(2024, 5, 1)), 1u);
  EXPECT_EQ(GetFGasonDateSupplied(*ctx, 2, day(2024, 5, 1)), 0u);
}

TEST_F(Groups, LatestChange) {
  std::uint32_t group = 99;
  EXPECT_EQ(GetLastPGChangeDate(*ctx, 1, &group), day(2024, 4, 1));
  EXPECT_EQ(group, 3u);
  EXPECT_EQ(GetLastFGChangeDate(*ctx, 1, &group), day(2024, 5, 1));
  EXPECT_EQ(group, 1u);
  group = 99;
  EXPECT_EQ(GetLastFGChangeDate(*ctx, 2, &group), 0);
  EXPECT_EQ(group, 0u);
  group = 99;
  EXPECT_EQ(GetLastPGChangeDate(*ctx, 0, &group), 0);
  EXPECT_EQ(group, 0u);
}

TEST_F(Groups, MilkingTimeInTheSeasonOfTheDate) {
  // The season letters as the caller read them into its own buffer.
  auto& params = ctx->access<kvr::db::GDATA03A>().rec;
  params.JANUARY = "M";
  params.JULY = "W";
  params.MARCH = "X";
  struct Case {
    std::uint32_t group;
    kvr::Date date;
    std::uint16_t milking;
    kvr::Time time;
  } cases[] = {
      {1, day(2024, 1, 15), 2, timeFromHms(15, 30)},  // January is summer: SUM2NDMILK
      {1, day(2024, 7, 15), 1, timeFromHms(5, 0)},
      {1, day(2024, 7, 15), 2, kNoMilkingTime},  // no time set for that milking
      {1, day(2024, 3, 15), 2, kNoMilkingTime},  // not a season letter
      {1, day(2024, 2, 15), 2, kNoMilkingTime},  // blank season letter
      {1, day(2024, 1, 15), 0, kNoMilkingTime},
      {1, day(2024, 1, 15), 5, kNoMilkingTime},
      {0, day(2024, 1, 15), 2, kNoMilkingTime},
      {1, 0, 2, kNoMilkingTime},
      {99, day(2024, 1, 15), 5, kNoMilkingTime},  // milking 5: the group is not read
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPGMilkTime(*ctx, c.group, c.date, c.milking), c.time) << c.group << " " << c.milking;
  EXPECT_GT(kNoMilkingTime, kvr::kLastTime);
  EXPECT_TRUE(halts.empty());
  EXPECT_THROW(GetPGMilkTime(*ctx, 99, day(2024, 1, 15), 1), ProgramHalted);
  EXPECT_NE(shown()[0].text.find("Message: Unable to read Production Group record"), std::string::npos);
}

}  // namespace
}  // namespace kvr::common::testing
