// The rules of a test-day result: the milkings of the test day and the
// interval they give, the 24-hour butterfat and the ratio, the measuring date
// against calving and dry-off, and the checks before a save.
#include <string>

#include "animals/production/testdayrules.h"
#include "common/tests/fixture.h"
#include "common/utilities.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"

namespace kvr::animals::production::testing {
namespace {

using kvr::db::ADPRD03A;
using kvr::db::ADPRD04A;

kvr::Time at(int hour, int minute, int second = 0) {
  return kvr::timeFromHms(hour, minute, second);
}

kvr::Dec dec(const char* text) {
  return *kvr::Dec::parse(text);
}

class TestDayRules : public kvr::common::testing::CommonTest {
 protected:
  void milking(std::uint32_t animal, kvr::Date measDate, std::uint16_t number, kvr::Time time, const char* kg) {
    put<ADPRD03A>([&](ADPRD03A::Record& r) {
      r.ANIMNUMB = animal;
      r.CALFDATE = calfDate;
      r.MEASDATE = measDate;
      r.MEASTIME = time;
      r.MILKING = number;
      r.MILKYIELD.set(dec(kg));
    });
  }
  void testDay(std::uint32_t animal, kvr::Date calf, kvr::Date measDate) {
    put<ADPRD04A>([&](ADPRD04A::Record& r) {
      r.ANIMNUMB = animal;
      r.CALFDATE = calf;
      r.MEASDATE = measDate;
      r.OLRESULTS = "O";
    });
  }
  // The text of the last message, blank when nothing new was shown.
  std::string lastSince(std::size_t before) const {
    return recorder->count() == before ? std::string() : recorder->last().text;
  }

  kvr::Date calfDate = day(2024, 1, 10);
};

DayMilkings dayOf(std::initializer_list<kvr::Time> times) {
  DayMilkings d;
  for (kvr::Time t : times) d.times[d.count++] = t;
  return d;
}

TEST(MilkingInterval, FromTheMilkingsOfTheDayRoundTheClock) {
  struct Case {
    const char* what;
    DayMilkings day;
    std::uint16_t previous;
    std::uint16_t minutes;
  };
  const Case cases[] = {
      {"no milking loaded keeps the interval", DayMilkings{}, 0, 0},
      {"no milking loaded keeps an earlier interval", DayMilkings{}, 700, 700},
      {"one milking is a whole day", dayOf({at(5, 0)}), 0, 1440},
      {"first milking later than the last", dayOf({at(16, 0), at(5, 0)}), 0, 660},
      {"first milking earlier: across midnight", dayOf({at(5, 0), at(16, 0)}), 0, 780},
      {"three milkings, first to last round the clock", dayOf({at(4, 0), at(12, 0), at(20, 0)}), 0, 480},
      {"four milkings", dayOf({at(3, 0), at(9, 0), at(15, 0), at(21, 0)}), 0, 360},
      {"part of a minute is cut off", dayOf({at(5, 0), at(16, 0, 30)}), 0, 779},
      {"same time twice", dayOf({at(6, 0), at(6, 0)}), 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(milkingInterval(c.day, c.previous), c.minutes) << c.what;
}

TEST_F(TestDayRules, TheDaysMilkingsAreLoadedForThatAnimalAndDayOnly) {
  const kvr::Date test = day(2024, 3, 5);
  milking(7, test, 1, at(16, 0), "12.5");
  milking(7, test, 2, at(5, 0), "9.0");
  milking(7, test + 1, 3, at(12, 0), "4.0");
  milking(8, test, 3, at(12, 0), "4.0");
  const DayMilkings d = loadDayMilkings(*ctx, 7, test);
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.yields[0], dec("12.5"));
  EXPECT_EQ(d.yields[1], dec("9.0"));
  EXPECT_TRUE(d.yields[2].isZero());
  EXPECT_EQ(milkingInterval(d, 0), 660);

  milking(7, test + 2, 1, at(6, 0), "20.0");
  EXPECT_EQ(milkingInterval(loadDayMilkings(*ctx, 7, test + 2), 0), 1440);
  EXPECT_EQ(loadDayMilkings(*ctx, 7, test + 9).count, 0);
}

TEST_F(TestDayRules, MilkYieldsAreFilledOnlyWhenNoneWasTyped) {
  const kvr::Date test = day(2024, 3, 5);
  milking(7, test, 1, at(16, 0), "12.5");
  milking(7, test, 2, at(5, 0), "9.0");
  const DayMilkings d = loadDayMilkings(*ctx, 7, test);

  ADPRD04A::Record empty{};
  EXPECT_TRUE(fillMilkYields(empty, d));
  EXPECT_EQ(empty.MILKYIELD1, dec("12.5"));
  EXPECT_EQ(empty.MILKYIELD2, dec("9.0"));
  EXPECT_TRUE(empty.MILKYIELD3.isZero());
  EXPECT_TRUE(empty.MILKYIELD4.isZero());

  ADPRD04A::Record typed{};
  typed.MILKYIELD3.set(dec("3.0"));
  EXPECT_FALSE(fillMilkYields(typed, d));
  EXPECT_TRUE(typed.MILKYIELD1.isZero());
  EXPECT_EQ(typed.MILKYIELD3, dec("3.0"));
}

TEST(DayButterfat, OnlyRawLaboratoryResultsWithEveryFigureAreWorkedOut) {
  struct Case {
    const char* kind;
    const char* raw;
    const char* protein;
    const char* milk;
    std::uint16_t interval;
    bool computed;
    const char* butterfat;  // afterwards
    const char* ratio;      // afterwards
  };
  // (28.6754 + 60.21 raw + 34.69 protein + 0.0552 interval - 1.095 milk) / 100
  const Case cases[] = {
      {"L", "4.00", "3.20", "12.0", 660, true, "4.04", "0.79"},
      {"L", "4.00", "3.20", "12.0", 780, true, "4.10", "0.78"},
      {"L", "4.00", "3.20", "12.0", 1440, true, "4.47", "0.72"},
      {"L", "0.00", "3.20", "12.0", 660, false, "3.50", "0.91"},
      {"L", "4.00", "0.00", "12.0", 660, false, "3.50", ""},
      {"L", "4.00", "3.20", "0.0", 660, false, "3.50", "0.91"},
      {"O", "4.00", "3.20", "12.0", 660, false, "3.50", "0.91"},
      {"C", "4.00", "3.20", "12.0", 660, false, "3.50", "0.91"},
      {"Q", "4.00", "3.20", "12.0", 660, false, "3.50", "0.91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " raw " + c.raw + " protein " + c.protein + " milk " + c.milk);
    ADPRD04A::Record r{};
    r.OLRESULTS = c.kind;
    r.RAWBFATP.set(dec(c.raw));
    r.PROTPERC.set(dec(c.protein));
    r.MILKYIELD1.set(dec(c.milk));
    r.BFATPERC.set(dec("3.50"));
    EXPECT_EQ(computeDayButterfat(r, c.interval), c.computed);
    EXPECT_EQ(r.BFATPERC, dec(c.butterfat));
    EXPECT_EQ(computeProteinRatio(r), *c.ratio != 0);
    EXPECT_EQ(r.PBRATIO, dec(*c.ratio ? c.ratio : "0"));
  }
}

TEST_F(TestDayRules, MeasuringDateAgainstTodayCalvingAndDryOff) {
  struct Case {
    kvr::Date measured;
    kvr::Date dryDate;
    bool passes;
    std::uint16_t daysInMilk;
    std::string message;
  };
  const kvr::Date dry = day(2024, 4, 30);
  const Case cases[] = {
      {0, dry, true, 0, ""},
      {calfDate, dry, true, 0, ""},
      {calfDate - 1, dry, false, 0, "The Measuring Date Cannot be before the Calf Date"},
      {dry, dry, true, 111, ""},
      {dry + 1, dry, false, 0, "The Measuring Date Cannot be After the Dry Date (30/04/2024)"},
      {now, 0, true, 131, ""},
      {now + 1, 0, false, 0, "The Measuring Date Cannot be a Date in the Future"},
      {now + 1, dry, false, 0, "The Measuring Date Cannot be a Date in the Future"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvr::common::dateText(c.measured));
    ADPRD04A::Record r{};
    r.CALFDATE = calfDate;
    r.MEASDATE = c.measured;
    const std::size_t before = recorder->count();
    EXPECT_EQ(checkMeasuringDate(r, c.dryDate), c.passes);
    EXPECT_EQ(lastSince(before), c.message);
    if (!c.message.empty()) {
      EXPECT_EQ(recorder->last().title, "Warning");
    }
    EXPECT_EQ(r.DAYSINMILK, c.daysInMilk);
  }
}

TEST_F(TestDayRules, BeforeSaveTheCellCountLimitAndANewTestDayAfterTheLastOne) {
  testDay(7, calfDate, day(2024, 3, 1));
  testDay(7, calfDate, day(2024, 2, 1));
  testDay(7, day(2023, 1, 1), day(2024, 4, 1));  // another lactation
  testDay(8, calfDate, day(2024, 4, 1));         // another cow
  struct Case {
    bool insert;
    kvr::Date measured;
    std::uint16_t cells;
    TestDayFocus focus;
    std::string message;
    std::string caption;
  };
  const std::string tooMany = "The Highest Somatic Cell Count that can be recorded is 18 Million (18,000)";
  const std::string notAfter = "There is already a Test-Day result on\ror after this result's Measuring Date";
  const Case cases[] = {
      {true, day(2024, 3, 2), 18000, TestDayFocus::None, "", ""},
      {true, day(2024, 3, 2), 18001, TestDayFocus::SomaticCells, tooMany, "Warning..."},
      {false, day(2024, 3, 1), 18001, TestDayFocus::SomaticCells, tooMany, "Warning..."},
      {true, day(2024, 3, 1), 250, TestDayFocus::MeasuringDate, notAfter, "Warning"},
      {true, day(2024, 2, 15), 250, TestDayFocus::MeasuringDate, notAfter, "Warning"},
      {false, day(2024, 2, 15), 250, TestDayFocus::None, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvr::common::dateText(c.measured) + (c.insert ? " insert" : " change"));
    ADPRD04A::Record r{};
    r.ANIMNUMB = 7;
    r.CALFDATE = calfDate;
    r.MEASDATE = c.measured;
    r.SOMCELL = c.cells;
    const std::size_t before = recorder->count();
    EXPECT_EQ(checkTestDayBeforeSave(*ctx, r, c.insert), c.focus);
    EXPECT_EQ(lastSince(before), c.message);
    if (!c.message.empty()) {
      EXPECT_EQ(recorder->last().title, c.caption);
    }
  }
  // The first test day of a lactation may be added on any date.
  ADPRD04A::Record first{};
  first.ANIMNUMB = 9;
  first.CALFDATE = calfDate;
  first.MEASDATE = calfDate;
  EXPECT_EQ(checkTestDayBeforeSave(*ctx, first, true), TestDayFocus::None);
}

}  // namespace
}  // namespace kvr::animals::production::testing
