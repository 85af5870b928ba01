// Deleting a calving: refused while its calf has a master record or an
// official lactation of its calf date exists; otherwise the calving and
// exactly the dam's records of that calving go together.
#include <string>

#include "animals/calving/ChkCalvingRefInt.h"
#include "animals/calving/tests/calving_fixture.h"

namespace kvr::animals::calving::testing {
namespace {

class CalvingDelete : public CalvingTest {
 protected:
  void SetUp() override {
    CalvingTest::SetUp();
    row("HDATA06A", {{"GROUPNUMB", "7"}, {"GROUPCODE", "G7"}, {"AGEUNIT", "N"}});
    const std::string calf = std::to_string(day(2024, 4, 1)), other = std::to_string(day(2023, 3, 1));
    auto c = calving(10, 2);
    c.BNOTNUMB = 5;
    c.DAMPGNUMB = 5;
    c.DAMPGDATE = day(2024, 4, 1);
    c.DAMMASS = 600;
    c.DAMWMEASDATE = day(2024, 4, 1);
    put<kvr::db::ADREP01A>([&](auto& r) { r = c; });
    row("ADREP01C", {{"BNOTNUMB", "5"}, {"ANIMNUMB", "10"}, {"BNOTTYPE", "N"}});
    row("ADATA01E", {{"ANIMNUMB", "10"}, {"PRODNUMB", "5"}, {"PGDATE", calf}, {"PGTIME", "1"}});
    row("ADATA01E", {{"ANIMNUMB", "10"}, {"PRODNUMB", "7"}, {"PGDATE", calf}, {"PGTIME", "2"}});
    row("ADGRW01A", {{"ANIMNUMB", "10"}, {"MEASDATE", calf}, {"WEIGHT", "600"}});
    row("ADGRW02A", {{"ANIMNUMB", "10"}, {"MEASDATE", calf}, {"HEIGHT", "130"}});
    row("ADPRD02A", {{"ANIMNUMB", "10"}, {"CALFDATE", calf}, {"LACTNUMB", "2"}});
    row("ADPRD02A", {{"ANIMNUMB", "10"}, {"CALFDATE", other}, {"LACTNUMB", "1"}});
    row("ADPRD03A", {{"ANIMNUMB", "10"}, {"CALFDATE", calf}, {"MEASDATE", calf}, {"MILKING", "1"}});
    row("ADPRD03A", {{"ANIMNUMB", "10"}, {"CALFDATE", other}, {"MEASDATE", other}, {"MILKING", "1"}});
    row("ADPRD04A", {{"ANIMNUMB", "10"}, {"CALFDATE", calf}, {"MEASDATE", calf}, {"OLRESULTS", "O"}});
  }
  void setCalf(std::uint32_t animal) {
    auto& t = ctx->access<kvr::db::ADREP01A>();
    t.open();
    t.clearBuffer();
    t.rec.BNOTNUMB = 5;
    ASSERT_EQ(t.tryFetch(kvr::db::ADREP01A::BNOTNUMBK), kvr::Level::Benign);
    t.rec.PROGNUMB = animal;
    ASSERT_EQ(t.tryUpdate(), kvr::Level::Benign);
    t.close();
  }
  int rowsOfDam() {
    int n = 0;
    for (const char* t : {"ADATA01E", "ADGRW01A", "ADGRW02A", "ADPRD02A", "ADPRD03A", "ADPRD04A"})
      n += count(t, "ANIMNUMB", "10");
    return n + count("ADREP01C", "BNOTNUMB", "5") + count("ADREP01A", "BNOTNUMB", "5");
  }
};

struct RefusalCase {
  bool calf, official;
  int answer;
  const char* caption;
  const char* firstLine;
};

TEST_F(CalvingDelete, RefusedOrUnconfirmedDeletesNothing) {
  const RefusalCase cases[] = {
      {true, false, 0, "Referential Integrity Delete Error...",
       "A Master Animal record was created for this Calving..."},
      {false, true, 0, "Referential Integrity Delete Error...",
       "There is an Official Completed Lactation for this Calving..."},
      {true, true, 0, "Referential Integrity Delete Error...",
       "A Master Animal record was created for this Calving..."},
      {false, false, 2, "Confirm Delete...", "Are you sure you want to delete the highlighted record?"},
  };
  const int before = rowsOfDam();
  bool officialAdded = false;
  for (const RefusalCase& k : cases) {
    setCalf(k.calf ? 11 : 0);
    if (k.official && !officialAdded) {
      row("ADPRD01A", {{"ANIMNUMB", "10"}, {"CALFDATE", std::to_string(day(2024, 4, 1))}});
      officialAdded = true;
    }
    if (!k.official && officialAdded) {
      auto& o = ctx->file("ADPRD01A");
      o.open();
      o.set(-1);
      while (o.next() == kvr::Level::Benign) o.tryDeleteRecord();
      o.close();
      officialAdded = false;
    }
    recorder->clear();
    if (k.answer) recorder->queueAnswer(k.answer);
    EXPECT_EQ(ChkCalvingRefInt(*ctx, 5), 3) << k.firstLine;
    ASSERT_EQ(recorder->count(), 1u) << k.firstLine;
    EXPECT_EQ(recorder->last().title, k.caption);
    EXPECT_EQ(recorder->last().text.substr(0, recorder->last().text.find_first_of("\r\n")), k.firstLine);
    EXPECT_EQ(rowsOfDam(), before);
  }
}

TEST_F(CalvingDelete, ConfirmedRemovesTheCalvingAndExactlyItsRecords) {
  recorder->queueAnswer(1);
  EXPECT_EQ(ChkCalvingRefInt(*ctx, 5), 0);
  EXPECT_EQ(count("ADREP01A", "BNOTNUMB", "5"), 0);
  EXPECT_EQ(count("ADREP01C", "BNOTNUMB", "5"), 0);
  // The group entry of another group, the height (the calving names none)
  // and the other lactation's records stay.
  EXPECT_EQ(count("ADATA01E", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADATA01E", "PRODNUMB", "7"), 1);
  EXPECT_EQ(count("ADGRW01A", "ANIMNUMB", "10"), 0);
  EXPECT_EQ(count("ADGRW02A", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADPRD02A", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADPRD03A", "ANIMNUMB", "10"), 1);
  EXPECT_EQ(count("ADPRD04A", "ANIMNUMB", "10"), 0);
  EXPECT_EQ(ChkCalvingRefInt(*ctx, 5), 0);  // gone: nothing to refuse
}

}  // namespace
}  // namespace kvr::animals::calving::testing
