// The rules of an official completed lactation: the lactation year, the
// percentages from the totals, the test-day averages, the overlap with the
// cow's other lactations, the insert that removes the lactation's test days
// and the life-time totals.
#include <string>

#include "animals/production/lactationrules.h"
#include "common/tests/fixture.h"
#include "common/utilities.h"
#include "tables/ADPRD01A.h"
#include "tables/ADPRD04A.h"

namespace kvr::animals::production::testing {
namespace {

using kvr::db::ADPRD01A;
using kvr::db::ADPRD04A;

kvr::Dec dec(const char* text) {
  return *kvr::Dec::parse(text);
}

class LactationRules : public kvr::common::testing::CommonTest {
 protected:
  template <class F>
  void lactation(std::uint32_t animal, std::uint16_t number, kvr::Date calf, kvr::Date dry, F fill) {
    put<ADPRD01A>([&](ADPRD01A::Record& r) {
      r.ANIMNUMB = animal;
      r.CMPPRED = 1;
      r.LACTNUMB = number;
      r.CALFDATE = calf;
      r.DRYDATE = dry;
      r.LACTYEAR = lactationYear(dry);
      fill(r);
    });
  }
  void lactation(std::uint32_t animal, std::uint16_t number, kvr::Date calf, kvr::Date dry) {
    lactation(animal, number, calf, dry, [](ADPRD01A::Record&) {});
  }
  template <class F>
  void testDay(std::uint32_t animal, kvr::Date calf, kvr::Date measured, F fill) {
    put<ADPRD04A>([&](ADPRD04A::Record& r) {
      r.ANIMNUMB = animal;
      r.CALFDATE = calf;
      r.MEASDATE = measured;
      r.OLRESULTS = "O";
      fill(r);
    });
  }
  void testDay(std::uint32_t animal, kvr::Date calf, kvr::Date measured) {
    testDay(animal, calf, measured, [](ADPRD04A::Record&) {});
  }
  // The test days of one calving of the cow.
  int testDaysOf(std::uint32_t animal, kvr::Date calf) {
    auto& fm = ctx->access<ADPRD04A>();
    fm.open();
    fm.clearBuffer();
    fm.rec.ANIMNUMB = animal;
    fm.rec.CALFDATE = calf;
    fm.setRange(ADPRD04A::ANIMNUMBCALFMEASDATEK, 2);
    int n = 0;
    while (fm.next() == kvr::Level::Benign) ++n;
    fm.close();
    return n;
  }
};

TEST(LactationYear, TurnsAtTheEndOfAugust) {
  struct Case {
    kvr::Date dry;
    std::uint16_t year;
  };
  const Case cases[] = {
      {kvr::dateFromYmd(2023, 8, 31), 2023},
      {kvr::dateFromYmd(2023, 9, 1), 2024},
      {kvr::dateFromYmd(2023, 12, 31), 2024},
      {kvr::dateFromYmd(2024, 1, 1), 2024},
  };
  for (const Case& c : cases) EXPECT_EQ(lactationYear(c.dry), c.year) << kvr::common::dateText(c.dry);
}

TEST(LactationPercentage, FilledFromTheTotalsOnlyWhileZero) {
  struct Case {
    const char* before;
    std::uint16_t part, whole;
    bool filled;
    const char* after;
  };
  const Case cases[] = {
      {"0", 250, 6000, true, "4.17"}, {"3.90", 250, 6000, false, "3.90"}, {"0", 0, 6000, false, "0"},
      {"0", 250, 0, false, "0"},      {"0", 60000, 1, false, "0"},  // does not fit: left as it was
  };
  for (const Case& c : cases) {
    kvr::Decimal<3, 2> p;
    p.set(dec(c.before));
    EXPECT_EQ(fillPercentage(p, c.part, c.whole), c.filled) << c.before << " " << c.part << "/" << c.whole;
    EXPECT_EQ(p, dec(c.after)) << c.before << " " << c.part << "/" << c.whole;
  }
}

TEST_F(LactationRules, TestDayAveragesCountOnlyGivenValuesOfThatCalving) {
  const kvr::Date calf = day(2023, 1, 10), earlier = day(2022, 1, 10);
  testDay(7, calf, day(2023, 2, 1), [](ADPRD04A::Record& r) {
    r.SOMCELL = 200;
    r.UREA.set(dec("10.25"));
    r.CITRIC.set(dec("1.10"));
  });
  testDay(7, calf, day(2023, 3, 1), [](ADPRD04A::Record&) {});
  testDay(7, calf, day(2023, 4, 1), [](ADPRD04A::Record& r) {
    r.SOMCELL = 301;
    r.UREA.set(dec("20.50"));
  });
  testDay(7, earlier, day(2022, 2, 1), [](ADPRD04A::Record& r) {
    r.SOMCELL = 9000;
    r.UREA.set(dec("90.00"));
    r.CITRIC.set(dec("9.00"));
  });
  testDay(8, calf, day(2023, 2, 1), [](ADPRD04A::Record& r) { r.SOMCELL = 9000; });

  ADPRD01A::Record l{};
  l.ANIMNUMB = 7;
  l.CALFDATE = calf;
  testDayAverages(*ctx, l);
  EXPECT_EQ(l.AVGSOMCELL, 250);  // 501 / 2, fraction cut off
  EXPECT_EQ(l.AVGUREA, dec("15.38"));
  EXPECT_EQ(l.AVGCITRIC, dec("1.10"));

  // Nothing counted: the averages stay as they were.
  ADPRD01A::Record none{};
  none.ANIMNUMB = 7;
  none.CALFDATE = day(2021, 1, 10);
  none.AVGSOMCELL = 99;
  none.AVGUREA.set(dec("5.00"));
  testDayAverages(*ctx, none);
  EXPECT_EQ(none.AVGSOMCELL, 99);
  EXPECT_EQ(none.AVGUREA, dec("5.00"));
  EXPECT_TRUE(none.AVGCITRIC.isZero());
}

TEST_F(LactationRules, OverlapInsideTouchingOrEnclosingIsRefused) {
  lactation(7, 1, day(2021, 1, 10), day(2021, 11, 10));
  lactation(7, 2, day(2022, 2, 1), day(2022, 12, 1));
  lactation(8, 1, day(2023, 1, 1), day(2023, 12, 1));  // another cow
  const std::string first =
      "This Lactation overlaps with another Completed Lactation...\r"
      "Calf Date:    10/01/2021\rDry-off Date: 10/11/2021";
  const std::string second =
      "This Lactation overlaps with another Completed Lactation...\r"
      "Calf Date:    01/02/2022\rDry-off Date: 01/12/2022";
  struct Case {
    const char* what;
    kvr::Date calf, dry;
    std::string message;
  };
  const Case cases[] = {
      {"after both", day(2023, 1, 10), day(2023, 10, 1), ""},
      {"between them", day(2021, 11, 11), day(2022, 1, 31), ""},
      {"begins inside", day(2021, 6, 1), day(2022, 1, 15), first},
      {"begins on the other's dry-off", day(2021, 11, 10), day(2022, 1, 20), first},
      {"ends on the other's calving", day(2021, 12, 1), day(2022, 2, 1), second},
      {"ends inside", day(2021, 12, 1), day(2022, 6, 1), second},
      {"encloses the other", day(2021, 12, 1), day(2023, 1, 1), second},
      {"itself, changed", day(2022, 2, 1), day(2022, 12, 20), ""},
  };
  for (const Case& c : cases) {
    ADPRD01A::Record l{};
    l.ANIMNUMB = 7;
    l.CALFDATE = c.calf;
    l.DRYDATE = c.dry;
    const std::size_t before = recorder->count();
    EXPECT_EQ(overlapsAnotherLactation(*ctx, l), !c.message.empty()) << c.what;
    EXPECT_EQ(recorder->count() == before ? std::string() : recorder->last().text, c.message) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(recorder->last().title, "Warning") << c.what;
    }
  }
}

TEST_F(LactationRules, TheInsertRemovesTheTestDaysOfItsCalvingOnlyWhenItSucceeds) {
  const kvr::Date calf = day(2023, 1, 10), earlier = day(2022, 1, 10);
  lactation(7, 1, earlier, day(2022, 11, 1));
  struct Case {
    const char* what;
    std::uint16_t number;
    bool keep;
    bool added;
    int left;
  };
  const Case cases[] = {
      {"a lactation number already taken", 1, false, false, 2},
      {"the test days kept on request", 2, true, true, 2},
      {"the test days removed", 2, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto& fm = ctx->access<ADPRD01A>();
      fm.open();
      fm.clearBuffer();
      fm.rec.ANIMNUMB = 7;
      fm.rec.CALFDATE = calf;
      if (fm.tryFetch(ADPRD01A::ANIMNUMBCALFDATEK) == kvr::Level::Benign) fm.tryDeleteRecord();
      fm.close();
    }
    if (testDaysOf(7, calf) == 0) {
      testDay(7, calf, day(2023, 2, 1));
      testDay(7, calf, day(2023, 3, 1));
    }
    testDay(7, earlier, day(2022, 2, 1) + static_cast<int>(&c - cases));
    const auto lactationsBefore = count<ADPRD01A>();
    const auto testDaysBefore = count<ADPRD04A>();

    auto& fm = ctx->access<ADPRD01A>();
    fm.open();
    fm.clearBuffer();
    fm.rec.ANIMNUMB = 7;
    fm.rec.CMPPRED = 1;
    fm.rec.LACTNUMB = c.number;
    fm.rec.CALFDATE = calf;
    fm.rec.DRYDATE = day(2023, 11, 1);
    fm.rec.LACTYEAR = lactationYear(fm.rec.DRYDATE);
    const std::size_t shownBefore = recorder->count();
    EXPECT_EQ(insertOfficialLactation(*ctx, c.keep), c.added);
    fm.close();

    EXPECT_EQ(count<ADPRD01A>(), lactationsBefore + (c.added ? 1 : 0));
    EXPECT_EQ(testDaysOf(7, calf), c.left);
    EXPECT_EQ(count<ADPRD04A>(), testDaysBefore - (2 - c.left));  // the other calving's test days stay
    EXPECT_EQ(recorder->count() > shownBefore, !c.added);         // a refused insert is told
    EXPECT_TRUE(halts.empty());
  }
}

TEST_F(LactationRules, LifeTimeTotalsOverCompletedLactations) {
  lactation(7, 1, day(2019, 1, 1), day(2019, 10, 1), [](ADPRD01A::Record& r) {
    r.TOTMILK = 6000;
    r.MILK305D = 60000;
    r.TOTBFAT = 240;
    r.BFATPERC.set(dec("4.00"));
    r.PROTPERC.set(dec("3.33"));
    r.LACTP305D.set(dec("4.80"));
  });
  lactation(7, 2, day(2020, 1, 1), day(2020, 10, 1), [](ADPRD01A::Record& r) {
    r.TOTMILK = 7000;
    r.MILK305D = 60000;
    r.TOTBFAT = 65000;
    r.PROTPERC.set(dec("3.33"));
  });
  lactation(7, 3, day(2021, 1, 1), day(2021, 10, 1), [](ADPRD01A::Record& r) {
    r.TOTMILK = 8000;
    r.TOTBFAT = 1000;
    r.BFATPERC.set(dec("3.00"));
    r.PROTPERC.set(dec("3.34"));
  });
  for (std::uint32_t cow : {7u, 8u}) {  // a lactation not completed counts nothing
    lactation(cow, 4, day(2022, 1, 1), day(2022, 10, 1), [](ADPRD01A::Record& r) {
      r.CMPPRED = 0;
      r.TOTMILK = 9000;
      r.BFATPERC.set(dec("9.00"));
    });
  }

  const auto t = lifeTimeTotals(*ctx, 7);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->totMilk, 21000u);
  EXPECT_EQ(t->milk305, 120000u);
  EXPECT_EQ(t->totBFat, 66240u);  // beyond 16 bits
  EXPECT_EQ(t->totProt, 0u);
  EXPECT_EQ(t->bfatPerc, dec("3.50"));  // two lactations with a butterfat %
  EXPECT_EQ(t->protPerc, dec("3.33"));
  EXPECT_EQ(t->lact305Perc, dec("4.80"));
  EXPECT_EQ(t->bfat305Perc, dec("0.00"));  // none counted

  for (std::uint32_t cow : {8u, 9u}) {  // only an uncompleted lactation; none at all
    const auto none = lifeTimeTotals(*ctx, cow);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->totMilk, 0u) << cow;
    EXPECT_EQ(none->bfatPerc, dec("0.00")) << cow;
    EXPECT_EQ(none->lactPerc, dec("0.00")) << cow;
  }
}

}  // namespace
}  // namespace kvr::animals::production::testing
