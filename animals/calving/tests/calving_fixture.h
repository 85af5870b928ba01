#pragma once
// The installation the calving tests share: herd 1 with breed "AAA" (its
// gestation from 270 to 290 days, puberty at 15 and 12 months, a voluntary
// waiting period of 40 days), the system codes a posting reads, a cow (10)
// in her first lactation, a heifer (11) and a sire (20).
#include <string>

#include "animals/master/tests/form_fixture.h"
#include "tables/ADREP01A.h"

namespace kvr::animals::calving::testing {

class CalvingTest : public kvr::animals::master::testing::MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    herdWithGroups();
    herdBreed(1, 1, "AAA", [](auto& r) {
      r.MINGESTATION = 270;
      r.MAXGESTATION = 290;
      r.PUBERTYFEM = 15;
      r.PUBERTYMALE = 12;
      r.MINVWP = 40;
      r.MINVWPHP = 60;
      r.OMRINDIC = 1;
      r.STRUCTIDEN = "F";
    });
    // The codes the calving's coded fields hold: number = 100 + code.
    for (const char* code : {"000", "001", "002", "003", "004", "999"}) {
      const auto n = static_cast<std::uint16_t>(100 + std::stoi(code));
      systemCode(n, "GENC", "000", code);
    }
    systemCode(50, "REGC", "000", "002");
    systemCode(51, "REGC", "000", "004");
    systemCode(52, "HBSC", "AAA", "999");
    systemCode(53, "CANC", "000", "000");
    systemCode(54, "LTRC", "000", "005");
    animal(10, [&](auto& r) {
      r.BRDCODE = "AAA";
      r.BRTDATE = day(2020, 1, 1);
      r.LACTNUMB = 1;
      r.LASTCALFDATE = day(2023, 3, 1);
      r.FERTSTATUS = 1;
    });
    animal(11, [&](auto& r) {
      r.BRDCODE = "AAA";
      r.BRTDATE = day(2022, 6, 1);
      r.RFQSTATUS = r.RHQSTATUS = r.LFQSTATUS = r.LHQSTATUS = "N";
    });
    animal(20, [&](auto& r) {
      r.BRDCODE = "AAA";
      r.BRTDATE = day(2021, 1, 1);
    });
  }

  // A complete calving of `dam` on 1 April 2024 with a normal gestation;
  // every code is "001" (number 101).
  static kvr::db::ADREP01A::Record calving(std::uint32_t dam, std::uint16_t lactation) {
    kvr::db::ADREP01A::Record r{};
    r.ANIMNUMB = dam;
    r.CALFDATE = day(2024, 4, 1);
    r.LACTNUMB = lactation;
    r.PROGBORN = 1;
    r.HRDNUMB = 1;
    r.PROGHRDNUMB = 1;
    r.SIRENUMB = 20;
    r.GDAMNUMB = dam;
    r.STRUCTIDNO = "F";
    r.DAMBRDCODE = "AAA";
    r.SIREBRDCODE = "AAA";
    r.BRDCODE = "AAA";
    r.GESTATION = 280;
    r.OESNUMB = 1;
    for (auto* f : {&r.GENDER, &r.COLOUR, &r.COUNTRY, &r.BRTSTATUS, &r.HORNPOLL, &r.EYEPIGMENT, &r.DYSTOKIA,
                    &r.IMPREGNATION, &r.CALFIDM, &r.MATIDM, &r.REQREGSTS})
      *f = 101;
    r.BNOTTYPE = "N";
    r.BNOTFLAG = "U";
    return r;
  }
};

}  // namespace kvr::animals::calving::testing
