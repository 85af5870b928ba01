#include <gtest/gtest.h>

#include "animals/veterinary/healthrecords.h"
#include "core/errors.h"
#include "kvr01.h"
#include "vetfixture.h"

namespace kvr::animals::vet::testing {
namespace {

using Outcome = FollowUp::Outcome;

TEST(VetRules, RepeatIntervalsInWholeDays) {
  struct Case {
    char unit;
    int interval;
    std::optional<int> days;
  } cases[] = {{'D', 3, 3},   {'W', 2, 14},  {'M', 1, 30}, {'M', 2, 61},
               {'Y', 1, 365}, {'Y', 2, 731}, {'N', 4, {}}, {'H', 4, {}}};
  for (const auto& c : cases) {
    const auto d = addRepeat(c.unit, c.interval, 1000);
    ASSERT_EQ(d.has_value(), c.days.has_value()) << c.unit << c.interval;
    if (d) {
      EXPECT_EQ(*d - 1000, *c.days) << c.unit << c.interval;
    }
  }
}

TEST(VetRules, TreatmentFollowUpWrapsPastMidnightByOneDay) {
  struct Case {
    char unit;
    int interval;
    int hour;
    int days;
    int atHour;
  } cases[] = {{'H', 6, 20, 1, 2}, {'H', 30, 8, 1, 14}, {'H', 6, 10, 0, 16}, {'H', 24, 9, 1, 9}, {'H', 48, 23, 2, 23},
               {'H', 4, 22, 1, 2}, {'D', 2, 7, 2, 7},   {'W', 2, 7, 14, 7},  {'M', 1, 7, 30, 7}};
  for (const auto& c : cases) {
    const Moment m = treatmentFollowUp(c.unit, c.interval, 5000, timeFromHms(c.hour, 0));
    EXPECT_EQ(m.date, 5000 + c.days) << c.unit << c.interval << "@" << c.hour;
    EXPECT_EQ(m.time, timeFromHms(c.atHour, 0)) << c.unit << c.interval << "@" << c.hour;
  }
  EXPECT_EQ(treatmentFollowUp('N', 3, 5000, timeFromHms(8, 0)).date, 0);
  EXPECT_EQ(treatmentFollowUp('Y', 1, 5000, timeFromHms(8, 0)).date, 0);
}

TEST(VetRules, QuarterCodeProposal) {
  const Quarters none{'H', 'H', 'H', 'H'}, rfLh{'M', 'H', 'H', 'M'}, three{'M', 'M', 'M', 'H'}, all{'M', 'M', 'M', 'M'},
      rh{'H', 'M', 'D', 'H'};
  struct Case {
    const char* category;
    int milk;
    char region;
    Quarters q;
    const char* code;
  } cases[] = {{"MAS", 0, 'Q', rfLh, "999"}, {"UDD", 0, 'U', none, "999"}, {"MAS", 3, 'Q', rfLh, "007"},
               {"MAS", 3, 'U', rfLh, "015"}, {"MAS", 3, 'Q', none, ""},    {"MAS", 3, 'Q', three, "011"},
               {"MAS", 3, 'Q', all, "015"},  {"MAS", 3, 'Q', rh, "002"},   {"UDD", 2, 'Q', none, "015"},
               {"GEN", 0, 'Q', none, "999"}, {"GEN", 2, 'U', none, "015"}, {"GEN", 2, 'Q', none, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(proposeQuarterCode(c.category, static_cast<std::uint16_t>(c.milk), c.region, c.q), c.code)
        << c.category << c.milk << c.region;
}

TEST(VetRules, CystsMustAgreeWithTheirType) {
  EXPECT_FALSE(cystsAgree(2, 'N'));
  EXPECT_FALSE(cystsAgree(0, 'L'));
  EXPECT_TRUE(cystsAgree(0, 'N'));
  EXPECT_TRUE(cystsAgree(3, 'F'));
}

TEST(VetRules, LineChecksTellTheQuarterProblem) {
  TreatmentLine l;
  l.code = "PEN";
  l.description = "Item PEN";
  EXPECT_EQ(lineCheck("MAS", l),
            "There is not a Udder Quarter Code for the Treatment Record\nof Dispensary Item: PEN - Item PEN");
  l.quarterNumber = 199;
  l.quarterCode = "999";
  l.milkWithdrawal = 3;
  EXPECT_EQ(lineCheck("MAS", l),
            "Please Select one of the Quarter Options\nWhen the Treatment has Milk Withdrawal.\n\nDispensary Item: "
            "PEN - Item PEN");
  l.milkWithdrawal = 0;
  EXPECT_EQ(lineCheck("MAS", l), "");
  l.quarterCode = "001";
  EXPECT_EQ(lineCheck("GEN", l),
            "Please Select \"999 - Not Applicable\" when\nthe Treatment is does not have Milk Withdawal.\n\n"
            "Dispensary Item: PEN - Item PEN");
  l.quarterCode.clear();
  EXPECT_EQ(quarterEditCheck("MAS", l),
            "Please Select one of the Quarter Options\nWhen the Treatment is Applicable to Mastitis.");
  EXPECT_EQ(quarterEditCheck("UDD", l),
            "Please Select any one of the Quarter Options\nWhen the Treatment is Applicable to the Udder.");
  EXPECT_EQ(quarterEditCheck("FER", l),
            "Please Select \"999 - Not Applicable\" when the\nTreatment is Not Applicable to the Udder or Mastitis.");
}

class VetData : public VetTest {
 protected:
  db::GUSER02A::Record activityRecord(std::uint32_t n) {
    return stored<db::GUSER02A>(db::GUSER02A::AHNUMBERK, [&](auto& r) { r.AHNUMBER = n; });
  }
  db::GUSER02B::Record itemRecord(std::uint32_t n) {
    return stored<db::GUSER02B>(db::GUSER02B::DPENNUMBK, [&](auto& r) { r.DPENNUMB = n; });
  }
};

TEST_F(VetData, FollowUpByEarlierApplications) {
  const auto fert = activityRecord(4);  // weekly, interval 1, two repeats
  struct Case {
    int earlier;
    Outcome outcome;
    char type;
    Date date;
  } cases[] = {{0, Outcome::Repeat, 'R', day(2024, 5, 17)},
               {1, Outcome::Repeat, 'R', day(2024, 5, 17)},
               {2, Outcome::LastApplication, 'N', 0},
               {3, Outcome::AllApplied, 'N', 0}};
  int stored = 0;
  for (const auto& c : cases) {
    while (stored < c.earlier) {
      ++stored;
      storedActivity(static_cast<std::uint32_t>(stored), 1, 4, day(2024, 1, stored),
                     static_cast<std::uint16_t>(stored % 2));
    }
    const FollowUp f = proposeFollowUp(*ctx, 1, fert, day(2024, 5, 10), 0);
    EXPECT_EQ(f.outcome, c.outcome) << c.earlier;
    EXPECT_EQ(f.type, c.type) << c.earlier;
    EXPECT_EQ(f.date, c.date) << c.earlier;
  }
  // Another animal's applications do not count; no repeats gives none.
  EXPECT_EQ(proposeFollowUp(*ctx, 2, fert, day(2024, 5, 10), 0).outcome, Outcome::Repeat);
  EXPECT_EQ(proposeFollowUp(*ctx, 1, activityRecord(5), day(2024, 5, 10), 0).outcome, Outcome::NoRepeats);
}

TEST_F(VetData, LineWithdrawalOnlyForAnimalsThatMayGiveMilk) {
  const auto pen = itemRecord(1);
  const Quarters q{'M', 'H', 'H', 'H'};
  const auto cow = buildLine(*ctx, pen, {"001", 2, 0}, "MAS", q, day(2024, 5, 10), timeFromHms(20, 0));
  EXPECT_EQ(cow.milkWithdrawal, 3);
  EXPECT_EQ(cow.milkUnit, 'M');
  EXPECT_EQ(cow.milkRegion, 'Q');
  EXPECT_EQ(cow.quarterCode, "001");
  EXPECT_EQ(cow.quarterNumber, 101);
  EXPECT_EQ(cow.followUp.date, day(2024, 5, 11));
  EXPECT_EQ(cow.followUp.time, timeFromHms(2, 0));
  EXPECT_EQ(cow.cost, *Dec::parse("5.00"));  // 10.0 x 0.5 of the January purchase
  const auto heifer = buildLine(*ctx, pen, {"001", 0, 0}, "GEN", q, day(2024, 5, 10), timeFromHms(8, 0));
  EXPECT_EQ(heifer.milkWithdrawal, 0);
  EXPECT_EQ(heifer.milkUnit, 'N');
  EXPECT_EQ(heifer.milkRegion, 'N');
  EXPECT_EQ(heifer.quarterCode, "999");
  const auto pregnantHeifer = buildLine(*ctx, pen, {"001", 0, 5}, "GEN", q, day(2024, 5, 10), timeFromHms(8, 0));
  EXPECT_EQ(pregnantHeifer.milkWithdrawal, 3);
  const auto bull = buildLine(*ctx, pen, {"002", 3, 5}, "GEN", q, day(2024, 5, 10), timeFromHms(8, 0));
  EXPECT_EQ(bull.milkWithdrawal, 0);
}

TEST_F(VetData, CostFromTheLatestPurchaseOnOrBeforeTheDate) {
  EXPECT_EQ(treatmentCost(*ctx, 1, *Dec::parse("3.0"), day(2024, 5, 10)), *Dec::parse("1.50"));
  EXPECT_EQ(treatmentCost(*ctx, 1, *Dec::parse("3.0"), day(2024, 6, 1)), *Dec::parse("27.00"));
  EXPECT_EQ(treatmentCost(*ctx, 1, *Dec::parse("3.0"), day(2023, 12, 31)), Dec());
  EXPECT_EQ(treatmentCost(*ctx, 2, *Dec::parse("3.0"), day(2024, 5, 10)), Dec());
}

TEST_F(VetData, MastitisProposalFromTheLactationsLastMastitisActivity) {
  // Animal 1: left front recorded dead; the last mastitis activity of the
  // lactation had right hind in mastitis.
  auto& animals = ctx->access<db::ADATA01A>();
  animals.open();
  animals.rec.ANIMNUMB = 1;
  animals.fetch(db::ADATA01A::ANIMNUMBK);
  animals.rec.LFQSTATUS = "D";
  ASSERT_EQ(animals.update(), Level::Benign);
  auto cow = animals.rec;
  animals.close();
  storedActivity(1, 1, 1, day(2024, 2, 1));
  storedActivity(2, 1, 1, day(2024, 3, 1));
  storedActivity(3, 1, 5, day(2024, 4, 1));  // a later activity of another category
  auto result = [&](std::uint32_t ail, Date date, const char* rf, const char* rh) {
    put<db::ADMED01C>([&](db::ADMED01C::Record& r) {
      r.AILNUMB = ail;
      r.MASTDATE = date;
      r.RFQSTATUS = rf;
      r.RHQSTATUS = rh;
      r.LFQSTATUS = "H";
      r.LHQSTATUS = "H";
      r.RFQCMCT = r.RHQCMCT = r.LFQCMCT = r.LHQCMCT = "N";
    });
  };
  result(1, day(2024, 2, 1), "M", "H");
  result(2, day(2024, 3, 1), "H", "H");
  result(2, day(2024, 3, 2), "H", "M");
  EXPECT_EQ(proposeMastitisQuarters(*ctx, kAdvancedForm, cow), (Quarters{'H', 'M', 'D', 'H'}));
  // A new lactation starts healthy, but the dead quarter stays dead.
  cow.LACTNUMB = 3;
  EXPECT_EQ(proposeMastitisQuarters(*ctx, kAdvancedForm, cow), (Quarters{'H', 'H', 'D', 'H'}));
}

NewActivity mastitisActivity(Date date) {
  NewActivity a;
  a.header.ANIMNUMB = 1;
  a.header.AILDATE = date;
  a.header.LACTNUMB = 2;
  a.header.AHNUMBER = 1;
  a.header.FUPTYPE = "N";
  a.category = "MAS";
  a.treatDate = date;
  a.treatTime = timeFromHms(8, 0);
  a.treatOperator = 1;
  a.mastitis.MASTDATE = date;
  a.mastitis.RFQSTATUS = "D";
  a.mastitis.RHQSTATUS = "M";
  a.mastitis.LFQSTATUS = "H";
  a.mastitis.LHQSTATUS = "H";
  a.mastitis.RFQCMCT = a.mastitis.RHQCMCT = a.mastitis.LFQCMCT = a.mastitis.LHQCMCT = "N";
  TreatmentLine l;
  l.item = 1;
  l.code = "PEN";
  l.dosage = *Dec::parse("10.0");
  l.cost = *Dec::parse("5.00");
  l.milkWithdrawal = 3;
  l.milkUnit = 'M';
  l.milkRegion = 'Q';
  l.quarterCode = "002";
  l.quarterNumber = 102;
  a.lines = {l, l};
  a.lines[1].item = 3;
  a.lines[1].dosage = *Dec::parse("1.0");
  return a;
}

TEST_F(VetData, NewActivityStoresEverythingTogether) {
  NewActivity a = mastitisActivity(day(2024, 5, 10));
  a.remarks = "Clinical case";
  const std::uint32_t n = storeNewActivity(*ctx, a);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(count<db::ADMED01A>(), 1);
  EXPECT_EQ(count<db::ADMED01B>(), 2);
  EXPECT_EQ(count<db::ADMED01C>(), 1);
  EXPECT_EQ(stock(1), *Dec::parse("90.0"));
  EXPECT_EQ(stock(3), *Dec::parse("99.0"));
  const auto cow = animalRecord(1);
  EXPECT_EQ(cow.RFQSTATUS.str(), "D");
  EXPECT_EQ(cow.RHQSTATUS.str(), "A");
  EXPECT_EQ(storeNewActivity(*ctx, a), 2u);
  EXPECT_TRUE(halts.empty());
}

TEST_F(VetData, RefusedHeaderWritesNothing) {
  NewActivity a = mastitisActivity(day(2024, 5, 10));
  a.header.AHNUMBER = 0;  // no activity: refused by the header's rules
  EXPECT_EQ(storeNewActivity(*ctx, a), 0u);
  EXPECT_EQ(count<db::ADMED01A>(), 0);
  EXPECT_EQ(count<db::ADMED01B>(), 0);
  EXPECT_EQ(count<db::ADMED01C>(), 0);
  EXPECT_EQ(stock(1), *Dec::parse("100.0"));
  EXPECT_EQ(animalRecord(1).RFQSTATUS.str(), "A");
}

TEST_F(VetData, FailureHalfWayLeavesEveryTableAsBefore) {
  for (const char* table : {"ADMED01A", "ADMED01B", "ADMED01C"}) {
    SCOPED_TRACE(table);
    TearDown();
    SetUp();
    count<db::ADMED01A>();
    count<db::ADMED01B>();
    count<db::ADMED01C>();
    failInserts(table);
    NewActivity a = mastitisActivity(day(2024, 5, 10));
    try {
      EXPECT_EQ(storeNewActivity(*ctx, a), 0u);
    } catch (const kvr::common::ProgramHalted&) {
    }
    EXPECT_EQ(count<db::ADMED01A>(), 0);
    EXPECT_EQ(count<db::ADMED01B>(), 0);
    EXPECT_EQ(count<db::ADMED01C>(), 0);
    EXPECT_EQ(stock(1), *Dec::parse("100.0"));
    EXPECT_EQ(animalRecord(1).RFQSTATUS.str(), "A");
  }
}

TEST_F(VetData, TreatmentAndStockTogether) {
  storedActivity(1, 1, 5, day(2024, 5, 1));
  auto fill = [&] {
    auto& t = ctx->access<db::ADMED01B>();
    t.open();
    t.clearBuffer();
    t.rec.AILNUMB = 1;
    t.rec.TREATDATE = day(2024, 5, 2);
    t.rec.TREATLOC = 199;
    t.rec.DPENNUMB = 1;
    t.rec.DOSAGE.set(*Dec::parse("4.0"));
    t.rec.MLKWCATEG = "N";
    t.rec.MLKWREGION = "N";
  };
  fill();
  EXPECT_TRUE(storeNewTreatment(*ctx, kTreatmentForm));
  EXPECT_EQ(stock(1), *Dec::parse("96.0"));
  count<db::ADMED01B>();
  failInserts("ADMED01B");
  fill();
  try {
    EXPECT_FALSE(storeNewTreatment(*ctx, kTreatmentForm));
  } catch (const kvr::common::ProgramHalted&) {
  }
  EXPECT_EQ(count<db::ADMED01B>(), 1);
  EXPECT_EQ(stock(1), *Dec::parse("96.0"));
}

TEST_F(VetData, MastitisInsertMarksTheMasterAndAFailureWritesNothing) {
  storedActivity(1, 1, 1, day(2024, 5, 1));
  auto fill = [&](Date date) {
    auto& m = ctx->access<db::ADMED01C>();
    m.open();
    m.clearBuffer();
    m.rec.AILNUMB = 1;
    m.rec.MASTDATE = date;
    m.rec.RFQSTATUS = "H";
    m.rec.RHQSTATUS = "H";
    m.rec.LFQSTATUS = "D";
    m.rec.LHQSTATUS = "H";
    m.rec.RFQCMCT = m.rec.RHQCMCT = m.rec.LFQCMCT = m.rec.LHQCMCT = "N";
  };
  // A refused insert (the date taken) changes nothing.
  fill(day(2024, 5, 2));
  ASSERT_TRUE(storeMastitis(*ctx, true));
  EXPECT_EQ(animalRecord(1).LFQSTATUS.str(), "D");
  auto& animals = ctx->access<db::ADATA01A>();
  animals.open();
  animals.rec.ANIMNUMB = 1;
  animals.fetch(db::ADATA01A::ANIMNUMBK);
  animals.rec.LFQSTATUS = "A";
  animals.update();
  animals.close();
  fill(day(2024, 5, 2));
  EXPECT_FALSE(storeMastitis(*ctx, true));
  EXPECT_EQ(animalRecord(1).LFQSTATUS.str(), "A");
  EXPECT_EQ(count<db::ADMED01C>(), 1);
}

TEST_F(VetData, OvaryExaminationWithItsSubstances) {
  storedActivity(1, 1, 2, day(2024, 5, 1));
  NewOvary o;
  o.exam.AILNUMB = 1;
  o.exam.EXAMDATE = day(2024, 5, 1);
  o.exam.EXAMTYPE = "R";
  for (int i = 0; i < 3; ++i) {
    db::ADMED01E::Record s{};
    s.LOCATION = "R";
    s.SUBTYPE = "F";
    s.SUBSIZE = "S";
    s.CYSTTYPE = "N";
    o.substances.push_back(s);
  }
  ASSERT_TRUE(storeOvary(*ctx, o));
  EXPECT_EQ(o.exam.OVANUMB, 1u);
  EXPECT_EQ(count<db::ADMED01E>(), 3);
  failInserts("ADMED01E");
  o.exam.EXAMDATE = day(2024, 5, 2);
  try {
    storeOvary(*ctx, o);
  } catch (const kvr::common::ProgramHalted&) {
  }
  EXPECT_EQ(count<db::ADMED01D>(), 1);
  EXPECT_EQ(count<db::ADMED01E>(), 3);
}

TEST_F(VetData, MastitisResultsOfSeveralLactationsNewestFirst) {
  systemCode(70, "MSOC", "000", "STA", "Staphylococcus");
  storedActivity(1, 1, 1, day(2023, 3, 1), 1);
  storedActivity(2, 1, 1, day(2024, 2, 1), 2);
  storedActivity(3, 1, 5, day(2024, 3, 1), 2);  // not mastitis: its results never count
  auto result = [&](std::uint32_t ail, Date date, std::uint16_t mbt) {
    put<db::ADMED01C>([&](db::ADMED01C::Record& r) {
      r.AILNUMB = ail;
      r.MASTDATE = date;
      r.RFQSTATUS = "M";
      r.RHQSTATUS = r.LFQSTATUS = r.LHQSTATUS = "H";
      r.RFQCMCT = r.RHQCMCT = r.LFQCMCT = r.LHQCMCT = "N";
      r.RFQMBT = mbt;
    });
  };
  result(1, day(2023, 3, 1), 70);
  result(1, day(2023, 3, 5), 0);
  result(2, day(2024, 2, 1), 999);  // a number without a code
  result(3, day(2024, 3, 1), 70);
  const auto rows = mastitisRows(*ctx, "ViewMastitisStatistics", 1);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].date, day(2024, 2, 1));
  EXPECT_EQ(rows[0].lactation, 2);
  EXPECT_EQ(rows[0].organisms[0], "   ");
  EXPECT_EQ(rows[1].date, day(2023, 3, 5));
  EXPECT_EQ(rows[1].organisms[0], "   ");
  EXPECT_EQ(rows[2].date, day(2023, 3, 1));
  EXPECT_EQ(rows[2].lactation, 1);
  EXPECT_EQ(rows[2].organisms[0], "STA");
  EXPECT_EQ(rows[2].status[0], 'M');
  EXPECT_TRUE(mastitisRows(*ctx, "ViewMastitisStatistics", 2).empty());
}

TEST_F(VetData, TreatmentCostTotalOverAllTreatments) {
  storedActivity(1, 1, 5, day(2024, 5, 1));
  storedActivity(2, 1, 5, day(2024, 5, 1));
  EXPECT_EQ(treatmentCostTotal(*ctx, 1), Dec());
  int n = 0;
  for (const char* cost : {"10.00", "0.00", "2.50"})
    put<db::ADMED01B>([&](db::ADMED01B::Record& r) {
      r.TRTNUMB = static_cast<std::uint32_t>(++n);
      r.AILNUMB = 1;
      r.TREATDATE = day(2024, 5, n);
      r.TREATLOC = 199;
      r.MLKWCATEG = "N";
      r.MLKWREGION = "N";
      r.TRTCOST.set(*Dec::parse(cost));
    });
  EXPECT_EQ(treatmentCostTotal(*ctx, 1), *Dec::parse("12.50"));
  EXPECT_EQ(treatmentCostTotal(*ctx, 2), Dec());
}

TEST_F(VetData, TwoStationsUsingOneItem) {
  auto other = kvr::db::newContext("SecondStation");
  // The second station has read the item before the first stores.
  auto& item = other->access<db::GUSER02B>();
  item.open();
  item.rec.DPENNUMB = 1;
  ASSERT_EQ(item.fetch(db::GUSER02B::DPENNUMBK), Level::Benign);
  item.close();
  NewActivity a = mastitisActivity(day(2024, 5, 10));
  NewActivity b = mastitisActivity(day(2024, 5, 11));
  const auto first = storeNewActivity(*ctx, a);
  const auto second = storeNewActivity(*other, b);
  EXPECT_TRUE(shown().empty());
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(stock(1), *Dec::parse("80.0"));
  EXPECT_EQ(count<db::ADMED01B>(), 4);
}

}  // namespace
}  // namespace kvr::animals::vet::testing
