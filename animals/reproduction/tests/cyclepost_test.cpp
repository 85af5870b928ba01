// A new mating and a new heat stored as one user action: every table the
// action writes, the questions asked before, a failure at each step leaving
// every table as it was, and two stations numbering their cycles at once.
#include "animals/reproduction/cyclepost.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/errorhandler.h"
#include "reprofixture.h"
#include "table/environment.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADREP02A.h"
#include "tables/HDATA06A.h"

namespace kvr::animals::repro::testing {
namespace {

constexpr std::uint16_t kGenerated = 90;  // "OESC" "999"
const std::string kBarrenBlock = "\"/ Reason(s) for marking an Animal Barren: Cystic \\\"";

class Cycles : public ReproTest {
 protected:
  void SetUp() override {
    ReproTest::SetUp();
    systemCode(kGenerated, "OESC", "000", "999", "Generated");
    // Cow 1 is pregnant, marked barren, and has a diagnosis flagged for a
    // re-check in this lactation.
    auto& fm = ctx->access<db::ADATA01A>();
    fm.open();
    fm.rec.ANIMNUMB = 1;
    ASSERT_EQ(fm.fetch(db::ADATA01A::ANIMNUMBK), Level::Benign);
    fm.rec.PREGSTATUS = 1;
    fm.rec.FERTSTATUS = 0;
    fm.rec.PROJDRYDATE = day(2024, 10, 1);
    fm.rec.EXPCALFDATE = day(2024, 12, 1);
    fm.setMemo(0, "Free text " + kBarrenBlock);
    ASSERT_EQ(fm.update(), Level::Benign);
    fm.close();
    heat(7, 1, 2, day(2024, 3, 1), day(2024, 3, 1), day(2024, 4, 1), 1);
    setRecheck(7);
  }

  void setRecheck(std::uint32_t cycle) {
    auto& c = ctx->access<db::ADREP02A>();
    c.open();
    c.rec.OESNUMB = cycle;
    ASSERT_EQ(c.fetch(db::ADREP02A::OESNUMBK), Level::Benign);
    c.rec.RECHECK = 1;
    ASSERT_EQ(c.update(), Level::Benign);
    c.close();
  }

  NewMating mating() {
    NewMating m;
    m.cycle.ANIMNUMB = 1;
    m.cycle.LACTNUMB = 2;
    m.cycle.MATDATE = day(2024, 5, 11);
    m.cycle.MATTIME = timeFromHms(9, 30);
    m.cycle.OESDATE = day(2024, 5, 10);
    m.cycle.OESTIME = timeFromHms(21, 30);
    m.cycle.OESHOPRNUMB = 4;
    m.cycle.SIRENUMB = 3;
    m.cycle.NOSTRAWS.set(dec("1.5"));
    m.impregnation = "003";
    m.stockDetail = 1;
    m.growth = GrowthAtEvent{500, 1, 140, 1, Dec::fromRaw(30, 1), 1};
    m.generatedHeatCode = kGenerated;
    m.remarks = "Served early";
    return m;
  }

  db::ADATA01A::Record master(std::uint32_t n = 1) {
    db::ADATA01A::Record r{};
    read<db::ADATA01A>(
        db::ADATA01A::ANIMNUMBK, [&](auto& b) { b.ANIMNUMB = n; }, r);
    return r;
  }
  std::string masterRemarks() {
    auto& fm = ctx->access<db::ADATA01A>();
    fm.open();
    fm.rec.ANIMNUMB = 1;
    fm.fetch(db::ADATA01A::ANIMNUMBK);
    std::string memo = fm.memo(0);
    fm.close();
    return memo;
  }
  db::ADREP02A::Record cycle(std::uint32_t n) {
    db::ADREP02A::Record r{};
    read<db::ADREP02A>(
        db::ADREP02A::OESNUMBK, [&](auto& b) { b.OESNUMB = n; }, r);
    return r;
  }
  Dec stock(bool header) {
    if (header) {
      db::ADCSS01A::Record r{};
      read<db::ADCSS01A>(
          db::ADCSS01A::ANIMNUMBK, [](auto& b) { b.ANIMNUMB = 3; }, r);
      return r.SEMSTOCK.value();
    }
    db::ADCSS01B::Record r{};
    read<db::ADCSS01B>(
        db::ADCSS01B::STKNUMBK, [](auto& b) { b.STKNUMB = 1; }, r);
    return r.SEMSTOCK.value();
  }

  // Everything a mating writes, to compare before and after.
  struct Snapshot {
    std::int64_t cycles, masses, heights, scores;
    std::uint8_t pregnant, fertile, recheck;
    Date expected;
    Dec header, detail;
    std::string remarks;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    const auto a = master();
    return {count<db::ADREP02A>(), count<db::ADGRW01A>(), count<db::ADGRW02A>(), count<db::ADGRW03A>(),
            a.PREGSTATUS,          a.FERTSTATUS,          cycle(7).RECHECK,      a.EXPCALFDATE,
            stock(true),           stock(false),          masterRemarks()};
  }

  void sql(const std::string& statement) {
    const std::string path = kvr::Environment::instance().dataFolder() + "/herd.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
};

TEST_F(Cycles, TheQuestionsAreAskedBeforeThePosting) {
  heat(8, 1, 2, day(2024, 3, 20), day(2024, 3, 20), day(2024, 4, 20), 1);
  setRecheck(8);
  heat(9, 1, 1, day(2023, 3, 20), day(2023, 3, 20), day(2023, 4, 20), 1);
  setRecheck(9);  // another lactation: not asked
  recorder->queueAnswer(1);
  EXPECT_TRUE(askClearBarren());
  recorder->queueAnswer(2);
  recorder->queueAnswer(1);
  EXPECT_EQ(askClearRechecks(*ctx, 1, 2), std::vector<std::uint32_t>{7});
  const auto m = shown();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].title, "Question");
  EXPECT_EQ(m[0].text, "Must the Barren Status of the Animal be Cleared");
  EXPECT_EQ(m[0].defaultButton, 1);
  EXPECT_EQ(m[1].text, "The Re-Check flag was set on PD Date: 20/04/2024\n\n       Must the Re-Check Flag be Cleared");
  EXPECT_EQ(m[2].text, "The Re-Check flag was set on PD Date: 01/04/2024\n\n       Must the Re-Check Flag be Cleared");
}

TEST_F(Cycles, ANewMatingPostsEveryTable) {
  NewMating m = mating();
  m.clearBarren = true;
  m.clearRechecks = {7};
  const auto number = storeNewMating(*ctx, m, db::HDATA01B::Record{});
  EXPECT_EQ(number, 8u);  // one above the highest
  const auto c = cycle(number);
  EXPECT_EQ(c.ANIMNUMB, 1u);
  EXPECT_EQ(c.OESCODE, kGenerated);  // no heat code given
  EXPECT_EQ(c.OESHOPRNUMB, 0);       // a generated heat has no observer
  EXPECT_EQ(c.NOSTRAWS.value(), dec("1.5"));
  EXPECT_EQ(std::string(c.MATUSERNAME.str()).substr(0, 6), "TESTER");
  const auto a = master();
  EXPECT_EQ(a.PREGSTATUS, 0);
  EXPECT_EQ(a.PROJDRYDATE, 0);
  EXPECT_EQ(a.EXPCALFDATE, 0);
  EXPECT_EQ(a.FERTSTATUS, 1);
  EXPECT_EQ(masterRemarks(), "Free text");
  EXPECT_EQ(stock(true), dec("8.5"));
  EXPECT_EQ(stock(false), dec("8.5"));
  EXPECT_EQ(count<db::ADGRW01A>(), 1);
  EXPECT_EQ(count<db::ADGRW02A>(), 1);
  EXPECT_EQ(count<db::ADGRW03A>(), 1);
  EXPECT_EQ(cycle(7).RECHECK, 0);
  EXPECT_TRUE(shown().empty());  // 8.5 is above the re-order level 0
  EXPECT_TRUE(halts.empty());
}

TEST_F(Cycles, BarrenAnsweredNoStillAddsTheMatingAndWarnsBelowTheReorderLevel) {
  NewMating m = mating();
  db::HDATA01B::Record params{};
  params.SSREORDER = 9;
  EXPECT_NE(storeNewMating(*ctx, m, params), 0u);
  EXPECT_EQ(master().FERTSTATUS, 0);
  EXPECT_EQ(cycle(7).RECHECK, 1);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text,
            "The Semen Stock (8.5) for this Sire is below\nthe Re-Order Level... Remember to Order !!");
}

TEST_F(Cycles, AFailureAtAnyPostingStepLeavesEveryTableAsItWas) {
  const Snapshot before = snapshot();
  const std::pair<const char*, const char*> steps[] = {
      {"ADREP02A", "INSERT"}, {"ADATA01A", "UPDATE"}, {"ADCSS01B", "UPDATE"}, {"ADCSS01A", "UPDATE"},
      {"ADGRW01A", "INSERT"}, {"ADGRW02A", "INSERT"}, {"ADGRW03A", "INSERT"}, {"ADREP02A", "UPDATE"},
  };
  for (auto [table, what] : steps) {
    SCOPED_TRACE(std::string(table) + " " + what);
    sql(std::string("CREATE TRIGGER injected BEFORE ") + what + " ON \"" + table +
        "\" BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    NewMating m = mating();
    m.clearBarren = true;
    m.clearRechecks = {7};
    std::uint32_t number = 1;
    try {
      number = storeNewMating(*ctx, m, db::HDATA01B::Record{});
    } catch (const common::ProgramHalted&) {
      number = 0;
    }
    EXPECT_EQ(number, 0u);
    sql("DROP TRIGGER injected;");
    EXPECT_TRUE(snapshot() == before);
    EXPECT_FALSE(ctx->inTransaction());
  }
}

TEST_F(Cycles, TwoStationsAddingCyclesGetDistinctNumbersAndBothTakeStock) {
  auto other = db::newContext("SecondStation");
  NewMating first = mating();
  NewMating second = mating();
  second.cycle.MATDATE = day(2024, 5, 12);
  second.cycle.OESDATE = day(2024, 5, 11);
  const auto a = storeNewMating(*ctx, first, db::HDATA01B::Record{});
  const auto b = storeNewMating(*other, second, db::HDATA01B::Record{});
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(stock(true), dec("7"));
  EXPECT_EQ(stock(false), dec("7"));
}

TEST_F(Cycles, ANewHeatClearsThePregnancyUnlessCodedAsPregnant) {
  NewHeat h;
  h.cycle.ANIMNUMB = 1;
  h.cycle.LACTNUMB = 2;
  h.cycle.OESDATE = day(2024, 5, 10);
  h.heatCode = "003";
  EXPECT_EQ(storeNewHeat(*ctx, h), 8u);
  EXPECT_EQ(master().PREGSTATUS, 1);
  NewHeat again = h;
  again.cycle.OESDATE = day(2024, 5, 12);
  again.heatCode = "001";
  again.clearRechecks = {7};
  EXPECT_EQ(storeNewHeat(*ctx, again), 9u);
  EXPECT_EQ(master().PREGSTATUS, 0);
  EXPECT_EQ(master().EXPCALFDATE, 0);
  EXPECT_EQ(cycle(7).RECHECK, 0);
  EXPECT_EQ(std::string(cycle(9).OESUSERNAME.str()).substr(0, 6), "TESTER");
}

TEST_F(Cycles, AFailedHeatLeavesThePregnancy) {
  sql("CREATE TRIGGER injected BEFORE UPDATE ON \"ADATA01A\" BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
  NewHeat h;
  h.cycle.ANIMNUMB = 1;
  h.cycle.LACTNUMB = 2;
  h.cycle.OESDATE = day(2024, 5, 10);
  h.heatCode = "001";
  EXPECT_THROW(storeNewHeat(*ctx, h), common::ProgramHalted);
  EXPECT_EQ(count<db::ADREP02A>(), 1);
  EXPECT_EQ(master().PREGSTATUS, 1);
}

class Diagnoses : public Cycles {
 protected:
  void SetUp() override {
    Cycles::SetUp();
    put<db::HDATA06A>([](auto& r) {
      r.GROUPNUMB = 5;
      r.GROUPCODE = "PREG";
      r.AGEUNIT = "N";
    });
    params.AVGGESTATION = 283;
    params.MINREST = 60;
  }
  NewDiagnosis diagnosis() {
    NewDiagnosis n;
    n.cycle.ANIMNUMB = 1;
    n.cycle.LACTNUMB = 2;
    n.cycle.PDDATE = day(2024, 5, 20);
    n.cycle.PDRESULT = 1;
    n.cycle.DAYSCIC = 35;
    n.cycle.MATDATE = day(2024, 4, 15);
    n.cycle.MATTIME = timeFromHms(6, 0);
    n.cycle.OESDATE = day(2024, 4, 14);
    n.cycle.OESTIME = timeFromHms(18, 0);
    n.cycle.OESCODE = kGenerated;
    n.cycle.SIRENUMB = 3;
    n.cycle.NOSTRAWS.set(dec("2"));
    n.cycle.PGNUMB = 5;
    n.cycle.PGDATE = day(2024, 5, 20);
    n.impregnation = "003";
    n.stockDetail = 1;
    n.clearBarren = true;
    return n;
  }
  db::HDATA01B::Record params{};
};

TEST_F(Diagnoses, ANewDiagnosisPostsEveryTable) {
  NewDiagnosis n = diagnosis();
  const auto number = storeNewDiagnosis(*ctx, n, params);
  EXPECT_EQ(number, 8u);
  EXPECT_EQ(cycle(number).PDDATE, day(2024, 5, 20));
  const auto a = master();
  EXPECT_EQ(a.PREGSTATUS, 1);
  EXPECT_EQ(a.FERTSTATUS, 1);
  EXPECT_EQ(a.EXPCALFDATE, day(2024, 4, 15) + 283);  // from the mating
  EXPECT_EQ(a.PROJDRYDATE, day(2024, 4, 15) + 283 - 60);
  EXPECT_EQ(a.PRODNUMB, 5u);
  EXPECT_EQ(a.PGDATE, day(2024, 5, 20));
  EXPECT_EQ(count<db::ADATA01E>(), 1);
  EXPECT_EQ(count<db::ADATA01F>(), 0);
  db::ADCSS01A::Record h{};
  read<db::ADCSS01A>(
      db::ADCSS01A::ANIMNUMBK, [](auto& b) { b.ANIMNUMB = 3; }, h);
  EXPECT_EQ(h.POSCONAI, 1);
  EXPECT_EQ(h.SEMSTOCK.value(), dec("8"));
  EXPECT_EQ(h.SEMUSED.value(), dec("2"));
  EXPECT_EQ(stock(false), dec("8"));
  EXPECT_TRUE(halts.empty());
}

TEST_F(Diagnoses, AFailureAtAnyPostingStepLeavesEveryTableAsItWas) {
  const Snapshot before = snapshot();
  const std::pair<const char*, const char*> steps[] = {
      {"ADREP02A", "INSERT"}, {"ADATA01A", "UPDATE"}, {"ADATA01E", "INSERT"},
      {"ADCSS01A", "UPDATE"}, {"ADCSS01B", "UPDATE"},
  };
  for (auto [table, what] : steps) {
    SCOPED_TRACE(std::string(table) + " " + what);
    sql(std::string("CREATE TRIGGER injected BEFORE ") + what + " ON \"" + table +
        "\" BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    NewDiagnosis n = diagnosis();
    std::uint32_t number = 1;
    try {
      number = storeNewDiagnosis(*ctx, n, params);
    } catch (const common::ProgramHalted&) {
      number = 0;
    }
    EXPECT_EQ(number, 0u);
    sql("DROP TRIGGER injected;");
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(count<db::ADATA01E>(), 0);
  }
}

class MatingDelete : public Cycles {
 protected:
  void SetUp() override {
    Cycles::SetUp();
    systemCode(51, "IMPC", "000", "003", "AI");
    auto& c = ctx->access<db::ADREP02A>();
    c.open();
    c.rec.OESNUMB = 7;
    ASSERT_EQ(c.fetch(db::ADREP02A::OESNUMBK), Level::Benign);
    c.rec.IMPREGNATION = 51;
    c.rec.SIRENUMB = 3;
    c.rec.NOSTRAWS.set(dec("1"));
    c.rec.PGNUMB = 0;
    c.setMemo(kMatingRemarks, "Served");
    ASSERT_EQ(c.update(), Level::Benign);
    c.close();
    auto& h = ctx->access<db::ADCSS01A>();
    h.open();
    h.rec.ANIMNUMB = 3;
    ASSERT_EQ(h.fetch(db::ADCSS01A::ANIMNUMBK), Level::Benign);
    h.rec.POSCONAI = 1;
    ASSERT_EQ(h.update(), Level::Benign);
    h.close();
  }
  // The form reads the cycle before it asks.
  void readCycle(std::uint32_t n) {
    auto& c = ctx->access<db::ADREP02A>();
    c.open();
    c.rec.OESNUMB = n;
    ASSERT_EQ(c.fetch(db::ADREP02A::OESNUMBK), Level::Benign);
    c.close();
  }
  std::uint16_t conceptions() {
    db::ADCSS01A::Record h{};
    read<db::ADCSS01A>(
        db::ADCSS01A::ANIMNUMBK, [](auto& b) { b.ANIMNUMB = 3; }, h);
    return h.POSCONAI;
  }
};

TEST_F(MatingDelete, ClearsTheMatingAndDiagnosisWithThePregnancyAndTheConception) {
  readCycle(7);
  EXPECT_TRUE(deleteMating(*ctx));
  const auto c = cycle(7);
  EXPECT_EQ(c.OESDATE, day(2024, 3, 1));  // the heat stays
  EXPECT_EQ(c.MATDATE, 0);
  EXPECT_EQ(c.SIRENUMB, 0u);
  EXPECT_EQ(c.PDDATE, 0);
  EXPECT_EQ(c.PDRESULT, 0);
  EXPECT_EQ(c.NOSTRAWS.value(), Dec());
  EXPECT_EQ(c.RECHECK, 1);  // the later checks stay
  EXPECT_EQ(master().PREGSTATUS, 0);
  EXPECT_EQ(master().EXPCALFDATE, 0);
  EXPECT_EQ(conceptions(), 0);
  EXPECT_EQ(stock(true), dec("10"));  // stock is not given back
  EXPECT_TRUE(halts.empty());
}

TEST_F(MatingDelete, ACycleChangedByAnotherStationIsRefused) {
  readCycle(7);
  {
    auto other = db::newContext("SecondStation");
    auto& c = other->access<db::ADREP02A>();
    c.open();
    c.rec.OESNUMB = 7;
    ASSERT_EQ(c.fetch(db::ADREP02A::OESNUMBK), Level::Benign);
    c.rec.DAYSCIC = 40;
    ASSERT_EQ(c.update(), Level::Benign);
    c.close();
  }
  EXPECT_FALSE(deleteMating(*ctx));
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back().text, "This record was changed by another station.");
  EXPECT_EQ(cycle(7).MATDATE, day(2024, 3, 1));
  EXPECT_EQ(master().PREGSTATUS, 1);
  EXPECT_EQ(conceptions(), 1);
}

TEST(NominatedSire, TheRemarksAnnotation) {
  const std::string block = "\"/ Nominated Service Sire:\r\nB12 - Bold \\\"\r\n";
  struct {
    const char* name;
    std::string remarks, identity;
    std::string expected;
  } cases[] = {
      {"added", "Watch her", "B12", "Watch her\r\n" + block},
      {"added to empty remarks", "", "B12", block},
      {"replaced", "Watch her\r\n\"/ Nominated Service Sire:\r\nA1 - Old \\\"\r\n", "B12", "Watch her\r\n" + block},
      {"untouched when naming the sire", "Try B12 again", "B12", "Try B12 again"},
      {"removed without a sire", "Watch her\r\n" + block, "", "Watch her\r\n"},
  };
  for (const auto& c : cases) {
    const auto got = annotateNominatedSire(c.remarks, c.identity, "Bold  ");
    EXPECT_EQ(got.remarks, c.expected) << c.name;
    EXPECT_FALSE(got.tooLong) << c.name;
  }
}

TEST_F(Cycles, AnAnnotationThatDoesNotFitIsLeftOutAndTold) {
  const std::string remarks(1000, 'x');
  const auto got = annotateNominatedSire(remarks, "B12", "Bold");
  EXPECT_TRUE(got.tooLong);
  EXPECT_EQ(got.remarks, remarks);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text,
            "There is not enough place in the Remarks field\nto add the Nominated Service Sire Information.\n\nLength "
            "of Original Remarks = 1000\nLength with Nominated Sire = 1045\nMaximum Length allowed is 1024 "
            "Characters");
}

}  // namespace
}  // namespace kvr::animals::repro::testing
