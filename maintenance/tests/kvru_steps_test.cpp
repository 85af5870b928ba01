// The upgrade steps of the utility program on small fixture data sets: what
// each step writes, that a second run changes nothing, and that a failing
// step halts with what it committed before kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/tests/fixture.h"
#include "common/utilities.h"
#include "core/inifile.h"
#include "maintenance/tests/kvru_rows.h"
#include "maintenance/utility/run.h"
#include "table/environment.h"
#include "tables/ADATA01A.h"
#include "tables/ADCSS01A.h"
#include "tables/ADPRD02A.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP02A.h"
#include "tables/GDATA00C.h"
#include "tables/GDATA00D.h"
#include "tables/GDATA03A.h"
#include "tables/GUSER01A.h"
#include "tables/GUSER07A.h"
#include "tables/GUSER07B.h"
#include "tables/GUSER08A.h"
#include "tables/GUSER08B.h"
#include "tables/HDATA01B.h"
#include "tables/HDATA01D.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr::db;

class UtilityStep : public kvr::common::testing::CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HOL");
    for (std::uint16_t h : {1, 2, 3}) herd(h);
    run = std::make_unique<kvr::utility::Run>(*ctx, progress, programFolder(), dataFolder());
  }
  void TearDown() override {
    run.reset();
    CommonTest::TearDown();
  }
  std::string programFolder() const { return kvr::Environment::instance().programFolder(); }
  std::string dataFolder() const { return kvr::Environment::instance().dataFolder(); }

  template <class T>
  std::vector<std::string> rows() {
    return kvr::utility::testing::rowsOf<T>(*ctx);
  }
  template <class T, class Key, class F>
  void change(int key, Key setKey, F fill) {
    auto& fm = ctx->access<T>();
    ASSERT_EQ(fm.open(), kvr::Level::Benign);
    fm.clearBuffer();
    setKey(fm.rec);
    ASSERT_EQ(fm.tryFetch(key), kvr::Level::Benign);
    fill(fm.rec);
    ASSERT_EQ(fm.tryUpdate(), kvr::Level::Benign) << fm.errorText();
    fm.close();
  }
  template <class T, class Key>
  typename T::Record get(int key, Key setKey) {
    auto& fm = ctx->access<T>();
    EXPECT_EQ(fm.open(), kvr::Level::Benign);
    fm.clearBuffer();
    setKey(fm.rec);
    EXPECT_EQ(fm.tryFetch(key), kvr::Level::Benign) << T::label;
    typename T::Record r = fm.rec;
    fm.close();
    return r;
  }
  ADATA01A::Record animalRecord(std::uint32_t n) {
    return get<ADATA01A>(ADATA01A::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = n; });
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& m : shown())
      if (m.title == "Warning") out.push_back(m.text);
    return out;
  }
  void calving(std::uint32_t number, std::uint32_t dam, std::uint32_t sire, std::uint32_t geneticDam,
               std::uint32_t progeny, std::uint16_t impregnation = 0) {
    put<ADREP01A>([&](ADREP01A::Record& r) {
      r.BNOTNUMB = number;
      r.ANIMNUMB = dam;
      r.SIRENUMB = sire;
      r.GDAMNUMB = geneticDam;
      r.PROGNUMB = progeny;
      r.IMPREGNATION = impregnation;
      r.STRUCTIDNO = "F";
      r.PROGTRPTYPE = 0;
      r.DAMTRPTYPE = 0;
      r.BNOTTYPE = "N";
      r.BNOTFLAG = "U";
    });
  }

  kvr::utility::Progress progress;
  std::unique_ptr<kvr::utility::Run> run;
};

// ---------------------------------------------------------------- mortality

class MortalityCodes : public UtilityStep {
 protected:
  void categories() {
    std::uint16_t n = 900;
    for (const char* c : {"CIR", "DIG", "EAE", "GEN", "ITG", "MET", "MUS", "NER", "REP", "RES", "URN"})
      systemCode(n++, "MOCC", "000", c, c);
  }
  void reasons() {
    breed("001");
    systemCode(101, "MORC", "000", "010", "Respiratory - Pneumonia");
    systemCode(102, "MORC", "000", "032", "Reproductive and Urinary - Metritis");
    systemCode(103, "MORC", "000", "036", "Reproductive and Urinary - Cystitis");
    systemCode(104, "MORC", "000", "040", "Reproductive and Urinary - Other");
    systemCode(105, "MORC", "000", "050", "Udder - Mastitis");
    systemCode(106, "MORC", "000", "020", "Accidents and Injuries - Fracture");
    systemCode(107, "MORC", "000", "301", "Sudden death");
    systemCode(108, "MORC", "001", "011", "Respiratory - Not breed 000");
  }
  void runAll() {
    for (const char* c : {"CIR", "DIG", "EAE", "GEN", "ITG", "MET", "MUS", "NER", "REP", "RES", "URN"})
      kvr::utility::CreateMortalityUserCodes(*run, c);
  }
  // "number category code description" of every user code.
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    auto& fm = ctx->access<GUSER01A>();
    EXPECT_EQ(fm.open(), kvr::Level::Benign);
    fm.clearBuffer();
    fm.set(GUSER01A::UCNUMBERK);
    while (fm.next() == kvr::Level::Benign)
      out.push_back(std::to_string(fm.rec.UCNUMBER) + " " + std::string(fm.rec.CATEGORY.view()) + " " +
                    std::string(fm.rec.USERCODE.view()) + " " + std::string(fm.rec.UCDESCRIP.view()));
    fm.close();
    return out;
  }
};

TEST_F(MortalityCodes, EachCategoryTakesItsReasonsOnceWithNumbersAcrossCategories) {
  categories();
  reasons();
  runAll();
  const std::vector<std::string> expected = {"1 GEN 001 Accidents and Injuries - Fracture",
                                             "2 GEN 002 Sudden death",
                                             "3 REP 001 Metritis",
                                             "4 REP 002 Udder - Mastitis",
                                             "5 RES 001 Pneumonia",
                                             "6 URN 001 Cystitis"};
  EXPECT_EQ(codes(), expected);
  EXPECT_TRUE(halts.empty());
  // A second run adds nothing.
  runAll();
  EXPECT_EQ(codes(), expected);
}

TEST_F(MortalityCodes, ACategoryHoldingAnyCodeIsLeftAsItIs) {
  categories();
  reasons();
  put<GUSER01A>([](GUSER01A::Record& r) {
    r.UCNUMBER = 40;
    r.CATEGORY = "GEN";
    r.USERCODE = "007";
    r.UCDESCRIP = "Kept";
  });
  runAll();
  EXPECT_EQ(codes(), (std::vector<std::string>{"40 GEN 007 Kept", "41 REP 001 Metritis", "42 REP 002 Udder - Mastitis",
                                               "43 RES 001 Pneumonia", "44 URN 001 Cystitis"}));
}

TEST_F(MortalityCodes, AMissingCategoryHaltsBeforeAnyOfItsCodesAndKeepsTheCategoriesBefore) {
  categories();
  reasons();
  // No "MOCC" record for REP.
  auto& fm = ctx->access<kvr::db::GDATA02A>();
  ASSERT_EQ(fm.open(), kvr::Level::Benign);
  fm.rec.SCNUMBER = 908;
  ASSERT_EQ(fm.tryFetch(kvr::db::GDATA02A::SCNUMBERK), kvr::Level::Benign);
  ASSERT_EQ(fm.tryDeleteRecord(), kvr::Level::Benign);
  fm.close();
  EXPECT_THROW(runAll(), kvr::common::ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].number, 60);
  EXPECT_EQ(codes(),
            (std::vector<std::string>{"1 GEN 001 Accidents and Injuries - Fracture", "2 GEN 002 Sudden death"}));
}

// ------------------------------------------------------------------ tattoos

class TattooNumbers : public UtilityStep {
 protected:
  void SetUp() override {
    UtilityStep::SetUp();
    systemCode(1, "IDMC", "000", "001", "Tattoo");
    systemCode(2, "IDMC", "000", "002", "Ear tag");
    herdBreed(1, 1, "HOL", [](auto&) {});
    herdBreed(2, 2, "HOL", [](auto&) {});
    put<HDATA01D>([&](HDATA01D::Record& r) {
      r.INTNUMB = 1;
      r.BRDNUMB = 1;
      r.HDM = "AB";
      r.ACTDATE = day(1990, 1, 1);
    });
  }
  void tattooed(std::uint32_t n, std::uint16_t herdNumber, const char* tattoo, kvr::Date born, std::uint16_t method = 1,
                const char* mark = "") {
    animal(n, [&](ADATA01A::Record& r) {
      r.HRDNUMB = herdNumber;
      r.BRDCODE = "HOL";
      r.TATNUMB = tattoo;
      r.BRTDATE = born;
      r.IDNMETHOD = method;
      r.HDM = mark;
    });
  }
  std::string identity(std::uint32_t n) {
    auto a = animalRecord(n);
    return std::string(a.HDM.view()) + "/" + std::string(a.YEAR.view()) + "/" + std::string(a.SEQNUMB.view());
  }
};

TEST_F(TattooNumbers, TheTattooIsSplitOnlyWhereItFits) {
  struct Case {
    const char* what;
    std::uint16_t herd;
    const char* tattoo;
    int born;
    std::uint16_t method;
    const char* mark;
    const char* expected;
  } cases[] = {
      {"mark in force at the birth", 1, "AB991", 1999, 1, "", "AB/99/0001"},
      {"born in another year", 1, "AB991", 2000, 1, "", "//"},
      {"structured identity already there", 1, "AB992", 1999, 1, "XY", "XY//"},
      {"identified by ear tag", 1, "AB993", 1999, 2, "", "//"},
      {"no tattoo number", 1, "", 1999, 1, "", "//"},
      {"no mark in force: the year alone", 2, "9957", 1999, 1, "", "/99/0057"},
  };
  std::uint32_t n = 10;
  for (const Case& c : cases) tattooed(n++, c.herd, c.tattoo, day(c.born, 6, 1), c.method, c.mark);
  animal(99, [](auto&) {});
  calving(1, 99, 0, 0, 10);
  kvr::utility::UpdateInternalTattooNumbers(*run);
  n = 10;
  for (const Case& c : cases) EXPECT_EQ(identity(n++), c.expected) << c.what;
  auto calf = get<ADREP01A>(ADREP01A::BNOTNUMBK, [](auto& r) { r.BNOTNUMB = 1; });
  EXPECT_EQ(std::string(calf.PROGHDM.view()) + "/" + std::string(calf.PROGYEAR.view()) + "/" +
                std::string(calf.PROGSEQNUMB.view()),
            "AB/99/0001");
  EXPECT_TRUE(warnings().empty());
  EXPECT_TRUE(halts.empty());
  // A second run changes nothing.
  const auto before = rows<ADATA01A>();
  const auto calvings = rows<ADREP01A>();
  kvr::utility::UpdateInternalTattooNumbers(*run);
  EXPECT_EQ(rows<ADATA01A>(), before);
  EXPECT_EQ(rows<ADREP01A>(), calvings);
}

TEST_F(TattooNumbers, TheSecondOfTwoSameIdentitiesIsWarnedAboutAndLeftEmpty) {
  tattooed(20, 1, "AB995", day(1999, 3, 1));
  tattooed(21, 1, "AB9905", day(1999, 4, 1));
  kvr::utility::UpdateInternalTattooNumbers(*run);
  EXPECT_EQ(identity(20), "AB/99/0005");
  EXPECT_EQ(identity(21), "//");
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0], "Duplicated Tattoo Number for Following Animals:\n\nID21 (AB9905)\tID20 (AB995)");
  // The next run warns again and changes nothing.
  kvr::utility::UpdateInternalTattooNumbers(*run);
  EXPECT_EQ(warnings().size(), 2u);
  EXPECT_EQ(identity(21), "//");
}

// More animals than one portion: the steps commit every 256 and go on in
// the next transaction.
TEST_F(TattooNumbers, AHerdLargerThanOnePortionIsDoneInFull) {
  systemCode(5, "GNDC", "000", "001", "Female");
  for (std::uint32_t n = 1; n <= 300; ++n) {
    const std::string number = std::to_string(n);
    animal(n, [&](ADATA01A::Record& r) {
      r.BRDCODE = "HOL";
      r.TATNUMB = "AB99" + number;
      r.BRTDATE = day(1999, 6, 1);
      r.IDNMETHOD = 1;
      r.GENDER = 5;
      r.NUMBPROG = 1;
    });
  }
  kvr::utility::UpdateInternalTattooNumbers(*run);
  kvr::utility::CountProgenyPerAnimal(*run);
  for (std::uint32_t n : {1u, 256u, 257u, 300u}) {
    EXPECT_EQ(identity(n), "AB/99/" + kvr::common::LEFTPADSTRING(std::to_string(n), "0", 4)) << n;
    EXPECT_EQ(animalRecord(n).NUMBPROG, 0) << n;
  }
  EXPECT_TRUE(halts.empty());
}

// ------------------------------------------------------------------ progeny

TEST_F(UtilityStep, ProgenyCountsAreRecountedFromTheCalvings) {
  systemCode(1, "GNDC", "000", "001", "Female");
  systemCode(2, "GNDC", "000", "002", "Male");
  systemCode(3, "IMPC", "000", "003", "AI");
  systemCode(4, "IMPC", "000", "004", "Embryo transfer");
  animal(10, [](auto& r) {
    r.GENDER = 2;
    r.NUMBPROG = 9;
  });
  animal(20, [](auto& r) { r.GENDER = 1; });
  animal(30, [](auto& r) { r.GENDER = 1; });
  animal(40, [](auto& r) {
    r.GENDER = 1;
    r.NUMBPROG = 0;
  });
  // The bull sired five calves, two of them by embryo transfer (and one whose
  // method is unknown counts as progeny only); the cow carried three of her
  // own, and a recipient carried two for her.
  std::uint32_t b = 1;
  for (std::uint16_t method : {3, 3, 4, 4, 77}) calving(b++, 20, 10, 20, 0, method);
  calving(b++, 30, 10, 20, 0, 4);
  calving(b++, 30, 0, 20, 0, 4);
  kvr::utility::CountProgenyPerAnimal(*run);
  EXPECT_EQ(animalRecord(10).NUMBPROG, 6);
  EXPECT_EQ(animalRecord(10).NUMBEMBPROG, 3);
  EXPECT_EQ(animalRecord(20).NUMBPROG, 5);
  EXPECT_EQ(animalRecord(20).NUMBEMBPROG, 2);
  EXPECT_EQ(animalRecord(30).NUMBPROG, 0);
  EXPECT_EQ(animalRecord(40).NUMBPROG, 0);
  EXPECT_TRUE(halts.empty());
  const auto before = rows<ADATA01A>();
  kvr::utility::CountProgenyPerAnimal(*run);
  EXPECT_EQ(rows<ADATA01A>(), before);
}

// ------------------------------------------------- services and semen usage

class Matings : public UtilityStep {
 protected:
  void SetUp() override {
    UtilityStep::SetUp();
    systemCode(3, "IMPC", "000", "003", "AI");
    systemCode(4, "IMPC", "000", "004", "Embryo transfer");
    systemCode(7, "IMPC", "000", "007", "Natural service");
    animal(10, [](auto&) {});
    animal(11, [](auto&) {});
    animal(20, [](auto&) {});
  }
  void mating(std::uint32_t number, std::uint16_t lactation, kvr::Date mated, std::uint16_t method, const char* straws,
              kvr::Date diagnosed = 0, std::uint8_t result = 0, std::uint16_t services = 0) {
    put<ADREP02A>([&](ADREP02A::Record& r) {
      r.OESNUMB = number;
      r.ANIMNUMB = 20;
      r.LACTNUMB = lactation;
      r.OESDATE = mated;
      r.OESTIME = number;
      r.MATDATE = mated;
      r.IMPREGNATION = method;
      r.SIRENUMB = 10;
      r.NOSTRAWS.set(*kvr::Dec::parse(straws));
      r.PDDATE = diagnosed;
      r.PDRESULT = result;
      r.NOSERVICES = services;
    });
  }
  std::uint16_t services(std::uint32_t number) {
    return get<ADREP02A>(ADREP02A::OESNUMBK, [&](auto& r) { r.OESNUMB = number; }).NOSERVICES;
  }
  void stock(std::uint32_t bull, std::uint16_t transfers) {
    put<ADCSS01A>([&](ADCSS01A::Record& r) {
      r.ANIMNUMB = bull;
      r.EMBRYOTRP = transfers;
    });
  }
};

TEST_F(Matings, EachDiagnosisGetsTheServicesBeforeIt) {
  mating(1, 2, day(2023, 1, 1), 0, "1.00");                          // method unknown: a service
  mating(2, 2, day(2023, 1, 22), 3, "1.00");                         // AI
  mating(3, 2, day(2023, 2, 12), 7, "0.50");                         // "007": not counted
  mating(4, 2, day(2023, 3, 5), 3, "2.00", day(2023, 4, 15), 1, 9);  // diagnosed: 1, 2 and itself
  mating(5, 2, day(2023, 5, 1), 4, "0.00", day(2023, 6, 1), 1, 0);   // after the first diagnosis
  mating(6, 1, day(2022, 1, 1), 3, "1.00", 0, 0, 5);                 // another lactation, no diagnosis
  kvr::utility::CountServicesBeforePD(*run);
  EXPECT_EQ(services(4), 3);
  EXPECT_EQ(services(5), 4);
  EXPECT_EQ(services(6), 5);  // no diagnosis date: kept
  EXPECT_EQ(services(1), 0);
  EXPECT_EQ(kvr::utility::GetPregnancyStatus(*ctx, 20, 2, day(2023, 3, 5)), 3);  // a mating on the day counts
  EXPECT_EQ(kvr::utility::GetPregnancyStatus(*ctx, 20, 1, day(2023, 3, 5)), 1);
  const auto before = rows<ADREP02A>();
  kvr::utility::CountServicesBeforePD(*run);
  EXPECT_EQ(rows<ADREP02A>(), before);
}

TEST_F(Matings, TheSemenUsageIsRecountedFromTheMatings) {
  mating(1, 2, day(2023, 1, 1), 0, "1.00");  // method 0: ignored
  mating(2, 2, day(2023, 1, 22), 3, "1.00");
  mating(3, 2, day(2023, 2, 12), 7, "0.50", day(2023, 3, 1), 1);  // "007": straws, never a conception
  mating(4, 2, day(2023, 3, 5), 3, "2.00", day(2023, 4, 15), 1);
  mating(5, 2, day(2023, 5, 1), 4, "0.00", day(2023, 6, 1), 1);
  mating(6, 2, day(2023, 7, 1), 4, "0.00", day(2023, 8, 1), 0);
  stock(10, 0);
  stock(11, 7);  // no matings at all
  kvr::utility::RecalcSemenUsageStatistics(*run);
  auto bull = get<ADCSS01A>(ADCSS01A::ANIMNUMBK, [](auto& r) { r.ANIMNUMB = 10; });
  EXPECT_EQ(bull.SEMUSED.toString(), "3.50");
  EXPECT_EQ(bull.SEMUSEDEF.toString(), "0.50");
  EXPECT_EQ(bull.EMBRYOTRP, 2);
  EXPECT_EQ(bull.POSCONAI, 1);
  EXPECT_EQ(bull.POSCONET, 1);
  auto none = get<ADCSS01A>(ADCSS01A::ANIMNUMBK, [](auto& r) { r.ANIMNUMB = 11; });
  EXPECT_EQ(none.EMBRYOTRP, 0);
  EXPECT_TRUE(none.SEMUSED.isZero());
  const auto before = rows<ADCSS01A>();
  kvr::utility::RecalcSemenUsageStatistics(*run);
  EXPECT_EQ(rows<ADCSS01A>(), before);
}

// ---------------------------------------------------- coded days in milk

std::string chars(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(CodedDaysInMilk, OldCodesBecomeSortedNewCodes) {
  struct Case {
    std::string old, expected;
  } cases[] = {
      {std::string("A!5") + '\0', chars({1, 11, 17, 0})},   // 64, 0 and 40 days
      {std::string("&") + '\0', chars({3, 0})},             // 10 days: 8
      {std::string("  A") + '\0' + "   ", chars({17, 0})},  // left blanks and the rest of the field
      {std::string(1, '\0'), ""},                           // no test day
      {"", ""},
      {"A5", ""},  // no closing NUL: not the old form
  };
  for (const Case& c : cases) EXPECT_EQ(kvr::utility::recodeDaysInMilk(c.old), c.expected) << c.old;
}

class LegacySettings : public UtilityStep {
 protected:
  void SetUp() override {
    UtilityStep::SetUp();
    lactation(1, 1, std::string("A!5") + '\0');
    lactation(2, 0, std::string("A!5") + '\0');
  }
  void lactation(std::uint32_t animalNumber, std::uint8_t completed, const std::string& days) {
    auto& fm = ctx->access<ADPRD02A>();
    ASSERT_EQ(fm.open(), kvr::Level::Benign);
    fm.clearBuffer();
    fm.rec.ANIMNUMB = animalNumber;
    fm.rec.CALFDATE = day(2010, 1, 1);
    fm.rec.LACTNUMB = 1;
    fm.rec.CMPPRED = completed;
    fm.setMemo(memo(), days);
    ASSERT_EQ(fm.tryInsert(), kvr::Level::Benign) << fm.errorText();
    fm.close();
  }
  int memo() {
    const auto& def = ADPRD02A::def();
    for (int m = 0; m < def.memoCount; ++m)
      if (std::string(def.memos[m].name) == "CTDDAYS") return m;
    return -1;
  }
  std::string days(std::uint32_t animalNumber) {
    auto& fm = ctx->access<ADPRD02A>();
    EXPECT_EQ(fm.open(), kvr::Level::Benign);
    fm.clearBuffer();
    fm.rec.ANIMNUMB = animalNumber;
    fm.rec.CALFDATE = day(2010, 1, 1);
    EXPECT_EQ(fm.tryFetch(ADPRD02A::ANIMNUMBCALFDATEK), kvr::Level::Benign);
    std::string d = fm.memo(memo());
    fm.close();
    return d;
  }
  fs::path legacy() const { return fs::path(dataFolder()) / "KVR_DATA.INI"; }
};

TEST_F(LegacySettings, TheResetRunsForAnOldDataSetAndTheFileGoes) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    bool reset;
  } cases[] = {
      {"no file", nullptr, false},
      {"written on the day", "[PROGRAM]\r\nDate=21/04/2011 10:00\r\n", false},
      {"written later", "[PROGRAM]\r\nDate=  03/05/2012\r\n", false},
      {"written the day before", "[PROGRAM]\r\nDate=20/04/2011\r\n", true},
      {"no date", "[SYSTEM]\r\nVersion=V3.0\r\n", true},
      {"a date that cannot be read", "[PROGRAM]\r\nDate=yesterday\r\n", true},
  };
  const std::string old = std::string("A!5") + '\0';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    change<ADPRD02A>(
        ADPRD02A::ANIMNUMBCALFDATEK,
        [&](auto& r) {
          r.ANIMNUMB = 1;
          r.CALFDATE = day(2010, 1, 1);
        },
        [&](auto&) { ctx->access<ADPRD02A>().setMemo(memo(), old); });
    if (c.text) std::ofstream(legacy(), std::ios::binary) << c.text;
    kvr::utility::upgradeFromLegacySettings(*run);
    EXPECT_EQ(days(1), c.reset ? chars({1, 11, 17, 0}) : old);
    EXPECT_EQ(days(2), old);  // not completed: never touched
    EXPECT_FALSE(fs::exists(legacy()));
  }
  // Without the file a later run changes nothing.
  const auto before = rows<ADPRD02A>();
  kvr::utility::upgradeFromLegacySettings(*run);
  EXPECT_EQ(rows<ADPRD02A>(), before);
}

// ------------------------------------------------------------- parameters

TEST_F(UtilityStep, EmptyHerdBreedParametersAreFilledEachOnItsOwn) {
  herdBreed(1, 1, "HOL", [](HDATA01B::Record& r) {
    r.GRDBULLNFR = "Y";
    r.PPLENGTH = 60;
    r.MAXFLUSH = 30;
    r.MAXEMBAGE = 8;
  });
  herdBreed(2, 2, "HOL", [](HDATA01B::Record& r) {
    r.GRDBULLNFR = "Y";
    r.PPLENGTH = 60;
    r.MAXFLUSH = 0;
    r.MAXEMBAGE = 8;
  });
  herdBreed(3, 3, "HOL", [](auto&) {});
  const auto untouched = rows<HDATA01B>()[0];
  kvr::utility::SetCommercialBullFlag(*run);
  auto values = [&](std::uint32_t n) {
    auto r = get<HDATA01B>(HDATA01B::BRDNUMBK, [&](auto& k) { k.BRDNUMB = n; });
    return std::string(r.GRDBULLNFR.view()) + " " + std::to_string(r.PPLENGTH) + " " + std::to_string(r.MAXFLUSH) +
           " " + std::to_string(r.MAXEMBAGE);
  };
  EXPECT_EQ(values(1), "Y 60 30 8");
  EXPECT_EQ(values(2), "Y 60 21 8");
  EXPECT_EQ(values(3), "N 50 21 10");
  EXPECT_EQ(rows<HDATA01B>()[0], untouched);  // not even rewritten
  const auto before = rows<HDATA01B>();
  kvr::utility::SetCommercialBullFlag(*run);
  EXPECT_EQ(rows<HDATA01B>(), before);
}

class ReportWriter : public UtilityStep {
 protected:
  void SetUp() override {
    UtilityStep::SetUp();
    systemCode(1, "URCC", "000", "001", "Reports");
    put<GDATA00C>([](GDATA00C::Record& r) {
      r.TABNUMB = 5;
      r.TABNAME = "HDATA05A";
      r.TABPREFIX = "HDMPR";
    });
    field(51, "YEAR");
    field(52, "MONTH");
    field(53, "HERD");
    put<GUSER07A>([](GUSER07A::Record& r) {
      r.REPNUMB = 1;
      r.REPIDEN = "R1";
      r.REPCATEG = 1;
      r.REPSORTSEQ = "A";
    });
    put<GUSER08A>([](GUSER08A::Record& r) {
      r.SELNUMB = 1;
      r.SELIDEN = "S1";
      r.SELCATEG = 1;
    });
    std::int16_t seq = 1;
    for (std::uint32_t f : {51, 52, 53, 51}) {
      put<GUSER07B>([&](GUSER07B::Record& r) {
        r.REPNUMB = 1;
        r.SEQNUMB = seq;
        r.FLDNUMB = f;
        r.SUMAVGFLD = "N";
      });
      put<GUSER08B>([&](GUSER08B::Record& r) {
        r.SELNUMB = 1;
        r.SEQNUMB = static_cast<std::uint8_t>(seq);
        r.FLDNUMB = f;
        r.CONDOPER = 1;
        r.BOOLOPER = 1;
      });
      ++seq;
    }
  }
  void field(std::uint32_t number, const char* name) {
    put<GDATA00D>([&](GDATA00D::Record& r) {
      r.TABNUMB = 5;
      r.FLDNUMB = number;
      r.FLDNAME = name;
      r.FLDTYPE = "N";
      r.FLDSTATUS = "R";
      r.SUMAVGFLD = "N";
      r.PREFIXFIELD = std::string("HDMPR:") + name;
    });
  }
  template <class T>
  std::vector<std::uint32_t> fieldNumbers() {
    std::vector<std::uint32_t> out;
    auto& fm = ctx->access<T>();
    EXPECT_EQ(fm.open(), kvr::Level::Benign);
    fm.clearBuffer();
    fm.set(0);
    while (fm.next() == kvr::Level::Benign) out.push_back(fm.rec.FLDNUMB);
    fm.close();
    return out;
  }
};

TEST_F(ReportWriter, OnlyTheRowsOfTheRemovedFieldGo) {
  kvr::utility::RemoveReportWriterTable(*run, "HDATA05A", "YEAR");
  EXPECT_EQ(fieldNumbers<GUSER07B>(), (std::vector<std::uint32_t>{52, 53}));
  EXPECT_EQ(fieldNumbers<GUSER08B>(), (std::vector<std::uint32_t>{52, 53}));
  EXPECT_EQ(rows<GDATA00D>().size(), 3u);  // the catalogue stays
  EXPECT_TRUE(warnings().empty());
  kvr::utility::RemoveReportWriterTable(*run, "HDATA05A", "YEAR");
  EXPECT_EQ(fieldNumbers<GUSER07B>(), (std::vector<std::uint32_t>{52, 53}));
}

TEST_F(ReportWriter, AFieldOrTableNotInTheDictionaryIsWarnedAboutAndTheRunGoesOn) {
  kvr::utility::RemoveReportWriterTable(*run, "HDATA05A", "WEEK");
  kvr::utility::RemoveReportWriterTable(*run, "HDATA99A", "YEAR");
  kvr::utility::RemoveReportWriterTable(*run, "HDATA05A", "MONTH");
  ASSERT_EQ(warnings().size(), 2u);
  EXPECT_EQ(warnings()[0].rfind("Unable to Read Field record for Table: HDATA05A Field: WEEK\n", 0), 0u)
      << warnings()[0];
  EXPECT_EQ(warnings()[1].rfind("Unable to Read Table record for Table: HDATA99A\n", 0), 0u) << warnings()[1];
  EXPECT_EQ(fieldNumbers<GUSER07B>(), (std::vector<std::uint32_t>{51, 53, 51}));
  EXPECT_TRUE(halts.empty());
}

TEST_F(UtilityStep, SystemParametersGetTheirCompulsoryValues) {
  // No record: one with the defaults.
  kvr::utility::SetCompulsorySystemOptions(*run);
  auto all = rows<GDATA03A>();
  ASSERT_EQ(all.size(), 1u);
  auto& fm = ctx->access<GDATA03A>();
  ASSERT_EQ(fm.open(), kvr::Level::Benign);
  fm.clearBuffer();
  fm.set(-1);
  ASSERT_EQ(fm.next(), kvr::Level::Benign);
  const auto p = fm.rec;
  EXPECT_EQ(p.LITERKILO.raw, 10320);
  EXPECT_EQ(p.LINESPPP, 47);
  EXPECT_EQ(p.LINESPPL, 37);
  EXPECT_EQ(p.ASEBCKDAYS, 40);
  EXPECT_EQ(p.BUPINTVAL, 6);
  EXPECT_EQ(std::string(p.JUNE.view()), "W");
  EXPECT_EQ(p.DEFDXEXPOPT[1] + p.DEFDXEXPOPT[6] + p.DEFDXEXPOPT[7], 3);
  // A record with one line count, one option and the days missing.
  fm.rec.LINESPPP = 60;
  fm.rec.LINESPPL = 0;
  fm.rec.DEFDXEXPOPT[1] = 0;
  fm.rec.DEFDXEXPOPT[2] = 0;
  fm.rec.DEFDXEXPOPT[3] = 5;
  fm.rec.ASEBCKDAYS = 0;
  ASSERT_EQ(fm.tryUpdate(), kvr::Level::Benign);
  fm.close();
  kvr::utility::SetCompulsorySystemOptions(*run);
  ASSERT_EQ(fm.open(), kvr::Level::Benign);
  fm.clearBuffer();
  fm.set(-1);
  ASSERT_EQ(fm.next(), kvr::Level::Benign);
  EXPECT_EQ(fm.rec.LINESPPP, 47);
  EXPECT_EQ(fm.rec.LINESPPL, 37);
  EXPECT_EQ(fm.rec.DEFDXEXPOPT[1], 1);
  EXPECT_EQ(fm.rec.DEFDXEXPOPT[2], 0);  // never touched
  EXPECT_EQ(fm.rec.DEFDXEXPOPT[3], 5);
  EXPECT_EQ(fm.rec.ASEBCKDAYS, 40);
  fm.close();
  all = rows<GDATA03A>();
  kvr::utility::SetCompulsorySystemOptions(*run);
  EXPECT_EQ(rows<GDATA03A>(), all);
}

TEST_F(UtilityStep, OldRuntimeFilesManualsAndTablesAreRemovedWhereTheyAre) {
  for (const char* f : {"c60run.dll", "dssw2.tps", "Users Manual Ver 1.0a.pdf", "keep.dll"})
    std::ofstream(fs::path(programFolder()) / f) << "x";
  std::ofstream(fs::path(dataFolder()) / "HDATA08A") << "x";
  kvr::utility::RemoveOldRuntimeFiles(*run);
  kvr::utility::removeOldManualsAndTables(programFolder(), dataFolder());
  EXPECT_FALSE(fs::exists(fs::path(programFolder()) / "c60run.dll"));
  EXPECT_FALSE(fs::exists(fs::path(programFolder()) / "dssw2.tps"));
  EXPECT_FALSE(fs::exists(fs::path(programFolder()) / "Users Manual Ver 1.0a.pdf"));
  EXPECT_FALSE(fs::exists(fs::path(dataFolder()) / "HDATA08A"));
  EXPECT_TRUE(fs::exists(fs::path(programFolder()) / "keep.dll"));
  // Nothing to find a second time.
  kvr::utility::RemoveOldRuntimeFiles(*run);
  EXPECT_TRUE(fs::exists(fs::path(programFolder()) / "keep.dll"));
}

}  // namespace
