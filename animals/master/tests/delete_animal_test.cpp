// Deleting an animal: refused for an operator below supervisor level and
// for an animal other records name; otherwise the animal and every row
// keyed by its number go in one transaction, or none of it.
#include <algorithm>

#include "animals/master/ChkMasterAnimalRefInt.h"
#include "animals/master/tests/form_fixture.h"
#include "animals/master/tests/form_sqlfault.h"

namespace kvr::animals::master::testing {
namespace {

class DeleteAnimal : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    herdWithGroups();
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    animal(1, [](auto& r) { r.GENDER = 1; });
    animal(2, [](auto& r) { r.GENDER = 2; });
    animal(3, [](auto& r) { r.GENDER = 1; });
    const std::string cow = "1";
    row("ADATA01B", {{"ANIMNUMB", cow}, {"SIRENUMB", "2"}});
    row("ADATA01D", {{"ANIMNUMB", cow}, {"BRDCODE", "AAA"}, {"PERCENTAGE", "100"}});
    row("ADATA01E", {{"ANIMNUMB", cow}, {"PRODNUMB", "5"}, {"PGDATE", std::to_string(now)}});
    row("ADATA01F", {{"ANIMNUMB", cow}, {"FEEDNUMB", "6"}, {"FGDATE", std::to_string(now)}});
    row("ADREP01A", {{"BNOTNUMB", "9"},
                     {"ANIMNUMB", cow},
                     {"GDAMNUMB", cow},
                     {"SIRENUMB", "0"},
                     {"CALFDATE", std::to_string(now)},
                     {"LACTNUMB", "1"},
                     {"STRUCTIDNO", "F"},
                     {"BNOTTYPE", "N"},
                     {"BNOTFLAG", "U"}});
    row("ADGRW01A", {{"ANIMNUMB", cow}, {"MEASDATE", std::to_string(now)}});
    // Another cow's recommendation names the bull as its third sire.
    row("ADREP03A", {{"ANIMNUMB", "3"},
                     {"RECODATE", std::to_string(now)},
                     {"SIRENUMB3", "2"},
                     {"RECOCODE3", "4"},
                     {"RECOTYPE", "N"}});
  }
  int cowRows() {
    return count("ADATA01A", "ANIMNUMB", "1") + count("ADATA01B", "ANIMNUMB", "1") +
           count("ADATA01D", "ANIMNUMB", "1") + count("ADATA01E", "ANIMNUMB", "1") +
           count("ADATA01F", "ANIMNUMB", "1") + count("ADREP01A", "ANIMNUMB", "1") + count("ADGRW01A", "ANIMNUMB", "1");
  }
};

TEST_F(DeleteAnimal, EveryRowOfTheAnimalGoesInOneTransaction) {
  ASSERT_EQ(cowRows(), 7);
  recorder->setDefaultAnswer(1);  // Yes
  EXPECT_EQ(ChkMasterAnimalRefInt(*ctx, 1, 3), 0);
  EXPECT_EQ(cowRows(), 0);
  EXPECT_EQ(count("ADATA01A", "ANIMNUMB", "3"), 1);
  EXPECT_TRUE(halts.empty());
}

TEST_F(DeleteAnimal, AFailureHalfWayLeavesEveryRowInPlace) {
  failWrites(root / "data", "ADGRW01A", "DELETE");
  EXPECT_THROW(deleteAnimalWithDependants(*ctx, 1), kvr::common::ProgramHalted);
  EXPECT_EQ(cowRows(), 7);
}

TEST_F(DeleteAnimal, ABullsReferencesInOtherAnimalsRowsAreCleared) {
  // The bull is the sire in the cow's pedigree: refused until the cow is gone.
  recorder->setDefaultAnswer(1);
  EXPECT_EQ(ChkMasterAnimalRefInt(*ctx, 2, 3), 3);
  EXPECT_EQ(recorder->last().title, "Referential Integrity Delete Error...");
  ASSERT_TRUE(deleteAnimalWithDependants(*ctx, 1));
  EXPECT_EQ(ChkMasterAnimalRefInt(*ctx, 2, 3), 0);
  EXPECT_EQ(count("ADATA01A", "ANIMNUMB", "2"), 0);
  EXPECT_EQ(count("ADREP03A", "ANIMNUMB", "3"), 1);
  EXPECT_EQ(count("ADREP03A", "SIRENUMB3", "2"), 0);
  EXPECT_EQ(count("ADREP03A", "RECOCODE3", "4"), 0);
}

TEST_F(DeleteAnimal, RefusedBelowSupervisorAndOnNo) {
  EXPECT_EQ(ChkMasterAnimalRefInt(*ctx, 1, 2), 3);
  EXPECT_EQ(recorder->last().text, "Only Users with Supervisor Status are\rallowed to Delete Master Animal records");
  recorder->setDefaultAnswer(2);  // No
  EXPECT_EQ(ChkMasterAnimalRefInt(*ctx, 1, 3), 3);
  EXPECT_EQ(cowRows(), 7);
}

TEST_F(DeleteAnimal, AFailingTableIsReportedWithItsNumberAndMessage) {
  struct Case {
    std::uint32_t animal;
    const char* table;
    const char* what;
    int number;
    const char* message;
  } cases[] = {
      {1, "ADATA01D", "DELETE", 5, "Unable to Delete Composition record"},
      {1, "ADATA01E", "DELETE", 6, "Unable to Delete Production Group History record"},
      {1, "ADREP01A", "DELETE", 55, "Unable to Delete Calving record"},
      {1, "ADGRW01A", "DELETE", 27, "Unable to Delete Mass record"},
      {2, "ADREP03A", "UPDATE", 61, "Unable to Clear Sire Recommendation Reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    count(c.table, "ANIMNUMB", "0");  // the table exists
    clearWriteFaults(root / "data");
    failWrites(root / "data", c.table, c.what);
    halts.clear();
    recorder->clear();
    EXPECT_THROW(deleteAnimalWithDependants(*ctx, c.animal), kvr::common::ProgramHalted);
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(halts[0].procedure, kDeleteProcedure);
    EXPECT_EQ(halts[0].number, c.number);
    const auto messages = shown();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const auto& m) {
      return m.text.find(c.message) != std::string::npos;
    })) << c.message;
  }
  clearWriteFaults(root / "data");
  EXPECT_EQ(cowRows(), 7);
}

}  // namespace
}  // namespace kvr::animals::master::testing
