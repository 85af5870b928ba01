// The cancellation form and the reason forms driven through their real
// widgets (offscreen).
#include <gtest/gtest.h>

#include "animals/history/UpdHistoricalStats.h"
#include "animals/history/reasonforms.h"
#include "historyfixture.h"
#include "tables/ADHIS01C.h"
#include "tables/GUSER04A.h"
#include "ui/detaillist.h"

using namespace kvr::animals::history;
using namespace kvr::animals::history::testing;

namespace {

class FormTest : public HistoryTest {
 protected:
  static bool type(kvr::ui::FieldWindow& w, kvr::ui::Field* f, const std::string& text) {
    EXPECT_NE(f, nullptr);
    f->setText(QString::fromStdString(text));
    return w.acceptField(*f);
  }
  std::string last() const { return recorder->last().text; }
};

TEST_F(FormTest, CancelOfANewTransactionLeavesNoRecordOrReason) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  CancellationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  ASSERT_NE(f.transaction(), 0u);
  EXPECT_EQ(count<db::ADHIS01A>(), 1);
  EXPECT_EQ(storeReason(*ctx, kCullingForm, true, f.transaction(), kCull15, 0, ""), "");
  EXPECT_EQ(reasonsOf(f.transaction()), 1);
  f.cancel();
  EXPECT_EQ(count<db::ADHIS01A>(), 0);
  EXPECT_EQ(count<db::ADHIS01B>(), 0);
}

TEST_F(FormTest, ASaleTakesTheCowOutWithTheDefaultTerminationReason) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  CancellationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  const auto number = f.transaction();
  ASSERT_TRUE(type(f, f.codeField(), "12"));
  ASSERT_TRUE(type(f, f.dateField(), "10/05/2024"));
  EXPECT_TRUE(f.ok()) << last();
  EXPECT_EQ(animalRecord(1).INHRDSTATUS, kSold);
  EXPECT_EQ(lactation(1).TERMCODE, kLtrSold);
  EXPECT_EQ(historyRecord(number).CANCODE, kSold);
  EXPECT_EQ(count<db::ADHIS01A>(), 1);
}

TEST_F(FormTest, DateAndCodeRefusalsKeepTheFormOpen) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  CancellationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  EXPECT_FALSE(type(f, f.codeField(), "999"));
  EXPECT_EQ(last(), "The 'Not Applicable' Cancellation Code is not Allowed");
  ASSERT_TRUE(type(f, f.codeField(), "12"));
  EXPECT_FALSE(type(f, f.dateField(), "21/05/2024"));
  EXPECT_EQ(last(), "The Historical Transaction Cannot be a date in the Future");
  f.cancel();
  EXPECT_EQ(count<db::ADHIS01A>(), 0);
  EXPECT_EQ(animalRecord(1).INHRDSTATUS, kInHerd);
}

TEST_F(FormTest, ADeathNeedsAMortalityReason) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  CancellationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(type(f, f.codeField(), "11"));
  ASSERT_TRUE(type(f, f.dateField(), "10/05/2024"));
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(last(), "At least one Mortality Reason is Compulsory\rwhen the Cancellation Reason is \"Animal Died\"");
  EXPECT_EQ(animalRecord(1).INHRDSTATUS, kInHerd);
  reason(f.transaction(), kMortDisease);
  EXPECT_TRUE(f.ok()) << last();
  EXPECT_EQ(animalRecord(1).INHRDSTATUS, kDied);
  EXPECT_EQ(lactation(1).TERMCODE, kLtrDied);
}

TEST_F(FormTest, AReasonWithoutACodeIsRefused) {
  const auto t = addTransaction(*ctx, 1);
  EXPECT_EQ(storeReason(*ctx, kCullingForm, true, t, 0, 0, ""), "A Culling Reason is required");
  EXPECT_EQ(UpdCullingReasons(*ctx, 0), kvr::ui::RequestCancelled);
  EXPECT_EQ(count<db::ADHIS01B>(), 0);
}

TEST_F(FormTest, DeleteCascadesTheReasonsIsRefusedWithABuyerAndNeverTouchesTheMaster) {
  transaction(5, 3, kSold, day(2023, 6, 1));
  transaction(6, 3, kSold, day(2023, 7, 1));
  reason(5, kCull15);
  reason(6, kCull16);
  put<db::GUSER04A>([](db::GUSER04A::Record& r) {
    r.BUYNUMB = 1;
    r.BUYERNAME = "Buyer";
  });
  put<db::ADHIS01C>([](db::ADHIS01C::Record& r) {
    r.HISNUMB = 6;
    r.BUYNUMB = 1;
  });
  const auto before = animalRecord(3);
  auto remove = [&](std::uint32_t n) {
    auto& h = ctx->access<db::ADHIS01A>();
    h.open();
    h.clearBuffer();
    h.rec.HISNUMB = n;
    EXPECT_EQ(h.fetch(db::ADHIS01A::HISNUMBK), Level::Benign);
    recorder->queueAnswer(1);
    ctx->globalRequest = kvr::ui::DeleteRecord;
    CancellationForm f(*ctx, 3);
    f.open();
    h.close();
  };
  remove(5);
  EXPECT_EQ(count<db::ADHIS01A>(), 1);
  EXPECT_EQ(reasonsOf(5), 0);
  remove(6);
  EXPECT_EQ(count<db::ADHIS01A>(), 1);
  EXPECT_EQ(reasonsOf(6), 1);
  const auto after = animalRecord(3);
  EXPECT_EQ(after.INHRDSTATUS, before.INHRDSTATUS);
  EXPECT_EQ(after.OUTDATE, before.OUTDATE);
}

}  // namespace
