#include "common/reproduction.h"
#include "fixture.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP02A.h"
#include "tables/ADREP04A.h"
#include "tables/ADREP04B.h"
#include "tables/GUSER06A.h"

namespace kvr::common::testing {
namespace {

// Gender codes 11 "001", 12 "002", 13 "003"; heat codes 21 "001" .. 24 "004".
class Reproduction : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST");
    systemCode(11, "GENC", "000", "001");
    systemCode(12, "GENC", "000", "002");
    systemCode(13, "GENC", "000", "003");
    for (int i = 1; i <= 4; ++i)
      systemCode(static_cast<std::uint16_t>(20 + i), "OESC", "000", ("00" + std::to_string(i)).c_str());
  }
  struct Row {
    std::uint32_t number = 0;
    std::uint16_t lactation = 2;
    int heatDaysAgo = 0;  // 0: no heat date
    std::uint16_t heatCode = 21;
    int matingDaysAgo = -1;  // -1: no mating
    std::uint32_t sire = 0;
    int pdDaysAgo = -1;  // -1: not diagnosed
    std::uint8_t positive = 0, recheck = 0;
    std::uint16_t services = 0;
    std::uint32_t embryo = 0;
  };
  void row(std::uint32_t animalNumber, const Row& r) {
    put<kvr::db::ADREP02A>([&](auto& rec) {
      rec.OESNUMB = r.number;
      rec.ANIMNUMB = animalNumber;
      rec.LACTNUMB = r.lactation;
      rec.OESDATE = r.heatDaysAgo ? now - r.heatDaysAgo : 0;
      rec.OESTIME = kvr::timeFromHms(6, 0);
      rec.OESCODE = r.heatCode;
      rec.MATDATE = r.matingDaysAgo >= 0 ? now - r.matingDaysAgo : 0;
      rec.MATTIME = r.matingDaysAgo >= 0 ? kvr::timeFromHms(9, 0) : 0;
      rec.SIRENUMB = r.sire;
      rec.PDDATE = r.pdDaysAgo >= 0 ? now - r.pdDaysAgo : 0;
      rec.PDRESULT = r.positive;
      rec.RECHECK = r.recheck;
      rec.NOSERVICES = r.services;
      rec.EMBNUMB = r.embryo;
    });
  }
  void cow(std::uint32_t number, std::uint8_t pregnant = 0) {
    animal(number, [&](auto& r) {
      r.GENDER = 11;
      r.LACTNUMB = 2;
      r.LACTSTATUS = 1;
      r.PREGSTATUS = pregnant;
      r.EXPCALFDATE = now + 100;
    });
  }
};

TEST_F(Reproduction, LactationStatus) {
  animal(1, [&](auto& r) {
    r.GENDER = 11;
    r.LACTNUMB = 2;
    r.LACTSTATUS = 1;
    r.PREGSTATUS = 1;
    r.LASTCALFDATE = now - 100;
    r.PROJDRYDATE = now - 10;
  });
  animal(2, [&](auto& r) {
    r.GENDER = 11;
    r.LACTNUMB = 1;
    r.LACTSTATUS = 1;
    r.LASTCALFDATE = now - 30;
    r.PROJDRYDATE = now + 200;
  });
  animal(3, [&](auto& r) {
    r.GENDER = 11;
    r.LACTNUMB = 2;
  });
  animal(4, [&](auto& r) { r.GENDER = 11; });
  animal(5, [&](auto& r) {
    r.GENDER = 12;
    r.LACTSTATUS = 1;
    r.LASTCALFDATE = now - 5;
  });
  animal(6, [&](auto& r) {
    r.GENDER = 13;
    r.LACTSTATUS = 1;
    r.LASTCALFDATE = now - 5;
  });
  struct Case {
    std::uint32_t animal;
    const char* status;
    int daysInMilk, daysToDry;
  } cases[] = {{1, "L", 100, -10}, {2, "L", 30, 0}, {3, "D", 0, 0}, {4, "H", 0, 0},
               {5, "", 0, 0},      {6, "", 0, 0},   {0, "", 0, 0}};
  for (const auto& c : cases) {
    std::uint16_t dim = 9;
    std::int16_t toDry = 9;
    EXPECT_EQ(GetLactationStatus(*ctx, c.animal, &dim, &toDry).view(), c.status) << c.animal;
    EXPECT_EQ(dim, c.daysInMilk) << c.animal;
    EXPECT_EQ(toDry, c.daysToDry) << c.animal;
  }
  EXPECT_THROW(GetLactationStatus(*ctx, 99), ProgramHalted);
  EXPECT_NE(shown()[0].text.find("Message: Unable to Read Master Animal Record: (99)"), std::string::npos);
}

TEST_F(Reproduction, PregnancyStatus) {
  std::uint32_t n = 0;
  auto r = [&](std::uint32_t a, Row x) {
    x.number = ++n;
    row(a, x);
  };
  cow(1, 1);  // pregnant, with its positive diagnosis
  r(1, {.heatDaysAgo = 150, .matingDaysAgo = 150, .sire = 77, .pdDaysAgo = 100, .positive = 1, .services = 2});
  cow(2, 1);  // pregnant without the diagnosis row
  cow(3);     // no rows in the lactation
  r(3, {.lactation = 1, .heatDaysAgo = 400, .matingDaysAgo = 400});
  cow(4);  // heats, no matings
  r(4, {.heatDaysAgo = 60});
  r(4, {.heatDaysAgo = 40});
  r(4, {.heatDaysAgo = 20, .heatCode = 24});
  cow(5);  // latest mating negative, to be rechecked
  r(5, {.heatDaysAgo = 80, .matingDaysAgo = 80, .sire = 70});
  r(5, {.heatDaysAgo = 50, .matingDaysAgo = 50, .sire = 71, .pdDaysAgo = 10, .recheck = 1});
  cow(6);  // latest mating negative, then a heat of code 001
  r(6, {.heatDaysAgo = 50, .matingDaysAgo = 50, .sire = 71, .pdDaysAgo = 10});
  r(6, {.heatDaysAgo = 5});
  cow(7);  // mated, then a heat of code 001 without mating or diagnosis
  r(7, {.heatDaysAgo = 30, .matingDaysAgo = 30, .sire = 72});
  r(7, {.heatDaysAgo = 9});
  cow(8);  // mated, then a heat of code 004
  r(8, {.heatDaysAgo = 30, .matingDaysAgo = 30, .sire = 72});
  r(8, {.heatDaysAgo = 9, .heatCode = 24});
  cow(9);  // mated twice, nothing since
  r(9, {.heatDaysAgo = 60, .matingDaysAgo = 60, .sire = 72});
  r(9, {.heatDaysAgo = 25, .matingDaysAgo = 24, .sire = 73});
  cow(10);  // mated, then a heat of code 003 diagnosed negative with recheck
  r(10, {.heatDaysAgo = 30, .matingDaysAgo = 30, .sire = 72});
  r(10, {.heatDaysAgo = 9, .heatCode = 23, .pdDaysAgo = 2, .recheck = 1});
  cow(11);  // mated, then a heat of code 003 without a diagnosis: stays mated
  r(11, {.heatDaysAgo = 30, .matingDaysAgo = 30, .sire = 72});
  r(11, {.heatDaysAgo = 9, .heatCode = 23});
  animal(12, [](auto& a) { a.GENDER = 12; });

  struct Case {
    std::uint32_t animal;
    const char* status;
    int sinceHeat, toCalving, heats, services, matingDaysAgo;
    std::uint32_t sire;
  } cases[] = {
      {1, "P", 150, 100, 0, 2, 150, 77}, {2, "P", 0, 0, 0, 0, -1, 0},    {3, "O", 0, 0, 0, 0, -1, 0},
      {4, "C", 0, 0, 3, 0, -1, 0},       {5, "R", 50, 0, 0, 2, 50, 71},  {6, "C", 0, 0, 1, 1, 50, 71},
      {7, "C", 0, 0, 1, 1, 30, 72},      {8, "O", 0, 0, 0, 1, 30, 72},   {9, "M", 25, 0, 0, 2, 24, 73},
      {10, "R", 30, 0, 0, 1, 30, 72},    {11, "M", 30, 0, 0, 1, 30, 72}, {12, "", 0, 0, 0, 0, -1, 0},
  };
  for (const auto& c : cases) {
    std::uint16_t sinceHeat = 9, heats = 9, services = 9;
    std::int16_t toCalving = 9;
    kvr::Date mating = 9;
    std::uint32_t sire = 9;
    EXPECT_EQ(GetPregnancyStatus(*ctx, c.animal, &sinceHeat, &toCalving, &heats, &services, &mating, &sire).view(),
              c.status)
        << c.animal;
    EXPECT_EQ(sinceHeat, c.sinceHeat) << c.animal;
    EXPECT_EQ(toCalving, c.toCalving) << c.animal;
    EXPECT_EQ(heats, c.heats) << c.animal;
    EXPECT_EQ(services, c.services) << c.animal;
    EXPECT_EQ(mating, c.matingDaysAgo >= 0 ? now - c.matingDaysAgo : 0) << c.animal;
    EXPECT_EQ(sire, c.sire) << c.animal;
  }
  std::uint16_t untouched = 9;
  EXPECT_EQ(GetPregnancyStatus(*ctx, 0, &untouched).view(), "");
  EXPECT_EQ(untouched, 9);
  EXPECT_TRUE(halts.empty());
}

class Flushings : public Reproduction {
 protected:
  void SetUp() override {
    Reproduction::SetUp();
    systemCode(900, "EQTC", "000", "001");
    put<kvr::db::GUSER06A>([](auto& r) {
      r.HOPRNUMB = 1;
      r.HOPRIDEN = "OP1";
    });
    for (std::uint32_t a : {50u, 51u, 60u, 61u, 62u}) animal(a, [](auto& r) { r.GENDER = 11; });
    put<kvr::db::ADREP04A>([](auto& r) {
      r.FLUSHNUMB = 1;
      r.BDAMNUMB = 50;
      r.SIRENUMB1 = 51;
      r.FHOPRNUMB = 1;
      r.NOPOSCON = 9;
      r.NOMALES = 9;
      r.NOFEMALES = 9;
    });
    struct Embryo {
      std::uint32_t number, surrogate;
    } embryos[] = {{101, 60}, {102, 61}, {103, 0}};
    for (const auto& e : embryos)
      put<kvr::db::ADREP04B>([&](auto& r) {
        r.FLUSHNUMB = 1;
        r.EMBNUMB = e.number;
        r.SDAMNUMB = e.surrogate;
        r.EMBQUALITY = 900;
        r.EMBSTATUS = 900;
        r.EMBPRESMETH = 900;
        r.EMBBRDCODE = "HST";
      });
    row(60, {.number = 201, .heatDaysAgo = 200, .matingDaysAgo = 200, .pdDaysAgo = 150, .positive = 1, .embryo = 101});
    row(61, {.number = 202, .heatDaysAgo = 200, .matingDaysAgo = 200, .pdDaysAgo = 150, .embryo = 102});
    row(62, {.number = 203, .heatDaysAgo = 200, .matingDaysAgo = 200, .pdDaysAgo = 150, .positive = 1, .embryo = 103});
  }
  kvr::db::ADREP04A::Record header() {
    auto& h = ctx->access<kvr::db::ADREP04A>();
    h.open();
    h.rec.FLUSHNUMB = 1;
    EXPECT_EQ(h.tryFetch(kvr::db::ADREP04A::FLUSHNUMBK), kvr::Level::Benign);
    auto r = h.rec;
    h.close();
    return r;
  }
  void calf(std::uint32_t number, std::uint32_t dam, std::uint32_t embryo, std::uint16_t gender) {
    put<kvr::db::ADREP01A>([&](auto& r) {
      r.BNOTNUMB = number;
      r.ANIMNUMB = dam;
      r.CALFDATE = now - 10;
      r.EMBNUMB = embryo;
      r.GENDER = gender;
      r.STRUCTIDNO = "F";
      r.BNOTTYPE = "N";
      r.BNOTFLAG = "U";
    });
  }
};

TEST_F(Flushings, PositiveConceptionsOfTransferredEmbryos) {
  CNTPOSITIVECONCEPTIONS(*ctx, 202);
  EXPECT_EQ(header().NOPOSCON, 1);  // embryo 101; 103 was never transferred
  EXPECT_TRUE(shown().empty());
  CNTPOSITIVECONCEPTIONS(*ctx, 999);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning");
  EXPECT_EQ(shown()[0].icon, kvr::Icon::Information);
  EXPECT_EQ(shown()[0].text, "Unable to read Reproduction record:\nRecord Not Found");
}

TEST_F(Flushings, CalfGendersOfTransferredEmbryos) {
  calf(1, 60, 101, 11);
  calf(2, 60, 101, 13);
  calf(3, 61, 102, 12);
  calf(4, 62, 103, 11);  // embryo without a surrogate dam: not counted
  calf(5, 61, 102, 0);   // no gender recorded
  auto& caller = ctx->access<kvr::db::ADREP04A>();
  caller.rec.FLUSHNUMB = 77;  // the caller's buffer of the base table
  EXPECT_TRUE(CNTEMBRYOGENDERS(*ctx, 102));
  EXPECT_EQ(caller.rec.FLUSHNUMB, 77u);
  auto h = header();
  EXPECT_EQ(h.NOFEMALES, 2);
  EXPECT_EQ(h.NOMALES, 1);
  EXPECT_EQ(h.NOPOSCON, 9);  // untouched
  EXPECT_FALSE(ctx->inTransaction());
  EXPECT_TRUE(CNTEMBRYOGENDERS(*ctx, 999));  // no such embryo: nothing written
  EXPECT_TRUE(halts.empty());
}

}  // namespace
}  // namespace kvr::common::testing
