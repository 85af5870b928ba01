// The delete check of a cycle: which kind of delete each reference refuses,
// with its message.
#include "animals/reproduction/ChkMatingRefInt.h"

#include <gtest/gtest.h>

#include "animals/veterinary/tests/vetfixture.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP02A.h"

namespace kvr::animals::repro::testing {
namespace {

using kvr::animals::vet::testing::VetTest;

constexpr const char* kNotCurrent = "Reproduction records not applicable to\nthe current lactation cannot be deleted !";
constexpr const char* kFollow =
    "There is Reproduction records that follow\nthe record being highlighted for deletion...\n\nThe older record can "
    "therefore not be deleted !";
constexpr const char* kCalving =
    "There is already a Calving record that\nis associated with this mating record...\n\nIt cannot be deleted while "
    "this reference exists !";
constexpr const char* kFerMating =
    "There is a Animal Health Activity with Fertility\nStatistics associated with this Mating record...\n\nIt cannot "
    "be "
    "deleted while this reference exists !";
constexpr const char* kFerHeat =
    "There is a Animal Health Activity with Fertility\nStatistics associated with this Heat record...\n\nIt cannot be "
    "deleted while this reference exists !";
constexpr const char* kOvaryRefusal =
    "There is a Animal Health Activity with Ovary\nStatistics associated with this Mating record...\n\nIt cannot be "
    "deleted while this reference exists !";

// Cow 1 (lactation 2): an older cycle 1 and the newest cycle 2 (heat 19/04,
// mating 20/04, diagnosis 15/05), and cycle 3 of lactation 1.
class DeleteCheck : public VetTest {
 protected:
  void SetUp() override {
    VetTest::SetUp();
    heat(1, 1, 2, day(2024, 3, 1), day(2024, 3, 1), day(2024, 4, 1), 1);
    heat(2, 1, 2, day(2024, 4, 19), day(2024, 4, 20), day(2024, 5, 15), 1);
    heat(3, 1, 1, day(2023, 4, 1), day(2023, 4, 1));
  }
  // The verdicts and messages of the three kinds for a cycle ("" passes).
  std::vector<std::string> verdicts(std::uint32_t cycle) {
    std::vector<std::string> out;
    for (const char* kind : {"Heat", "Mating", "PD"}) {
      recorder->clear();
      const auto& c = stored<db::ADREP02A>(db::ADREP02A::OESNUMBK, [&](auto& r) { r.OESNUMB = cycle; });
      const auto verdict = ChkMatingRefInt(*ctx, kind, c.OESDATE, c.MATDATE, c.PDDATE, 1, cycle, c.LACTNUMB);
      if (verdict == 0) {
        EXPECT_EQ(recorder->count(), 0u);
        out.emplace_back();
      } else {
        EXPECT_EQ(verdict, kDeleteRefused);
        EXPECT_EQ(recorder->count(), 1u);
        EXPECT_EQ(recorder->last().title, "Referential Integrity Deletion Error...");
        out.push_back(recorder->last().text);
      }
    }
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(DeleteCheck, OnlyTheNewestCycleOfTheCurrentLactation) {
  EXPECT_EQ(verdicts(3), (V{kNotCurrent, kNotCurrent, kNotCurrent}));
  EXPECT_EQ(verdicts(1), (V{kFollow, kFollow, kFollow}));
  EXPECT_EQ(verdicts(2), (V{"", "", ""}));
}

TEST_F(DeleteCheck, ACalvingOfTheCycleRefusesEveryKind) {
  put<db::ADREP01A>([&](auto& r) {
    r.BNOTNUMB = 1;
    r.ANIMNUMB = 1;
    r.CALFDATE = day(2024, 5, 18);
    r.OESNUMB = 2;
    r.STRUCTIDNO = "F";
    r.PROGTRPTYPE = 0;
    r.DAMTRPTYPE = 0;
    r.BNOTTYPE = "N";
    r.BNOTFLAG = "U";
  });
  EXPECT_EQ(verdicts(2), (V{kCalving, kCalving, kCalving}));
}

TEST_F(DeleteCheck, FertilityActivitiesOnTheMatingAndTheHeatDate) {
  storedActivity(30, 1, 4, day(2024, 4, 20));  // fertility on the mating date
  EXPECT_EQ(verdicts(2), (V{kFerMating, kFerMating, ""}));
}

TEST_F(DeleteCheck, AFertilityActivityOnTheHeatDateRefusesTheHeatOnly) {
  storedActivity(30, 1, 4, day(2024, 4, 19));
  storedActivity(31, 1, 5, day(2024, 4, 20));  // another category: no matter
  EXPECT_EQ(verdicts(2), (V{kFerHeat, "", ""}));
}

TEST_F(DeleteCheck, AnOvaryActivityOnTheDiagnosisDateRefusesEveryKind) {
  storedActivity(30, 1, 2, day(2024, 5, 15));
  EXPECT_EQ(verdicts(2), (V{kOvaryRefusal, kOvaryRefusal, kOvaryRefusal}));
}

}  // namespace
}  // namespace kvr::animals::repro::testing
