// The master form's window, driven offscreen: a new animal typed in and saved
// with OK; the minimum pure-bred check refusing OK with its message; F4 on a
// read-only code entry opening nothing.
#include "animals/master/tests/form_window.h"

namespace kvr::animals::master::testing {
namespace {

TEST_F(MasterWindow, ANewAnimalIsSavedWithOk) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  UpdMasterRecords f(*ctx);
  ASSERT_TRUE(f.open());
  fill(f);
  EXPECT_TRUE(f.ok()) << recorder->last().text;
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "CALF1"), 1);
  EXPECT_EQ(count("ADATA01B", "ANIMNUMB", "3"), 1);
  EXPECT_EQ(count("ADATA01D", "ANIMNUMB", "3"), 1);
}

TEST_F(MasterWindow, OkRefusesACompositionBelowTheMinimumPureBred) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  UpdMasterRecords f(*ctx);
  ASSERT_TRUE(f.open());
  fill(f);
  ASSERT_TRUE(type(f, "SIREIDENNUMB", "SIRE"));
  ASSERT_TRUE(type(f, "GDAMIDENNUMB", "DAM"));
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(recorder->last().text,
            "The Breed AAA Breed represents only 75% of the Animal's Breed\rComposition and the Minimum Pure Bred "
            "Composition requirement is 87.5%.");
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "CALF1"), 0);
}

TEST_F(MasterWindow, F4OnAReadOnlyCodeEntryOpensNothing) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  UpdMasterRecords f(*ctx);
  ASSERT_TRUE(f.open());
  kvr::ui::Field* gender = f.field("GENDER");
  gender->setReadOnly(true);
  QTest::keyClick(gender->control(), Qt::Key_F4);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(gender->text().isEmpty());
}

}  // namespace
}  // namespace kvr::animals::master::testing
