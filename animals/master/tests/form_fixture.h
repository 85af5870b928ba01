#pragma once
// The installation the master form's tests share: the common test
// installation with rows added by field name, and the counting of rows.
#include <initializer_list>
#include <string>
#include <utility>

#include "common/tests/fixture.h"
#include "table/table.h"

namespace kvr::animals::master::testing {

class MasterTest : public kvr::common::testing::CommonTest {
 protected:
  using Values = std::initializer_list<std::pair<const char*, std::string>>;
  // Adds a row to the table named `label`, its fields set by name.
  void row(const char* label, Values values) {
    kvr::FileManager& fm = ctx->file(label);
    ASSERT_EQ(fm.open(), kvr::Level::Benign) << label;
    fm.clearBuffer();
    for (const auto& [name, value] : values) {
      const int f = fm.def().fieldIndex(name);
      ASSERT_GE(f, 0) << label << "." << name;
      ASSERT_TRUE(fm.setFieldText(f, value)) << label << "." << name;
    }
    std::string failing;
    for (int r = 0; r < fm.def().baseTable().ruleCount; ++r)
      if (fm.validateField(fm.def().baseTable().rules[r].field, false) != 0)
        failing += std::string(" ") + fm.def().baseTable().fields[fm.def().baseTable().rules[r].field].name;
    EXPECT_EQ(fm.tryInsert(), kvr::Level::Benign) << label << ": " << fm.errorText() << failing;
    fm.close();
  }
  // Herd 1 with breeds "000" and "AAA", production group 5 and feeding
  // group 6.
  void herdWithGroups() {
    herd(1);
    breed("000");
    breed("AAA");
    row("HDATA06A", {{"GROUPNUMB", "5"}, {"GROUPCODE", "G5"}, {"AGEUNIT", "N"}});
    row("HDATA07A", {{"GROUPNUMB", "6"}, {"GROUPCODE", "F6"}, {"AGEUNIT", "N"}});
  }
  // A calving of the cow (her own calf unless `dam` names another genetic
  // dam) in lactation `lact` on `date`.
  void calving(const char* bnot, const char* cow, const char* lact, const std::string& date, const char* sire = "0",
               const char* dam = nullptr) {
    row("ADREP01A", {{"BNOTNUMB", bnot},
                     {"ANIMNUMB", cow},
                     {"GDAMNUMB", dam ? dam : cow},
                     {"SIRENUMB", sire},
                     {"LACTNUMB", lact},
                     {"CALFDATE", date},
                     {"STRUCTIDNO", "F"},
                     {"PROGTRPTYPE", "0"},
                     {"DAMTRPTYPE", "0"},
                     {"BNOTTYPE", "N"},
                     {"BNOTFLAG", "U"}});
  }
  // A date as a row's field text.
  static std::string on(int y, int m, int d) { return std::to_string(day(y, m, d)); }
  // The rows of the table whose field holds the value.
  int count(const char* label, const char* field, const std::string& value) {
    kvr::FileManager& fm = ctx->file(label);
    fm.open();
    const int f = fm.def().fieldIndex(field);
    int n = 0;
    fm.set(-1);
    while (fm.next() == kvr::Level::Benign)
      if (fm.fieldText(f) == value) ++n;
    fm.close();
    return n;
  }
};

}  // namespace kvr::animals::master::testing
