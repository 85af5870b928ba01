// What the master form's OK reads from an animal's other records, and the
// rules that need no window: the latest calving, the lactation's dry date,
// the pregnancy results of a lactation, the projected dry date, the quarter
// statuses, the group dates and the restrictions on changing the gender,
// breed or birth date of an animal with calves, progeny or semen.
#include "animals/master/formreconcile.h"
#include "animals/master/formrules.h"
#include "animals/master/tests/form_fixture.h"

namespace kvr::animals::master::testing {
namespace {

class Reconcile : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    herd(1);
    breed("AAA");
    breed("FLD");
    breed("HST");
    for (std::uint32_t n : {1u, 2u, 3u, 4u}) animal(n, [](auto&) {});
  }
  void heat(const char* oes, const char* lact, const std::string& date, const std::string& mating, const char* result) {
    row("ADREP02A", {{"OESNUMB", oes},
                     {"ANIMNUMB", "1"},
                     {"LACTNUMB", lact},
                     {"OESDATE", date},
                     {"MATDATE", mating},
                     {"PDRESULT", result}});
  }
};

TEST_F(Reconcile, LatestCalvingIsTheOneWithTheHighestLactation) {
  EXPECT_FALSE(latestCalving(*ctx, 1));
  calving("1", "1", "2", on(2023, 2, 1));
  calving("2", "1", "3", on(2024, 3, 5));
  calving("3", "1", "1", on(2022, 1, 1));
  const auto c = latestCalving(*ctx, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->lactation, 3);
  EXPECT_EQ(c->calfDate, day(2024, 3, 5));
  EXPECT_FALSE(latestCalving(*ctx, 2));
}

TEST_F(Reconcile, LactationDryDateOfTheLactationNumber) {
  row("ADPRD02A", {{"ANIMNUMB", "1"}, {"LACTNUMB", "1"}, {"CALFDATE", on(2023, 1, 1)}, {"DRYDATE", on(2023, 11, 1)}});
  row("ADPRD02A", {{"ANIMNUMB", "1"}, {"LACTNUMB", "2"}, {"CALFDATE", on(2024, 1, 1)}});
  EXPECT_EQ(lactationDryDate(*ctx, 1, 1), std::optional<kvr::Date>(day(2023, 11, 1)));
  EXPECT_EQ(lactationDryDate(*ctx, 1, 2), std::optional<kvr::Date>(0));
  EXPECT_EQ(lactationDryDate(*ctx, 1, 3), std::nullopt);
}

TEST_F(Reconcile, PregnancyFindingsReadTheLactationLatestHeatFirst) {
  heat("1", "2", on(2024, 1, 1), on(2024, 1, 1), "1");
  heat("2", "2", on(2024, 2, 1), on(2024, 2, 1), "0");
  heat("3", "1", on(2024, 3, 1), on(2024, 3, 1), "2");  // another lactation
  const auto f = pregnancyFindings(*ctx, 1, 2);
  EXPECT_EQ(f.latestResult, 0);
  EXPECT_EQ(f.latestMating, day(2024, 2, 1));
  EXPECT_EQ(f.confirmedResult, 1);
  heat("4", "2", on(2024, 3, 1), on(2024, 3, 3), "2");
  const auto g = pregnancyFindings(*ctx, 1, 2);
  EXPECT_EQ(g.latestResult, 2);
  EXPECT_EQ(g.latestMating, day(2024, 3, 3));
  EXPECT_EQ(g.confirmedResult, 2);
  EXPECT_EQ(pregnancyFindings(*ctx, 1, 5).confirmedResult, 0);
}

TEST(ProjectedDryDate, TheRestOfFirstLactationsHighProducersAndOthers) {
  const kvr::Date calf = kvr::dateFromYmd(2024, 12, 6);
  EXPECT_EQ(projectedDryDate(calf, 1, true, 60, 50, 70), calf - 70);
  EXPECT_EQ(projectedDryDate(calf, 2, true, 60, 50, 70), calf - 50);
  EXPECT_EQ(projectedDryDate(calf, 2, false, 60, 50, 70), calf - 60);
}

TEST(QuarterStatus, CowsAndHeifers) {
  const std::string cows = "The 'Not Applicable' Quarter status is not applicable to Cows";
  const std::string heifers = "The 'Active' Quarter status is not applicable to Heifers";
  struct Case {
    std::uint16_t lactation;
    const char* status;
    std::optional<std::string> refusal;
  } cases[] = {{1, "N", cows},    {1, "D", std::nullopt}, {1, "A", std::nullopt},
               {0, "A", heifers}, {0, "D", std::nullopt}, {0, "N", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(quarterRefusal(c.lactation, c.status), c.refusal) << c.lactation << c.status;
}

TEST(GroupDate, AgainstBirthTodayAndTheLastChange) {
  kvr::setFixedClock(kvr::dateFromYmd(2024, 5, 20), kvr::timeFromHms(10, 0));
  const kvr::Date birth = kvr::dateFromYmd(2022, 1, 1), last = kvr::dateFromYmd(2024, 3, 10);
  struct Case {
    kvr::Date date;
    bool production;
    std::optional<std::string> refusal;
  } cases[] = {
      {0, true, std::nullopt},
      {last, true, std::nullopt},
      {last - 1, true,
       "The Last Production Group Change was on 10/03/2024\rThe New Date must be On or After the Last Date."},
      {last - 1, false,
       "The Last Feeding Group Change was on 10/03/2024\rThe New Date must be On or After the Last Date."},
      {birth - 1, true, "The Animal cannot be in a Production Group before it was born"},
      {birth - 1, false, "The Animal cannot be in a Feeding Group before it was born"},
      {kvr::dateFromYmd(2024, 5, 20), true, std::nullopt},
      {kvr::dateFromYmd(2024, 5, 21), true, "The Production Group Date Cannot be a Date in the Future"},
      {kvr::dateFromYmd(2024, 5, 21), false, "The Feeding Group Date Cannot be a Date in the Future"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(groupDateRefusal(c.date, birth, last, c.production), c.refusal) << c.date << c.production;
  kvr::clearFixedClock();
}

TEST_F(Reconcile, ChangeRestrictionsOfAnAnimalWithCalvesProgenyOrSemen) {
  // 1 a cow with a calving (her calf 3 by sire 2); 4 a bull with semen stock.
  calving("1", "1", "1", on(2023, 2, 1), "2");
  row("ADATA01B", {{"ANIMNUMB", "3"}, {"SIRENUMB", "2"}, {"GDAMNUMB", "1"}});
  row("ADCSS01A", {{"ANIMNUMB", "4"}});
  const kvr::Date born = day(2020, 1, 1);
  struct Case {
    AnimalChange change;
    std::optional<std::string> message;
    const char* field;
  } cases[] = {
      {{1, "001", "002", "AAA", "AAA", born, born},
       "This Animal has Calves, Progeny and/or Matings \rHer Gender cannot be changed !",
       "GENDER"},
      {{1, "001", "003", "AAA", "AAA", born, born}, std::nullopt, nullptr},
      {{2, "002", "001", "AAA", "AAA", born, born},
       "This Animal has Progeny and/or Matings \rHis Gender cannot be changed !",
       "GENDER"},
      {{4, "002", "001", "AAA", "AAA", born, born},
       "This Animal has Semen Stock...\rHis Gender cannot be changed !",
       "GENDER"},
      {{4, "002", "004", "AAA", "AAA", born, born}, std::nullopt, nullptr},
      {{1, "001", "001", "AAA", "BBB", born, born},
       "This Animal has Calves, Progeny and/or Matings \rHer Breed Code cannot be changed !",
       "BRDCODE"},
      {{2, "002", "002", "AAA", "BBB", born, born},
       "This Animal has Progeny and/or Matings \rHis Breed Code cannot be changed !",
       "BRDCODE"},
      {{2, "002", "002", "FLD", "HST", born, born}, std::nullopt, nullptr},
      {{3, "001", "001", "AAA", "BBB", born, born}, std::nullopt, nullptr},
      // The calving on 1 February 2023: a birth date on it is refused, the day before it passes.
      {{1, "001", "001", "AAA", "AAA", born, day(2023, 2, 1)},
       "The new Birth Date is not reconcilable\rwith the Birth Data of the Progeny...",
       "BRTDATE"},
      {{1, "001", "001", "AAA", "AAA", born, day(2023, 1, 31)}, std::nullopt, nullptr},
      {{2, "002", "002", "AAA", "AAA", born, day(2023, 2, 1)},
       "The new Birth Date is not reconcilable\rwith the Birth Data of the Progeny...",
       "BRTDATE"},
  };
  for (const Case& c : cases) {
    const auto r = changeRefusal(*ctx, c.change);
    const std::string what = std::to_string(c.change.animal) + " " + c.change.gender + " " + c.change.breed;
    ASSERT_EQ(r.has_value(), c.message.has_value()) << what << (r ? r->message : "");
    if (r) {
      EXPECT_EQ(r->message, *c.message) << what;
      EXPECT_STREQ(r->field, c.field) << what;
    }
  }
}

TEST_F(Reconcile, AFemaleWithLactationsKeepsHerGender) {
  row("ADPRD02A", {{"ANIMNUMB", "1"}, {"LACTNUMB", "1"}, {"CALFDATE", on(2023, 1, 1)}});
  const auto r = changeRefusal(*ctx, {1, "001", "002", "AAA", "AAA", 0, 0});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->message, "This Animal has Lactations...\rHer Gender cannot be changed !");
}

TEST_F(Reconcile, BarrenReasonsReplaceTheirBlockInTheRemarks) {
  breed("000");
  systemCode(31, "CULC", "000", "001", "Poor fertility");
  systemCode(32, "CULC", "000", "002", "Cystic ovaries");
  const std::string heading = "\"/ Reason(s) for marking an Animal Barren:";
  const std::string one = heading + "\r\n[001] - Poor fertility \\\"";
  const std::string two = heading + "\r\n[002] - Cystic ovaries\r\n[001] - Poor fertility \\\"";
  struct Case {
    std::string remarks;
    std::vector<std::uint32_t> codes;
    std::string result;
  } cases[] = {
      {"", {31, 99}, one},  // 99 is no code: skipped
      {"Old remark", {31}, "Old remark\r\n" + one},
      {"Old remark\r\n" + one, {32, 31}, "Old remark\r\n" + two},
      {"Old remark\r\n" + one, {}, "Old remark\r\n"},
  };
  for (const Case& c : cases) {
    const BarrenRemarks r = withBarrenReasons(*ctx, c.remarks, c.codes);
    EXPECT_EQ(r.remarks, c.result) << c.remarks;
    EXPECT_FALSE(r.warning);
  }
  EXPECT_EQ(withoutBarrenReasons("Old remark\r\n" + one + "\r\nLater"), "Old remark\r\nLater");
  const BarrenRemarks full = withBarrenReasons(*ctx, std::string(1000, 'x'), {31});
  EXPECT_EQ(full.remarks, std::string(1000, 'x'));
  EXPECT_EQ(full.warning,
            "There is not enough place in the Remarks field to add\rthe selected culling reasons why the "
            "animal is Barren\rLength of Original Remarks = 1000\rLength of Culling Remarks = " +
                std::to_string(one.size()) + "\rLength of Remarks Field = 1024");
}

}  // namespace
}  // namespace kvr::animals::master::testing
