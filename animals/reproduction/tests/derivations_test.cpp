// What the forms work out from their entries.
#include "animals/reproduction/derivations.h"

#include <gtest/gtest.h>

namespace kvr::animals::repro {
namespace {

Date d(int y, int m, int dd) {
  return dateFromYmd(y, m, dd);
}
Time t(int h, int m, int s = 0, int hs = 0) {
  return timeFromHms(h, m, s, hs);
}

TEST(Derivations, TheHeatOfAMatingPerCode) {
  struct {
    const char* code;
    Moment mating, heat;
  } cases[] = {
      {"003", {d(2024, 5, 11), t(9, 30)}, {d(2024, 5, 10), t(21, 30)}},
      {"003", {d(2024, 5, 11), t(12, 0)}, {d(2024, 5, 11), t(0, 0)}},
      {"003", {d(2024, 5, 11), t(11, 59)}, {d(2024, 5, 10), t(23, 59)}},
      // The last hundredth before noon still lies on the day before.
      {"006", {d(2024, 5, 11), t(11, 59, 59, 99)}, {d(2024, 5, 10), t(23, 59, 59, 99)}},
      {"007", {d(2024, 3, 1), t(18, 0)}, {d(2024, 3, 1), t(6, 0)}},
      {"001", {d(2024, 5, 11), t(9, 30)}, {d(2024, 5, 11), t(9, 30)}},
      {"002", {d(2024, 5, 11), t(9, 30)}, {d(2024, 5, 11), t(9, 30)}},
      {"005", {d(2024, 5, 11), t(9, 30)}, {d(2024, 5, 11), t(9, 30)}},
  };
  for (const auto& c : cases) EXPECT_EQ(heatOfMating(c.code, c.mating), c.heat) << c.code << " " << c.mating.time;
}

TEST(Derivations, TheMatingWorkedBackFromADiagnosis) {
  const auto ai = matingWorkedBack("003", d(2024, 5, 20), 35);
  EXPECT_EQ(ai.mating, (Moment{d(2024, 4, 15), t(6, 0)}));
  EXPECT_EQ(ai.heat, (Moment{d(2024, 4, 14), t(18, 0)}));
  const auto natural = matingWorkedBack("001", d(2024, 5, 20), 35);
  EXPECT_EQ(natural.heat, natural.mating);
  EXPECT_EQ(matingWorkedBack("002", d(2024, 5, 20), 0).heat, (Moment{d(2024, 5, 20), t(6, 0)}));
}

TEST(Derivations, DaysInMilkOrAge) {
  db::ADATA01A::Record cow{};
  cow.LASTCALFDATE = d(2024, 1, 10);
  cow.BRTDATE = d(2020, 1, 1);
  EXPECT_EQ(daysInMilkOrAge(cow, d(2024, 5, 10)), "121");
  db::ADATA01A::Record heifer{};
  heifer.BRTDATE = d(2023, 1, 1);
  EXPECT_EQ(daysInMilkOrAge(heifer, d(2024, 5, 10)), "16m");
}

TEST(Derivations, ExpectedCalvingAndProjectedDryOff) {
  db::HDATA01B::Record p{};
  p.AVGGESTATION = 283;
  p.MINREST = 60;
  p.MINRESTHP = 45;
  p.MINREST1ST = 70;
  const Date calving = expectedCalving(d(2024, 4, 15), p);
  EXPECT_EQ(calving, d(2024, 4, 15) + 283);
  db::ADATA01A::Record a{};
  a.LACTSTATUS = 1;
  a.LACTNUMB = 2;
  EXPECT_EQ(projectedDryOff(calving, a, p), calving - 60);
  a.HPSTATUS = 1;
  EXPECT_EQ(projectedDryOff(calving, a, p), calving - 45);
  a.LACTNUMB = 1;
  EXPECT_EQ(projectedDryOff(calving, a, p), calving - 70);
  a.LACTSTATUS = 0;
  EXPECT_EQ(projectedDryOff(calving, a, p), 0);
}

}  // namespace
}  // namespace kvr::animals::repro
