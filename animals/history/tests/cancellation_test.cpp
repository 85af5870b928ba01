// The rules and writes of the historical transactions: codes, dates and
// termination reasons, reasons and barren take-over, numbering by two
// programs at once, and the completion that writes all or nothing.
#include <gtest/gtest.h>

#include <set>

#include "historyfixture.h"

using namespace kvr::animals::history;
using namespace kvr::animals::history::testing;

namespace {

using Codes = HistoryTest;

TEST_F(Codes, CancellationCodeRefusals) {
  struct Case {
    const char* code;
    bool insert;
    const char* gender;
    bool participant;
    const char* status;
    const char* refusal;
  };
  const Case cases[] = {
      {"999", true, "001", false, "000", "The 'Not Applicable' Cancellation Code is not Allowed"},
      {"999", false, "001", false, "000", "The 'Not Applicable' Cancellation Code is not Allowed"},
      {"015", true, "001", true, "000",
       "Cancellation Code \"015\" cannot be used for an Animal that is a Milk Recording Participant"},
      {"015", true, "002", true, "000", ""},
      {"015", true, "001", false, "000", ""},
      {"012", true, "001", false, "011", "The Animal is Already Cancelled !\rIt cannot be cancelled again..."},
      {"012", false, "001", false, "011", ""},
      {"000", true, "001", false, "011", ""},
      {"030", true, "001", false, "000", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cancelCodeRefusal(c.code, c.insert, c.gender, c.participant, c.status), c.refusal)
        << c.code << " " << c.status;
  EXPECT_TRUE(asksReinstatement("000", "012"));
  EXPECT_TRUE(asksReinstatement("002", "015"));
  EXPECT_FALSE(asksReinstatement("000", "000"));
  EXPECT_FALSE(asksReinstatement("020", "012"));
  EXPECT_EQ(normalCode("11"), "011");
  EXPECT_EQ(normalCode(""), "000");
  EXPECT_EQ(normalCode("UNK"), "UNK");
}

TEST_F(Codes, DateRulesInTheirOrder) {
  const auto cow = animalRecord(1);
  struct Case {
    const char* code;
    kvr::Date date;
    bool insert;
    std::string refusal;
  };
  const Case cases[] = {
      {"012", 0, true, ""},
      {"012", day(2024, 5, 21), true, "The Historical Transaction Cannot be a date in the Future"},
      {"012", day(2019, 2, 28), true, "The Historical Transaction Cannot be before the Animal's Birth Date"},
      {"012", day(2024, 1, 5), true, "The Dry-off Date cannot be before the Last Calf Date"},
      {"012", day(2024, 1, 20), true,
       "The Dry-off Date cannot be a date before\rthe Last Test-Day Measuring Date: 09/02/2024"},
      {"012", day(2024, 1, 20), false, ""},
      {"000", day(2024, 1, 20), true, ""},
      {"012", day(2024, 5, 10), true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkTransactionDate(*ctx, cow, c.code, c.date, c.insert).refusal, c.refusal) << c.code << " " << c.date;

  // The last daily milking, after the last test day.
  put<db::ADPRD03A>([&](db::ADPRD03A::Record& r) {
    r.ANIMNUMB = 1;
    r.CALFDATE = calved;
    r.MEASDATE = day(2024, 5, 1);
    r.MILKING = 1;
  });
  EXPECT_EQ(checkTransactionDate(*ctx, cow, "012", day(2024, 4, 30), true).refusal,
            "The Dry-off Date cannot be a date before\rthe Last Measure Date: 01/05/2024");
  const DateCheck ok = checkTransactionDate(*ctx, cow, "012", day(2024, 5, 10), true);
  EXPECT_TRUE(ok.endsLactation);
  EXPECT_EQ(ok.lactationDays, day(2024, 5, 10) - calved);

  // An earlier transaction of the animal, and a lactation record missing.
  transaction(7, 1, kBought, day(2024, 5, 5));
  EXPECT_EQ(checkTransactionDate(*ctx, cow, "012", day(2024, 5, 4), true).refusal,
            "The Historical Transaction Cannot be before previously recorded History records");
  auto other = cow;
  other.LASTCALFDATE = day(2023, 1, 1);
  EXPECT_NE(checkTransactionDate(*ctx, other, "012", day(2024, 5, 10), true)
                .refusal.find("There is not a Un-Official Lactation record for the Current Lactation."),
            std::string::npos);
}

TEST_F(Codes, DefaultAndAllowedTerminationReasons) {
  struct Case {
    const char* code;
    std::uint16_t days;
    std::uint16_t number;
    const char* ltr;
  };
  const Case cases[] = {{"011", 100, kLtrDied, "004"},        {"012", 100, kLtrSold, "003"},
                        {"013", 100, kLtrCulled, "060"},      {"014", 100, kLtrStolen, "045"},
                        {"030", 239, kShortLactation, "002"}, {"030", 240, kMidLactation, "011"},
                        {"030", 270, kMidLactation, "011"},   {"030", 271, kHerdDefault, "012"}};
  for (const Case& c : cases) {
    const Termination t = defaultTermination(*ctx, c.code, c.days, kHerdDefault);
    EXPECT_EQ(t.number, c.number) << c.code << " " << c.days;
    EXPECT_EQ(t.code, c.ltr) << c.code << " " << c.days;
  }
  // A herd/breed default that is no termination reason proposes none.
  EXPECT_EQ(defaultTermination(*ctx, "030", 300, kCull15).number, 0);

  EXPECT_EQ(terminationRefusal("011", "040"), "");
  EXPECT_EQ(terminationRefusal("011", "003"),
            "Use one of the Following Termination Reasons for an Animal that died\r\r\"004\", \"040\", \"041\", "
            "\"042\", \"043\", \"044\" or \"048\"");
  EXPECT_EQ(terminationRefusal("012", "049"), "");
  EXPECT_NE(terminationRefusal("013", "004"), "");
  EXPECT_EQ(terminationRefusal("014", "046"), "");
  EXPECT_EQ(terminationRefusal("014", "045"), "");
  EXPECT_EQ(terminationRefusal("014", "060"),
            "Use one of the Following Termination Reasons for an Animal that was Stolen\r\r\"045\" or \"046\"");
  EXPECT_EQ(terminationRefusal("030", "999"), "");
}

using Reasons = HistoryTest;

TEST_F(Reasons, CategoriesAreCheckedAndWrongRowsDeleted) {
  const std::uint32_t died = addTransaction(*ctx, 1);
  reason(died, kCull15);
  std::vector<std::string> told;
  EXPECT_EQ(checkReasons(*ctx, died, "011", &told),
            "At least one Mortality Reason is Compulsory\rwhen the Cancellation Reason is \"Animal Died\"");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "The Mortality Category with Code: 015\ris not a Mortality Category record... was deleted");
  EXPECT_EQ(reasonsOf(died), 0);

  reason(died, kCull16);
  reason(died, kMortDisease, 0);
  told.clear();
  EXPECT_EQ(checkReasons(*ctx, died, "011", &told), "");
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(reasonsOf(died), 1);

  const std::uint32_t culled = addTransaction(*ctx, 2);
  EXPECT_EQ(checkReasons(*ctx, culled, "013", nullptr),
            "At least one Culling Reason is Compulsory\rwhen the Cancellation Reason is \"Animal Culled\"");
  reason(culled, kCull15);
  EXPECT_EQ(checkReasons(*ctx, culled, "013", nullptr), "");
  EXPECT_EQ(checkReasons(*ctx, culled, "012", nullptr), "");
}

TEST_F(Reasons, ARowWithoutACodeIsRefusedAndOneWithACodeIsWrittenAtOnce) {
  const std::uint32_t t = addTransaction(*ctx, 1);
  EXPECT_EQ(storeReason(*ctx, kCullingForm, true, t, 0, 0, ""), "A Culling Reason is required");
  EXPECT_EQ(storeReason(*ctx, kMortalityForm, true, t, 0, 0, ""), "A Mortality Category is required");
  EXPECT_EQ(reasonsOf(t), 0);
  EXPECT_EQ(storeReason(*ctx, kCullingForm, true, t, kCull15, 9, "old"), "");
  EXPECT_EQ(storeReason(*ctx, kMortalityForm, true, t, kMortDisease, 0, "ill"), "");
  EXPECT_EQ(reasonsOf(t), 2);
}

TEST_F(Reasons, BarrenReasonsReplaceTheTransactionsReasons) {
  const std::string memo = "Free text\r\n\"/ Reason(s) for marking an Animal Barren: [015] Infertile [016] Cystic\\\"";
  const std::string text = barrenReasons(memo);
  EXPECT_EQ(text, "Reason(s) for marking an Animal Barren: [015] Infertile [016] Cystic");
  EXPECT_EQ(barrenCodes(text), (std::vector<std::string>{"015", "016"}));
  EXPECT_EQ(barrenReasons("Only free text"), "");

  const std::uint32_t t = addTransaction(*ctx, 1);
  reason(t, kCull15);
  reason(t, kMortDisease);
  reason(t, kMortDisease);
  ASSERT_TRUE(replaceWithCullingReasons(*ctx, t, barrenCodes(text)));
  auto& fm = ctx->access<db::ADHIS01B>();
  fm.open();
  std::multiset<std::uint16_t> kept;
  for (auto& r : range(fm, db::ADHIS01B::HISNUMBK, t)) kept.insert(r.CULLREASON);
  fm.close();
  EXPECT_EQ(kept, (std::multiset<std::uint16_t>{kCull15, kCull16}));

  // An unknown code: nothing is replaced.
  EXPECT_FALSE(replaceWithCullingReasons(*ctx, t, {"015", "077"}));
  EXPECT_EQ(reasonsOf(t), 2);
  // A failing write: the old reasons stay.
  failWrites("ADHIS01B", "INSERT");
  EXPECT_FALSE(replaceWithCullingReasons(*ctx, t, {"016"}));
  EXPECT_EQ(reasonsOf(t), 2);
}

using Numbers = HistoryTest;

TEST_F(Numbers, NewTransactionsAreNumberedAfterTheHighestAndCancelLeavesNothing) {
  EXPECT_EQ(addTransaction(*ctx, 1), 1u);
  transaction(40, 3, kSold, 0);
  const std::uint32_t t = addTransaction(*ctx, 2);
  EXPECT_EQ(t, 41u);
  EXPECT_EQ(historyRecord(t).ANIMNUMB, 2u);
  reason(t, kCull15);
  reason(t, kCull16);
  const auto before = count<db::ADHIS01B>();
  ASSERT_TRUE(removeTransaction(*ctx, t));
  EXPECT_EQ(count<db::ADHIS01B>(), before - 2);
  EXPECT_EQ(count<db::ADHIS01A>(), 2);
}

TEST_F(Numbers, TwoProgramsAddingAtOnceGetDistinctNumbers) {
  count<db::ADHIS01A>();  // the table exists before the race
  std::vector<pid_t> children;
  for (int station = 0; station < 2; ++station)
    children.push_back(spawn([&] {
      auto own = kvr::db::newContext("Station");
      for (int i = 0; i < 15; ++i)
        if (addTransaction(*own, 1) == 0) return 1;
      return 0;
    }));
  for (pid_t p : children) EXPECT_EQ(waitFor(p), 0);
  auto& fm = ctx->access<db::ADHIS01A>();
  fm.open();
  std::set<std::uint32_t> numbers;
  for (auto& r : inOrder(fm, db::ADHIS01A::HISNUMBK)) numbers.insert(r.HISNUMB);
  fm.close();
  EXPECT_EQ(numbers.size(), 30u);
  EXPECT_EQ(*numbers.rbegin(), 30u);
}

using Completing = HistoryTest;

TEST_F(Completing, ACulledCowLeavesTheHerdWithEverythingWrittenTogether) {
  Completion c = leaving(1, kCulled, day(2024, 5, 10), kLtrCulled);
  reason(c.record.HISNUMB, kCull15);
  ASSERT_TRUE(complete(*ctx, c)) << (shown().empty() ? "" : shown().back().text);

  std::string memo;
  const auto a = animalRecord(1, &memo);
  EXPECT_EQ(a.INHRDSTATUS, kCulled);
  EXPECT_EQ(a.OUTDATE, day(2024, 5, 10));
  EXPECT_EQ(a.PRODNUMB, 0u);
  EXPECT_EQ(a.PGDATE, 0);
  EXPECT_EQ(a.MLKNUMB.view().find_first_not_of(' '), std::string_view::npos);
  EXPECT_EQ(a.TRPNUMB.view().find_first_not_of(' '), std::string_view::npos);
  EXPECT_EQ(memo, "MM No. was: M1\r\nTrans No. was: T1");
  EXPECT_EQ(a.PREGSTATUS, 0);
  EXPECT_EQ(a.EXPCALFDATE, 0);
  EXPECT_EQ(a.LACTSTATUS, 0);
  EXPECT_EQ(a.PROJDRYDATE, 0);

  const auto l = lactation(1);
  EXPECT_EQ(l.CMPPRED, 1);
  EXPECT_EQ(l.DRYDATE, day(2024, 5, 10));
  EXPECT_EQ(l.TERMCODE, kLtrCulled);
  EXPECT_EQ(l.LACTLENGTH, day(2024, 5, 10) - calved);
  EXPECT_EQ(l.USERNAME.view().substr(0, 6), "TESTER");

  // Not a participant: the lactation's milkings and test days are gone;
  // the participant's stay.
  EXPECT_EQ(count<db::ADPRD03A>(), 8);
  EXPECT_EQ(count<db::ADPRD04A>(), 1);
  EXPECT_EQ(reasonsOf(c.record.HISNUMB), 1);

  const auto birth = stored<db::ADREP01A>(db::ADREP01A::BNOTNUMBK, [](auto& r) { r.BNOTNUMB = 1; });
  EXPECT_EQ(birth.REQREGSTS, kProgenyDiscarded);

  const auto h = historyRecord(c.record.HISNUMB);
  EXPECT_EQ(h.CANCODE, kCulled);
  EXPECT_EQ(h.TRNDATE, day(2024, 5, 10));
  EXPECT_EQ(h.MLKNUMB.view().substr(0, 2), "M1");
  EXPECT_EQ(h.CNOTTYPE.view(), "N");
  EXPECT_EQ(h.CNOTFLAG.view(), "A");
  EXPECT_EQ(h.USERDATE, now);
  EXPECT_EQ(h.USERNAME.view().substr(0, 6), "TESTER");
}

TEST_F(Completing, AParticipantKeepsHerMilkingsAndOtherCodesLoseTheirReasons) {
  Completion c = leaving(2, kSold, day(2024, 5, 10), kLtrSold);
  reason(c.record.HISNUMB, kCull15);
  ASSERT_TRUE(complete(*ctx, c));
  EXPECT_EQ(count<db::ADPRD03A>(), 16);
  EXPECT_EQ(count<db::ADPRD04A>(), 2);
  EXPECT_EQ(reasonsOf(c.record.HISNUMB), 0);
  EXPECT_EQ(animalRecord(2).INHRDSTATUS, kSold);
  // A sale does not clear the pregnancy.
  EXPECT_EQ(animalRecord(2).PREGSTATUS, 1);
  EXPECT_EQ(historyRecord(c.record.HISNUMB).CNOTFLAG.view(), "U");
}

TEST_F(Completing, ReinstatementAndAcquisition) {
  Completion back = leaving(3, kInHerd1, day(2024, 5, 1));
  ASSERT_TRUE(complete(*ctx, back));
  const auto a = animalRecord(3);
  EXPECT_EQ(a.INHRDSTATUS, kInHerd1);
  EXPECT_EQ(a.OUTDATE, 0);
  EXPECT_EQ(a.REGSTATUS, kCommercial);
  EXPECT_EQ(a.HBSECTION, kCommercialSection);

  Completion bought = leaving(3, kBought, day(2024, 5, 2));
  reason(bought.record.HISNUMB, kCull15);
  ASSERT_TRUE(complete(*ctx, bought));
  EXPECT_EQ(animalRecord(3).INHRDSTATUS, kInHerd1);
  EXPECT_EQ(reasonsOf(bought.record.HISNUMB), 0);
  const auto h = historyRecord(bought.record.HISNUMB);
  EXPECT_EQ(h.CNOTTYPE.view(), "N");
  EXPECT_EQ(h.CNOTFLAG.view(), "A");
}

TEST_F(Completing, RefusedBeforeAnythingIsWritten) {
  // A leaving code without a date.
  Completion c = leaving(1, kSold, 0);
  std::string before = herdRows();
  EXPECT_FALSE(complete(*ctx, c));
  EXPECT_EQ(shown().back().text, kLeavingNeedsDate);
  EXPECT_EQ(herdRows(), before);

  // Identity lines that do not fit the remarks.
  auto& fm = ctx->access<db::ADATA01A>();
  fm.open();
  fm.clearBuffer();
  fm.rec.ANIMNUMB = 2;
  ASSERT_EQ(fm.fetch(db::ADATA01A::ANIMNUMBK), kvr::Level::Benign);
  fm.setMemo(0, std::string(1010, 'x'));
  ASSERT_EQ(fm.update(), kvr::Level::Benign);
  fm.close();
  Completion full = leaving(2, kSold, day(2024, 5, 10), kLtrSold);
  before = herdRows();
  EXPECT_FALSE(complete(*ctx, full));
  EXPECT_EQ(shown().back().text, kIdentitiesDoNotFit);
  EXPECT_EQ(herdRows(), before);
}

TEST_F(Completing, AFailureAtAnyWriteLeavesEveryTableAsBefore) {
  struct Case {
    const char* table;
    const char* what;
  };
  const Case cases[] = {{"ADPRD03A", "UPDATE"}, {"ADPRD02A", "UPDATE"}, {"ADATA01A", "UPDATE"}, {"ADPRD03A", "DELETE"},
                        {"ADPRD04A", "DELETE"}, {"ADHIS01B", "DELETE"}, {"ADREP01A", "UPDATE"}, {"ADHIS01A", "UPDATE"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.table) + " " + k.what);
    TearDown();
    SetUp();
    Completion c = leaving(1, kStolen, day(2024, 5, 10), kLtrStolen);
    reason(c.record.HISNUMB, kCull15);
    const std::string before = herdRows();
    failWrites(k.table, k.what);
    EXPECT_FALSE(complete(*ctx, c));
    EXPECT_EQ(herdRows(), before);
  }
}

TEST_F(Completing, AProgramKilledBeforeItCommitsLeavesNothingWritten) {
  Completion c = leaving(1, kCulled, day(2024, 5, 10), kLtrCulled);
  reason(c.record.HISNUMB, kCull15);
  ctx.reset();
  const std::string before = herdRows();
  for (const char* at : {"lactation", "master", "history"}) {
    SCOPED_TRACE(at);
    const pid_t child = spawn([&] {
      auto own = kvr::db::newContext("Station");
      setCompletionStepHook([at](std::string_view s) {
        if (s == at) raise(SIGKILL);
      });
      Completion mine = c;
      complete(*own, mine);
      return 0;
    });
    bool killed = false;
    waitFor(child, &killed);
    EXPECT_TRUE(killed);
    ctx = kvr::db::newContext("After");
    EXPECT_EQ(herdRows(), before);
    ctx.reset();
  }
  // Left alone, the program writes all of it.
  const pid_t child = spawn([&] {
    auto own = kvr::db::newContext("Station");
    Completion mine = c;
    return complete(*own, mine) ? 0 : 1;
  });
  EXPECT_EQ(waitFor(child), 0);
  ctx = kvr::db::newContext("After");
  EXPECT_EQ(animalRecord(1).INHRDSTATUS, kCulled);
  EXPECT_EQ(lactation(1).CMPPRED, 1);
  EXPECT_EQ(historyRecord(c.record.HISNUMB).CANCODE, kCulled);
}

TEST_F(Completing, AChangeRewritesOnlyTheHistoryRecord) {
  Completion c = leaving(3, kSold, day(2023, 6, 1));
  c.insert = false;
  const auto animalBefore = animalRecord(3);
  c.record.CNOTFLAG = "T";
  ASSERT_TRUE(complete(*ctx, c));
  const auto h = historyRecord(c.record.HISNUMB);
  EXPECT_EQ(h.CNOTFLAG.view(), "T");
  EXPECT_EQ(h.CANCODE, kSold);
  const auto after = animalRecord(3);
  EXPECT_EQ(after.INHRDSTATUS, animalBefore.INHRDSTATUS);
  EXPECT_EQ(after.OUTDATE, animalBefore.OUTDATE);
}

}  // namespace
