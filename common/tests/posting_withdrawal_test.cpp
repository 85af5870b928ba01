// The milk withdrawal status: the first day of a withdrawal in milkings for
// every schedule outcome, the colostrum period, withdrawals in days, the
// quarters, and the cases where milk under withdrawal must still be kept
// out of the tank.

#include <array>
#include <string>
#include <vector>

#include "common/posting/withdrawal.h"
#include "fixture.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/GUSER02A.h"

namespace db = kvr::db;
using kvr::Time;

namespace {

Time at(int h, int m = 0) {
  return kvr::timeFromHms(h, m);
}

// The flags of a day as the milkings (or quarters) that are set: "12", "".
std::string set(const std::array<std::uint8_t, 4>& f) {
  std::string s;
  for (int i = 0; i < 4; ++i)
    if (f[i]) s += static_cast<char>('1' + i);
  return s;
}

struct Status {
  int result = 0;
  int withheld = 0;
  std::string milkings, quarters;
};

const kvr::Date kCalved = kvr::dateFromYmd(2024, 1, 10);
const kvr::Date kTreated = kvr::dateFromYmd(2024, 3, 10);

class Withdrawal : public kvr::common::testing::CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("01");
    herd(1);
    herdBreed(1, 1, "01", [](db::HDATA01B::Record& r) { r.MINLACTLEN = 0; });
    systemCode(0, "NONE", "000", "");
    systemCode(10, "AHAC", "000", "MAS", "Mastitis");
    systemCode(11, "AHAC", "000", "VAC", "Vaccination");
    for (int i = 1; i <= 15; ++i) {
      const std::string code = (i < 10 ? "00" : "0") + std::to_string(i);
      systemCode(static_cast<std::uint16_t>(20 + i), "TRLC", "000", code.c_str());
    }
    systemCode(40, "TRLC", "000", "020");
    activity(1, 10);
    activity(2, 11);
    cow(1, kCalved);
  }

  void cow(std::uint32_t number, kvr::Date calved, std::uint16_t herdNumber = 1) {
    animal(number, [&](db::ADATA01A::Record& r) {
      r.HRDNUMB = herdNumber;
      r.BRDCODE = "01";
      r.LACTNUMB = 2;
      r.LASTCALFDATE = calved;
    });
  }
  void activity(std::uint32_t number, std::uint16_t category) {
    put<db::GUSER02A>([&](db::GUSER02A::Record& r) {
      r.AHNUMBER = number;
      r.AHACODE = category;
      r.ACTCODE = "A" + std::to_string(number);
      r.REPUNITS = "N";
      r.REPCATEG = "N";
      r.AGEUNIT = "N";
    });
  }
  void incident(std::uint32_t number, kvr::Date date, std::uint16_t lactation = 2, std::uint32_t activityNumber = 2,
                std::uint32_t animalNumber = 1) {
    put<db::ADMED01A>([&](db::ADMED01A::Record& r) {
      r.AILNUMB = number;
      r.ANIMNUMB = animalNumber;
      r.AILDATE = date;
      r.LACTNUMB = lactation;
      r.AHNUMBER = activityNumber;
      r.FUPTYPE = "N";
    });
  }
  void treatment(std::uint32_t number, std::uint32_t incidentNumber, kvr::Date date, Time time, std::uint16_t length,
                 const char* category, const char* region = "U", std::uint16_t location = 0) {
    put<db::ADMED01B>([&](db::ADMED01B::Record& r) {
      r.TRTNUMB = number;
      r.AILNUMB = incidentNumber;
      r.TREATDATE = date;
      r.TREATTIME = time;
      r.TREATLOC = location;
      r.MLKWDRAW = length;
      r.MLKWCATEG = category;
      r.MLKWREGION = region;
    });
  }
  void mastitis(std::uint32_t incidentNumber, kvr::Date date, const char* rf, const char* rh, const char* lf,
                const char* lh) {
    put<db::ADMED01C>([&](db::ADMED01C::Record& r) {
      r.AILNUMB = incidentNumber;
      r.MASTDATE = date;
      r.RFQSTATUS = rf;
      r.RHQSTATUS = rh;
      r.LFQSTATUS = lf;
      r.LHQSTATUS = lh;
      r.RFQCMCT = r.RHQCMCT = r.LFQCMCT = r.LHQCMCT = "N";
    });
  }

  Status status(kvr::Date date, int milkings, std::array<Time, 4> times, std::uint32_t animalNumber = 1) {
    std::uint8_t withheld = 9;
    std::array<std::uint8_t, 4> flags{9, 9, 9, 9}, quarters{9, 9, 9, 9};
    Status s;
    s.result = kvr::common::GetMilkWithdrawalStatus(*ctx, animalNumber, 2, date, static_cast<std::uint8_t>(milkings),
                                                    withheld, times, flags, quarters);
    s.withheld = withheld;
    s.milkings = set(flags);
    s.quarters = set(quarters);
    return s;
  }
};

// ---- the first day of a withdrawal in milkings -------------------------------

struct FirstDay {
  int number;  // the outcome's number in the failure list
  int milkings;
  std::array<Time, 4> times;
  Time treatedAt;
  int firstDay;  // F - TD
  const char* withheld;
};

void PrintTo(const FirstDay& c, std::ostream* os) {
  *os << "outcome " << c.number;
}

class WithdrawalFirstDay : public Withdrawal, public ::testing::WithParamInterface<FirstDay> {};

TEST_P(WithdrawalFirstDay, WithholdsTheMilkingsThatFollowTheTreatment) {
  const FirstDay& c = GetParam();
  incident(1, kTreated);
  treatment(1, 1, kTreated, c.treatedAt, 12, "M");
  const kvr::Date first = kTreated + c.firstDay;
  const Status before = status(first - 1, c.milkings, c.times);
  EXPECT_EQ(before.milkings, "");
  EXPECT_EQ(before.withheld, 0);
  const Status s = status(first, c.milkings, c.times);
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.withheld, 1);
  EXPECT_EQ(s.milkings, c.withheld);
  EXPECT_EQ(s.quarters, "1234");
  // The twelve milkings run on over the following days.
  int total = static_cast<int>(s.milkings.size());
  for (int d = 1; d <= 13; ++d) total += static_cast<int>(status(first + d, c.milkings, c.times).milkings.size());
  EXPECT_EQ(total, 12);
  EXPECT_TRUE(shown().empty());
}

const Time T1 = at(1), T2 = at(2), T3 = at(3), T4 = at(4), T5 = at(5), T6 = at(6), T7 = at(7), T8 = at(8), T9 = at(9),
           T10 = at(10), T11 = at(11);

INSTANTIATE_TEST_SUITE_P(
    Outcomes, WithdrawalFirstDay,
    ::testing::Values(
        // Morning treatments.
        FirstDay{14, 1, {at(15)}, T8, 0, "1"}, FirstDay{15, 2, {at(15), T6}, T5, -1, "2"},
        FirstDay{16, 2, {at(15), T6}, T8, 0, "12"}, FirstDay{17, 3, {at(14), T4, T8}, T3, -1, "23"},
        FirstDay{18, 3, {at(14), T4, T8}, T6, -1, "3"}, FirstDay{19, 3, {at(14), T4, T8}, T9, 0, "123"},
        FirstDay{20, 3, {at(13), at(20), T6}, T5, -1, "3"}, FirstDay{21, 3, {at(13), at(20), T6}, T7, 0, "123"},
        FirstDay{22, 4, {at(14), T2, T6, T10}, T1, -1, "234"}, FirstDay{23, 4, {at(14), T2, T6, T10}, T4, -1, "34"},
        FirstDay{24, 4, {at(14), T2, T6, T10}, T8, -1, "4"}, FirstDay{25, 4, {at(14), T2, T6, T10}, T11, 0, "1234"},
        FirstDay{26, 4, {at(13), at(18), T4, T8}, T3, -1, "34"}, FirstDay{27, 4, {at(13), at(18), T4, T8}, T6, -1, "4"},
        FirstDay{28, 4, {at(13), at(18), T4, T8}, T9, 0, "1234"},
        FirstDay{29, 4, {at(13), at(17), at(21), T5}, T4, -1, "4"},
        FirstDay{30, 4, {at(13), at(17), at(21), T5}, T7, 0, "1234"},
        // Afternoon treatments.
        FirstDay{31, 1, {at(15)}, at(13), 0, "1"}, FirstDay{32, 2, {at(15), T5}, at(14), 0, "12"},
        FirstDay{33, 2, {at(15), T5}, at(16), 0, "2"}, FirstDay{34, 3, {at(13), at(18), T5}, at(12, 30), 0, "123"},
        FirstDay{35, 3, {at(13), at(18), T5}, at(17), 0, "23"}, FirstDay{36, 3, {at(13), at(18), T5}, at(19), 0, "3"},
        FirstDay{37, 3, {at(15), T4, T8}, at(16), 0, "23"},
        FirstDay{38, 4, {at(13), at(17), at(21), T5}, at(12), 0, "1234"},
        FirstDay{39, 4, {at(13), at(17), at(21), T5}, at(16), 0, "234"},
        FirstDay{40, 4, {at(13), at(17), at(21), T5}, at(20), 0, "34"},
        FirstDay{41, 4, {at(13), at(17), at(21), T5}, at(22), 0, "4"},
        FirstDay{42, 4, {at(13), at(17), T3, T5}, at(18), 0, "34"},
        FirstDay{43, 4, {at(14), T2, T4, T6}, at(15), 0, "234"}),
    [](const ::testing::TestParamInfo<FirstDay>& i) { return "Outcome" + std::to_string(i.param.number); });

// ---- withdrawals day by day ---------------------------------------------------

struct DayByDay {
  const char* name;
  int milkings;
  std::array<Time, 4> times;
  const char* category;
  std::uint16_t length;
  Time treatedAt;
  int incidentDay;  // incident date - TD
  std::uint16_t incidentLactation;
  std::vector<std::pair<int, const char*>> days;  // (D - TD, milkings withheld)
};

void PrintTo(const DayByDay& c, std::ostream* os) {
  *os << c.name;
}

class WithdrawalDays : public Withdrawal, public ::testing::WithParamInterface<DayByDay> {};

TEST_P(WithdrawalDays, WithholdsExactlyTheMilkingsUnderWithdrawal) {
  const DayByDay& c = GetParam();
  incident(1, kTreated + c.incidentDay, c.incidentLactation);
  treatment(1, 1, kTreated, c.treatedAt, c.length, c.category);
  for (const auto& [offset, withheld] : c.days) {
    SCOPED_TRACE(offset);
    const Status s = status(kTreated + offset, c.milkings, c.times);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.milkings, withheld);
    EXPECT_EQ(s.withheld, *withheld ? 1 : 0);
    EXPECT_EQ(s.quarters, *withheld ? "1234" : "");
  }
  EXPECT_TRUE(shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithdrawalDays,
    ::testing::Values(
        // 2 days from 10:00: the 06:00 milking of TD - 1 takes place before it;
        // the 16:00 milking of TD + 2 after the end.
        DayByDay{"TwoDays", 2, {at(16), T6}, "D", 2, T10, 0, 2, {{-1, ""}, {0, "12"}, {1, "12"}, {2, ""}}},
        DayByDay{"FourMilkingsFromTen", 2, {at(15), T5}, "M", 4, T10, 0, 2, {{-1, ""}, {0, "12"}, {1, "12"}, {2, ""}}},
        DayByDay{"FourMilkingsFromFour",
                 2,
                 {at(15), T5},
                 "M",
                 4,
                 T4,
                 0,
                 2,
                 {{-2, ""}, {-1, "2"}, {0, "12"}, {1, "1"}, {2, ""}}},
        DayByDay{"OnceADayAfterTheMilking",
                 1,
                 {at(15)},
                 "M",
                 3,
                 at(18),
                 0,
                 2,
                 {{0, ""}, {1, "1"}, {2, "1"}, {3, "1"}, {4, ""}}},
        DayByDay{"OneMilkingOfThree", 3, {at(13), at(18), T5}, "M", 1, at(12, 30), 0, 2, {{-1, ""}, {0, "1"}, {1, ""}}},
        // A morning treatment and no morning milking: the day's afternoon
        // milkings are the first to follow it.
        DayByDay{"MorningTreatmentNoMorningMilking",
                 2,
                 {at(13), at(20)},
                 "M",
                 3,
                 T8,
                 0,
                 2,
                 {{-1, ""}, {0, "12"}, {1, "1"}, {2, ""}}},
        // Every afternoon milking before the treatment: the next day's first
        // milking is the first to follow it, not one before it.
        DayByDay{"AfternoonMilkingsBeforeTheTreatment",
                 2,
                 {at(12, 30), at(14)},
                 "M",
                 1,
                 at(15),
                 0,
                 2,
                 {{0, ""}, {1, "1"}, {2, ""}}},
        // Once a day in the morning: laid on the schedule like any other.
        DayByDay{"OnceADayInTheMorning", 1, {T6}, "M", 2, T4, 0, 2, {{-2, ""}, {-1, "1"}, {0, "1"}, {1, ""}}},
        // Withdrawals still running are found by their treatment, whatever
        // the date or lactation of the incident.
        DayByDay{"IncidentLongBefore", 2, {at(15), T5}, "D", 5, T10, -100, 2, {{2, "12"}, {5, ""}}},
        DayByDay{"IncidentOfAnEarlierLactation", 2, {at(15), T5}, "D", 5, T10, -10, 0, {{1, "12"}}}),
    [](const ::testing::TestParamInfo<DayByDay>& i) { return std::string(i.param.name); });

TEST_F(Withdrawal, IgnoresTreatmentsWithoutWithdrawal) {
  incident(1, kTreated);
  treatment(1, 1, kTreated, T10, 0, "D");
  treatment(2, 1, kTreated - 30, T10, 5, "D");  // ended long ago
  treatment(3, 1, kTreated + 5, T10, 5, "D");   // not given yet
  EXPECT_EQ(status(kTreated, 2, {at(15), T5}).milkings, "");
}

// ---- the colostrum period -----------------------------------------------------

TEST_F(Withdrawal, ColostrumPeriodAfterTheCalving) {
  herd(2);
  herdBreed(2, 2, "01", [](db::HDATA01B::Record& r) { r.MINLACTLEN = 3; });
  cow(2, kCalved, 2);
  cow(3, 0, 2);  // never calved
  const std::array<Time, 4> times{at(15), T5};
  for (const auto& [offset, withheld] : std::vector<std::pair<int, const char*>>{
           {-2, ""}, {-1, "2"}, {0, "12"}, {1, "12"}, {2, "12"}, {3, "1"}, {4, ""}}) {
    SCOPED_TRACE(offset);
    const Status s = status(kCalved + offset, 2, times, 2);
    EXPECT_EQ(s.milkings, withheld);
    EXPECT_EQ(s.quarters, *withheld ? "1234" : "");
  }
  EXPECT_EQ(status(kCalved, 2, times, 3).milkings, "");
  EXPECT_EQ(status(kCalved, 2, times, 1).milkings, "");  // herd/breed without a colostrum period
}

TEST_F(Withdrawal, TreatmentsAreMergedWithTheColostrumPeriod) {
  herd(2);
  herdBreed(2, 2, "01", [](db::HDATA01B::Record& r) { r.MINLACTLEN = 3; });
  cow(2, kCalved, 2);
  incident(1, kCalved + 3, 2, 2, 2);
  treatment(1, 1, kCalved + 3, T10, 2, "D");
  // Day C + 3: the afternoon milking by the colostrum period, the morning
  // milking (C + 4, 05:00) by the treatment.
  EXPECT_EQ(status(kCalved + 3, 2, {at(15), T5}, 2).milkings, "12");
}

// ---- quarters ------------------------------------------------------------------

struct QuarterCase {
  const char* name;
  std::uint32_t activity;                            // 1: mastitis, 2: other
  std::vector<std::uint16_t> locations;              // one treatment per location, region "Q"
  std::vector<std::array<const char*, 5>> mastitis;  // (day offset, RF, RH, LF, LH)
  const char* quarters;
};

void PrintTo(const QuarterCase& c, std::ostream* os) {
  *os << c.name;
}

class WithdrawalQuarters : public Withdrawal, public ::testing::WithParamInterface<QuarterCase> {};

TEST_P(WithdrawalQuarters, WithholdsTheQuartersOfTheTreatments) {
  const QuarterCase& c = GetParam();
  incident(1, kTreated, 2, c.activity);
  std::uint32_t n = 0;
  for (std::uint16_t loc : c.locations) {
    ++n;
    treatment(n, 1, kTreated, T10 + static_cast<Time>(n), 2, "D", "Q", loc);
  }
  for (const auto& m : c.mastitis) mastitis(1, kTreated + std::stoi(m[0]), m[1], m[2], m[3], m[4]);
  const Status s = status(kTreated, 2, {at(15), T5});
  EXPECT_EQ(s.milkings, "12");
  EXPECT_EQ(s.quarters, c.quarters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithdrawalQuarters,
    ::testing::Values(QuarterCase{"Location008", 2, {28}, {}, "23"}, QuarterCase{"Location015", 2, {35}, {}, "1234"},
                      QuarterCase{"UnlistedLocation", 2, {40}, {}, "1234"},
                      QuarterCase{"NoLocation", 2, {0}, {}, "1234"},
                      // A mastitis incident: the quarters with mastitis on or after the
                      // treatment date, before the location.
                      QuarterCase{
                          "MastitisQuarters", 1, {21}, {{"-2", "H", "M", "H", "H"}, {"0", "M", "H", "H", "M"}}, "14"},
                      QuarterCase{"MastitisWithoutQuarterUsesTheLocation", 1, {23}, {{"1", "H", "H", "H", "H"}}, "3"},
                      // Two treatments reaching the day: the quarters of both.
                      QuarterCase{"TwoTreatments", 2, {21, 23}, {}, "13"}),
    [](const ::testing::TestParamInfo<QuarterCase>& i) { return std::string(i.param.name); });

TEST_F(Withdrawal, NoQuartersWhenNothingIsWithheld) {
  incident(1, kTreated);
  treatment(1, 1, kTreated, T10, 1, "D", "Q", 28);
  const Status s = status(kTreated + 3, 2, {at(15), T5});
  EXPECT_EQ(s.withheld, 0);
  EXPECT_EQ(s.milkings, "");
  EXPECT_EQ(s.quarters, "");
}

// ---- schedules that cannot be read ----------------------------------------------

TEST_F(Withdrawal, AnInvalidNumberOfMilkingsWithholdsTheWholeDay) {
  incident(1, kTreated);
  treatment(1, 1, kTreated, T10, 4, "M", "Q", 28);
  // The window's current animal is another one: the warning names the animal checked.
  ctx->access<db::ADATA01A>().rec.IDENNUMB = "OTHER";
  Status s = status(kTreated, 5, {at(13), at(17), at(21), T5});
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.withheld, 1);
  EXPECT_EQ(s.milkings, "1234");
  EXPECT_EQ(s.quarters, "23");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_EQ(shown()[0].text, "The Number of Milkings is Invalid (5) for Animal: ID1");
  EXPECT_EQ(shown()[0].icon, kvr::Icon::Exclamation);

  // Nothing reaches the day: nothing to withhold, nothing to tell.
  recorder->clear();
  s = status(kTreated + 20, 5, {at(13), at(17), at(21), T5});
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.withheld, 0);
  EXPECT_TRUE(shown().empty());
}

TEST_F(Withdrawal, AnInvalidNumberOfMilkingsUnderAWithdrawalInDays) {
  incident(1, kTreated);
  treatment(1, 1, kTreated, T10, 2, "D");
  const Status s = status(kTreated + 1, 0, {});
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.milkings, "1234");
  EXPECT_EQ(s.quarters, "1234");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "The Number of Milkings is Invalid (0) for Animal: ID1");
}

TEST_F(Withdrawal, AMissingHerdBreedRecordIsFatalAndNamesTheAnimal) {
  herd(3);
  cow(4, kCalved, 3);
  ctx->access<db::ADATA01A>().rec.IDENNUMB = "OTHER";
  EXPECT_THROW(status(kTreated, 2, {at(15), T5}, 4), kvr::common::ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "GetMilkWithdrawalStatus");
  EXPECT_EQ(halts[0].number, 4);
  ASSERT_FALSE(shown().empty());
  EXPECT_NE(shown()[0].text.find("Unable to Read Herd/Breed Parameter record (ID4)"), std::string::npos)
      << shown()[0].text;
}

}  // namespace
