// The progeny's structured identity number and structured name.
#include <string>

#include "animals/calving/progenyname.h"
#include "animals/calving/tests/calving_fixture.h"
#include "animals/master/formrules.h"
#include "tables/HDATA01B.h"
#include "tables/HDATA01C.h"

namespace kvr::animals::calving::testing {
namespace {

class ProgenyNaming : public CalvingTest {
 protected:
  void SetUp() override {
    CalvingTest::SetUp();
    breed("BBB");
    herdBreed(7, 1, "BBB", [](auto& r) {
      r.IDNOHDM = 1;
      r.LGTHHDM = 3;
      r.IDNOYEAR = 2;
      r.LGTHYEAR = 2;
      r.IDNOSEQNO = 3;
      r.LGTHSEQNO = 4;
      r.IDNOSEPER = "2";
      r.NAMEPRESUF = 1;
      r.NAMEFAMILY = 2;
      r.NAMESEQNO = 3;
      r.NAMEIDNO = 4;
      r.NAMESEPER = "1";
      r.LGTHPRESUF = 10;
      r.LGTHFAMILY = 10;
      r.LGTHSEQNUMB = 2;
      r.LGTHIDNO = 6;
      r.STRIPIDNO = 1;
    });
    row("HDATA01D", {{"INTNUMB", "1"}, {"BRDNUMB", "7"}, {"HDM", "ABC"}, {"ACTDATE", std::to_string(day(2020, 1, 1))}});
    row("HDATA01E", {{"HRDNUMB", "1"}, {"YEAR", "2021"}, {"SEQNUMB", "56"}});
    row("HDATA01C", {{"INTNUMB", "1"},
                     {"BRDNUMB", "7"},
                     {"PSINDICATOR", "P"},
                     {"PRESUFFIX", "DALE"},
                     {"ACTDATE", std::to_string(day(2020, 1, 1))}});
    row("ADATA01C", {{"CFAMNUMB", "3"}, {"HRDNUMB", "1"}, {"FAMILY", "Rosa"}, {"SEQNO", "6"}});
    animal(30, [](auto& r) {
      r.BRDCODE = "BBB";
      r.FAMILY = 3;
    });
  }
  kvr::db::HDATA01B::Record rule() {
    auto& hb = ctx->access<kvr::db::HDATA01B>();
    hb.open();
    hb.clearBuffer();
    hb.rec.HRDNUMB = 1;
    hb.rec.BRDCODE = "BBB";
    EXPECT_EQ(hb.tryFetch(kvr::db::HDATA01B::HRDNUMBBRDCODEK), kvr::Level::Benign);
    auto r = hb.rec;
    hb.close();
    return r;
  }
};

TEST_F(ProgenyNaming, StructuredIdentityJoinsHerdMarkYearAndNextSequence) {
  const auto layout = master::identityLayout(rule());
  master::IdentityParts parts;
  master::primeIdentityParts(*ctx, layout, 1, 7, day(2021, 8, 9), parts);
  EXPECT_EQ(master::assembleIdentityNumber(layout, parts), "ABC-21-0057");
  // A typed sequence number is written to its length.
  parts[2] = "5";
  EXPECT_EQ(master::assembleIdentityNumber(layout, parts), "ABC-21-0005");
}

struct NameCase {
  const char* separator;
  kvr::Date prefixEnd;
  const char* identity;
  const char* name;
};

TEST_F(ProgenyNaming, StructuredNameFollowsTheHerdsRule) {
  const NameCase cases[] = {
      {"1", 0, "000123", "DALE Rosa 07 123"},
      {"5", 0, "000123", "DALERosa07123"},
      {"1", 0, "AB0123", "DALE Rosa 07 AB0123"},
      // A prefix no longer in use on the calf date: the separator stays.
      {"2", day(2021, 1, 1), "000123", "-Rosa-07-123"},
  };
  for (const NameCase& k : cases) {
    auto hb = rule();
    hb.NAMESEPER = k.separator;
    {
      auto& ps = ctx->access<kvr::db::HDATA01C>();
      ps.open();
      ps.clearBuffer();
      ps.rec.INTNUMB = 1;
      ASSERT_EQ(ps.tryFetch(kvr::db::HDATA01C::INTNUMBK), kvr::Level::Benign);
      ps.rec.ENDDATE = k.prefixEnd;
      ASSERT_EQ(ps.tryUpdate(), kvr::Level::Benign);
      ps.close();
    }
    NameState state;
    NameSource source{day(2021, 8, 9), 30, "", k.identity};
    EXPECT_EQ(structuredName(*ctx, nameRule(hb), source, state), k.name) << k.separator << k.identity;
    EXPECT_EQ(state.familySeq, 7);
  }
}

TEST_F(ProgenyNaming, ARuleWithoutPositionsGivesABlankNameAndADamWithoutFamilyNoFamilyParts) {
  auto hb = rule();
  hb.NAMEPRESUF = hb.NAMEFAMILY = hb.NAMESEQNO = hb.NAMEBULL = hb.NAMEIDNO = 0;
  NameState state;
  EXPECT_EQ(structuredName(*ctx, nameRule(hb), {day(2021, 8, 9), 30, "", "000123"}, state), "");
  hb = rule();
  hb.NAMEPRESUF = 0;
  hb.NAMEBULL = 5;
  hb.LGTHBULL = 4;
  EXPECT_EQ(structuredName(*ctx, nameRule(hb), {day(2021, 8, 9), 20, "SIRE123", "000123"}, state), " 123 SIRE");
  EXPECT_EQ(state.familySeq, 0);
}

}  // namespace
}  // namespace kvr::animals::calving::testing
