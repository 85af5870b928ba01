// Posting a new calving: the calving, the dam, the sire and each calf kept
// written in one transaction; nothing written when it fails half-way or a
// calf's identity was taken meanwhile; two stations at once never mix their
// calves.
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "animals/calving/posting.h"
#include "animals/calving/tests/calving_fixture.h"
#include "animals/master/tests/form_sqlfault.h"
#include "common/errorhandler.h"
#include "kvr01.h"
#include "tables/ADATA01A.h"
#include "tables/ADATA01B.h"
#include "tables/ADPRD02A.h"

namespace kvr::animals::calving::testing {
namespace {

const char* const kWritten[] = {"ADATA01A", "ADATA01B", "ADATA01C", "ADATA01D", "ADATA01E",
                                "ADATA01F", "ADGRW01A", "ADGRW02A", "ADGRW03A", "ADPRD02A",
                                "ADPRD03A", "ADPRD04A", "ADREP01A", "ADREP03A", "HDATA01E"};

class CalvingPostingTest : public CalvingTest {
 protected:
  void SetUp() override {
    CalvingTest::SetUp();
    const std::string lastCalf = std::to_string(day(2023, 3, 1));
    row("ADPRD02A",
        {{"ANIMNUMB", "10"}, {"CALFDATE", lastCalf}, {"LACTNUMB", "1"}, {"DRYDATE", std::to_string(day(2024, 2, 1))}});
    for (int d = 1; d <= 2; ++d)
      row("ADPRD03A", {{"ANIMNUMB", "10"},
                       {"CALFDATE", lastCalf},
                       {"MEASDATE", std::to_string(day(2023, 4, d))},
                       {"MILKING", "1"}});
    row("ADPRD03A", {{"ANIMNUMB", "10"},
                     {"CALFDATE", std::to_string(day(2022, 1, 1))},
                     {"MEASDATE", std::to_string(day(2022, 4, 1))},
                     {"MILKING", "1"}});
    row("ADPRD04A", {{"ANIMNUMB", "10"},
                     {"CALFDATE", lastCalf},
                     {"MEASDATE", std::to_string(day(2023, 5, 1))},
                     {"OLRESULTS", "O"}});
    // A height of the dam on the calf date already recorded.
    row("ADGRW02A", {{"ANIMNUMB", "10"}, {"MEASDATE", std::to_string(day(2024, 4, 1))}, {"HEIGHT", "130"}});
  }

  CalvingPosting posting() {
    CalvingPosting p;
    p.reqCode = "001";
    p.genCode = "001";
    p.impCode = "001";
    p.midmCode = "002";
    p.structuredName = "F";
    p.remarks = "easy birth";
    return p;
  }
  static FurtherCalf further(const char* identity, const char* reqCode = "001") {
    FurtherCalf f;
    f.row.PROGHRDNUMB = 1;
    f.row.STRUCTIDNO = "F";
    f.row.PROGIDEN = identity;
    f.row.PROGNAME = std::string("Twin ") + identity;
    f.row.GENDER = f.row.COLOUR = f.row.BRTSTATUS = f.row.HORNPOLL = f.row.EYEPIGMENT = 101;
    f.row.CALFIDM = f.row.MATIDM = 101;
    f.row.REQREGSTS = std::string(reqCode) == "001" ? 101 : 103;
    f.row.BRTMASS = 30;
    f.row.BRTWMEASDATE = day(2024, 4, 1);
    f.reqCode = reqCode;
    f.genCode = "001";
    return f;
  }
  kvr::db::ADREP01A::Record newCalving(std::uint32_t dam = 10, const char* identity = "C1") {
    auto c = calving(dam, dam == 10 ? 2 : 1);
    c.PROGIDEN = identity;
    c.PROGNAME = "Calf";
    c.DAMPGNUMB = 5;
    c.DAMPGDATE = day(2024, 4, 1);
    c.DAMMASS = 600;
    c.DAMWMEASDATE = day(2024, 4, 1);
    c.DAMHEIGHT = 135;
    c.DAMHMEASDATE = day(2024, 4, 1);
    c.BRTMASS = 35;
    c.BRTWMEASDATE = day(2024, 4, 1);
    c.PROGPGNUMB = 5;
    c.DAMELTNUMB = "DAMTAG";
    return c;
  }
  // Row counts of every table the posting writes.
  std::map<std::string, int> snapshot() {
    std::map<std::string, int> rows;
    for (const char* t : kWritten) {
      kvr::FileManager& fm = ctx->file(t);
      fm.open();
      int n = 0;
      fm.set(-1);
      while (fm.next() == kvr::Level::Benign) ++n;
      fm.close();
      rows[t] = n;
    }
    return rows;
  }
  kvr::db::ADATA01A::Record animalRecord(std::uint32_t number) {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.ANIMNUMB = number;
    EXPECT_EQ(a.tryFetch(kvr::db::ADATA01A::ANIMNUMBK), kvr::Level::Benign) << number;
    auto r = a.rec;
    a.close();
    return r;
  }
  std::string field(const char* table, int key, std::initializer_list<std::pair<const char*, std::string>> keyValues,
                    const char* name) {
    kvr::FileManager& fm = ctx->file(table);
    fm.open();
    fm.clearBuffer();
    for (const auto& [f, v] : keyValues) fm.setFieldText(fm.def().fieldIndex(f), v);
    std::string value = fm.tryFetch(key) == kvr::Level::Benign ? fm.fieldText(fm.def().fieldIndex(name)) : "(none)";
    fm.close();
    return value;
  }
  bool post(kvr::Context& c, kvr::db::ADREP01A::Record& calvingRecord, CalvingPosting& p) {
    try {
      return postCalving(c, calvingRecord, p);
    } catch (const kvr::common::ProgramHalted&) {
      return false;
    }
  }
};

TEST_F(CalvingPostingTest, ASingleCalvingWritesTheCalvingTheDamTheSireAndTheCalf) {
  auto c = newCalving();
  auto p = posting();
  ASSERT_TRUE(post(*ctx, c, p));
  ASSERT_TRUE(halts.empty());
  EXPECT_EQ(c.BNOTNUMB, 1u);
  EXPECT_EQ(c.PROGNUMB, 21u);

  // The calving, stored without the electronic numbers.
  EXPECT_EQ(count("ADREP01A", "BNOTNUMB", "1"), 1);
  EXPECT_EQ(count("ADREP01A", "PROGNUMB", "21"), 1);
  EXPECT_EQ(count("ADREP01A", "DAMELTNUMB", ""), 1);
  // The calf.
  const auto calf = animalRecord(21);
  EXPECT_EQ(kvr::rtrim(calf.IDENNUMB.view()), "C1");
  EXPECT_EQ(calf.BRTDATE, day(2024, 4, 1));
  EXPECT_EQ(calf.REGSTATUS, 50);
  EXPECT_EQ(calf.HBSECTION, 52);
  EXPECT_EQ(calf.INHRDSTATUS, 53);
  EXPECT_EQ(kvr::rtrim(calf.RFQSTATUS.view()), "N");
  EXPECT_EQ(calf.PRODNUMB, 5u);
  EXPECT_EQ(field("ADATA01B", kvr::db::ADATA01B::ANIMNUMBK, {{"ANIMNUMB", "21"}}, "SIRENUMB"), "20");
  EXPECT_EQ(field("ADATA01B", kvr::db::ADATA01B::ANIMNUMBK, {{"ANIMNUMB", "21"}}, "GDAMNUMB"), "10");
  EXPECT_EQ(count("ADATA01D", "ANIMNUMB", "21"), 1);
  EXPECT_EQ(count("ADATA01E", "ANIMNUMB", "21"), 1);
  EXPECT_EQ(count("ADGRW01A", "ANIMNUMB", "21"), 1);
  // The dam: her new lactation, the previous one's yields and test days gone.
  const auto dam = animalRecord(10);
  EXPECT_EQ(dam.LACTNUMB, 2);
  EXPECT_EQ(dam.LASTCALFDATE, day(2024, 4, 1));
  EXPECT_EQ(dam.NUMBPROG, 1);
  EXPECT_EQ(dam.LACTSTATUS, 1);
  EXPECT_EQ(kvr::rtrim(dam.ELTNUMB.view()), "DAMTAG");
  EXPECT_EQ(count("ADPRD02A", "ANIMNUMB", "10"), 2);
  EXPECT_EQ(count("ADPRD03A", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADPRD04A", "ANIMNUMB", "10"), 0);
  EXPECT_EQ(count("ADATA01E", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADGRW01A", "ANIMNUMB", "10"), 1);
  // A height of the same date is updated, not refused.
  EXPECT_EQ(count("ADGRW02A", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADGRW02A", "HEIGHT", "135"), 1);
  // The sire.
  EXPECT_EQ(animalRecord(20).NUMBPROG, 1);
  EXPECT_EQ(animalRecord(20).FERTSTATUS, 1);
}

TEST_F(CalvingPostingTest, AFirstCalvingPurgesNothingAndActivatesTheQuarters) {
  auto c = newCalving(11, "H1");
  auto p = posting();
  p.reqCode = "003";
  c.REQREGSTS = 103;
  ASSERT_TRUE(post(*ctx, c, p));
  const auto heifer = animalRecord(11);
  EXPECT_EQ(heifer.LACTNUMB, 1);
  EXPECT_EQ(kvr::rtrim(heifer.RFQSTATUS.view()), "A");
  EXPECT_EQ(c.PROGNUMB, 0u);
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "H1"), 0);
  EXPECT_EQ(count("ADPRD03A", "ANIMNUMB", "10"), 3);
}

TEST_F(CalvingPostingTest, AnAbortionOfALactatingDamEndsHerLactationTheDayBefore) {
  {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.ANIMNUMB = 10;
    ASSERT_EQ(a.tryFetch(kvr::db::ADATA01A::ANIMNUMBK), kvr::Level::Benign);
    a.rec.LACTSTATUS = 1;
    ASSERT_EQ(a.tryUpdate(), kvr::Level::Benign);
    a.close();
  }
  auto c = newCalving();
  c.REQREGSTS = 103;
  auto p = posting();
  p.reqCode = "003";
  p.abortion = true;
  ASSERT_TRUE(post(*ctx, c, p));
  const std::initializer_list<std::pair<const char*, std::string>> previous = {
      {"ANIMNUMB", "10"}, {"CALFDATE", std::to_string(day(2023, 3, 1))}};
  EXPECT_EQ(field("ADPRD02A", kvr::db::ADPRD02A::ANIMNUMBCALFDATEK, previous, "CMPPRED"), "1");
  EXPECT_EQ(field("ADPRD02A", kvr::db::ADPRD02A::ANIMNUMBCALFDATEK, previous, "DRYDATE"),
            std::to_string(day(2024, 3, 31)));
  EXPECT_EQ(field("ADPRD02A", kvr::db::ADPRD02A::ANIMNUMBCALFDATEK, previous, "TERMCODE"), "54");
  EXPECT_EQ(count("ADPRD02A", "ANIMNUMB", "10"), 2);
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "C1"), 0);
}

TEST_F(CalvingPostingTest, TheDamsSireRecommendationsUpToTheCalfDateGoWhenTheParametersSaySo) {
  for (const auto& [type, date] :
       {std::pair{"N", day(2024, 1, 1)}, std::pair{"N", day(2024, 5, 1)}, std::pair{"F", day(2024, 1, 1)}})
    row("ADREP03A", {{"ANIMNUMB", "10"}, {"RECOTYPE", type}, {"RECODATE", std::to_string(date)}});
  auto c = newCalving();
  auto p = posting();
  p.clearNormalRecommendations = true;
  ASSERT_TRUE(post(*ctx, c, p));
  EXPECT_EQ(count("ADREP03A", "RECOTYPE", "N"), 1);
  EXPECT_EQ(count("ADREP03A", "RECOTYPE", "F"), 1);
}

TEST_F(CalvingPostingTest, AMultipleBirthGivesEachCalfItsCalvingAndItsAnimal) {
  auto c = newCalving();
  c.PROGBORN = 3;
  auto p = posting();
  p.furtherCalves = {further("C2"), further("C3")};
  ASSERT_TRUE(post(*ctx, c, p));
  EXPECT_EQ(c.BNOTNUMB, 1u);
  for (const auto& [calving, animal, identity] :
       {std::tuple{"1", "21", "C1"}, std::tuple{"2", "22", "C2"}, std::tuple{"3", "23", "C3"}}) {
    EXPECT_EQ(field("ADREP01A", kvr::db::ADREP01A::BNOTNUMBK, {{"BNOTNUMB", calving}}, "PROGNUMB"), animal);
    EXPECT_EQ(field("ADREP01A", kvr::db::ADREP01A::BNOTNUMBK, {{"BNOTNUMB", calving}}, "ANIMNUMB"), "10");
    EXPECT_EQ(count("ADATA01A", "IDENNUMB", identity), 1);
    EXPECT_EQ(field("ADATA01B", kvr::db::ADATA01B::ANIMNUMBK, {{"ANIMNUMB", animal}}, "GDAMNUMB"), "10");
  }
  EXPECT_EQ(count("ADREP01B", "BNOTNUMB", "1"), 0);
  EXPECT_EQ(animalRecord(10).NUMBPROG, 3);
  EXPECT_EQ(count("ADGRW01A", "ANIMNUMB", "23"), 1);
}

TEST_F(CalvingPostingTest, AFailureHalfWayLeavesEveryTableAsItWas) {
  const auto before = snapshot();
  kvr::animals::master::testing::failWrites(root / "data", "ADATA01D", "INSERT");
  auto c = newCalving();
  auto p = posting();
  p.furtherCalves = {further("C2")};
  EXPECT_FALSE(post(*ctx, c, p));
  EXPECT_EQ(halts.size(), 1u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(animalRecord(10).LACTNUMB, 1);
}

TEST_F(CalvingPostingTest, ACalfIdentityTakenMeanwhileIsRefusedWithAMessage) {
  animal(40, [](auto& r) { r.IDENNUMB = "C2"; });
  const auto before = snapshot();
  auto c = newCalving();
  auto p = posting();
  p.furtherCalves = {further("C2")};
  EXPECT_FALSE(post(*ctx, c, p));
  EXPECT_TRUE(halts.empty());
  EXPECT_EQ(recorder->last().text.substr(0, 50), "There is already a Animal with this Identity Numbe");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CalvingPostingTest, ABullCalfIsLinkedToTheDamsFamilyAsAnsweredBeforeThePosting) {
  row("ADATA01C", {{"CFAMNUMB", "3"}, {"HRDNUMB", "1"}, {"FAMILY", "Rosa"}, {"SEQNO", "6"}});
  {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.ANIMNUMB = 10;
    ASSERT_EQ(a.tryFetch(kvr::db::ADATA01A::ANIMNUMBK), kvr::Level::Benign);
    a.rec.FAMILY = 3;
    ASSERT_EQ(a.tryUpdate(), kvr::Level::Benign);
    a.close();
  }
  auto c = newCalving();
  auto p = posting();
  p.genCode = "002";
  recorder->queueAnswer(2);
  askFamilyLinks(*ctx, c, p);
  EXPECT_EQ(recorder->last().text, "Must the Bull Calf (C1) be Linked to the Dam's Cow Family?");
  EXPECT_FALSE(p.linkToFamily);
  recorder->clear();
  ASSERT_TRUE(post(*ctx, c, p));
  EXPECT_EQ(recorder->count(), 0u);
  EXPECT_EQ(animalRecord(21).FAMILY, 0u);
}

TEST_F(CalvingPostingTest, TwoStationsPostingAtOnceNeverMixTheirCalves) {
  auto other = kvr::db::newContext("SecondStation");
  auto c1 = newCalving(10, "A1");
  auto c2 = newCalving(11, "B1");
  auto p1 = posting();
  auto p2 = posting();
  p1.furtherCalves = {further("A2")};
  p2.furtherCalves = {further("B2")};
  c1.PROGBORN = c2.PROGBORN = 2;
  bool ok1 = false, ok2 = false;
  std::thread second([&] { ok2 = post(*other, c2, p2); });
  ok1 = post(*ctx, c1, p1);
  second.join();
  other.reset();
  ASSERT_TRUE(ok1);
  ASSERT_TRUE(ok2);
  EXPECT_NE(c1.BNOTNUMB, c2.BNOTNUMB);
  // Each station's calvings belong to its own dam and hold its own calves.
  std::map<std::string, std::string> damOf;
  for (const char* id : {"A1", "A2", "B1", "B2"}) {
    kvr::FileManager& fm = ctx->file("ADREP01A");
    fm.open();
    fm.set(-1);
    while (fm.next() == kvr::Level::Benign)
      if (kvr::rtrim(fm.fieldText(fm.def().fieldIndex("PROGIDEN"))) == id)
        damOf[id] = fm.fieldText(fm.def().fieldIndex("ANIMNUMB"));
    fm.close();
  }
  EXPECT_EQ(damOf, (std::map<std::string, std::string>{{"A1", "10"}, {"A2", "10"}, {"B1", "11"}, {"B2", "11"}}));
  EXPECT_EQ(count("ADREP01A", "ANIMNUMB", "10"), 2);
  EXPECT_EQ(count("ADREP01A", "ANIMNUMB", "11"), 2);
  for (const char* id : {"A1", "A2", "B1", "B2"}) EXPECT_EQ(count("ADATA01A", "IDENNUMB", id), 1) << id;
}

}  // namespace
}  // namespace kvr::animals::calving::testing
