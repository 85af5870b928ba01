// Referential integrity on the real tables of the dictionary: what deleting
// or renumbering a record does to the records that refer to it, whichever
// handle (table or alias) the procedure uses.

#include <gtest/gtest.h>

#include <algorithm>

#include "installation.h"

namespace kvr::datatest {
namespace {

// A record to add: table and values.
struct Rec {
  const char* table;
  Values values;
};
// How many stored records of `table` hold `where` afterwards.
struct Count {
  const char* table;
  Values where;
  std::int64_t n;
};

Rec cow(int numb, int herd = 1, Values more = {}) {
  Values v = {
      {"ANIMNUMB", std::to_string(numb)}, {"HRDNUMB", std::to_string(herd)}, {"IDENNUMB", "ZA" + std::to_string(numb)}};
  v.insert(v.end(), more.begin(), more.end());
  return {"ADATA01A", v};
}
Rec code(int numb, const char* category = "TSTC") {
  return {"GDATA02A",
          {{"SCNUMBER", std::to_string(numb)},
           {"CATEGORY", category},
           {"BRDCODE", "000"},
           {"SYSCODE", std::to_string(numb % 1000)},
           {"SCDESCRIP", "Code " + std::to_string(numb)}}};
}

// Deleting `where` of `table` through its relation manager: refused naming
// `refusedBy`, or done (nullptr).
struct DeleteCase {
  const char* what;
  std::vector<Rec> records;
  const char* table;
  Values where;
  const char* refusedBy;
  std::vector<Count> after;
};

// Changing `where` of `table` to `changes` through its relation manager:
// refused naming `refusedBy`, or done (nullptr).
struct ChangeCase {
  const char* what;
  std::vector<Rec> records;
  const char* table;
  Values where;
  Values changes;
  const char* refusedBy;
  std::vector<Count> after;
};

class Relations : public Installation {
 protected:
  void addAll(const std::vector<Rec>& records) {
    for (const Rec& r : records) ASSERT_EQ(add(r.table, r.values), Level::Benign) << r.table << ": " << lastText();
  }
  void check(const std::vector<Count>& after) {
    for (const Count& c : after) {
      std::string where;
      for (auto& [f, v] : c.where) where += " " + f + "=" + v;
      EXPECT_EQ(rows(c.table, c.where), c.n) << c.table << where;
    }
  }
  void run(const DeleteCase& c) {
    SCOPED_TRACE(c.what);
    fresh();
    addAll(c.records);
    recorder->clear();
    const int answer = remove(c.table, c.where);
    if (c.refusedBy) {
      EXPECT_NE(answer, Level::Benign);
      EXPECT_EQ(table(c.table).errorCode(), errc::Refused);
      ASSERT_EQ(recorder->count(), 1u);
      EXPECT_EQ(recorder->last().title, "Referential Integrity Delete Error");
      EXPECT_EQ(lastNumber(), 36);
      EXPECT_EQ(lastText(), refusedDelete(c.refusedBy));
      EXPECT_EQ(rows(c.table, c.where), 1) << "the record is still there";
    } else {
      EXPECT_EQ(answer, Level::Benign) << lastText();
      EXPECT_EQ(recorder->count(), 0u) << lastText();
      EXPECT_EQ(rows(c.table, c.where), 0);
    }
    check(c.after);
  }
  void run(const ChangeCase& c) {
    SCOPED_TRACE(c.what);
    fresh();
    addAll(c.records);
    recorder->clear();
    const int answer = change(c.table, c.where, c.changes);
    if (c.refusedBy) {
      EXPECT_NE(answer, Level::Benign);
      ASSERT_EQ(recorder->count(), 1u);
      EXPECT_EQ(recorder->last().title, "Referential Integrity Update Error");
      EXPECT_EQ(lastNumber(), 37);
      EXPECT_EQ(lastText(), refusedChange(c.refusedBy));
      EXPECT_TRUE(matches(table(c.table), c.where)) << "the linking fields get their former values back";
      EXPECT_EQ(rows(c.table, c.where), 1) << "the record is not written";
      EXPECT_EQ(rows(c.table, c.changes), 0);
    } else {
      EXPECT_EQ(answer, Level::Benign) << lastText();
      EXPECT_EQ(recorder->count(), 0u) << lastText();
      // The record now holds the changes, and no longer the values it had.
      Values now = c.where;
      bool renumbered = false;
      for (auto& [f, v] : c.changes) {
        auto it = std::find_if(now.begin(), now.end(), [&](auto& p) { return p.first == f; });
        if (it == now.end()) {
          now.push_back({f, v});
        } else if (it->second != v) {
          it->second = v;
          renumbered = true;
        }
      }
      EXPECT_EQ(rows(c.table, now), 1);
      if (renumbered) {
        EXPECT_EQ(rows(c.table, c.where), 0);
      }
    }
    check(c.after);
  }
};

// ---- the animal master -------------------------------------------------------------

TEST_F(Relations, DeletingAnAnimal) {
  const Rec pedigree = {"ADATA01B", {{"ANIMNUMB", "1"}}};
  const Rec calving = {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}}};
  const DeleteCase cases[] = {
      {"only semen availability records: deleted with the animal",
       {cow(1),
        cow(2),
        {"ADCSS02A", {{"ANIMNUMB", "1"}, {"AGTNUMB", "1"}}},
        {"ADCSS02A", {{"ANIMNUMB", "1"}, {"AGTNUMB", "2"}}},
        {"ADCSS02A", {{"ANIMNUMB", "2"}, {"AGTNUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       nullptr,
       {{"ADCSS02A", {{"ANIMNUMB", "1"}}, 0}, {"ADCSS02A", {{"ANIMNUMB", "2"}}, 1}, {"ADATA01A", {}, 1}}},
      {"a pedigree record",
       {cow(1), pedigree},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADATA01B",
       {{"ADATA01B", {{"ANIMNUMB", "1"}}, 1}}},
      {"semen availability and a pedigree record: nothing is deleted",
       {cow(1), {"ADCSS02A", {{"ANIMNUMB", "1"}, {"AGTNUMB", "1"}}}, pedigree},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADATA01B",
       {{"ADCSS02A", {{"ANIMNUMB", "1"}}, 1}}},
      {"a pedigree record and a calving: the first relation in the list is named",
       {cow(1), pedigree, calving},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADATA01B",
       {}},
      {"an attention-list entry before the calving",
       {cow(1), calving, {"ADATT01A", {{"ANIMNUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADATT01A",
       {}},
      {"a calving as dam",
       {cow(1), calving},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADREP01A",
       {{"ADREP01A", {{"ANIMNUMB", "1"}}, 1}}},
      {"a flushing as donor dam",
       {cow(1), cow(2), {"ADREP04A", {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "1"}, {"SIRENUMB1", "2"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADREP04A",
       {}},
      {"the sire of another cow's calving, through the sire handle's relation",
       {cow(1), cow(2), {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "2"}, {"SIRENUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADREP01A",
       {}},
      {"the sire of a calving, deleted through the sire handle",
       {cow(1), cow(2), {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "2"}, {"SIRENUMB", "1"}}}},
       "ADMAST01",
       {{"ANIMNUMB", "1"}},
       "ADREP01A",
       {}},
      {"the surrogate dam of an embryo, through the second handle",
       {cow(1),
        cow(2),
        {"ADREP04A", {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "2"}, {"SIRENUMB1", "2"}}},
        {"ADREP04B", {{"FLUSHNUMB", "1"}, {"EMBNUMB", "1"}, {"SDAMNUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       "ADREP04B",
       {}},
      {"history transactions: no relation, they stay",
       {cow(1), {"ADHIS01A", {{"HISNUMB", "1"}, {"ANIMNUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       nullptr,
       {{"ADHIS01A", {{"ANIMNUMB", "1"}}, 1}}},
  };
  for (const DeleteCase& c : cases) run(c);
}

TEST_F(Relations, RenumberingAnAnimal) {
  const ChangeCase cases[] = {
      {"a pedigree record, a calving as dam and one as sire are rewritten",
       {cow(1),
        cow(2),
        {"ADATA01B", {{"ANIMNUMB", "1"}, {"SIRENUMB", "2"}}},
        {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}, {"SIRENUMB", "2"}}},
        {"ADREP01B", {{"MULTINUMB", "1"}, {"BNOTNUMB", "1"}}},
        {"ADREP01A", {{"BNOTNUMB", "2"}, {"ANIMNUMB", "2"}, {"SIRENUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       {{"ANIMNUMB", "5"}},
       nullptr,
       {{"ADATA01B", {{"ANIMNUMB", "5"}, {"SIRENUMB", "2"}}, 1},
        {"ADATA01B", {{"ANIMNUMB", "1"}}, 0},
        {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "5"}}, 1},
        {"ADREP01A", {{"BNOTNUMB", "2"}, {"ANIMNUMB", "2"}, {"SIRENUMB", "5"}}, 1},
        {"ADREP01B", {{"BNOTNUMB", "1"}}, 1}}},
      {"the sire handle rewrites the sire fields",
       {cow(1),
        cow(2),
        {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}, {"SIRENUMB", "2"}}},
        {"ADREP04A", {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "1"}, {"SIRENUMB1", "2"}}}},
       "ADMAST01",
       {{"ANIMNUMB", "2"}},
       {{"ANIMNUMB", "7"}},
       nullptr,
       {{"ADREP01A", {{"SIRENUMB", "7"}}, 1}, {"ADREP04A", {{"SIRENUMB1", "7"}}, 1}}},
      {"semen availability restricts the change; what was rewritten before is rolled back",
       {cow(1),
        cow(2),
        {"ADREP04A", {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "1"}, {"SIRENUMB1", "2"}}},
        {"ADCSS02A", {{"ANIMNUMB", "1"}, {"AGTNUMB", "1"}}},
        {"ADATA01B", {{"ANIMNUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       {{"ANIMNUMB", "5"}},
       "ADCSS02A",
       {{"ADREP04A", {{"BDAMNUMB", "1"}}, 1},
        {"ADCSS02A", {{"ANIMNUMB", "1"}}, 1},
        {"ADATA01B", {{"ANIMNUMB", "1"}}, 1}}},
      {"a change of other fields is not restricted",
       {cow(1), {"ADCSS02A", {{"ANIMNUMB", "1"}, {"AGTNUMB", "1"}}}},
       "ADATA01A",
       {{"ANIMNUMB", "1"}},
       {{"NAME", "Daisy"}},
       nullptr,
       {{"ADCSS02A", {{"ANIMNUMB", "1"}}, 1}}},
  };
  for (const ChangeCase& c : cases) run(c);
}

TEST_F(Relations, APedigreeRecordIsChangedAndDeletedWithoutTouchingItsParents) {
  // The pedigree handles by sire and dams are for reading: correcting a sire
  // or deleting a pedigree record leaves the parents' master records alone.
  addAll({cow(1), cow(2), cow(3), {"ADATA01B", {{"ANIMNUMB", "1"}, {"SIRENUMB", "2"}, {"GDAMNUMB", "3"}}}});
  recorder->clear();
  const int changed = change("ADATA01B", {{"ANIMNUMB", "1"}}, {{"SIRENUMB", "4"}});
  const bool sireKept = rows("ADATA01A", {{"ANIMNUMB", "2"}}) == 1 && rows("ADATA01A", {{"ANIMNUMB", "4"}}) == 0;
  const int deleted = remove("ADATA01B", {{"ANIMNUMB", "1"}});
  EXPECT_EQ(changed, Level::Benign);
  EXPECT_TRUE(sireKept);
  EXPECT_EQ(deleted, Level::Benign);
  EXPECT_EQ(recorder->count(), 0u);
  EXPECT_EQ(rows("ADATA01A"), 3);
  EXPECT_EQ(rows("ADATA01B"), 0);
}

// ---- calvings, flushings and history -------------------------------------------------

TEST_F(Relations, CalvingsFlushingsAndHistoryTransactions) {
  const Rec calving1 = {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}}};
  const Rec calving2 = {"ADREP01A", {{"BNOTNUMB", "2"}, {"ANIMNUMB", "1"}, {"CALFDATE", "80000"}}};
  const std::vector<Rec> births = {cow(1),
                                   calving1,
                                   calving2,
                                   {"ADREP01B", {{"MULTINUMB", "1"}, {"BNOTNUMB", "1"}, {"PROGIDEN", "T1"}}},
                                   {"ADREP01B", {{"MULTINUMB", "2"}, {"BNOTNUMB", "1"}, {"PROGIDEN", "T2"}}},
                                   {"ADREP01B", {{"MULTINUMB", "3"}, {"BNOTNUMB", "2"}}},
                                   {"ADREP01C", {{"BNOTNUMB", "1"}, {"BNOTTYPE", "D"}}},
                                   {"ADREP01C", {{"BNOTNUMB", "1"}, {"BNOTTYPE", "E"}}},
                                   {"ADREP01C", {{"BNOTNUMB", "1"}, {"BNOTTYPE", "N"}}},
                                   {"ADREP01C", {{"BNOTNUMB", "2"}, {"BNOTTYPE", "D"}}}};
  const Rec flushing = {"ADREP04A", {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "1"}, {"SIRENUMB1", "1"}}};
  const Rec embryo = {"ADREP04B", {{"FLUSHNUMB", "1"}, {"EMBNUMB", "1"}}};
  const Rec transaction = {"ADHIS01A", {{"HISNUMB", "1"}, {"ANIMNUMB", "1"}}};
  const Rec reason = {"ADHIS01B", {{"HISNUMB", "1"}, {"CULLREASON", "3"}}};
  const Rec buyer = {"ADHIS01C", {{"HISNUMB", "1"}, {"BUYNUMB", "1"}}};
  const Rec seller = {"ADHIS01D", {{"HISNUMB", "1"}, {"SELNUMB", "1"}}};

  const DeleteCase deletes[] = {
      {"a calving with two further progeny and three log entries",
       births,
       "ADREP01A",
       {{"BNOTNUMB", "1"}},
       nullptr,
       {{"ADREP01B", {{"BNOTNUMB", "1"}}, 0},
        {"ADREP01C", {{"BNOTNUMB", "1"}}, 0},
        {"ADREP01B", {{"BNOTNUMB", "2"}}, 1},
        {"ADREP01C", {{"BNOTNUMB", "2"}}, 1}}},
      {"a flushing with an embryo",
       {cow(1), flushing, embryo},
       "ADREP04A",
       {{"FLUSHNUMB", "1"}},
       "ADREP04B",
       {{"ADREP04B", {}, 1}}},
      {"a flushing whose embryo was deleted first", {cow(1), flushing}, "ADREP04A", {{"FLUSHNUMB", "1"}}, nullptr, {}},
      {"an embryo that a calving came from",
       {cow(1), flushing, embryo, {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}, {"EMBNUMB", "1"}}}},
       "ADREP04B",
       {{"EMBNUMB", "1"}},
       "ADREP01A",
       {}},
      {"an embryo that a mating transferred",
       {cow(1), flushing, embryo, {"ADREP02A", {{"OESNUMB", "1"}, {"ANIMNUMB", "1"}, {"EMBNUMB", "1"}}}},
       "ADREP04B",
       {{"EMBNUMB", "1"}},
       "ADREP02A",
       {}},
      {"a history transaction with culling reasons only",
       {transaction, reason, reason},
       "ADHIS01A",
       {{"HISNUMB", "1"}},
       nullptr,
       {{"ADHIS01B", {}, 0}}},
      {"a history transaction with a buyer",
       {transaction, reason, buyer},
       "ADHIS01A",
       {{"HISNUMB", "1"}},
       "ADHIS01C",
       {{"ADHIS01B", {}, 1}, {"ADHIS01C", {}, 1}}},
      {"a history transaction with a seller",
       {transaction, seller},
       "ADHIS01A",
       {{"HISNUMB", "1"}},
       "ADHIS01D",
       {{"ADHIS01D", {}, 1}}},
  };
  for (const DeleteCase& c : deletes) run(c);

  const ChangeCase changes[] = {
      {"a calving's number is carried into its progeny and log",
       births,
       "ADREP01A",
       {{"BNOTNUMB", "1"}},
       {{"BNOTNUMB", "9"}},
       nullptr,
       {{"ADREP01B", {{"BNOTNUMB", "9"}}, 2},
        {"ADREP01C", {{"BNOTNUMB", "9"}}, 3},
        {"ADREP01B", {{"BNOTNUMB", "1"}}, 0},
        {"ADREP01B", {{"BNOTNUMB", "2"}}, 1}}},
      {"a flushing's number is carried into its embryos",
       {cow(1), flushing, embryo},
       "ADREP04A",
       {{"FLUSHNUMB", "1"}},
       {{"FLUSHNUMB", "3"}},
       nullptr,
       {{"ADREP04B", {{"FLUSHNUMB", "3"}}, 1}}},
      {"an embryo's number is carried into the calving that came from it",
       {cow(1), flushing, embryo, {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}, {"EMBNUMB", "1"}}}},
       "ADREP04B",
       {{"EMBNUMB", "1"}},
       {{"EMBNUMB", "4"}},
       nullptr,
       {{"ADREP01A", {{"EMBNUMB", "4"}}, 1}}},
      {"a history transaction's number is carried into reasons, buyers and sellers",
       {transaction, reason, buyer, seller},
       "ADHIS01A",
       {{"HISNUMB", "1"}},
       {{"HISNUMB", "6"}},
       nullptr,
       {{"ADHIS01B", {{"HISNUMB", "6"}}, 1}, {"ADHIS01C", {{"HISNUMB", "6"}}, 1}, {"ADHIS01D", {{"HISNUMB", "6"}}, 1}}},
  };
  for (const ChangeCase& c : changes) run(c);
}

// ---- herds -----------------------------------------------------------------------------

TEST_F(Relations, DeletingAHerdIsAllOrNothing) {
  const std::vector<Rec> herds = {{"HDATA01A", {{"HRDNUMB", "1"}, {"HERDNAME", "Home"}}},
                                  {"HDATA01A", {{"HRDNUMB", "2"}, {"HERDNAME", "Other"}}},
                                  {"HDATA01E", {{"HRDNUMB", "1"}, {"YEAR", "2024"}, {"SEQNUMB", "5"}}},
                                  {"HDATA01E", {{"HRDNUMB", "1"}, {"YEAR", "2025"}, {"SEQNUMB", "7"}}},
                                  {"HDATA01E", {{"HRDNUMB", "2"}, {"YEAR", "2025"}, {"SEQNUMB", "1"}}},
                                  {"GUSER20A", {{"MEMNUMB", "M1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}}},
                                  {"GUSER20A", {{"MEMNUMB", "M1"}, {"HRDNUMB", "2"}, {"BRDCODE", "000"}}}};
  auto with = [&](std::vector<Rec> more) {
    std::vector<Rec> all = herds;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const std::vector<Count> untouched = {{"HDATA01E", {{"HRDNUMB", "1"}}, 2}, {"GUSER20A", {{"HRDNUMB", "1"}}, 1}};
  const DeleteCase cases[] = {
      {"a herd with an animal: refused, its counters and nominations stay",
       with({cow(1)}),
       "HDATA01A",
       {{"HRDNUMB", "1"}},
       "ADATA01A",
       untouched},
      {"a herd with a herd/breed record",
       with({{"HDATA01B", {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}}}}),
       "HDATA01A",
       {{"HRDNUMB", "1"}},
       "HDATA01B",
       untouched},
      {"a herd without animals: its counters and nominations go with it",
       with({cow(1, 2)}),
       "HDATA01A",
       {{"HRDNUMB", "1"}},
       nullptr,
       {{"HDATA01E", {{"HRDNUMB", "1"}}, 0},
        {"GUSER20A", {{"HRDNUMB", "1"}}, 0},
        {"HDATA01E", {{"HRDNUMB", "2"}}, 1},
        {"GUSER20A", {{"HRDNUMB", "2"}}, 1},
        {"ADATA01A", {{"HRDNUMB", "2"}}, 1}}},
  };
  for (const DeleteCase& c : cases) run(c);

  run(ChangeCase{"renumbering a herd carries the number everywhere",
                 with({cow(1), {"HDATA01B", {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}}}}),
                 "HDATA01A",
                 {{"HRDNUMB", "1"}},
                 {{"HRDNUMB", "3"}},
                 nullptr,
                 {{"HDATA01E", {{"HRDNUMB", "3"}}, 2},
                  {"GUSER20A", {{"HRDNUMB", "3"}}, 1},
                  {"ADATA01A", {{"HRDNUMB", "3"}}, 1},
                  {"HDATA01B", {{"HRDNUMB", "3"}}, 1},
                  {"HDATA01E", {{"HRDNUMB", "2"}}, 1}}});
}

// ---- system codes and breeds ------------------------------------------------------------

TEST_F(Relations, SystemCodesAndBreeds) {
  const Rec sample = {"ADMED01G", {{"ANIMNUMB", "1"}, {"RFQMAT", "7"}}};
  const DeleteCase deletes[] = {
      {"a gender in use, through its code handle",
       {code(7, "GENC"), cow(1, 1, {{"GENDER", "7"}})},
       "GDSCDE01",
       {{"SCNUMBER", "7"}},
       "ADATA01A",
       {{"ADATA01A", {{"GENDER", "7"}}, 1}}},
      {"a gender in use, through the code table itself",
       {code(7, "GENC"), cow(1, 1, {{"GENDER", "7"}})},
       "GDATA02A",
       {{"SCNUMBER", "7"}},
       "ADATA01A",
       {}},
      {"a gender in use, through another code handle",
       {code(7, "GENC"), cow(1, 1, {{"GENDER", "7"}})},
       "GDSCDE02",
       {{"SCNUMBER", "7"}},
       "ADATA01A",
       {}},
      {"a code that no record holds",
       {code(7), code(8), cow(1, 1, {{"GENDER", "8"}})},
       "GDSCDE07",
       {{"SCNUMBER", "7"}},
       nullptr,
       {{"GDATA02A", {}, 1}}},
      {"a code held by laboratory results: they are not deleted with it",
       {code(7, "MATC"), cow(1), sample},
       "GDSCDE03",
       {{"SCNUMBER", "7"}},
       "ADMED01G",
       {{"ADMED01G", {{"RFQMAT", "7"}}, 1}}},
      {"a code held only as a treatment group: deleted, the activity keeps its number",
       {code(7, "TRGC"), {"GUSER02A", {{"AHNUMBER", "1"}, {"TREATGROUP", "7"}}}},
       "GDSCDE02",
       {{"SCNUMBER", "7"}},
       nullptr,
       {{"GUSER02A", {{"TREATGROUP", "7"}}, 1}}},
      {"a breed that animals name: modes none",
       {{"GDATA01A", {{"BRDCODE", "HOL"}, {"ICARBRDCODE", "HOL"}}}, cow(1, 1, {{"BRDCODE", "HOL"}})},
       "GDATA01A",
       {{"BRDCODE", "HOL"}},
       nullptr,
       {{"ADATA01A", {{"BRDCODE", "HOL"}}, 1}}},
      {"a breed whose ICAR code an embryo names",
       {{"GDATA01A", {{"BRDCODE", "FRI"}, {"ICARBRDCODE", "HOL"}}},
        cow(1),
        {"ADREP04A", {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "1"}, {"SIRENUMB1", "1"}}},
        {"ADREP04B", {{"FLUSHNUMB", "1"}, {"EMBNUMB", "1"}, {"EMBBRDCODE", "HOL"}}}},
       "GDATA01A",
       {{"BRDCODE", "FRI"}},
       "ADREP04B",
       {}},
      {"a breed of a nominated herd",
       {{"HDATA01A", {{"HRDNUMB", "1"}}}, {"GUSER20A", {{"MEMNUMB", "M1"}, {"HRDNUMB", "1"}, {"BRDCODE", "JER"}}}},
       "GDATA01A",
       {{"BRDCODE", "JER"}},
       "GUSER20A",
       {}},
  };
  for (const DeleteCase& c : deletes) run(c);

  const ChangeCase changes[] = {
      {"a code's number through its handle reaches the laboratory results",
       {code(7, "MATC"), cow(1), sample},
       "GDSCDE03",
       {{"SCNUMBER", "7"}},
       {{"SCNUMBER", "70"}},
       nullptr,
       {{"ADMED01G", {{"RFQMAT", "70"}}, 1}}},
      {"a code's number reaches the user-code links as a long number",
       {code(7, "EYEC"), {"GDATA08C", {{"DDUTNUMB", "1"}, {"KVRSCNUMB", "7"}}}},
       "GDSCDE11",
       {{"SCNUMBER", "7"}},
       {{"SCNUMBER", "65000"}},
       nullptr,
       {{"GDATA08C", {{"KVRSCNUMB", "65000"}}, 1}}},
      {"a treatment group's number is not carried (modes none)",
       {code(7, "TRGC"), {"GUSER02A", {{"AHNUMBER", "1"}, {"TREATGROUP", "7"}}}},
       "GDSCDE02",
       {{"SCNUMBER", "7"}},
       {{"SCNUMBER", "70"}},
       nullptr,
       {{"GUSER02A", {{"TREATGROUP", "7"}}, 1}}},
  };
  for (const ChangeCase& c : changes) run(c);
}

TEST_F(Relations, AnUnknownBreedAndADuplicateCodeAreRefused) {
  // A code of a breed that is not in the breed table.
  ASSERT_EQ(add("GDATA01A", {{"BRDCODE", "000"}}), Level::Benign);
  FileManager& codes = table("GDSCDE05");
  fill(codes, {{"SCNUMBER", "1"}, {"CATEGORY", "COLC"}, {"SYSCODE", "001"}}, false);
  put(codes, "BRDCODE", "XYZ");
  recorder->clear();
  EXPECT_NE(codes.insert(), Level::Benign);
  EXPECT_EQ(lastNumber(), 18);
  EXPECT_EQ(lastText(), "The value of Breed code must be found in the GDATA01A file.");
  // The same code under another handle is one table: its unique key refuses it.
  put(codes, "BRDCODE", "000");
  ASSERT_EQ(codes.insert(), Level::Benign) << lastText();
  FileManager& other = table("GDSCDE09");
  fill(other, {{"SCNUMBER", "2"}, {"CATEGORY", "COLC"}, {"BRDCODE", "000"}, {"SYSCODE", "001"}});
  recorder->clear();
  EXPECT_NE(other.insert(), Level::Benign);
  EXPECT_EQ(lastNumber(), 15);
  EXPECT_EQ(rows("GDATA02A"), 1);
  // The message names the key as the handle registered it, under its prefix.
  EXPECT_EQ(lastText(), "Adding this record creates a duplicate entry for the key: GDSCDI:CategoryBreedSysCodeK");
}

// ---- accounting ---------------------------------------------------------------------------

TEST_F(Relations, AnAccountingPhaseTouchesOnlyItsOwnMonths) {
  std::vector<Rec> records = {code(11, "ACPC"), code(12, "ACPC"), code(13, "ACPC"), cow(1), cow(2)};
  // Animal, lactation, phase: one accounting record and one month of costs
  // and of income each.
  const char* const phases[][3] = {{"1", "1", "11"}, {"1", "1", "12"}, {"1", "2", "11"}, {"2", "1", "11"}};
  for (auto& p : phases) {
    Values v = {{"ANIMNUMB", p[0]}, {"LACTNUMB", p[1]}, {"ACCPHASE", p[2]}};
    records.push_back({"ADACC01A", v});
    Values month = v;
    month.push_back({"YEARMNTH", "80000"});
    records.push_back({"ADACC01B", month});
    records.push_back({"ADACC01C", month});
  }
  auto months = [](const char* animal, const char* lact, const char* phase, std::int64_t n) {
    Values v = {{"ANIMNUMB", animal}, {"LACTNUMB", lact}, {"ACCPHASE", phase}};
    return std::vector<Count>{{"ADACC01B", v, n}, {"ADACC01C", v, n}};
  };
  auto join = [](std::initializer_list<std::vector<Count>> parts) {
    std::vector<Count> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };

  run(DeleteCase{"deleting one phase",
                 records,
                 "ADACC01A",
                 {{"ANIMNUMB", "1"}, {"LACTNUMB", "1"}, {"ACCPHASE", "11"}},
                 nullptr,
                 join({months("1", "1", "11", 0), months("1", "1", "12", 1), months("1", "2", "11", 1),
                       months("2", "1", "11", 1)})});
  run(ChangeCase{"changing one phase",
                 records,
                 "ADACC01A",
                 {{"ANIMNUMB", "1"}, {"LACTNUMB", "1"}, {"ACCPHASE", "12"}},
                 {{"ACCPHASE", "13"}},
                 nullptr,
                 join({months("1", "1", "13", 1), months("1", "1", "12", 0), months("1", "1", "11", 1),
                       months("1", "2", "11", 1), months("2", "1", "11", 1)})});
  run(ChangeCase{"renumbering the animal carries into its phases and their months",
                 records,
                 "ADATA01A",
                 {{"ANIMNUMB", "1"}},
                 {{"ANIMNUMB", "5"}},
                 nullptr,
                 join({{{"ADACC01A", {{"ANIMNUMB", "5"}}, 3}},
                       months("5", "1", "11", 1),
                       months("5", "1", "12", 1),
                       months("5", "2", "11", 1),
                       months("2", "1", "11", 1)})});
  run(DeleteCase{"a phase code in use", records, "GDSCDE01", {{"SCNUMBER", "12"}}, "ADACC01A", {}});
}

// ---- the handles that own relations -------------------------------------------------------

enum class Mode { Restrict, Cascade, None };

struct OwnerCase {
  const char* owner;  // the handle through which the record is deleted and renumbered
  const char* field;  // the owner's linking field
  const char* child;
  const char* childField;
  Mode remove;
  Values childValues = {};  // besides the linking field
};

Values ownerValues(const OwnerCase& c, int numb, int seq) {
  const std::string owner = c.owner;
  if (owner.rfind("GDSCDE", 0) == 0)
    return {
        {"SCNUMBER", std::to_string(numb)}, {"CATEGORY", "TSTC"}, {"BRDCODE", "000"}, {"SYSCODE", std::to_string(seq)}};
  if (owner.rfind("GUSCDE", 0) == 0)
    return {{"UCNUMBER", std::to_string(numb)}, {"CATEGORY", "TST"}, {"USERCODE", std::to_string(seq)}};
  return {{c.field, std::to_string(numb)}};
}

// The numbers of a record's unique keys that `values` leaves open, set to
// `numb`, so that the records of one case differ from those of the others.
Values keyed(const char* label, Values values, int numb) {
  const TableDef& b = kvr::db::dictionary().find(label)->baseTable();
  for (int k = 0; k < b.keyCount; ++k) {
    if (!b.keys[k].unique()) continue;
    for (int p = 0; p < b.keys[k].partCount; ++p) {
      const FieldDef& f = b.fields[b.keys[k].parts[p].field];
      bool given = std::any_of(values.begin(), values.end(), [&](auto& v) { return v.first == f.name; });
      if (!given && f.type != FieldType::String && f.type != FieldType::CString)
        values.push_back({f.name, std::to_string(numb)});
    }
  }
  return values;
}

TEST_F(Relations, ARecordInUseCannotBeDeletedThroughTheHandleThatOwnsTheRelation) {
  const OwnerCase cases[] = {
      // System codes.
      {"GDSCDE01", "SCNUMBER", "ADATA01A", "GENDER", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "ADREP01A", "GENDER", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "ADREP01C", "BNOTSTS", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "ADHIS01A", "CANCODE", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "ADHIS01B", "CULLREASON", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "ADCSS02A", "SEMAVAIL", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "HDATA01A", "MGRLANGUAGE", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "GUSER06B", "RESPCODE", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "HDATA01F", "GENDER", Mode::Restrict},
      {"GDSCDE01", "SCNUMBER", "GUSER02A", "AHACODE", Mode::Restrict},
      {"GDSCDE02", "SCNUMBER", "ADATA01A", "REGSTATUS", Mode::Restrict},
      {"GDSCDE02", "SCNUMBER", "HDATA01A", "BRDLANGUAGE", Mode::Restrict},
      {"GDSCDE02", "SCNUMBER", "ADREP04B", "EMBQGRADE", Mode::Restrict},
      {"GDSCDE02", "SCNUMBER", "GUSER02A", "TREATGROUP", Mode::None, {{"AHACODE", "0"}}},
      {"GDSCDE03", "SCNUMBER", "ADATA01A", "IDNMETHOD", Mode::Restrict},
      {"GDSCDE03", "SCNUMBER", "ADMED01G", "RFQMAT", Mode::Restrict},
      {"GDSCDE03", "SCNUMBER", "ADREP02A", "RECOCODE", Mode::Restrict},
      {"GDSCDE04", "SCNUMBER", "ADATA01A", "HBSECTION", Mode::Restrict},
      {"GDSCDE04", "SCNUMBER", "ADMED01G", "RFQMOC", Mode::Restrict},
      {"GDSCDE05", "SCNUMBER", "ADATA01A", "COLOUR", Mode::Restrict},
      {"GDSCDE06", "SCNUMBER", "ADATA01A", "COUNTRY", Mode::Restrict},
      {"GDSCDE07", "SCNUMBER", "ADATA01A", "INHRDSTATUS", Mode::Restrict},
      {"GDSCDE08", "SCNUMBER", "ADATA01A", "EASEMILK", Mode::Restrict},
      {"GDSCDE09", "SCNUMBER", "ADATA01A", "TEMPERAMENT", Mode::Restrict},
      {"GDSCDE10", "SCNUMBER", "ADATA01A", "HORNPOLL", Mode::Restrict},
      {"GDSCDE11", "SCNUMBER", "ADATA01A", "EYEPIGMENT", Mode::Restrict},
      {"GDSCDE11", "SCNUMBER", "GDATA08C", "KVRSCNUMB", Mode::Restrict},
      {"GDSCDE12", "SCNUMBER", "HDATA01B", "EYEPIGMENT", Mode::Restrict, {{"BRDCODE", "000"}}},
      {"GDSCDE13", "SCNUMBER", "ADMED01G", "LFQCOP", Mode::Restrict},
      {"GDSCDE14", "SCNUMBER", "ADMED01G", "LFQCEP", Mode::Restrict},
      {"GDSCDE15", "SCNUMBER", "ADMED01G", "LHQMAT", Mode::Restrict},
      {"GDSCDE16", "SCNUMBER", "ADMED01G", "LHQMOC", Mode::Restrict},
      {"GDSCDE17", "SCNUMBER", "ADMED01G", "LHQCOP", Mode::Restrict},
      {"GDSCDE18", "SCNUMBER", "ADMED01G", "LHQCEP", Mode::Restrict},
      // User codes.
      {"GUSCDE01", "UCNUMBER", "ADATA01A", "BLACKMARK1", Mode::Restrict},
      {"GUSCDE01", "UCNUMBER", "ADHIS01B", "MORTREASON", Mode::Restrict},
      {"GUSCDE01", "UCNUMBER", "HDATA06A", "PGWISA", Mode::Restrict},
      {"GUSCDE02", "UCNUMBER", "ADATA01A", "BLACKMARK2", Mode::Restrict},
      {"GUSCDE02", "UCNUMBER", "ADMED01F", "ROVARYSTS", Mode::Restrict},
      {"GUSCDE03", "UCNUMBER", "ADATA01A", "BLACKMARK3", Mode::Restrict},
      {"GUSCDE04", "UCNUMBER", "ADMED01D", "LOFOLSTS", Mode::Restrict},
      {"GUSCDE05", "UCNUMBER", "ADMED01F", "ROFOLSTS", Mode::Restrict},
      {"GUSCDE06", "UCNUMBER", "ADMED01D", "LOCLSTS", Mode::Restrict},
      {"GUSCDE07", "UCNUMBER", "ADATA01A", "WISA", Mode::Restrict},
      // Groups, operators, rations, senders and suppliers.
      {"HDATA06A", "GROUPNUMB", "ADATA01A", "PRODNUMB", Mode::Restrict},
      {"HDATA06A", "GROUPNUMB", "ADATA01E", "PRODNUMB", Mode::Restrict},
      {"HDATA06A", "GROUPNUMB", "ADPRD03A", "PRODNUMB", Mode::Restrict},
      {"HDATA06A", "GROUPNUMB", "HDATA06D", "GROUPNUMB", Mode::Cascade},
      {"HDATA07A", "GROUPNUMB", "ADATA01A", "FEEDNUMB", Mode::Restrict},
      {"HDATA07A", "GROUPNUMB", "HDATA07D", "GROUPNUMB", Mode::Cascade},
      {"GUHOPR01", "HOPRNUMB", "ADREP04B", "THOPRNUMB", Mode::Restrict},
      {"GUHOPR01", "HOPRNUMB", "HDATA04A", "HOPRNUMBMLK", Mode::Restrict},
      {"GUHOPR02", "HOPRNUMB", "ADREP04A", "FHOPRNUMB", Mode::Restrict},
      {"GUHOPR03", "HOPRNUMB", "ADREP02A", "PDHOPRNUMB", Mode::Restrict},
      {"GUSER17AA", "FRATNUMB", "HDATA06A", "FRATNUMB1", Mode::Restrict},
      {"GUSER17AB", "FRATNUMB", "HDATA07A", "FRATNUMB2", Mode::Restrict},
      {"GUSER17AC", "FRATNUMB", "HDATA06E", "FRATNUMB3", Mode::Restrict},
      {"GUSER17AZ", "FRATNUMB", "HDATA10B", "FRATNUMB3", Mode::Restrict},
      {"GDSEND01", "SENDNUMB", "SDATA02A", "VLDSENDNUMB", Mode::Restrict},
      {"GDSEND03", "SENDNUMB", "HDATA01B", "SOCSENDNUMB", Mode::Restrict, {{"BRDCODE", "000"}}},
      {"GUSER15AZ", "SUPNUMB", "GUSER16A", "SECSUPP", Mode::Restrict},
      {"ADMAST04", "ANIMNUMB", "ADREP03A", "SIRENUMB4", Mode::Restrict},
  };
  // One installation for all cases; each case has numbers of its own and
  // leaves nothing behind that holds them.
  int seq = 0;
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + " -> " + c.child + ":" + c.childField);
    const int numb = 20 + 2 * ++seq;
    const std::string v = std::to_string(numb), renumbered = std::to_string(numb + 1);
    Values child = c.childValues;
    child.push_back({c.childField, v});
    ASSERT_EQ(add(c.owner, keyed(c.owner, ownerValues(c, numb, seq), numb), true), Level::Benign) << lastText();
    ASSERT_EQ(add(c.child, keyed(c.child, child, numb), true), Level::Benign) << lastText();
    const std::int64_t owners = rows(c.owner);
    recorder->clear();
    const int answer = remove(c.owner, {{c.field, v}});
    switch (c.remove) {
      case Mode::Restrict: {
        EXPECT_NE(answer, Level::Benign);
        EXPECT_EQ(lastNumber(), 36);
        EXPECT_EQ(lastText(), refusedDelete(c.child));
        EXPECT_EQ(rows(c.owner), owners);
        EXPECT_EQ(rows(c.child, {{c.childField, v}}), 1);
        // Renumbering through the same handle carries the number over; then,
        // with the child gone, the record can be deleted.
        ASSERT_EQ(change(c.owner, {{c.field, v}}, {{c.field, renumbered}}), Level::Benign) << lastText();
        EXPECT_EQ(rows(c.child, {{c.childField, renumbered}}), 1);
        EXPECT_EQ(rows(c.child, {{c.childField, v}}), 0);
        ASSERT_EQ(remove(c.child, {{c.childField, renumbered}}), Level::Benign) << lastText();
        ASSERT_EQ(remove(c.owner, {{c.field, renumbered}}), Level::Benign) << lastText();
        EXPECT_EQ(rows(c.owner), owners - 1);
        break;
      }
      case Mode::Cascade:
        EXPECT_EQ(answer, Level::Benign) << lastText();
        EXPECT_EQ(rows(c.child, {{c.childField, v}}), 0);
        break;
      case Mode::None:
        EXPECT_EQ(answer, Level::Benign) << lastText();
        EXPECT_EQ(rows(c.child, {{c.childField, v}}), 1);
        ASSERT_EQ(remove(c.child, {{c.childField, v}}), Level::Benign) << lastText();
        break;
    }
  }
}

TEST_F(Relations, WorkTableRowsAreDeletedWithoutTouchingTheirAnimals) {
  addAll({cow(1), {"ADCSS01A", {{"ANIMNUMB", "1"}}}, {"WRKTAB04", {{"ANIMNUMB", "1"}}}});
  EXPECT_EQ(remove("WRKTAB04", {{"ANIMNUMB", "1"}}), Level::Benign) << lastText();
  EXPECT_EQ(table("WRKTAB04").records(), 0) << "(the work table is this procedure's own)";
  EXPECT_EQ(rows("ADATA01A", {{"ANIMNUMB", "1"}}), 1);
  EXPECT_EQ(rows("ADCSS01A", {{"ANIMNUMB", "1"}}), 1);
}

TEST_F(Relations, OpeningATableOpensTheTablesRelatedToIt) {
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"WRKTAB04", {"ADCSS01A", "ADCSS01B", "ADATA01A"}},
      {"HDATA06A", {"GUSER17AA", "GUSER17AB", "GUSER17AC", "GUSCDE01", "ADATA01E", "HDATA06D"}},
      {"ADATA01A", {"ADPEDIG1", "ADPEDIG2", "ADPEDIG3", "ADATA01B", "ADCSS02A", "GDSCDE11"}},
  };
  for (auto& [label, others] : cases) {
    SCOPED_TRACE(label);
    fresh();
    related(label);
    for (const char* other : others) EXPECT_TRUE(ctx->file(other).isOpen()) << other;
    ctx->relate(ctx->file(label).def()).close();
    for (const char* other : others) EXPECT_FALSE(ctx->file(other).isOpen()) << other << " closes with it";
  }
}

// ---- a procedure that did not open the related tables ---------------------------------------

TEST_F(Relations, TheRelationsActEvenWhenTheRelatedTablesWereNotOpened) {
  // The code maintenance opens only the code table and deletes or renumbers a
  // code that an animal, added by another procedure, holds.
  enum class Act { DeleteThroughRelationManager, DeleteThroughFileManager, Renumber };
  const std::pair<const char*, Act> ways[] = {
      {"deleting through the relation manager", Act::DeleteThroughRelationManager},
      {"deleting through the file manager", Act::DeleteThroughFileManager},
      {"renumbering through the relation manager", Act::Renumber}};
  for (auto& [what, act] : ways) {
    SCOPED_TRACE(what);
    fresh();
    addAll({code(7, "GENC"), cow(1, 1, {{"GENDER", "7"}})});
    auto maintenance = kvr::db::newContext("Codes");
    FileManager& codes = maintenance->file("GDSCDE01");
    ASSERT_EQ(codes.open(), Level::Benign);
    codes.primeRecord();
    put(codes, "SCNUMBER", "7");
    ASSERT_EQ(codes.fetch(0), Level::Benign);
    recorder->clear();
    if (act == Act::Renumber) {
      put(codes, "SCNUMBER", "70");
      EXPECT_EQ(maintenance->relate(codes.def()).update(), Level::Benign) << lastText();
      EXPECT_EQ(rows("ADATA01A", {{"GENDER", "70"}}), 1);
      continue;
    }
    const int answer = act == Act::DeleteThroughRelationManager ? maintenance->relate(codes.def()).deleteRecord()
                                                                : codes.deleteRecord();
    EXPECT_NE(answer, Level::Benign);
    EXPECT_EQ(lastText(), refusedDelete("ADATA01A"));
    EXPECT_EQ(rows("GDATA02A", {{"SCNUMBER", "7"}}), 1);
  }
}

}  // namespace
}  // namespace kvr::datatest
