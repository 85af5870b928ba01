#pragma once
// A small veterinary data set over the common test installation: a female
// in her second lactation (1), a heifer that never calved (2), a bull (3);
// health categories, quarter codes, responsibilities, two operators, health
// activities and dispensary items with a purchase.

#include <sqlite3.h>

#include <string>

#include "animals/veterinary/healthrecords.h"
#include "animals/frame/tests/frametest.h"
#include "table/environment.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01E.h"
#include "tables/ADMED01F.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER02C.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"

namespace kvr::animals::vet::testing {

using namespace kvr::animals::testing;

class VetTest : public kvr::animals::testing::FrameTest {
 protected:
  // Category numbers of "AHAC".
  static constexpr std::uint16_t kMas = kMastitisCategory, kGen = kOtherCategory, kOva = 62, kPpe = 63, kFer = 64,
                                 kUdd = 65;
  // Activities: 1 mastitis, 2 ovary, 3 post-partum, 4 fertility with two
  // weekly repeats, 5 general without repeats, 6 udder.
  // Items: 1 "PEN" 10.0 doses, milk 3 'M' 'Q', 2-hourly x 6; 2 "UDR" udder,
  // milk 2 'D' 'U'; 3 "VIT" no withdrawal, daily.
  void SetUp() override {
    FrameTest::SetUp();
    breed("01");
    const char* cats[][2] = {{"OVA", "Ovary"}, {"PPE", "Post Partum"}, {"FER", "Fertility"}, {"UDD", "Udder"}};
    for (int i = 0; i < 4; ++i) systemCode(static_cast<std::uint16_t>(kOva + i), "AHAC", "000", cats[i][0], cats[i][1]);
    systemCode(160, "TRTG", "000", "001", "Any animal");
    for (int q = 1; q <= 15; ++q) {
      char code[4];
      std::snprintf(code, sizeof code, "%03d", q);
      systemCode(static_cast<std::uint16_t>(100 + q), "UQTC", "000", code, "Quarter");
    }
    systemCode(199, "UQTC", "000", "999", "Not Applicable");
    systemCode(150, "RSPC", "000", "007", "Medical treatment");
    systemCode(151, "RSPC", "000", "005", "Pregnancy");
    systemCode(152, "RSPC", "000", "019", "Post partum");
    herdBreed(1, 1, "01", [](auto&) {});
    animal(1, [&](auto& r) {
      r.GENDER = 1;
      r.INHRDSTATUS = kInHerd;
      r.LACTNUMB = 2;
      r.BRDCODE = "01";
      r.BRTDATE = day(2019, 3, 1);
      r.LASTCALFDATE = day(2024, 1, 10);
    });
    animal(2, [&](auto& r) {
      r.GENDER = 1;
      r.INHRDSTATUS = kInHerd;
      r.BRDCODE = "01";
      r.BRTDATE = day(2023, 1, 1);
    });
    animal(3, [&](auto& r) {
      r.GENDER = 2;
      r.INHRDSTATUS = kInHerd;
      r.BRDCODE = "01";
      r.BRTDATE = day(2022, 1, 1);
    });
    activity(1, kMas, "MAST", 'N', 0, 0);
    activity(2, kOva, "OVEX", 'N', 0, 0);
    activity(3, kPpe, "PPEX", 'N', 0, 0);
    activity(4, kFer, "FERT", 'W', 2, 1);
    activity(5, kGen, "GENL", 'N', 0, 0);
    activity(6, kUdd, "UDDR", 'N', 0, 0);
    item(1, "PEN", "10.0", 'H', 6, 2, 3, 'M', 'Q');
    item(2, "UDR", "5.0", 'D', 1, 1, 2, 'D', 'U');
    item(3, "VIT", "1.0", 'D', 1, 1, 0, 'N', 'N');
    put<db::GUSER02C>([&](db::GUSER02C::Record& r) {
      r.DPENNUMB = 1;
      r.PURDATE = day(2024, 1, 1);
      r.UNITPRICE.set(*Dec::parse("0.5"));
    });
    put<db::GUSER02C>([&](db::GUSER02C::Record& r) {
      r.DPENNUMB = 1;
      r.PURDATE = day(2024, 6, 1);  // after "today": never used
      r.UNITPRICE.set(*Dec::parse("9.0"));
    });
    op(1, "VET", {150, 151});
    op(2, "HAND", {152});
  }

  void activity(std::uint32_t n, std::uint16_t cat, const char* code, char unit, int repeats, int interval) {
    put<db::GUSER02A>([&](db::GUSER02A::Record& r) {
      r.AHNUMBER = n;
      r.AHACODE = cat;
      r.ACTCODE = code;
      r.ACTDESC = std::string("Activity ") + code;
      r.TREATGROUP = 160;
      r.SPECIES = 0;
      r.REPUNITS = std::string(1, unit);
      r.REPCATEG = "N";
      r.AGEUNIT = "N";
      r.NOREPEATS = static_cast<std::uint16_t>(repeats);
      r.REPINTER = static_cast<std::uint16_t>(interval);
    });
  }
  void item(std::uint32_t n, const char* code, const char* dosage, char unit, int interval, int repeats, int milk,
            char milkUnit, char region) {
    put<db::GUSER02B>([&](db::GUSER02B::Record& r) {
      r.DPENNUMB = n;
      r.DPENCODE = code;
      r.DPENDESC = std::string("Item ") + code;
      r.DPENUNITS.set(*Dec::parse("100.0"));
      r.DOSAGE.set(*Dec::parse(dosage));
      r.REPUNITS = std::string(1, unit);
      r.REPINTER = static_cast<std::uint16_t>(interval);
      r.NOREPEATS = static_cast<std::uint16_t>(repeats);
      r.MLKWDRAW = static_cast<std::uint16_t>(milk);
      r.MLKWCATEG = std::string(1, milkUnit);
      r.MLKWREGION = std::string(1, region);
      r.MEATWDRAW = 7;
    });
  }
  void op(std::uint16_t n, const char* iden, std::initializer_list<std::uint16_t> responsibilities) {
    put<db::GUSER06A>([&](db::GUSER06A::Record& r) {
      r.HOPRNUMB = n;
      r.HOPRIDEN = iden;
      r.HOPRNAME = std::string("Operator ") + iden;
    });
    for (auto resp : responsibilities)
      put<db::GUSER06B>([&](db::GUSER06B::Record& r) {
        r.HOPRNUMB = n;
        r.RESPCODE = resp;
      });
  }
  // A stored health activity.
  void storedActivity(std::uint32_t n, std::uint32_t animalNumber, std::uint32_t act, Date date,
                      std::uint16_t lact = 2) {
    put<db::ADMED01A>([&](db::ADMED01A::Record& r) {
      r.AILNUMB = n;
      r.ANIMNUMB = animalNumber;
      r.AHNUMBER = act;
      r.AILDATE = date;
      r.LACTNUMB = lact;
      r.FUPTYPE = "N";
    });
  }

  Dec stock(std::uint32_t item) {
    return stored<db::GUSER02B>(db::GUSER02B::DPENNUMBK, [&](auto& r) { r.DPENNUMB = item; }).DPENUNITS.value();
  }
  db::ADATA01A::Record animalRecord(std::uint32_t n) {
    return stored<db::ADATA01A>(db::ADATA01A::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = n; });
  }

  // Makes every insert into the table fail in the database itself.
  void failInserts(const std::string& table) {
    const std::string path = kvr::Environment::instance().dataFolder() + "/herd.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "CREATE TRIGGER fail_" + table + " BEFORE INSERT ON \"" + table +
                            "\" BEGIN SELECT RAISE(ABORT, 'injected failure'); END;";
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
};

}  // namespace kvr::animals::vet::testing
