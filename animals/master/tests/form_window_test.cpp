// The master form's window, driven offscreen: a new animal typed in and saved
// with OK; the minimum pure-bred check refusing OK with its message; F4 on a
// read-only code entry opening nothing.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "animals/master/UpdMasterRecords.h"
#include "animals/master/tests/form_fixture.h"
#include "ui/window.h"

namespace kvr::animals::master::testing {
namespace {

class MasterWindow : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    kvr::testing::ensureQtApp();
    herdWithGroups();
    breed("DXB");
    herdBreed(1, 1, "AAA", [](auto& r) { r.PBPERCENTAGE.set(*kvr::Dec::parse("87.5")); });
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    systemCode(3, "REGC", "000", "001", "Registered");
    systemCode(4, "IDMC", "AAA", "001", "Tattoo");
    systemCode(5, "HBSC", "AAA", "010", "Section");
    systemCode(6, "COLC", "AAA", "000", "Black");
    systemCode(7, "CTYC", "000", "NA", "Namibia");
    systemCode(8, "CANC", "000", "001", "In herd");
    animal(1, [](auto& r) {
      r.BRDCODE = "AAA";
      r.GENDER = 2;
      r.IDENNUMB = "SIRE";
    });
    animal(2, [](auto& r) {
      r.BRDCODE = "DXB";
      r.GENDER = 1;
      r.IDENNUMB = "DAM";
    });
    row("ADATA01D", {{"ANIMNUMB", "1"}, {"BRDCODE", "AAA"}, {"PERCENTAGE", "100"}});
    row("ADATA01D", {{"ANIMNUMB", "2"}, {"BRDCODE", "AAA"}, {"PERCENTAGE", "50"}});
    row("ADATA01D", {{"ANIMNUMB", "2"}, {"BRDCODE", "BBB"}, {"PERCENTAGE", "50"}});
    ctx->access<kvr::db::ADATA01A>().open();
  }
  void TearDown() override {
    ctx->access<kvr::db::ADATA01A>().close();
    MasterTest::TearDown();
  }
  // Types the text into the entry and leaves it.
  static bool type(UpdMasterRecords& f, const char* name, const char* text) {
    kvr::ui::Field* field = f.field(name);
    if (!field) return false;
    field->setText(text);
    return f.acceptField(*field);
  }
  void fill(UpdMasterRecords& f) {
    ASSERT_TRUE(type(f, "HRDNUMB", "1"));
    ASSERT_TRUE(type(f, "BRDCODE", "AAA"));
    ASSERT_TRUE(type(f, "BRTDATE", "01/03/2024"));
    ASSERT_TRUE(type(f, "IDENNUMB", "CALF1"));
    for (auto [n, v] : {std::pair{"GENDER", "1"},
                        {"REGSTATUS", "1"},
                        {"IDNMETHOD", "1"},
                        {"HBSECTION", "10"},
                        {"COLOUR", "0"},
                        {"COUNTRY", "NA"},
                        {"INHRDSTATUS", "1"}})
      ASSERT_TRUE(type(f, n, v)) << n;
  }
};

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
