// A temporary installation for the tests of the topic browse frame: the
// common library's fixture with the gender and in-herd codes, a herd and a
// breed without classification traits.
#pragma once

#include <QApplication>

#include <cstdint>

#include "../../../common/tests/fixture.h"
#include "tables/ADATA01A.h"
#include "ui/window.h"

namespace kvr::animals::testing {

// Gender codes ("GENC", "000"): 001 = 1, 002 = 2, 003 = 3, 004 = 4.
// In-herd codes ("CANC", "000"): 000 = 10, 001 = 11, 002 = 12, 011 = 21,
// 012 = 22, 013 = 23, 014 = 24, 015 = 25, 020 = 30, 030 = 40.
// Impregnation code ("IMPC", "000", "001") = 50; health category "MAS" = 60,
// "GEN" = 61.
enum : std::uint16_t {
  kFemale = 1,
  kMale = 2,
  kFemale3 = 3,
  kMale4 = 4,
  kInHerd = 10,
  kInHerd1 = 11,
  kTestStation = 12,
  kDied = 21,
  kSold = 22,
  kCulled = 23,
  kStolen = 24,
  kSold15 = 25,
  kInHerd20 = 30,
  kOther = 40,
  kImpregnation = 50,
  kMastitisCategory = 60,
  kOtherCategory = 61
};

class FrameTest : public kvr::common::testing::CommonTest {
 protected:
  void SetUp() override;
  // A female in herd 1 of breed "XXX" (no udder score or final class).
  template <class F>
  void cow(std::uint32_t number, F fill) {
    animal(number, [&](kvr::db::ADATA01A::Record& r) {
      r.BRDCODE = "XXX";
      r.GENDER = kFemale;
      r.INHRDSTATUS = kInHerd;
      r.FERTSTATUS = 1;
      fill(r);
    });
  }
  // A heat (and a mating when `mated` is not 0, a diagnosis when `diagnosed`).
  void heat(std::uint32_t number, std::uint32_t animal, std::uint16_t lactation, kvr::Date heat, kvr::Date mated = 0,
            kvr::Date diagnosed = 0, std::uint8_t result = 0);
  // A health activity of the category on the date, with its latest mastitis
  // result per quarter (left front, right front, left hind, right hind).
  void mastitis(std::uint32_t event, std::uint32_t animal, std::uint16_t lactation, kvr::Date date, const char* lf,
                const char* rf, const char* lh, const char* rh, std::uint16_t category = kMastitisCategory);
  // Opens a window without a modal loop and lets it show.
  static bool show(kvr::ui::Window& w);
};

}  // namespace kvr::animals::testing
