#pragma once
// The master form's window over the shared herd: herd 1 with breed "AAA"
// (minimum pure-bred share 87.5), the codes the form needs, a sire and a
// "DXB" dam; entries typed and left as an operator does.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "animals/master/UpdMasterRecords.h"
#include "animals/master/tests/form_fixture.h"
#include "ui/window.h"

namespace kvr::animals::master::testing {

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

}  // namespace kvr::animals::master::testing
