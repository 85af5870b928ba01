// The structured identity number: its assembly from the parts, the parts
// filled from the birth date and the sequence counters, and the counters a
// saved animal advances.
#include "animals/master/formrules.h"
#include "animals/master/formsave.h"
#include "animals/master/tests/form_fixture.h"
#include "tables/ADATA01A.h"
#include "tables/HDATA01E.h"

namespace kvr::animals::master::testing {
namespace {

IdentityLayout layout(int hdm, int hdmLen, int year, int yearLen, int seq, int seqLen, const char* sep, int herdSeq = 0,
                      int herdSeqLen = 0) {
  kvr::db::HDATA01B::Record r{};
  r.IDNOHDM = hdm;
  r.LGTHHDM = hdmLen;
  r.IDNOYEAR = year;
  r.LGTHYEAR = yearLen;
  r.IDNOSEQNO = seq;
  r.LGTHSEQNO = seqLen;
  r.IDNOSEQNOH = herdSeq;
  r.LGTHSEQNOH = herdSeqLen;
  r.IDNOSEPER = sep;
  return identityLayout(r);
}

TEST(IdentityAssembly, PartsJoinedByTheLayout) {
  struct Case {
    IdentityLayout layout;
    IdentityParts parts;
    std::string expected;
  } cases[] = {
      {layout(1, 2, 2, 2, 3, 4, "2"), {"KX", "7", "12"}, "KX-07-0012"},
      {layout(1, 2, 2, 2, 3, 4, "5"), {"KX", "7", "12"}, "KX070012"},
      {layout(0, 0, 2, 2, 3, 4, "4"), {"", "12", "5"}, "/12/0005"},
      {layout(1, 4, 2, 4, 3, 6, "1", 3, 6), {"AB", "2012", "42"}, "AB 2012 000042"},
      // Cut to fourteen characters.
      {layout(1, 4, 2, 4, 3, 6, "3", 3, 6), {"ABCD", "2012", "123456"}, "ABCD+2012+1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(assembleIdentityNumber(c.layout, c.parts), c.expected);
}

class IdentityPriming : public MasterTest {};

TEST_F(IdentityPriming, PartsFromBirthDateAndCounters) {
  herd(1);
  breed("HST");
  herdBreed(7, 1, "HST", [](auto&) {});
  row("HDATA01D", {{"INTNUMB", "1"}, {"BRDNUMB", "7"}, {"HDM", "KX"}, {"ACTDATE", std::to_string(day(2000, 1, 1))}});
  row("HDATA01E", {{"HRDNUMB", "1"}, {"YEAR", "2013"}, {"SEQNUMB", "41"}});
  struct Case {
    IdentityLayout layout;
    kvr::Date birth;
    IdentityParts typed;
    IdentityParts expected;
  } cases[] = {
      // No counter for 2012: the sequence starts at 1, written to its length.
      {layout(1, 2, 2, 2, 3, 3, "2"), day(2012, 3, 1), {"", "", ""}, {"KX", "12", "001"}},
      {layout(1, 2, 2, 4, 3, 3, "2"), day(2013, 3, 1), {"", "", ""}, {"KX", "2013", "042"}},
      // Typed parts stay.
      {layout(1, 2, 2, 2, 3, 4, "2"), day(2013, 3, 1), {"ZZ", "99", "7"}, {"ZZ", "99", "7"}},
      // No mark valid before its activation.
      {layout(1, 2, 2, 2, 3, 4, "2"), day(1999, 3, 1), {"", "", ""}, {"", "99", "0001"}},
      // The herd's running counter.
      {layout(1, 2, 0, 0, 0, 0, "5", 2, 6), day(2013, 3, 1), {"", "", ""}, {"KX", "000001", ""}},
  };
  for (Case& c : cases) {
    IdentityParts parts = c.typed;
    primeIdentityParts(*ctx, c.layout, 1, 7, c.birth, parts);
    EXPECT_EQ(parts, c.expected);
  }
}

TEST_F(IdentityPriming, SavingAStructuredAnimalAdvancesItsCounterOnlyUpwards) {
  herd(1);
  row("HDATA01E", {{"HRDNUMB", "1"}, {"YEAR", "2012"}, {"SEQNUMB", "12"}});
  const IdentityLayout l = layout(1, 2, 2, 2, 3, 4, "2");
  struct Case {
    std::string seq;
    kvr::Date birth;
    std::uint16_t year;
    std::uint32_t counter;
  } cases[] = {{"15", day(2012, 3, 1), 2012, 15}, {"10", day(2012, 4, 1), 2012, 15}, {"15", day(2011, 4, 1), 2011, 15}};
  int n = 0;
  for (const Case& c : cases) {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.HRDNUMB = 1;
    a.rec.STRUCTIDNO = "S";
    a.rec.BRTDATE = c.birth;
    a.rec.RFQSTATUS = a.rec.RHQSTATUS = a.rec.LFQSTATUS = a.rec.LHQSTATUS = "N";
    IdentityParts parts{"KX", "12", c.seq};
    a.rec.IDENNUMB = "KX-" + std::to_string(++n);
    AnimalSave s;
    s.layout = l;
    s.sequence = copyIdentityParts(l, parts, a.rec);
    EXPECT_EQ(a.rec.SEQNUMB.str(), c.seq);
    ASSERT_TRUE(saveAnimal(*ctx, s));
    a.close();
    auto& seq = ctx->access<kvr::db::HDATA01E>();
    seq.open();
    seq.rec.HRDNUMB = 1;
    seq.rec.YEAR = c.year;
    ASSERT_EQ(seq.tryFetch(kvr::db::HDATA01E::HRDNUMBYEARK), kvr::Level::Benign);
    EXPECT_EQ(seq.rec.SEQNUMB, c.counter) << c.seq;
    seq.close();
  }
}

TEST(IdentityCopy, FreeFormatClearsTheElementsAndAdvancesNothing) {
  kvr::db::ADATA01A::Record a{};
  a.STRUCTIDNO = "F";
  a.HDM = "KX";
  a.YEAR = "12";
  a.SEQNUMB = "0001";
  const SequenceKey key = copyIdentityParts(layout(1, 2, 2, 2, 3, 4, "2"), {"KX", "12", "1"}, a);
  EXPECT_EQ(key.number, 0u);
  EXPECT_TRUE(a.HDM.str().find_first_not_of(' ') == std::string::npos);
  EXPECT_TRUE(a.SEQNUMB.str().find_first_not_of(' ') == std::string::npos);
}

}  // namespace
}  // namespace kvr::animals::master::testing
