#pragma once
// A small reproduction data set over the frame's test installation: herd 1
// with breed "XXX" and its herd/breed parameters, a cow in her second
// lactation (1), a heifer (2), two sires (3 with one flask/canister of 10
// straws, 4 with two), and the codes that the reproduction forms read.

#include <string>

#include "animals/frame/tests/frametest.h"
#include "core/decimal.h"
#include "tables/ADCSS01A.h"
#include "tables/ADCSS01B.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::repro::testing {

class ReproTest : public kvr::animals::testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    herdBreed(1, 1, "XXX", [](kvr::db::HDATA01B::Record& r) {
      r.MINVWP = 45;
      r.MINVWPHP = 60;
      r.PUBERTYFEM = 15;
      r.PUBERTYMALE = 12;
      r.MINCYCLE = 18;
      r.MAXCYCLE = 24;
      r.SSREORDER = 5;
      r.SSLREORDER = 8;
      r.AIS1STBULL = 3;
      r.AIS2NDBULL = 2;
      r.AIS3RDBULL = 2;
    });
    cow(1, [&](auto& r) {
      r.LACTNUMB = 2;
      r.BRTDATE = day(2020, 1, 1);
      r.LASTCALFDATE = day(2024, 1, 10);
      r.LACTSTATUS = 1;
    });
    cow(2, [&](auto& r) { r.BRTDATE = day(2023, 1, 1); });
    for (std::uint32_t sire : {3u, 4u})
      animal(sire, [&](auto& r) {
        r.BRDCODE = "XXX";
        r.GENDER = kvr::animals::testing::kMale;
        r.INHRDSTATUS = kvr::animals::testing::kInHerd;
        r.ACTSTATUS = 1;
        r.FERTSTATUS = 1;
        r.BRTDATE = day(2021, 1, 1);
      });
    stockHeader(3, "10");
    stockDetail(1, 3, "F1", "C1", "10");
    stockHeader(4, "6");
    stockDetail(2, 4, "F1", "C1", "3");
    stockDetail(3, 4, "F1", "C2", "3");
  }

  static kvr::Dec dec(const char* text) { return *kvr::Dec::parse(text); }

  void stockHeader(std::uint32_t sire, const char* straws) {
    put<kvr::db::ADCSS01A>([&](kvr::db::ADCSS01A::Record& r) {
      r.ANIMNUMB = sire;
      r.SEMSTOCK.set(dec(straws));
    });
  }
  void stockDetail(std::uint32_t number, std::uint32_t sire, const char* flask, const char* canister,
                   const char* straws) {
    put<kvr::db::ADCSS01B>([&](kvr::db::ADCSS01B::Record& r) {
      r.STKNUMB = number;
      r.ANIMNUMB = sire;
      r.FLASK = flask;
      r.CANISTER = canister;
      r.SEMSTOCK.set(dec(straws));
    });
  }

  // Reads one record of T by `key` from the values `fill` puts in the
  // buffer; false when there is none.
  template <class T, class F>
  bool read(int key, F fill, typename T::Record& out) {
    auto& fm = ctx->access<T>();
    fm.open();
    fm.clearBuffer();
    fill(fm.rec);
    const bool found = fm.tryFetch(key) == kvr::Level::Benign;
    out = fm.rec;
    fm.close();
    return found;
  }
  template <class T>
  std::int64_t count() {
    auto& fm = ctx->access<T>();
    fm.open();
    const auto n = fm.records();
    fm.close();
    return n;
  }
};

}  // namespace kvr::animals::repro::testing
