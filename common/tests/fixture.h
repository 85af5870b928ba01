#pragma once
// A temporary installation for the tests of the common library: program and
// data folders in a fresh temporary folder, messages recorded instead of
// shown, halts recorded (and thrown as ProgramHalted), a fixed clock, and
// helpers that add valid fixture rows.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/errorhandler.h"
#include "core/datetime.h"
#include "core/errors.h"
#include "kvr01.h"
#include "tables/ADATA01A.h"
#include "tables/GDATA01A.h"
#include "tables/GDATA02A.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA01B.h"
#include "testing/qtapp.h"

namespace kvr::common::testing {

using kvr::testing::ensureQtApp;

class CommonTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds a row to table T through the context's file manager, checked by the
  // table's field rules.
  template <class T, class F>
  void put(F fill) {
    auto& fm = ctx->access<T>();
    ASSERT_EQ(fm.open(), kvr::Level::Benign) << T::label << ": " << fm.errorText();
    fm.clearBuffer();
    fill(fm.rec);
    EXPECT_EQ(fm.tryInsert(), kvr::Level::Benign) << T::label << ": " << fm.errorText();
    fm.close();
  }

  // The number of rows of table T.
  template <class T>
  std::int64_t count() {
    auto& fm = ctx->access<T>();
    fm.open();
    const auto n = fm.records();
    fm.close();
    return n;
  }
  // The stored record of table T whose key `key` has the values `fill` puts
  // into the buffer (its first memo into *memo).
  template <class T, class F>
  typename T::Record stored(int key, F fill, std::string* memo = nullptr) {
    auto& fm = ctx->access<T>();
    fm.open();
    fm.clearBuffer();
    fill(fm.rec);
    EXPECT_EQ(fm.fetch(key), kvr::Level::Benign) << T::label;
    auto r = fm.rec;
    if (memo) *memo = fm.memo(0);
    fm.close();
    return r;
  }

  void breed(const char* code, const char* species = "001", const char* icar = nullptr);
  void systemCode(std::uint16_t number, const char* category, const char* breed, const char* code,
                  const char* description = "");
  void herd(std::uint16_t number);
  // A herd/breed parameter row with valid defaults; `fill` sets the rest.
  template <class F>
  void herdBreed(std::uint32_t number, std::uint16_t herdNumber, const char* breedCode, F fill) {
    put<kvr::db::HDATA01B>([&](kvr::db::HDATA01B::Record& r) {
      r.BRDNUMB = number;
      r.HRDNUMB = herdNumber;
      r.BRDCODE = breedCode;
      r.REGSTATUS = "R";
      r.BNOTTYPE = "N";
      r.GRDBULLNFR = "N";
      r.UTERUSEXAM = "R";
      r.PPEXAMTYPE = "S";
      r.STRUCTIDEN = "S";
      r.STRUCTNAME = "S";
      r.IDNOSEPER = "5";
      r.NAMESEPER = "5";
      fill(r);
    });
  }
  // An animal master row with valid defaults; `fill` sets the rest.
  template <class F>
  void animal(std::uint32_t number, F fill) {
    put<kvr::db::ADATA01A>([&](kvr::db::ADATA01A::Record& r) {
      r.ANIMNUMB = number;
      r.HRDNUMB = 1;
      r.IDENNUMB = "ID" + std::to_string(number);
      r.STRUCTIDNO = "F";
      r.RFQSTATUS = "A";
      r.RHQSTATUS = "A";
      r.LFQSTATUS = "A";
      r.LHQSTATUS = "A";
      fill(r);
    });
  }

  // The messages shown so far, and their captions.
  std::vector<kvr::ShownMessage> shown() const { return recorder->messages(); }
  std::vector<std::string> captions() const;

  static kvr::Date day(int y, int m, int d) { return kvr::dateFromYmd(y, m, d); }

  std::filesystem::path root;
  std::shared_ptr<kvr::RecordingPresenter> recorder;
  std::vector<kvr::common::HaltRequest> halts;
  std::unique_ptr<kvr::Context> ctx;
  // Today for every test: 20 May 2024, 10:00.
  kvr::Date now = day(2024, 5, 20);
};

}  // namespace kvr::common::testing
