// Saving hoof trimmings: numbers across animals and stations, claw rows in
// write order, the old rows replaced on a change, the delete cascade, and a
// failure while writing claws leaving the trimming as it was.
#include <algorithm>

#include "../../../common/tests/fixture.h"
#include "animals/udder/trimming.h"
#include "kvr01.h"
#include "table/range.h"
#include "tables/GUSER06A.h"

using namespace kvr;
using namespace kvr::animals;
using kvr::common::testing::CommonTest;

namespace {

class TrimmingTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    for (std::uint32_t a : {1u, 2u}) animal(a, [](db::ADATA01A::Record&) {});
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = 5;
      r.HOPRIDEN = "JAN";
    });
  }
  static db::ADMED11A::Record header(std::uint32_t animalNumber, Date date) {
    db::ADMED11A::Record h{};
    h.ANIMNUMB = animalNumber;
    h.TRIMDATE = date;
    h.HOPRNUMB = 5;
    return h;
  }
  static db::ADMED11B::Record claw(const char* foot, const char* letter, const char* severity = "N") {
    db::ADMED11B::Record c{};
    c.FOODID = foot;
    c.CLAWID = letter;
    c.SEVERITY1 = severity;
    c.SEVERITY2 = "N";
    c.SEVERITY3 = "N";
    c.CLAWZONE[12] = 1;  // the zone captioned "0"
    return c;
  }
  // The claw rows of a trimming in the order they were written.
  std::vector<std::string> rowsOf(Context& c, std::uint32_t number) {
    auto& rows = c.access<db::ADMED11B>();
    rows.open();
    rows.clearBuffer();
    std::vector<std::pair<std::int64_t, std::string>> found;
    for (auto& r : range(rows, db::ADMED11B::HHNUMBFOODCLAWIDK, number))
      found.emplace_back(rows.currentRid(), r.FOODID.str() + r.CLAWID.str() + std::to_string(r.CLAWZONE[12]));
    rows.close();
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }
};

TEST_F(TrimmingTest, NumbersRunAcrossAnimalsAndOnlyGivenClawsAreWrittenInWriteOrder) {
  EXPECT_EQ(
      saveTrimming(*ctx, header(1, day(2024, 5, 1)), "", {claw("RR", "O"), claw("LF", "O"), claw("LF", "I")}, true),
      1u);
  EXPECT_EQ(saveTrimming(*ctx, header(2, day(2024, 5, 1)), "", {}, true), 2u);
  EXPECT_EQ(saveTrimming(*ctx, header(1, day(2024, 5, 2)), "", {claw("LR", "I")}, true), 3u);
  EXPECT_EQ(rowsOf(*ctx, 1), (std::vector<std::string>{"LFI1", "LFO1", "RRO1"}));
  EXPECT_TRUE(rowsOf(*ctx, 2).empty());
}

TEST_F(TrimmingTest, AChangeReplacesTheClawRowsAndADeleteCascades) {
  const auto n = saveTrimming(*ctx, header(1, day(2024, 5, 1)), "", {claw("LF", "I"), claw("RF", "O")}, true);
  auto h = header(1, day(2024, 5, 1));
  h.HHNUMB = n;
  EXPECT_EQ(saveTrimming(*ctx, h, "changed", {claw("RF", "O")}, false), n);
  EXPECT_EQ(rowsOf(*ctx, n), (std::vector<std::string>{"RFO1"}));
  auto& rel = ctx->relate(db::ADMED11A::def());
  ASSERT_EQ(rel.open(), Level::Benign);
  auto& heads = ctx->access<db::ADMED11A>();
  heads.clearBuffer();
  heads.rec.HHNUMB = n;
  ASSERT_EQ(heads.tryFetch(db::ADMED11A::HHNUMBK), Level::Benign);
  EXPECT_EQ(heads.memo(0), "changed");
  ASSERT_EQ(rel.deleteRecord(), Level::Benign);
  rel.close();
  EXPECT_TRUE(rowsOf(*ctx, n).empty());
}

TEST_F(TrimmingTest, AFailureWhileWritingClawsLeavesTheTrimmingAsItWas) {
  const auto n = saveTrimming(*ctx, header(1, day(2024, 5, 1)), "first", {claw("LF", "I")}, true);
  auto h = header(1, day(2024, 5, 3));
  h.HHNUMB = n;
  // The second claw's severity is refused by the table: everything rolls back.
  EXPECT_THROW(saveTrimming(*ctx, h, "second", {claw("RF", "I"), claw("RR", "O", "X")}, false), common::ProgramHalted);
  EXPECT_EQ(rowsOf(*ctx, n), (std::vector<std::string>{"LFI1"}));
  auto& heads = ctx->access<db::ADMED11A>();
  heads.open();
  heads.clearBuffer();
  heads.rec.HHNUMB = n;
  ASSERT_EQ(heads.tryFetch(db::ADMED11A::HHNUMBK), Level::Benign);
  EXPECT_EQ(heads.rec.TRIMDATE, day(2024, 5, 1));
  heads.close();
  // A refused insert takes no number.
  EXPECT_THROW(saveTrimming(*ctx, header(2, day(2024, 5, 1)), "", {claw("LF", "I", "X")}, true), common::ProgramHalted);
  EXPECT_EQ(saveTrimming(*ctx, header(2, day(2024, 5, 1)), "", {}, true), n + 1);
}

TEST_F(TrimmingTest, TwoStationsSavingAtOnceGetDistinctNumbers) {
  auto a = db::newContext("StationA");
  auto b = db::newContext("StationB");
  std::vector<std::uint32_t> na, nb;
  // Each station saves in turn on its own connection; each takes its number
  // inside its own transaction.
  for (int i = 0; i < 10; ++i) {
    na.push_back(saveTrimming(*a, header(1, day(2024, 5, 1)), "", {claw("LF", "I")}, true));
    nb.push_back(saveTrimming(*b, header(2, day(2024, 5, 1)), "", {claw("LF", "I")}, true));
  }
  std::vector<std::uint32_t> all = na;
  all.insert(all.end(), nb.begin(), nb.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0) << "a save was refused";
  EXPECT_EQ(all.size(), 20u);
  EXPECT_TRUE(shown().empty());
}

}  // namespace
