#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TANIMAL.h"
#include "TANIMAL99.h"
#include "TCALF.h"
#include "TCALVING.h"
#include "TCODE.h"
#include "TGROUPED.h"
#include "TMARK.h"
#include "TPEDIG.h"
#include "TPEDNOTE.h"
#include "TSEMEN.h"
#include "TSET.h"
#include "TSIRE.h"
#include "WRKTAB01.h"
#include "table/connection.h"
#include "table/backend.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::inTable;
using kvr::testing::onPostgres;
using kvr::testing::TableTest;

namespace {

void addAnimal(Access<TANIMAL>& a, std::uint32_t numb, std::uint16_t herd, const char* iden, Date born = 0,
               const char* name = "") {
  a.primeRecord();
  a.rec.ANIMNUMB = numb;
  a.rec.HRDNUMB = herd;
  a.rec.STRUCTIDNO = "F";
  a.rec.IDENNUMB = iden;
  a.rec.BRTDATE = born;
  a.rec.NAME = name;
  ASSERT_EQ(a.insert(), Level::Benign) << a.errorText();
}

std::int64_t count(FileManager& fm) {
  return fm.records();
}

}  // namespace

// ---- field rules ---------------------------------------------------------------

struct RuleCase {
  const char* what;
  std::function<void(TANIMAL::Record&)> set;
  bool ok;
  int message;
  const char* text;
};

TEST_F(TableTest, FieldRulesAcceptAndRefuseWithTheirMessages) {
  const RuleCase cases[] = {
      {"list S", [](auto& r) { r.STRUCTIDNO = "S"; }, true, 0, ""},
      {"list F", [](auto& r) { r.STRUCTIDNO = "F"; }, true, 0, ""},
      {"list blank", [](auto& r) { r.STRUCTIDNO = ""; }, false, 19,
       "The value of Structured Identity Number flag must be in the list : 'Structured','Free Format'."},
      {"list lower case", [](auto& r) { r.STRUCTIDNO = "s"; }, false, 19,
       "The value of Structured Identity Number flag must be in the list : 'Structured','Free Format'."},
      {"range low", [](auto& r) { r.PROGBORN = 0; }, true, 0, ""},
      {"range high", [](auto& r) { r.PROGBORN = 10; }, true, 0, ""},
      {"range above", [](auto& r) { r.PROGBORN = 11; }, false, 20,
       "The value of Number of progeny born must be in range 0 .. 10."},
      {"bound at", [](auto& r) { r.BUPINTVAL = 366; }, true, 0, ""},
      {"bound above", [](auto& r) { r.BUPINTVAL = 367; }, false, 21,
       "The value of Backup interval must be lower than 366."},
      {"decimal beyond its digits", [](auto& r) { r.VALUE.raw = 1000000000; }, false, 20,
       "The value of Animal's value must be in range -9999999.99 .. 9999999.99."},
      {"decimal at its digits", [](auto& r) { r.VALUE.setRaw(999999999); }, true, 0, ""},
  };
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  std::uint32_t numb = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder->shown.clear();
    a.primeRecord();
    a.rec.ANIMNUMB = numb++;
    a.rec.STRUCTIDNO = "S";
    a.rec.IDENNUMB = std::to_string(numb).c_str();
    c.set(a.rec);
    std::int64_t before = count(a);
    int r = a.insert();
    if (c.ok) {
      EXPECT_EQ(r, Level::Benign);
      EXPECT_TRUE(recorder->shown.empty());
      EXPECT_EQ(count(a), before + 1);
    } else {
      EXPECT_NE(r, Level::Benign);
      ASSERT_EQ(recorder->shown.size(), 1u);
      EXPECT_EQ(recorder->lastNumber(), c.message);
      EXPECT_EQ(recorder->last(), c.text);
      EXPECT_EQ(count(a), before) << "nothing is written when a field fails";
    }
  }
}

TEST_F(TableTest, MustExistRuleLeavesTheRelatedBufferAsItWas) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  auto& p = ctx->access<TPEDIG>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(p.open(), Level::Benign);
  addAnimal(a, 7, 1, "ZA7");
  // The form shows animal 7 while a pedigree for 8 is checked.
  a.rec.ANIMNUMB = 7;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  p.primeRecord();
  p.rec.ANIMNUMB = 8;
  EXPECT_NE(p.validateField(TPEDIG::F_ANIMNUMB), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 18);
  EXPECT_EQ(recorder->last(), "The value of Unique Internal Number of the Animal must be found in the TANIMAL file.");
  EXPECT_EQ(a.rec.ANIMNUMB, 7u);
  EXPECT_EQ(a.rec.IDENNUMB, "ZA7");
  // A value of 0 fails too when no record has key 0.
  p.rec.ANIMNUMB = 0;
  EXPECT_NE(p.validateField(TPEDIG::F_ANIMNUMB, false), Level::Benign);
  p.rec.ANIMNUMB = 7;
  EXPECT_EQ(p.validateField(TPEDIG::F_ANIMNUMB), Level::Benign);
  EXPECT_EQ(a.rec.IDENNUMB, "ZA7");
}

// ---- keys ------------------------------------------------------------------------

TEST_F(TableTest, DuplicateKeysAreRefusedWithTheKeyDescription) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  addAnimal(a, 1, 1, "ZA100");
  addAnimal(a, 2, 2, "ZA100");  // the same identity in another herd is allowed
  a.primeRecord();
  a.rec.ANIMNUMB = 3;
  a.rec.HRDNUMB = 1;
  a.rec.STRUCTIDNO = "F";
  a.rec.IDENNUMB = "ZA100";
  EXPECT_NE(a.insert(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 15);
  EXPECT_EQ(recorder->last(), "Adding this record creates a duplicate entry for the key: TAM:HrdIdenNumbK");
  EXPECT_EQ(a.errorCode(), errc::DuplicateKey);
  // Changing a record into a duplicate: message 31.
  a.rec.ANIMNUMB = 2;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  a.rec.HRDNUMB = 1;
  EXPECT_NE(a.update(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 31);
  EXPECT_EQ(count(a), 2);
}

TEST_F(TableTest, ReadingInKeyOrderWithDescendingComponentsAndRanges) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  addAnimal(a, 1, 1, "A", 70000);
  addAnimal(a, 2, 1, "B", 72000);
  addAnimal(a, 3, 2, "C", 71000);
  addAnimal(a, 4, 1, "D", 71000);
  addAnimal(a, 5, 1, "E", 71000);  // same date as 4: record order
  auto readAll = [&](bool forward) {
    std::vector<std::uint32_t> seen;
    while ((forward ? a.next() : a.previous()) == Level::Benign) seen.push_back(a.rec.ANIMNUMB);
    EXPECT_EQ(a.errorCode(), errc::RecordNotAvailable);
    return seen;
  };
  a.set(TANIMAL::HRDBRTDATEK);
  EXPECT_EQ(readAll(true), (std::vector<std::uint32_t>{2, 4, 5, 1, 3}));
  a.set(TANIMAL::HRDBRTDATEK);
  EXPECT_EQ(readAll(false), (std::vector<std::uint32_t>{3, 1, 5, 4, 2}));
  // Positioned at herd 1, 71000: from there on.
  a.rec.HRDNUMB = 1;
  a.rec.BRTDATE = 71000;
  a.setFrom(TANIMAL::HRDBRTDATEK);
  EXPECT_EQ(readAll(true), (std::vector<std::uint32_t>{4, 5, 1, 3}));
  // Only herd 1.
  a.rec.HRDNUMB = 1;
  a.rec.BRTDATE = 0;
  a.setRange(TANIMAL::HRDBRTDATEK, 1);
  a.rec.BRTDATE = 99999;
  a.setRange(TANIMAL::HRDBRTDATEK, 1);
  EXPECT_EQ(readAll(true), (std::vector<std::uint32_t>{2, 4, 5, 1}));
  // Direction changes in the middle.
  a.set(TANIMAL::ANIMNUMBK);
  ASSERT_EQ(a.next(), Level::Benign);
  ASSERT_EQ(a.next(), Level::Benign);
  ASSERT_EQ(a.next(), Level::Benign);
  EXPECT_EQ(a.rec.ANIMNUMB, 3u);
  ASSERT_EQ(a.previous(), Level::Benign);
  EXPECT_EQ(a.rec.ANIMNUMB, 2u);
  // A write in between does not lose the place.
  addAnimal(a, 9, 3, "Z");
  a.set(TANIMAL::ANIMNUMBK);
  ASSERT_EQ(a.next(), Level::Benign);
  addAnimal(a, 6, 3, "F");
  std::vector<std::uint32_t> rest;
  a.rec.ANIMNUMB = 1;
  a.setFrom(TANIMAL::ANIMNUMBK);
  while (a.next() == Level::Benign) rest.push_back(a.rec.ANIMNUMB);
  EXPECT_EQ(rest, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 9}));
}

TEST_F(TableTest, LongReadsKeepTheirPlaceAcrossTheRecordsReadAhead) {
  // Enough records that reading takes several seeks of growing size; each
  // record carries its own memo.
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  constexpr std::uint32_t kCount = 700;
  ASSERT_EQ(ctx->beginTransaction(), Level::Benign);
  for (std::uint32_t i = 1; i <= kCount; ++i) {
    a.primeRecord();
    a.rec.ANIMNUMB = i;
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = ("ZA" + std::to_string(i)).c_str();
    a.setMemo(0, "note " + std::to_string(i));
    ASSERT_EQ(a.insert(), Level::Benign) << a.errorText();
  }
  ASSERT_EQ(ctx->commit(), Level::Benign);
  auto expectAt = [&](std::uint32_t numb) {
    EXPECT_EQ(a.rec.ANIMNUMB, numb);
    EXPECT_EQ(a.memo(0), "note " + std::to_string(numb));
  };
  for (bool forward : {true, false}) {
    a.set(TANIMAL::ANIMNUMBK);
    std::uint32_t expected = forward ? 1 : kCount, seen = 0;
    while ((forward ? a.next() : a.previous()) == Level::Benign) {
      expectAt(expected);
      expected = forward ? expected + 1 : expected - 1;
      ++seen;
    }
    EXPECT_EQ(seen, kCount);
    EXPECT_EQ(a.errorCode(), errc::RecordNotAvailable);
  }
  // Turning back, a write, and a fetch elsewhere in the middle of the
  // records read ahead each go on from the record read last.
  struct Move {
    bool forward;
    int steps;
    std::uint32_t lands;
  };
  const std::vector<Move> moves = {
      {true, 300, 300}, {false, 100, 200}, {true, 1, 201}, {false, 150, 51}, {true, 400, 451}};
  a.set(TANIMAL::ANIMNUMBK);
  for (const Move& m : moves) {
    for (int i = 0; i < m.steps; ++i) ASSERT_EQ(m.forward ? a.next() : a.previous(), Level::Benign);
    expectAt(m.lands);
  }
  // A write of another table of the context drops the records read ahead.
  auto& semen = ctx->access<TSEMEN>();
  ASSERT_EQ(semen.open(), Level::Benign);
  semen.primeRecord();
  semen.rec.ANIMNUMB = 1;
  semen.rec.AGENT = "XYZ";
  ASSERT_EQ(semen.insert(), Level::Benign);
  a.rec.ANIMNUMB = 600;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  ASSERT_EQ(a.next(), Level::Benign);
  expectAt(452);
  ASSERT_EQ(a.previous(), Level::Benign);
  expectAt(451);
}

TEST_F(TableTest, TextKeysIgnoreTrailingBlanksAndKeepCase) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  addAnimal(a, 1, 1, "x", 0, "bella");
  addAnimal(a, 2, 1, "y", 0, "Bella");
  addAnimal(a, 3, 1, "z", 0, "\xC9lise");  // É in Windows-1252
  a.rec.NAME = "Bella     ";
  ASSERT_EQ(a.fetch(TANIMAL::NAMEK), Level::Benign);
  EXPECT_EQ(a.rec.ANIMNUMB, 2u);
  a.rec.ANIMNUMB = 3;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a.rec.NAME, "\xC9lise");
  EXPECT_EQ(a.rec.NAME.utf8(), "\xC3\x89lise");
}

// ---- aliases ------------------------------------------------------------------------

TEST_F(TableTest, AliasAndBaseAreIndependentHandlesOnOneFile) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  auto& z = ctx->access<TANIMAL99>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(z.open(), Level::Benign);
  addAnimal(a, 1, 1, "ONE");
  addAnimal(a, 2, 1, "TWO");
  a.set(TANIMAL::ANIMNUMBK);
  ASSERT_EQ(a.next(), Level::Benign);
  z.set(TANIMAL99::ANIMNUMBK);
  ASSERT_EQ(z.next(), Level::Benign);
  ASSERT_EQ(z.next(), Level::Benign);
  EXPECT_EQ(a.rec.ANIMNUMB, 1u);
  EXPECT_EQ(z.rec.ANIMNUMB, 2u);
  ASSERT_EQ(a.next(), Level::Benign);
  EXPECT_EQ(a.rec.ANIMNUMB, 2u);
  // The alias validates by the base table's rules and leaves its buffer alone.
  z.rec.STRUCTIDNO = "X";
  EXPECT_NE(z.validateField(TANIMAL99::F_STRUCTIDNO), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 19);
  EXPECT_EQ(a.rec.STRUCTIDNO, "F");
  // A record written through the alias is the record of the base table.
  z.rec.STRUCTIDNO = "S";
  z.rec.NAME = "Through";
  ASSERT_EQ(z.update(), Level::Benign);
  a.rec.ANIMNUMB = 2;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a.rec.NAME, "Through");
}

// ---- opening -------------------------------------------------------------------------

TEST_F(TableTest, WorkTablesOpenExclusivelyUnlessTheCallerSetsAMode) {
  Environment::instance().setFileName(Placement::Work, 1, (root / "prog" / "W00000101.TPS").string());
  auto one = context();
  auto two = context();
  auto three = context();
  ASSERT_EQ(one->access<WRKTAB01>().open(), Level::Benign);
  EXPECT_NE(two->access<WRKTAB01>().open(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 29);
  auto& shared = three->access<WRKTAB01>();
  shared.setOpenMode(kOpenReadWriteDenyNone);
  // The caller's mode is kept, but the other procedure still holds the file alone.
  EXPECT_NE(shared.tryOpen(), Level::Benign);
  one->access<WRKTAB01>().close();
  EXPECT_EQ(shared.tryOpen(), Level::Benign);
  EXPECT_EQ(shared.openMode(), kOpenReadWriteDenyNone);
  EXPECT_NE(two->access<WRKTAB01>().tryOpen(), Level::Benign) << "nobody holds a file alone that others have open";
  shared.close();
  EXPECT_EQ(two->access<WRKTAB01>().tryOpen(), Level::Benign);
}

TEST_F(TableTest, OpeningCreatesMissingTablesButNotImportFiles) {
  auto ctx = context();
  EXPECT_EQ(ctx->access<TANIMAL>().open(), Level::Benign);
  if (!onPostgres()) EXPECT_TRUE(std::filesystem::exists(root / "data" / "herd.db"));
  Environment::instance().setFileName(Placement::Import, 1, (root / "missing.csv").string());
  auto& imp = ctx->file("TIMPORT");
  recorder->shown.clear();
  EXPECT_NE(imp.open(), Level::Benign);
  ASSERT_EQ(recorder->shown.size(), 1u);
  EXPECT_EQ(recorder->lastNumber(), 29);
  EXPECT_NE(recorder->last().find((root / "missing.csv").string()), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root / "missing.csv"));
}

TEST_F(TableTest, FirstUseRegistersOnceAndRelationsAreBuiltOnNeed) {
  auto ctx = context();
  EXPECT_FALSE(ctx->hasFile(TPEDIG::def()));
  auto& a = ctx->access<TANIMAL>();
  EXPECT_FALSE(a.initialized());
  ASSERT_EQ(a.open(), Level::Benign);
  EXPECT_TRUE(a.initialized());
  auto& rm = ctx->relate(TANIMAL::def());
  EXPECT_FALSE(rm.relationsBuilt());
  rm.open();
  EXPECT_TRUE(rm.relationsBuilt());
  EXPECT_EQ(rm.relations().size(), 4u);
  EXPECT_TRUE(ctx->file("TPEDIG").isOpen()) << "related tables open with the table";
  EXPECT_TRUE(ctx->file("TCALF").isOpen()) << "and theirs, recursively";
  rm.close();
  EXPECT_FALSE(ctx->file("TPEDIG").isOpen());
  EXPECT_TRUE(a.isOpen()) << "the table's own earlier open still counts";
}

// ---- auto-increment ----------------------------------------------------------------------

TEST_F(TableTest, AutoIncrementNumbersWithinTheOtherComponents) {
  auto ctx = context();
  auto& s = ctx->access<TSET>();
  ASSERT_EQ(s.open(), Level::Benign);
  for (int i = 1; i <= 3; ++i) {
    s.primeRecord();
    s.rec.SETNAME = "Herd";
    ASSERT_EQ(s.insert(), Level::Benign);
    EXPECT_EQ(s.rec.SETNUMB, i);
  }
  auto& g = ctx->access<TGROUPED>();
  ASSERT_EQ(g.open(), Level::Benign);
  const std::pair<int, int> cases[] = {{1, 1}, {1, 2}, {2, 1}, {1, 3}, {2, 2}};
  for (auto [group, expected] : cases) {
    g.primeRecord();
    g.rec.GROUP = static_cast<std::uint16_t>(group);
    ASSERT_EQ(g.primeAutoInc(), Level::Benign);
    EXPECT_EQ(g.rec.SEQ, static_cast<std::uint32_t>(expected));
  }
  EXPECT_EQ(g.records(), 5) << "priming reserves the number at once";
}

// ---- relations ------------------------------------------------------------------------------

class RelationTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    ctx = context();
    ctx->relate(TANIMAL::def()).open();
  }
  void TearDown() override {
    ctx.reset();
    TableTest::TearDown();
  }
  void pedigree(std::uint32_t animal) {
    auto& p = ctx->access<TPEDIG>();
    p.primeRecord();
    p.rec.ANIMNUMB = animal;
    ASSERT_EQ(p.insert(), Level::Benign);
  }
  void note(std::uint32_t animal, const char* text) {
    auto& n = ctx->access<TPEDNOTE>();
    n.primeRecord();
    n.rec.ANIMNUMB = animal;
    n.rec.NOTE = text;
    ASSERT_EQ(n.insert(), Level::Benign);
  }
  void semen(std::uint32_t animal) {
    auto& s = ctx->access<TSEMEN>();
    s.primeRecord();
    s.rec.ANIMNUMB = animal;
    s.rec.AGENT = "ABC";
    ASSERT_EQ(s.insert(), Level::Benign);
  }
  void calving(std::uint32_t numb, std::uint32_t dam, std::uint32_t sire, int calves) {
    auto& c = ctx->access<TCALVING>();
    c.primeRecord();
    c.rec.CALVNUMB = numb;
    c.rec.DAMNUMB = dam;
    c.rec.SIRENUMB = sire;
    ASSERT_EQ(c.insert(), Level::Benign);
    auto& f = ctx->access<TCALF>();
    for (int i = 1; i <= calves; ++i) {
      f.primeRecord();
      f.rec.CALVNUMB = numb;
      f.rec.SEQ = static_cast<std::uint32_t>(i);
      ASSERT_EQ(f.insert(), Level::Benign);
    }
  }
  void fetchAnimal(std::uint32_t numb) {
    auto& a = ctx->access<TANIMAL>();
    a.rec.ANIMNUMB = numb;
    ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  }
  std::int64_t rows(const char* label) { return ctx->file(label).records(); }
  std::unique_ptr<Context> ctx;
};

TEST_F(RelationTest, RestrictNamesTheChildAndLeavesEverythingAsItWas) {
  auto& a = ctx->access<TANIMAL>();
  addAnimal(a, 1, 1, "ONE");
  semen(1);     // cascade child, met first
  pedigree(1);  // restrict child
  fetchAnimal(1);
  EXPECT_NE(ctx->relate(TANIMAL::def()).deleteRecord(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 36);
  EXPECT_EQ(
      recorder->last(),
      "This record is referenced from the file TPEDIG. This record cannot be deleted while these references exist.");
  EXPECT_EQ(rows("TANIMAL"), 1);
  EXPECT_EQ(rows("TSEMEN"), 1) << "the cascade child visited first is back";
  EXPECT_EQ(rows("TPEDIG"), 1);
}

TEST_F(RelationTest, CascadeDeletesDependantsThroughTwoLevels) {
  auto& a = ctx->access<TANIMAL>();
  addAnimal(a, 1, 1, "ONE");
  addAnimal(a, 2, 1, "TWO");
  semen(1);
  semen(1);
  semen(2);
  fetchAnimal(1);
  EXPECT_EQ(ctx->relate(TANIMAL::def()).deleteRecord(), Level::Benign);
  EXPECT_EQ(rows("TANIMAL"), 1);
  EXPECT_EQ(rows("TSEMEN"), 1);
  // A calving deletes its calves.
  calving(10, 2, 0, 2);
  calving(11, 2, 0, 1);
  auto& c = ctx->access<TCALVING>();
  c.rec.CALVNUMB = 10;
  ASSERT_EQ(c.fetch(TCALVING::CALVNUMBK), Level::Benign);
  EXPECT_EQ(ctx->relate(TCALVING::def()).deleteRecord(), Level::Benign);
  EXPECT_EQ(rows("TCALF"), 1);
}

TEST_F(RelationTest, BareDeleteOfAParentAppliesTheRelationsToo) {
  auto& a = ctx->access<TANIMAL>();
  addAnimal(a, 1, 1, "ONE");
  pedigree(1);
  fetchAnimal(1);
  EXPECT_NE(a.deleteRecord(), Level::Benign);
  EXPECT_EQ(rows("TANIMAL"), 1) << "no animal is deleted behind its dependants' back";
}

TEST_F(RelationTest, RelationsOfAnAliasApplyWhicheverHandleIsUsed) {
  auto& a = ctx->access<TANIMAL>();
  addAnimal(a, 1, 1, "COW");
  addAnimal(a, 2, 1, "BULL");
  calving(10, 1, 2, 0);  // bull 2 is the sire, through the alias TSIRE only
  fetchAnimal(2);
  EXPECT_NE(ctx->relate(TANIMAL::def()).deleteRecord(), Level::Benign);
  EXPECT_EQ(recorder->last().find("TCALVING") != std::string::npos, true);
  // Renumbering the bull carries the number into the calving's sire field.
  fetchAnimal(2);
  a.rec.ANIMNUMB = 22;
  ASSERT_EQ(ctx->relate(TANIMAL::def()).update(), Level::Benign);
  auto& c = ctx->access<TCALVING>();
  c.rec.CALVNUMB = 10;
  ASSERT_EQ(c.fetch(TCALVING::CALVNUMBK), Level::Benign);
  EXPECT_EQ(c.rec.SIRENUMB, 22u);
  EXPECT_EQ(c.rec.DAMNUMB, 1u);
}

TEST_F(RelationTest, RenumberingCascadesThroughTwoLevelsInOneTransaction) {
  auto& a = ctx->access<TANIMAL>();
  addAnimal(a, 1, 1, "ONE");
  pedigree(1);
  note(1, "first");
  note(1, "second");
  calving(10, 1, 0, 1);
  fetchAnimal(1);
  a.rec.ANIMNUMB = 5;
  ASSERT_EQ(ctx->relate(TANIMAL::def()).update(), Level::Benign);
  auto& n = ctx->access<TPEDNOTE>();
  n.rec.ANIMNUMB = 5;
  n.setRange(TPEDNOTE::ANIMNUMBK, 1);
  int found = 0;
  while (n.next() == Level::Benign) ++found;
  EXPECT_EQ(found, 2);
  auto& p = ctx->access<TPEDIG>();
  p.rec.ANIMNUMB = 5;
  EXPECT_EQ(p.fetch(TPEDIG::ANIMNUMBK), Level::Benign);
  auto& c = ctx->access<TCALVING>();
  c.rec.CALVNUMB = 10;
  ASSERT_EQ(c.fetch(TCALVING::CALVNUMBK), Level::Benign);
  EXPECT_EQ(c.rec.DAMNUMB, 5u);
}

TEST_F(RelationTest, RestrictedChangeIsRolledBackAndTheOldValuesComeBack) {
  auto& a = ctx->access<TANIMAL>();
  addAnimal(a, 1, 1, "ONE");
  pedigree(1);  // cascade child: rewritten first, then rolled back
  semen(1);     // update restrict
  fetchAnimal(1);
  a.rec.ANIMNUMB = 5;
  a.rec.NAME = "Changed";
  EXPECT_NE(ctx->relate(TANIMAL::def()).update(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 37);
  EXPECT_EQ(
      recorder->last(),
      "This record is referenced from the file TSEMEN. Linking field(s) have been restricted from change and have "
      "been reset to original values.");
  EXPECT_EQ(a.rec.ANIMNUMB, 1u) << "the linking field gets its former value back";
  auto& p = ctx->access<TPEDIG>();
  p.rec.ANIMNUMB = 1;
  EXPECT_EQ(p.fetch(TPEDIG::ANIMNUMBK), Level::Benign) << "the cascade was rolled back";
  fetchAnimal(1);
  EXPECT_EQ(a.rec.NAME, "") << "the record itself was not written";
}

// ---- stations --------------------------------------------------------------------------------

TEST_F(TableTest, AChangeToARecordThatAnotherStationChangedIsRefused) {
  auto one = context();
  auto two = context();
  auto& a1 = one->access<TANIMAL>();
  auto& a2 = two->access<TANIMAL>();
  ASSERT_EQ(a1.open(), Level::Benign);
  ASSERT_EQ(a2.open(), Level::Benign);
  addAnimal(a1, 1, 1, "ONE");
  a1.rec.ANIMNUMB = 1;
  a2.rec.ANIMNUMB = 1;
  ASSERT_EQ(a1.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  ASSERT_EQ(a2.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  a1.rec.NAME = "First";
  ASSERT_EQ(a1.update(), Level::Benign);
  a2.rec.NAME = "Second";
  EXPECT_NE(a2.update(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 7);
  EXPECT_EQ(recorder->last(), "This record was changed by another station.");
  EXPECT_NE(a2.deleteRecord(), Level::Benign);
  a2.rec.ANIMNUMB = 1;
  ASSERT_EQ(a2.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a2.rec.NAME, "First");
  a2.rec.NAME = "Second";
  EXPECT_EQ(a2.update(), Level::Benign) << "after reading it again the change goes through";
}

TEST_F(TableTest, TransactionsCommitOrRollBackEverything) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(ctx->beginTransaction(), errc::None);
  EXPECT_EQ(ctx->beginTransaction(), errc::TransactionActive);
  addAnimal(a, 1, 1, "ONE");
  addAnimal(a, 2, 1, "TWO");
  ctx->rollback();
  EXPECT_EQ(a.records(), 0);
  ASSERT_EQ(ctx->beginTransaction(), errc::None);
  addAnimal(a, 3, 1, "THREE");
  ASSERT_EQ(ctx->commit(), errc::None);
  EXPECT_EQ(a.records(), 1);
}

// ---- owner password ----------------------------------------------------------------------------

TEST_F(TableTest, OwnerTablesAreStoredEncryptedUnderTheInstallationPassword) {
  {
    auto ctx = context();
    auto& c = ctx->access<TCODE>();
    ASSERT_EQ(c.open(), Level::Benign);
    for (auto [code, desc] :
         {std::pair{"HOL", "Holstein"}, {"JER", "Jersey"}, {"ANG", "Angus"}, {"BRS", "Brown Swis"}}) {
      c.primeRecord();
      c.rec.CODE = code;
      c.rec.DESC = desc;
      ASSERT_EQ(c.insert(), Level::Benign);
    }
  }
  std::string bytes = kvr::testing::storedBytes(TCODE::def());
  if (!onPostgres()) {
    std::ifstream f(root / "prog" / "general-owner.db", std::ios::binary);
    bytes = std::string((std::istreambuf_iterator<char>(f)), {});
  }
  ASSERT_FALSE(bytes.empty());
  for (const char* text : {"Holstein", "Jersey", "Angus", "Brown Swis"})
    EXPECT_EQ(bytes.find(text), std::string::npos) << text;
  if (onPostgres()) {
    // On the server the owner tables answer their own role only.
    auto conn = openConnection();
    const std::string table = conn->qualified(TCODE::def());
    const std::string other = backendSettings().schema + "_other";
    ASSERT_EQ(conn->exec("CREATE ROLE " + other), 0) << conn->lastError();
    EXPECT_NE(conn->exec("SET ROLE " + other + "; SELECT * FROM " + table), 0) << "another role reads them";
    EXPECT_EQ(conn->exec("SET ROLE " + backendSettings().schema + "_owner; SELECT * FROM " + table), 0)
        << conn->lastError();
    conn->exec("RESET ROLE");
  }
  // The salt of the key is the installation's own.
  std::ifstream ini(root / "prog" / "installation.ini");
  std::string settings((std::istreambuf_iterator<char>(ini)), {});
  EXPECT_NE(settings.find("[OWNER]"), std::string::npos);
  EXPECT_EQ(Environment::instance().ownerSalt().size(), 16u);
  {
    Environment::instance().setOwnerPassword("WRONG-PASSWORD-0000");
    auto ctx = context();
    EXPECT_NE(ctx->access<TCODE>().open(), Level::Benign);
    EXPECT_EQ(recorder->lastNumber(), 29);
    EXPECT_EQ(ctx->access<TCODE>().errorText(), kWrongOwnerPasswordText);
  }
  {
    Environment::instance().setOwnerPassword("AB12-CD34-EF56-GH78");
    auto ctx = context();
    auto& c = ctx->access<TCODE>();
    ASSERT_EQ(c.open(), Level::Benign);
    c.rec.CODE = "HOL";
    ASSERT_EQ(c.fetch(TCODE::CODEK), Level::Benign);
    EXPECT_EQ(c.rec.DESC, "Holstein");
    // A key whose components are sealed still orders, ranges and finds.
    std::vector<std::string> order;
    c.set(TCODE::DESCK);
    while (c.next() == Level::Benign) order.push_back(c.rec.DESC.str());
    EXPECT_EQ(order, (std::vector<std::string>{"Angus", "Brown Swis", "Holstein", "Jersey"}));
    c.rec.DESC = "Holstein";
    c.setFrom(TCODE::DESCK);
    ASSERT_EQ(c.previous(), Level::Benign);
    EXPECT_EQ(c.rec.CODE, "HOL");
    ASSERT_EQ(c.previous(), Level::Benign);
    EXPECT_EQ(c.rec.CODE, "BRS");
    c.primeRecord();
    c.rec.DESC = "Jersey";
    ASSERT_EQ(c.fetch(TCODE::DESCK), Level::Benign);
    EXPECT_EQ(c.rec.CODE, "JER");
    c.rec.DESC = "Jerseys";
    ASSERT_EQ(c.update(), Level::Benign);
    c.primeRecord();
    c.rec.CODE = "JER";
    ASSERT_EQ(c.fetch(TCODE::CODEK), Level::Benign);
    EXPECT_EQ(c.rec.DESC, "Jerseys");
  }
}

TEST_F(TableTest, AnOwnerRecordChangedOutsideTheProgramIsRefusedAsDamaged) {
  struct Case {
    const char* what;
    const char* change;  // on "own"."TCODE", as another program would
  };
  const Case cases[] = {
      {"a byte of the sealed values", onPostgres()
                                          ? "UPDATE \"own\".\"TCODE\" SET \"_sealed\"=set_byte(\"_sealed\",30,"
                                            "(get_byte(\"_sealed\",30)+1)%256) WHERE \"CODE\"='HOL'"
                                          : "UPDATE \"own\".\"TCODE\" SET \"_sealed\"=substr(\"_sealed\",1,30)||"
                                            "(CASE WHEN substr(\"_sealed\",31,1)=x'00' THEN x'01' ELSE x'00' END)||"
                                            "substr(\"_sealed\",32) WHERE \"CODE\"='HOL'"},
      {"the key beside the sealed values", "UPDATE \"own\".\"TCODE\" SET \"CODE\"='HOX' WHERE \"CODE\"='HOL'"},
      {"sealed values of another record",
       "UPDATE \"own\".\"TCODE\" SET \"_sealed\"=(SELECT \"_sealed\" FROM "
       "\"own\".\"TCODE\" WHERE \"CODE\"='JER') WHERE \"CODE\"='HOL'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto ctx = context();
    auto& c = ctx->access<TCODE>();
    ASSERT_EQ(c.open(), Level::Benign);
    for (auto [code, desc] : {std::pair{"HOL", "Holstein"}, {"JER", "Jersey"}}) {
      c.primeRecord();
      c.rec.CODE = code;
      c.rec.DESC = desc;
      ASSERT_EQ(c.insert(), Level::Benign);
    }
    Connection& conn = ctx->connection();
    const std::string table = conn.qualified(TCODE::def());
    ASSERT_EQ(conn.exec(inTable(k.change, table)), 0) << conn.lastError();
    c.primeRecord();
    c.rec.CODE = std::string(k.change).find("'HOX'") != std::string::npos ? "HOX" : "HOL";
    EXPECT_EQ(c.tryFetch(TCODE::CODEK), Level::Notify);
    EXPECT_EQ(c.errorCode(), errc::Damaged);
    EXPECT_EQ(c.errorText(), kDamagedText);
    c.set(TCODE::CODEK);
    int read = 0;
    while (c.next() == Level::Benign) ++read;
    EXPECT_EQ(c.errorCode(), errc::Damaged) << "reading in key order stops at the damaged record";
    c.set(TCODE::DESCK);
    while (c.next() == Level::Benign) {
    }
    EXPECT_EQ(c.errorCode(), errc::Damaged);
    ASSERT_EQ(conn.exec("DELETE FROM " + table), 0);
  }
}

TEST_F(TableTest, MemosAreKeptWithTheRecord) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  a.primeRecord();
  a.rec.ANIMNUMB = 1;
  a.rec.STRUCTIDNO = "F";
  a.setMemo(0, "Calved easily.\r\nGood temper.");
  ASSERT_EQ(a.insert(), Level::Benign);
  a.primeRecord();
  a.rec.ANIMNUMB = 1;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a.memo(0), "Calved easily.\r\nGood temper.");
  a.setMemo(0, std::string(500, 'x'));
  EXPECT_EQ(a.memo(0).size(), 100u) << "a memo holds its size";
}

// ---- work tables -------------------------------------------------------------------------------

TEST_F(TableTest, TwoWindowsFillingOneWorkTableKeepTheirOwnRows) {
  auto first = context();
  auto second = context();
  auto& w1 = first->file("TWORK");
  auto& w2 = second->file("TWORK");
  ASSERT_EQ(w1.open(), Level::Benign);
  ASSERT_EQ(w2.open(), Level::Benign);
  auto fill = [](FileManager& w, std::initializer_list<const char*> values) {
    for (auto v : values) {
      w.primeRecord();
      w.setFieldText(0, v);
      ASSERT_EQ(w.insert(), Level::Benign);
    }
  };
  fill(w1, {"1", "2", "3"});
  fill(w2, {"2", "7"});
  auto read = [](FileManager& w) {
    std::vector<std::string> out;
    w.set(0);
    while (w.next() == Level::Benign) out.push_back(w.fieldText(0));
    return out;
  };
  EXPECT_EQ(read(w1), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(read(w2), (std::vector<std::string>{"2", "7"}));
  EXPECT_EQ(w1.records(), 3);
  // Emptying one window's rows leaves the other's.
  w1.set(-1);
  while (w1.next() == Level::Benign) ASSERT_EQ(w1.deleteRecord(), Level::Benign);
  EXPECT_EQ(w1.records(), 0);
  EXPECT_EQ(w2.records(), 2);
  // A report started by the second window reads its rows.
  auto report = context();
  report->shareWorkWith(*second);
  auto& r = report->file("TWORK");
  ASSERT_EQ(r.open(), Level::Benign);
  EXPECT_EQ(read(r), (std::vector<std::string>{"2", "7"}));
}

TEST_F(TableTest, MemosKeepEveryCharacterAndAliasesNameKeysWithTheirPrefix) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  a.primeRecord();
  a.rec.ANIMNUMB = 1;
  a.rec.STRUCTIDNO = "F";
  a.rec.IDENNUMB = "ONE";
  const std::string coded("A\0B\xFF\0C", 6);  // coded strings hold code 0
  a.setMemo(0, coded);
  ASSERT_EQ(a.insert(), Level::Benign);
  a.primeRecord();
  a.rec.ANIMNUMB = 1;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a.memo(0), coded);
  // A duplicate through an alias is told with the key as the alias names it.
  auto& z = ctx->access<TANIMAL99>();
  ASSERT_EQ(z.open(), Level::Benign);
  z.primeRecord();
  z.rec.ANIMNUMB = 2;
  z.rec.STRUCTIDNO = "F";
  z.rec.IDENNUMB = "ONE";
  EXPECT_NE(z.insert(), Level::Benign);
  EXPECT_EQ(recorder->last(), "Adding this record creates a duplicate entry for the key: TAMZ:HrdIdenNumbK");
}

TEST_F(TableTest, ATableMissingWhenATransactionStartsIsCreatedWithIt) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);  // attaches the data folder's database
  ASSERT_EQ(ctx->beginTransaction(), errc::None);
  auto& p = ctx->access<TPEDNOTE>();
  ASSERT_EQ(p.open(), Level::Benign);
  p.primeRecord();
  p.rec.ANIMNUMB = 1;
  ASSERT_EQ(p.insert(), Level::Benign);
  ctx->rollback();
  p.close();
  ASSERT_EQ(p.open(), Level::Benign) << "created again after the rollback took it away";
  EXPECT_EQ(p.records(), 0);
}

TEST_F(TableTest, ARuleCheckedInsideATransactionReachesItsTableInAnotherDatabase) {
  {
    auto ctx = context();
    auto& a = ctx->access<TANIMAL>();
    ASSERT_EQ(a.open(), Level::Benign);
    addAnimal(a, 1, 1, "ONE");
  }
  // This context has used only the general tables when the transaction
  // begins; the mark's rule opens the animals inside it.
  auto ctx = context();
  auto& m = ctx->access<TMARK>();
  ASSERT_EQ(m.open(), Level::Benign) << m.errorText();
  ASSERT_EQ(ctx->beginTransaction(), errc::None);
  for (std::uint32_t animal : {1u, 2u}) {
    m.primeRecord();
    m.rec.ANIMNUMB = animal;
    m.rec.MARK = "RED";
    if (animal == 1) {
      EXPECT_EQ(m.insert(), Level::Benign) << m.errorText();
    } else {
      EXPECT_NE(m.insert(), Level::Benign);
      EXPECT_EQ(recorder->lastNumber(), 18) << recorder->last();
    }
  }
  ASSERT_EQ(ctx->commit(), errc::None);
  EXPECT_EQ(m.records(), 1);
}
