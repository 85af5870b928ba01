// Saving an animal: the master record and everything that goes with it in
// one transaction; new numbers never given twice, not even after a delete.
#include "animals/master/ChkMasterAnimalRefInt.h"
#include "animals/master/formsave.h"
#include "animals/master/tests/form_fixture.h"
#include "animals/master/tests/form_sqlfault.h"
#include "tables/ADATA01A.h"

namespace kvr::animals::master::testing {
namespace {

class SaveAnimal : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    herdWithGroups();
  }
  // Saves a new animal; its number (0 when not saved).
  std::uint32_t insert(const std::string& identity, std::uint32_t group = 0) {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.HRDNUMB = 1;
    a.rec.BRDCODE = "AAA";
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = identity;
    a.rec.PRODNUMB = group;
    a.rec.PGDATE = group ? now : 0;
    a.rec.RFQSTATUS = a.rec.RHQSTATUS = a.rec.LFQSTATUS = a.rec.LHQSTATUS = "N";
    AnimalSave s;
    bool saved = false;
    try {
      saved = saveAnimal(*ctx, s);
    } catch (const kvr::common::ProgramHalted&) {
    }
    const std::uint32_t n = saved ? a.rec.ANIMNUMB : 0;
    a.close();
    return n;
  }
};

TEST_F(SaveAnimal, WritesPedigreeCompositionAndGroupHistoryWithTheRecord) {
  const std::uint32_t n = insert("A1", 5);
  ASSERT_EQ(n, 1u);
  const std::string id = std::to_string(n);
  EXPECT_EQ(count("ADATA01A", "ANIMNUMB", id), 1);
  EXPECT_EQ(count("ADATA01B", "ANIMNUMB", id), 1);
  EXPECT_EQ(count("ADATA01D", "ANIMNUMB", id), 1);
  EXPECT_EQ(count("ADATA01E", "ANIMNUMB", id), 1);
  EXPECT_EQ(insert("A2"), 2u);
}

TEST_F(SaveAnimal, AFailureHalfWayLeavesNothingWritten) {
  count("ADATA01E", "ANIMNUMB", "0");  // the table exists
  failWrites(root / "data", "ADATA01E", "INSERT");
  EXPECT_EQ(insert("A1", 5), 0u);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "A1"), 0);
  EXPECT_EQ(count("ADATA01B", "ANIMNUMB", "1"), 0);
  EXPECT_EQ(count("ADATA01D", "ANIMNUMB", "1"), 0);
}

TEST_F(SaveAnimal, ADeletedAnimalsNumberIsNeverGivenAgain) {
  ASSERT_EQ(insert("A1"), 1u);
  ASSERT_EQ(insert("A2"), 2u);
  try {
    ASSERT_TRUE(deleteAnimalWithDependants(*ctx, 2));
  } catch (const kvr::common::ProgramHalted&) {
    for (const auto& m : shown()) ADD_FAILURE() << m.title << ": " << m.text;
    throw;
  }
  EXPECT_EQ(count("ADATA01A", "ANIMNUMB", "2"), 0);
  EXPECT_EQ(insert("A3"), 3u);
}

}  // namespace
}  // namespace kvr::animals::master::testing
