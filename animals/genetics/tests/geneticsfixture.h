#pragma once
// A small classification data set over the common test installation: cow 1
// with a first calving of lactation 1, cow 2 whose first recorded calving is
// of lactation 2 (held against the calving age), heifer 3 that has not
// calved, HST cow 4 and bull 5; breed "01" with two linear traits and a subjective one,
// breed "HST" with the subjective traits of both eras; two deviation codes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "animals/genetics/classification.h"
#include "animals/master/tests/form_sqlfault.h"
#include "common/tests/fixture.h"
#include "common/utilities.h"
#include "table/environment.h"
#include "table/range.h"
#include "tables/ADGEN01A.h"
#include "tables/ADGEN01B.h"
#include "tables/ADGEN01C.h"
#include "tables/ADREP01A.h"
#include "tables/GDATA04A.h"

namespace kvr::animals::genetics::testing {

namespace db = kvr::db;
using kvr::Date;
using kvr::inOrder;
using kvr::Level;

enum : std::uint16_t { kFemale = 101, kMale = 102, kInHerd = 110, kDeviationA = 701, kDeviationB = 702 };

class GeneticsTest : public kvr::common::testing::CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    kvr::testing::ensureQtApp();
    breed("000");
    breed("01");
    breed("HST");
    herd(1);
    herdBreed(1, 1, "01", [](auto& r) {
      r.PUBERTYFEM = 15;
      r.MINGESTATION = 270;
    });
    systemCode(kFemale, "GENC", "000", "001", "Female");
    systemCode(kMale, "GENC", "000", "002", "Male");
    systemCode(103, "GENC", "000", "003", "Heifer");
    systemCode(104, "GENC", "000", "004", "Steer");
    systemCode(kInHerd, "CANC", "000", "000", "In herd");
    systemCode(111, "CANC", "000", "001", "In herd");
    systemCode(120, "IMPC", "000", "001", "Impregnated");
    systemCode(kDeviationA, "DEVC", "01", "001", "Crooked legs");
    systemCode(kDeviationB, "DEVC", "01", "002", "Weak pasterns");
    trait("01", "20100110", 1, 1, 9);
    trait("01", "20100120", 2, 0, 0);
    trait("01", "20100220", 3, 5, 0);
    trait("HST", "20200110", 1, 1, 9);
    for (int i = 1; i <= 6; ++i) {
      trait("HST", "2014020" + std::to_string(i), static_cast<std::uint16_t>(10 + i), 0, 0);
      trait("HST", "2014021" + std::to_string(i), static_cast<std::uint16_t>(20 + i), 0, 0);
    }
    cow(1, "01", 2);
    calving(1, day(2022, 3, 1), 1);
    cow(2, "01", 3);
    calving(2, day(2023, 4, 1), 2);
    cow(3, "01", 0);
    cow(4, "HST", 1);
    animal(5, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "01";
      r.GENDER = kMale;
      r.INHRDSTATUS = kInHerd;
    });
  }

  void trait(const char* breedCode, const std::string& number, std::uint16_t sequence, std::uint16_t min,
             std::uint16_t max) {
    put<db::GDATA04A>([&](db::GDATA04A::Record& r) {
      r.BRDCODE = breedCode;
      r.TRAITNUMB = number;
      r.TRAITSEQNO = sequence;
      r.TRAITPROMPT = "Trait " + number;
      r.TRAITDESC = "Described " + number;
      r.TRAITLOW = "Low";
      r.TRIATHIGH = "High";
      r.TRAITIDEAL1 = 3;
      r.TRAITIDEAL2 = 5;
      r.TRAITPICT = "@n2";
      r.TRAITMIN = min;
      r.TRAITMAX = max;
    });
  }
  void cow(std::uint32_t n, const char* breedCode, std::uint16_t lactations) {
    animal(n, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = breedCode;
      r.GENDER = kFemale;
      r.INHRDSTATUS = kInHerd;
      r.FERTSTATUS = 1;
      r.BRTDATE = day(2020, 1, 1);
      r.LACTNUMB = lactations;
    });
  }
  void calving(std::uint32_t dam, Date date, std::uint16_t lactation) {
    put<db::ADREP01A>([&](db::ADREP01A::Record& r) {
      r.BNOTNUMB = dam * 10 + lactation;
      r.ANIMNUMB = dam;
      r.CALFDATE = date;
      r.LACTNUMB = lactation;
      r.PROGNUMB = 1;
      r.STRUCTIDNO = "F";
      r.BNOTTYPE = "P";
      r.BNOTFLAG = "U";
    });
  }
  db::ADATA01A::Record animalRecord(std::uint32_t n) {
    return stored<db::ADATA01A>(db::ADATA01A::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = n; });
  }
  db::ADGEN01A::Record header(std::uint32_t classification) {
    return stored<db::ADGEN01A>(db::ADGEN01A::CLASSNUMBK, [&](auto& r) { r.CLASSNUMB = classification; });
  }
  void deviation(std::uint32_t classification, std::uint16_t number) {
    put<db::ADGEN01C>([&](db::ADGEN01C::Record& r) {
      r.CLASSNUMB = classification;
      r.DEVIATION = number;
    });
  }
  // The classification's scores as (trait, score), in trait order.
  std::vector<std::pair<std::string, std::uint16_t>> scoresOf(std::uint32_t classification) {
    auto& fm = ctx->access<db::ADGEN01B>();
    fm.open();
    fm.clearBuffer();
    std::vector<std::pair<std::string, std::uint16_t>> out;
    for (auto& r : kvr::range(fm, db::ADGEN01B::CLASSTRAITNUMBK, classification))
      out.emplace_back(kvr::common::trimText(r.TRAITNUMB.view()), r.CLSVALUE);
    fm.close();
    return out;
  }
  // A new classification of the animal saved with the date and scores.
  std::uint32_t classified(std::uint32_t animalNumber, Date date, const std::vector<Score>& scores) {
    const std::uint32_t n = addClassification(*ctx, animalNumber);
    EXPECT_NE(n, 0u);
    db::ADGEN01A::Record h = header(n);
    h.CLSDATE = date;
    h.CLASSIFIER = "Classifier";
    EXPECT_TRUE(saveClassification(*ctx, h, scores));
    return n;
  }
  void failWrites(const std::string& table, const std::string& what) {
    kvr::animals::master::testing::failWrites(kvr::Environment::instance().dataFolder(), table, what);
  }
  void clearFaults() { kvr::animals::master::testing::clearWriteFaults(kvr::Environment::instance().dataFolder()); }
};

}  // namespace kvr::animals::genetics::testing
