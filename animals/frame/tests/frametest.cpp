#include "frametest.h"

#include <QApplication>

#include "tables/ADMED01A.h"
#include "tables/ADMED01C.h"
#include "tables/ADREP02A.h"
#include "tables/GUSER02A.h"

namespace kvr::animals::testing {

void FrameTest::SetUp() {
  CommonTest::SetUp();
  kvr::testing::ensureQtApp();
  breed("000");
  breed("XXX");
  systemCode(0, "NONE", "000", "000");  // "no code" for the rules that want one
  systemCode(1, "GENC", "000", "001", "Female");
  systemCode(2, "GENC", "000", "002", "Male");
  systemCode(3, "GENC", "000", "003", "Heifer");
  systemCode(4, "GENC", "000", "004", "Steer");
  const std::pair<std::uint16_t, const char*> inHerd[] = {{10, "000"}, {11, "001"}, {12, "002"}, {21, "011"},
                                                          {22, "012"}, {23, "013"}, {24, "014"}, {25, "015"},
                                                          {30, "020"}, {40, "030"}};
  for (auto [n, c] : inHerd) systemCode(n, "CANC", "000", c);
  systemCode(kImpregnation, "IMPC", "000", "001");
  systemCode(kMastitisCategory, "AHAC", "000", "MAS");
  systemCode(kOtherCategory, "AHAC", "000", "GEN");
  herd(1);
  herd(2);
}

void FrameTest::heat(std::uint32_t number, std::uint32_t animal, std::uint16_t lactation, kvr::Date heatDate,
                     kvr::Date mated, kvr::Date diagnosed, std::uint8_t result) {
  put<kvr::db::ADREP02A>([&](kvr::db::ADREP02A::Record& r) {
    r.OESNUMB = number;
    r.ANIMNUMB = animal;
    r.LACTNUMB = lactation;
    r.OESDATE = heatDate;
    r.MATDATE = mated;
    r.IMPREGNATION = mated ? kImpregnation : 0;
    r.PDDATE = diagnosed;
    r.PDRESULT = result;
  });
}

void FrameTest::mastitis(std::uint32_t event, std::uint32_t animal, std::uint16_t lactation, kvr::Date date,
                         const char* lf, const char* rf, const char* lh, const char* rh, std::uint16_t category) {
  put<kvr::db::GUSER02A>([&](kvr::db::GUSER02A::Record& r) {
    r.AHNUMBER = event;
    r.AHACODE = category;
    r.ACTCODE = ("A" + std::to_string(event)).c_str();
    r.SPECIES = 0;
    r.REPUNITS = "N";
    r.REPCATEG = "N";
    r.AGEUNIT = "N";
  });
  put<kvr::db::ADMED01A>([&](kvr::db::ADMED01A::Record& r) {
    r.AILNUMB = event;
    r.ANIMNUMB = animal;
    r.LACTNUMB = lactation;
    r.AILDATE = date;
    r.AHNUMBER = event;
    r.FUPTYPE = "N";
  });
  put<kvr::db::ADMED01C>([&](kvr::db::ADMED01C::Record& r) {
    r.AILNUMB = event;
    r.MASTDATE = date;
    r.LFQSTATUS = lf;
    r.RFQSTATUS = rf;
    r.LHQSTATUS = lh;
    r.RHQSTATUS = rh;
    r.LFQCMCT = "N";
    r.RFQCMCT = "N";
    r.LHQCMCT = "N";
    r.RHQCMCT = "N";
  });
}

bool FrameTest::show(kvr::ui::Window& w) {
  if (!w.open()) return false;
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return true;
}

}  // namespace kvr::animals::testing
