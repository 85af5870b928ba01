// Deleting an animal: refused for an operator below supervisor level and
// for an animal other records name; otherwise the animal and every row
// keyed by its number go in one transaction, or none of it.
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

}  // namespace
}  // namespace kvr::animals::master::testing
