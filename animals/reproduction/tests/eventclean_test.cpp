// The clean-up of an abandoned reproduction event: the activities added
// while its form was open go with everything that hangs on them, and the
// dispensary gets the treatments' dosage back, in one transaction.
#include "animals/reproduction/eventclean.h"

#include <gtest/gtest.h>

#include "animals/veterinary/tests/vetfixture.h"
#include "common/errorhandler.h"

namespace kvr::animals::repro::testing {
namespace {

using namespace kvr::animals::vet;
using kvr::animals::vet::testing::VetTest;

class EventCleanUp : public VetTest {
 protected:
  void SetUp() override {
    VetTest::SetUp();
    storedActivity(10, 1, 5, day(2024, 5, 1));  // there before the event: stays
    NewActivity mastitis;
    mastitis.header.ANIMNUMB = 1;
    mastitis.header.AILDATE = day(2024, 5, 10);
    mastitis.header.LACTNUMB = 2;
    mastitis.header.AHNUMBER = 1;
    mastitis.header.FUPTYPE = "N";
    mastitis.category = "MAS";
    mastitis.treatDate = day(2024, 5, 10);
    mastitis.treatTime = timeFromHms(8, 0);
    mastitis.mastitis.MASTDATE = day(2024, 5, 10);
    mastitis.mastitis.RFQSTATUS = mastitis.mastitis.RHQSTATUS = mastitis.mastitis.LFQSTATUS =
        mastitis.mastitis.LHQSTATUS = "H";
    mastitis.mastitis.RFQCMCT = mastitis.mastitis.RHQCMCT = mastitis.mastitis.LFQCMCT = mastitis.mastitis.LHQCMCT = "N";
    TreatmentLine line;
    line.item = 1;
    line.dosage = *Dec::parse("10.0");
    line.quarterNumber = 199;
    mastitis.lines = {line, line};
    mastitis.lines[1].item = 3;
    mastitis.lines[1].dosage = *Dec::parse("1.5");
    added.push_back(storeNewActivity(*ctx, mastitis));
    ASSERT_NE(added.back(), 0u);
    // An ovary examination with a substance, and a post-partum one.
    storedActivity(20, 1, 2, day(2024, 5, 10));
    put<db::ADMED01D>([&](auto& r) {
      r.OVANUMB = 1;
      r.AILNUMB = 20;
      r.EXAMDATE = day(2024, 5, 10);
      r.EXAMTYPE = "R";
    });
    put<db::ADMED01E>([&](auto& r) {
      r.FOLNUMB = 1;
      r.OVANUMB = 1;
      r.LOCATION = "L";
      r.SUBTYPE = "F";
      r.SUBSIZE = "S";
      r.CYSTTYPE = "N";
    });
    storedActivity(21, 1, 3, day(2024, 5, 10));
    put<db::ADMED01F>([&](auto& r) {
      r.PPENUMB = 1;
      r.AILNUMB = 21;
      r.EXAMDATE = day(2024, 5, 10);
      r.EXAMTYPE = "S";
    });
    added.push_back(20);
    added.push_back(21);
    ASSERT_EQ(stock(1), *Dec::parse("90.0"));
    ASSERT_EQ(stock(3), *Dec::parse("98.5"));
  }
  std::vector<std::uint32_t> added;
};

TEST_F(EventCleanUp, RemovesTheAddedActivitiesWithAllTheirDependants) {
  added.push_back(99);  // gone meanwhile: passed over
  EXPECT_TRUE(removeEventActivities(*ctx, "NewMatingRecords", added));
  EXPECT_EQ(count<db::ADMED01A>(), 1);
  EXPECT_EQ(count<db::ADMED01B>(), 0);
  EXPECT_EQ(count<db::ADMED01C>(), 0);
  EXPECT_EQ(count<db::ADMED01D>(), 0);
  EXPECT_EQ(count<db::ADMED01E>(), 0);
  EXPECT_EQ(count<db::ADMED01F>(), 0);
  EXPECT_EQ(stock(1), *Dec::parse("100.0"));
  EXPECT_EQ(stock(3), *Dec::parse("100.0"));
  EXPECT_TRUE(halts.empty());
}

TEST_F(EventCleanUp, AFailureLeavesEverythingAsItWas) {
  const std::string path = kvr::Environment::instance().dataFolder() + "/herd.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER injected BEFORE DELETE ON \"ADMED01F\" BEGIN SELECT RAISE(ABORT, "
                         "'injected failure'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(removeEventActivities(*ctx, "NewMatingRecords", added), common::ProgramHalted);
  EXPECT_EQ(count<db::ADMED01A>(), 4);
  EXPECT_EQ(count<db::ADMED01B>(), 2);
  EXPECT_EQ(count<db::ADMED01E>(), 1);
  EXPECT_EQ(stock(1), *Dec::parse("90.0"));
}

}  // namespace
}  // namespace kvr::animals::repro::testing
