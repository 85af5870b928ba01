#include "common/growth.h"
#include "fixture.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADREP01A.h"

namespace kvr::common::testing {
namespace {

class Growth : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST");
    systemCode(11, "GENC", "000", "001");
    systemCode(12, "GENC", "000", "002");
    herd(1);
    herd(2);
    herdBreed(1, 1, "HST", [](auto& r) {
      r.AVGBMASSMALES = 40;
      r.AVGBMASSFEMALES = 35;
    });
    herdBreed(2, 2, "HST", [](auto& r) {});
  }
  void weigh(std::uint32_t animalNumber, kvr::Date date, std::uint16_t weight, std::int16_t adg = 0) {
    put<kvr::db::ADGRW01A>([&](auto& r) {
      r.ANIMNUMB = animalNumber;
      r.MEASDATE = date;
      r.WEIGHT = weight;
      r.ADG = adg;
    });
  }
  void score(std::uint32_t animalNumber, kvr::Date date, std::int64_t tenths) {
    put<kvr::db::ADGRW03A>([&](auto& r) {
      r.ANIMNUMB = animalNumber;
      r.EVALDATE = date;
      r.CONDSCORE.setRaw(tenths);
    });
  }
  void calving(std::uint32_t number, std::uint32_t dam, kvr::Date date, std::uint16_t lactation) {
    put<kvr::db::ADREP01A>([&](auto& r) {
      r.BNOTNUMB = number;
      r.ANIMNUMB = dam;
      r.CALFDATE = date;
      r.LACTNUMB = lactation;
      r.STRUCTIDNO = "F";
      r.BNOTTYPE = "N";
      r.BNOTFLAG = "U";
    });
  }
};

TEST_F(Growth, DailyGainSinceThePreviousWeighing) {
  weigh(1, day(2024, 1, 1), 100);
  weigh(1, day(2024, 1, 11), 120);
  struct Case {
    std::uint16_t mass;
    kvr::Date date;
    int gain;
  } cases[] = {
      {130, day(2024, 1, 21), 1000},    {110, day(2024, 1, 21), -1000},  // a loss
      {115, day(2024, 1, 11), 1500},  // a weighing on the same date is not the previous one
      {121, day(2024, 1, 14), 333},     {122, day(2024, 1, 14), 667},
      {90, day(2024, 1, 1), 0},          // no earlier weighing
      {60000, day(2024, 1, 12), 32767},  // does not fit a SHORT: kept at its largest
  };
  for (const auto& c : cases)
    EXPECT_EQ(CALCADG(*ctx, 1, c.mass, c.date), c.gain) << c.mass << " " << kvr::isoDate(c.date);
  EXPECT_EQ(CALCADG(*ctx, 2, 100, day(2024, 1, 21)), 0);
}

TEST_F(Growth, AverageDailyGainSinceBirth) {
  const kvr::Date born = day(2022, 1, 1);
  animal(2, [&](auto& r) {
    r.GENDER = 12;
    r.BRTDATE = born;
    r.BRDCODE = "HST";
  });
  animal(3, [&](auto& r) {
    r.GENDER = 11;
    r.BRTDATE = born;
    r.BRDCODE = "HST";
  });
  animal(4, [&](auto& r) {
    r.GENDER = 11;
    r.BRTDATE = born;
    r.BRDCODE = "HST";
    r.LACTNUMB = 2;
  });
  animal(5, [&](auto& r) {
    r.GENDER = 11;
    r.BRTDATE = born;
    r.BRDCODE = "HST";
    r.LACTNUMB = 1;
  });
  animal(6, [&](auto& r) {
    r.GENDER = 11;
    r.BRTDATE = born;
    r.BRDCODE = "HST";
    r.HRDNUMB = 2;
  });
  weigh(3, born, 35);
  calving(1, 4, born + 700, 1);
  calving(2, 4, born + 1100, 2);
  struct Case {
    std::uint32_t animal;
    std::uint16_t lactation, gender, mass;
    kvr::Date date;
    int gain;
  } cases[] = {
      {2, 0, 12, 500, born + 852, 540},   // a bull at 852 days: (500 - 40) * 1000 / 852
      {2, 0, 12, 500, born + 853, 0},     // past 28 months
      {3, 0, 11, 535, born + 1000, 500},  // a heifer at any age, from her birth weighing
      {4, 2, 11, 435, born + 700, 571},   // on the first calving date: (435 - 35) * 1000 / 700
      {4, 2, 11, 435, born + 701, 0},     // after the first calving
      {5, 1, 11, 435, born + 852, 469},   // no calving record: 852 days
      {5, 1, 11, 435, born + 853, 0},    {6, 0, 11, 300, born + 100, 0},  // no birth weighing and no average birth mass
      {99, 0, 11, 300, born, 0},                                          // not after the birth date: nothing is read
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalcADA(*ctx, c.animal, c.lactation, c.gender, born, c.mass, c.date), c.gain)
        << c.animal << " " << c.date - born;
  EXPECT_TRUE(halts.empty());
  EXPECT_THROW(CalcADA(*ctx, 99, 0, 11, born, 300, born + 1), ProgramHalted);
  EXPECT_THROW(CalcADA(*ctx, 2, 0, 13, born, 300, born + 1), ProgramHalted);
  ASSERT_EQ(halts.size(), 2u);
  EXPECT_EQ(halts[0].number, 1);
  EXPECT_EQ(halts[1].number, 2);
  EXPECT_NE(shown().back().text.find("Message: Unable to Read Gender System Code record"), std::string::npos);
}

TEST_F(Growth, MassAndScoreOnOrBeforeADate) {
  weigh(1, day(2024, 1, 1), 100);
  weigh(1, day(2024, 1, 11), 120);
  weigh(2, day(2024, 1, 5), 300);
  struct Case {
    kvr::Date date;
    std::optional<std::uint8_t> maximum;
    kvr::Date taken;
    std::uint16_t mass;
  } cases[] = {
      {day(2024, 1, 11), {}, day(2024, 1, 11), 120},
      {day(2024, 1, 10), {}, day(2024, 1, 1), 100},
      {day(2023, 12, 31), {}, 0, 0},
      {day(2024, 1, 1) + 90 + 10, 90, day(2024, 1, 11), 120},
      {day(2024, 1, 11) + 90, 90, day(2024, 1, 11), 120},  // exactly 90 days old
      {day(2024, 1, 11) + 91, 90, 0, 0},
      {day(2024, 1, 11) + 400, {}, day(2024, 1, 11), 120},
  };
  for (const auto& c : cases) {
    std::uint16_t mass = 9;
    EXPECT_EQ(GetMassAsonDateSupplied(*ctx, 1, c.date, mass, c.maximum), c.taken) << kvr::isoDate(c.date);
    EXPECT_EQ(mass, c.mass);
  }
  std::uint16_t mass = 9;
  EXPECT_EQ(GetMassAsonDateSupplied(*ctx, 0, day(2024, 1, 11), mass), 0);
  EXPECT_EQ(mass, 0);

  score(1, day(2024, 1, 5), 35);
  kvr::Dec s = kvr::Dec(9);
  EXPECT_EQ(GetBCSAsonDateSupplied(*ctx, 1, day(2024, 1, 4), s), 0);
  EXPECT_TRUE(s.isZero());
  EXPECT_EQ(GetBCSAsonDateSupplied(*ctx, 1, day(2024, 1, 5), s), day(2024, 1, 5));
  EXPECT_EQ(s, kvr::Dec::fromRaw(35, 1));
  EXPECT_EQ(GetBCSAsonDateSupplied(*ctx, 1, day(2024, 1, 6), s, std::uint8_t{0}), 0);
}

TEST_F(Growth, FirstMassAndScoreOnOrAfterADate) {
  weigh(1, day(2024, 1, 11), 120);
  score(1, day(2024, 1, 11), 30);
  struct Case {
    kvr::Date date;
    std::uint8_t days;
    kvr::Date taken;
  } cases[] = {{day(2024, 1, 11), 0, day(2024, 1, 11)},
               {day(2024, 1, 10), 0, 0},
               {day(2024, 1, 10), 1, day(2024, 1, 11)},
               {day(2024, 1, 12), 5, 0},
               {day(2023, 4, 1), 255, 0},
               {day(2023, 6, 1), 255, day(2024, 1, 11)}};
  for (const auto& c : cases) {
    std::uint16_t mass = 9;
    kvr::Dec s = kvr::Dec(9);
    EXPECT_EQ(GetWeighDateMass(*ctx, 1, c.date, c.days, mass), c.taken) << kvr::isoDate(c.date);
    EXPECT_EQ(mass, c.taken ? 120 : 0);
    EXPECT_EQ(GetEvalDateBCS(*ctx, 1, c.date, c.days, s), c.taken);
    EXPECT_EQ(s, c.taken ? kvr::Dec::fromRaw(30, 1) : kvr::Dec());
  }
}

TEST_F(Growth, SevenDayAveragesAndShortTermGains) {
  const kvr::Date d = day(2024, 3, 20);
  struct W {
    int before;
    std::uint16_t weight;
    std::int16_t adg;
  } weighings[] = {{0, 500, 1000}, {1, 498, 2000}, {2, 496, 3000}, {3, 494, 4000}, {4, 492, 5000},
                   {6, 490, 0},    {7, 488, 0},    {10, 480, 0},   {14, 470, 0}};
  for (const auto& w : weighings) weigh(7, d - w.before, w.weight, w.adg);

  std::uint16_t last = 0, previous = 0;
  std::int16_t g3 = 99, g4 = 99, g5 = 99;
  // A weighing on the date: the last seven days are the date and the six before it.
  Get7DayMassAverages(*ctx, 7, d, last, previous, std::nullopt, std::nullopt, &g3, &g4, &g5);
  EXPECT_EQ(last, 495);      // 500 498 496 494 492 490
  EXPECT_EQ(previous, 484);  // 488 480; 470 (15 days) ends the scan
  EXPECT_EQ(g3, 6);          // 1000 + 2000 + 3000 grams
  EXPECT_EQ(g4, 10);
  EXPECT_EQ(g5, 15);

  // A new weighing of the date (mass and gain given) takes the stored one's place.
  Get7DayMassAverages(*ctx, 7, d, last, previous, std::uint16_t{502}, std::int16_t{1500}, &g3, &g4, &g5);
  EXPECT_EQ(last, 495);      // 502 498 496 494 492 490: 495.33
  EXPECT_EQ(previous, 484);  // 488 480
  EXPECT_EQ(g3, 7);          // 1500 + 2000 + 3000: 6.5 kg
  EXPECT_EQ(g4, 11);         // + 4000: 10.5
  EXPECT_EQ(g5, 16);         // + 5000: 15.5
}

TEST_F(Growth, SevenDayAveragesAtTheirEdges) {
  const kvr::Date d = day(2024, 3, 20);
  std::uint16_t last = 9, previous = 9;
  std::int16_t g3 = 99, g4 = 99;
  Get7DayMassAverages(*ctx, 8, d, last, previous, std::nullopt, std::nullopt, &g3, &g4);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(g3, 0);
  EXPECT_EQ(g4, 0);
  Get7DayMassAverages(*ctx, 8, d, last, previous, std::uint16_t{450}, std::int16_t{2600}, &g3);
  EXPECT_EQ(last, 450);
  EXPECT_EQ(g3, 3);

  weigh(9, d + 1, 500);  // the latest weighing lies after the date: nothing is taken
  weigh(9, d - 1, 400);
  Get7DayMassAverages(*ctx, 9, d, last, previous, std::uint16_t{450});
  EXPECT_EQ(last, 450);
  EXPECT_EQ(previous, 0);

  weigh(10, d - 3, 400);
  weigh(10, d - 300, 300);
  Get7DayMassAverages(*ctx, 10, d, last, previous);
  EXPECT_EQ(last, 400);
  EXPECT_EQ(previous, 0);

  Get7DayMassAverages(*ctx, 0, d, last, previous, std::uint16_t{450});
  EXPECT_EQ(last, 0);
}

}  // namespace
}  // namespace kvr::common::testing
