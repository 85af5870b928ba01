// The shared mechanics of table work: the scoped write transaction, the
// range iteration, the fetch that must succeed and the copy of same-named
// fields.
#include "common/transaction.h"
#include "fixture.h"
#include "table/copyfields.h"
#include "table/range.h"
#include "tables/GDATA01A.h"
#include "tables/GDATA02A.h"
#include "tables/GDERRLOG.h"

namespace kvr::common::testing {
namespace {

using kvr::db::GDATA01A;
using kvr::db::GDATA02A;
using kvr::db::GDERRLOG;

// A range read and the numbers of the records it should give.
struct RangeCase {
  const char* name;
  std::function<std::vector<int>()> read;
  std::vector<int> expected;
};

class Mechanics : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST");
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    systemCode(3, "GENC", "HST", "001", "Holstein female");
    systemCode(4, "COLC", "000", "001", "Black");
    systemCode(5, "COLC", "000", "002", "Red");
    auto& log = ctx->access<GDERRLOG>();  // the error log exists before any lock is held
    EXPECT_EQ(log.open(), Level::Benign);
    log.close();
  }
  std::vector<GDERRLOG::Record> logRows() {
    std::vector<GDERRLOG::Record> rows;
    auto& log = ctx->access<GDERRLOG>();
    EXPECT_EQ(log.open(), Level::Benign);
    log.set(-1);
    while (log.next() == Level::Benign) rows.push_back(log.rec);
    log.close();
    return rows;
  }
  std::int64_t breeds() {
    auto& b = ctx->access<GDATA01A>();
    b.open();
    const auto n = b.records();
    b.close();
    return n;
  }
  void addBreed(Access<GDATA01A>& b, const char* code) {
    b.clearBuffer();
    b.rec.BRDCODE = code;
    b.rec.ICARBRDCODE = code;
    b.rec.BREEDNAME = std::string("Breed ") + code;
    b.rec.SPECIECODE = "001";
    ASSERT_EQ(b.tryInsert(), Level::Benign) << b.errorText();
  }
};

TEST_F(Mechanics, AWriteTransactionCommitsWhenAskedAndRollsBackWhenLeftOtherwise) {
  auto& b = ctx->access<GDATA01A>();
  ASSERT_EQ(b.open(), Level::Benign);
  {
    WriteTransaction tx(*ctx, "UpdBreeds", "GDATA01A");
    ASSERT_TRUE(tx.begin(1, "The breeds were not added."));
    addBreed(b, "GUE");
    tx.commit(2);
    EXPECT_FALSE(tx.active());
  }
  {
    WriteTransaction tx(*ctx, "UpdBreeds", "GDATA01A");
    ASSERT_TRUE(tx.begin(1, "The breeds were not added."));
    addBreed(b, "JER");
    EXPECT_TRUE(ctx->inTransaction());
  }  // left without commit
  EXPECT_FALSE(ctx->inTransaction());
  // Left by a halt in the middle of the work.
  EXPECT_THROW(
      {
        WriteTransaction tx(*ctx, "UpdBreeds", "GDATA01A");
        tx.begin(1);
        addBreed(b, "AYR");
        b.rec.BRDCODE = "XXX";
        mustFetch(b, GDATA01A::BRDCODEK, "UpdBreeds", 3, "Unable to Read Breed record");
      },
      ProgramHalted);
  EXPECT_FALSE(ctx->inTransaction());
  b.close();
  EXPECT_EQ(breeds(), 3);  // the two of the fixture and only the committed one
}

TEST_F(Mechanics, ALockNotGrantedIsToldWithTheProcedureAndItsNumber) {
  auto& b = ctx->access<GDATA01A>();
  ASSERT_EQ(b.open(), Level::Benign);
  auto other = kvr::db::newContext("OtherStation");
  auto& held = other->access<GDATA01A>();
  ASSERT_EQ(held.open(), Level::Benign);
  ASSERT_EQ(other->beginTransaction(1), 0);

  // With the work not done: told, and the caller goes on without it.
  {
    WriteTransaction tx(*ctx, "CalcRationPrices", "GUSER17CZ");
    EXPECT_FALSE(tx.begin(4, "The ration prices were not worked out.", 1));
    EXPECT_FALSE(tx.active());
  }
  EXPECT_TRUE(halts.empty());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text,
            "Unable to Logout Relevant Table(s)\nThe table GUSER17CZ is in use by another station and was not "
            "released in time.\nThe ration prices were not worked out. Please try again.");
  // Without: a halt with the same number.
  {
    WriteTransaction tx(*ctx, "Main", "GDATA00B");
    EXPECT_THROW(tx.begin(24, {}, 1), ProgramHalted);
  }
  other->rollback();
  held.close();
  b.close();
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "Main");
  EXPECT_EQ(halts[0].number, 24);
  EXPECT_EQ(halts[0].code, kvr::errc::Locked);

  auto rows = logRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].MODULE.str(), "CalcRationPrices");
  EXPECT_EQ(rows[0].POSITION, 4);
  EXPECT_EQ(rows[0].ERRCODE, kvr::errc::Locked);
  EXPECT_EQ(rows[0].TABLE, "GUSER17CZ");
  EXPECT_EQ(rows[1].MODULE.str(), "Main");
  EXPECT_EQ(rows[1].POSITION, 24);
}

TEST_F(Mechanics, AFetchThatMustSucceedEndsOnlyTheOperationWhenTheRecordIsMissing) {
  auto& codes = ctx->access<GDATA02A>();
  ASSERT_EQ(codes.open(), Level::Benign);
  codes.rec.SCNUMBER = 4;
  mustFetch(codes, GDATA02A::SCNUMBERK, "GetExtSystemCodeData", 1, "Unable to Read System Code Record (4)");
  EXPECT_EQ(codes.rec.SYSCODE, "001");
  EXPECT_EQ(codes.rec.CATEGORY, "COLC");
  EXPECT_TRUE(halts.empty());

  codes.rec.SCNUMBER = 9;
  EXPECT_THROW(
      mustFetch(codes, GDATA02A::SCNUMBERK, "GetExtSystemCodeData", 7, "Unable to Read System Code Record (9)"),
      ProgramHalted);
  codes.close();
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_TRUE(halts[0].operationOnly);
  EXPECT_EQ(halts[0].procedure, "GetExtSystemCodeData");
  EXPECT_EQ(halts[0].number, 7);
  auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].POSITION, 7);
  EXPECT_EQ(rows[0].MESSAGE.str(), "Unable to Read System Code Record (9)");
}

TEST_F(Mechanics, ARangeReadsExactlyTheRecordsOfItsFixedKeyValues) {
  auto& codes = ctx->access<GDATA02A>();
  ASSERT_EQ(codes.open(), Level::Benign);
  auto numbers = [&](auto&& r) {
    std::vector<int> n;
    for (auto& c : r) n.push_back(c.SCNUMBER);
    return n;
  };
  const std::vector<RangeCase> cases = {
      {"one component",
       [&] {
         codes.clearBuffer();
         return numbers(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "GENC"));
       },
       {1, 2, 3}},
      {"two components",
       [&] {
         codes.clearBuffer();
         return numbers(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "GENC", "HST"));
       },
       {3}},
      {"a field's own type",
       [&] {
         codes.clearBuffer();
         String<4> category;
         category = "COLC";
         return numbers(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, category));
       },
       {4, 5}},
      {"a whole number", [&] { return numbers(range<GDATA02A>(*ctx, GDATA02A::SCNUMBERK, 5)); }, {5}},
      {"no such value",
       [&] {
         codes.clearBuffer();
         return numbers(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "XXXX"));
       },
       {}},
      {"a value too long for its field",
       [&] {
         codes.clearBuffer();
         return numbers(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "GENCX"));
       },
       {}},
      {"starting at the buffer's other components",
       [&] {
         codes.clearBuffer();
         codes.rec.SYSCODE = "002";
         return numbers(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "GENC", "000"));
       },
       {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.name;

  // The body may change the record it was given.
  codes.clearBuffer();
  for (auto& c : range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "COLC")) {
    c.SCDESCRIP = "Colour";
    ASSERT_EQ(codes.tryUpdate(), Level::Benign);
  }
  codes.clearBuffer();
  for (auto& c : range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "COLC")) EXPECT_EQ(c.SCDESCRIP, "Colour");
  codes.close();
}

TEST_F(Mechanics, AnUntypedRangeReadsTheSameRecordsThroughItsFileManager) {
  auto& codes = ctx->access<GDATA02A>();
  ASSERT_EQ(codes.open(), Level::Benign);
  FileManager& untyped = codes;
  const int number = GDATA02A::def().baseTable().fieldIndex("SCNUMBER");
  auto numbers = [&](auto&& r) {
    std::vector<int> n;
    for (FileManager& c : r) {
      EXPECT_EQ(&c, &untyped);
      n.push_back(std::stoi(c.fieldText(number)));
    }
    return n;
  };
  const std::vector<RangeCase> cases = {
      {"one component",
       [&] {
         untyped.clearBuffer();
         return numbers(range(untyped, GDATA02A::CATEGORYBREEDSYSCODEK, "GENC"));
       },
       {1, 2, 3}},
      {"two components",
       [&] {
         untyped.clearBuffer();
         return numbers(range(untyped, GDATA02A::CATEGORYBREEDSYSCODEK, "COLC", "000"));
       },
       {4, 5}},
      {"a whole number", [&] { return numbers(range(untyped, GDATA02A::SCNUMBERK, 2)); }, {2}},
      {"no such value",
       [&] {
         untyped.clearBuffer();
         return numbers(range(untyped, GDATA02A::CATEGORYBREEDSYSCODEK, "XXXX"));
       },
       {}},
      {"a value too long for its field",
       [&] {
         untyped.clearBuffer();
         return numbers(range(untyped, GDATA02A::CATEGORYBREEDSYSCODEK, "GENCX"));
       },
       {}},
      {"every record in key order, whatever the buffer holds",
       [&] {
         codes.rec.SCNUMBER = 4;
         return numbers(inOrder(untyped, GDATA02A::SCNUMBERK));
       },
       {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.name;
  codes.close();
}

TEST_F(Mechanics, TheFirstRecordOfARangeIsReadAloneOrMissing) {
  auto& codes = ctx->access<GDATA02A>();
  ASSERT_EQ(codes.open(), Level::Benign);
  codes.clearBuffer();
  codes.rec.SYSCODE = "002";
  const auto* c = range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "COLC", "000").first();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->SCNUMBER, 5);
  codes.clearBuffer();
  codes.rec.SYSCODE = "003";  // past the last of the range
  EXPECT_EQ(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "COLC", "000").first(), nullptr);
  EXPECT_EQ(range(codes, GDATA02A::CATEGORYBREEDSYSCODEK, "GENCX").first(), nullptr);
  FileManager& untyped = codes;
  codes.rec.SCNUMBER = 3;
  FileManager* f = range(untyped, GDATA02A::SCNUMBERK, 3).first();
  ASSERT_EQ(f, &untyped);
  EXPECT_EQ(codes.rec.SYSCODE, "001");
  EXPECT_EQ(codes.rec.BRDCODE, "HST");
  // Typed, every record from the first.
  std::vector<int> all;
  codes.rec.SCNUMBER = 5;
  for (auto& r : inOrder(codes, GDATA02A::SCNUMBERK)) all.push_back(r.SCNUMBER);
  EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5}));
  codes.close();
}

TEST_F(Mechanics, SameNamedFieldsAreCopiedByTheirNames) {
  // Breed and system code share BRDCODE only.
  auto& codes = ctx->access<GDATA02A>();
  auto& breedsTable = ctx->access<GDATA01A>();
  codes.clearBuffer();
  codes.rec.BRDCODE = "JER";
  codes.rec.SCNUMBER = 8;
  breedsTable.clearBuffer();
  breedsTable.rec.BREEDNAME = "Jersey";
  EXPECT_EQ(copySameNamedFields(codes, breedsTable), 1);
  EXPECT_EQ(breedsTable.rec.BRDCODE, "JER");
  EXPECT_EQ(breedsTable.rec.BREEDNAME, "Jersey");  // not in the source: kept
  // A record of the same table: every field.
  auto other = kvr::db::newContext("Other");
  auto& copy = other->access<GDATA02A>();
  copy.clearBuffer();
  EXPECT_EQ(copySameNamedFields(codes, copy), GDATA02A::def().baseTable().fieldCount);
  EXPECT_EQ(copy.rec.SCNUMBER, 8);
  EXPECT_EQ(copy.rec.BRDCODE, "JER");
}

}  // namespace
}  // namespace kvr::common::testing
