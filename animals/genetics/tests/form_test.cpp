// The classification form and the deviation form driven through their real
// widgets (offscreen).
#include <QLabel>
#include <QLineEdit>

#include "animals/genetics/UpdAnimalDeviation.h"
#include "animals/genetics/UpdLinearClassifications.h"
#include "geneticsfixture.h"
#include "ui/detaillist.h"

namespace kvr::animals::genetics {
namespace {

using namespace kvr::animals::genetics::testing;

class FormTest : public GeneticsTest {
 protected:
  static bool type(kvr::ui::FieldWindow& w, kvr::ui::Field* f, const std::string& text) {
    EXPECT_NE(f, nullptr);
    f->setText(QString::fromStdString(text));
    return w.acceptField(*f);
  }
  std::string last() const { return recorder->last().text; }
  using Scores = std::vector<std::pair<std::string, std::uint16_t>>;
};

TEST_F(FormTest, ANewClassificationIsSavedWithAScoreForEveryOfferedTrait) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  ClassificationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  const std::uint32_t n = f.classification();
  ASSERT_NE(n, 0u);
  EXPECT_EQ(f.windowTitle().toStdString(), "Add a Classification Record for: ID1");
  EXPECT_EQ(f.scoreField(0)->promptLabel()->text().toStdString(), "Trait 20100110");
  EXPECT_TRUE(f.scoreField(2)->row()->isVisibleTo(&f));
  EXPECT_FALSE(f.scoreField(3)->row()->isVisibleTo(&f));

  EXPECT_FALSE(type(f, f.dateField(), "01/03/2022"));
  EXPECT_EQ(last(), "The Classification cannot be on or before\rthe 1st recorded Calving that was on : 01/03/2022");
  ASSERT_TRUE(type(f, f.dateField(), "20/05/2024"));
  EXPECT_FALSE(type(f, f.scoreField(0), "10"));
  EXPECT_EQ(last(),
            "The entered value (10) is outside the\rMinimum (1) or Maximum (9) value\ras defined for the Trait.");
  // OK accepts every entry again: the refused score stops it.
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(scoresOf(n).empty());
  ASSERT_TRUE(type(f, f.scoreField(0), "7"));
  EXPECT_TRUE(f.ok()) << last();
  EXPECT_EQ(scoresOf(n), (Scores{{"20100110", 7}, {"20100120", 0}, {"20100220", 0}}));
  const auto h = header(n);
  EXPECT_EQ(h.CLSDATE, now);
  EXPECT_EQ(h.CLSTYPE.str(), "U");
  EXPECT_EQ(h.CLSNUMB, 1);
  EXPECT_EQ(count<db::ADGEN01A>(), 1);
}

TEST_F(FormTest, CancelOfANewClassificationLeavesNothing) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  ClassificationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  deviation(f.classification(), kDeviationA);
  f.cancel();
  EXPECT_EQ(count<db::ADGEN01A>(), 0);
  EXPECT_EQ(count<db::ADGEN01B>(), 0);
  EXPECT_EQ(count<db::ADGEN01C>(), 0);
}

TEST_F(FormTest, ACowThatHasNotCalvedIsNotClassified) {
  ctx->globalRequest = kvr::ui::InsertRecord;
  ClassificationForm f(*ctx, 3);
  EXPECT_FALSE(f.open());
  EXPECT_EQ(last(), std::string(kMustFirstCalf));
  EXPECT_EQ(count<db::ADGEN01A>(), 0);
}

TEST_F(FormTest, AChangeKeepsTheDateAndRewritesTheScores) {
  const std::uint32_t n = classified(1, day(2023, 6, 1), {{"20100110", 4}, {"20100120", 2}, {"20100220", 6}});
  auto& headers = ctx->access<db::ADGEN01A>();
  headers.open();
  headers.clearBuffer();
  headers.rec.CLASSNUMB = n;
  ASSERT_EQ(headers.fetch(db::ADGEN01A::CLASSNUMBK), Level::Benign);
  ctx->globalRequest = kvr::ui::ChangeRecord;
  ClassificationForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.dateField()->readOnly());
  EXPECT_EQ(f.scoreField(0)->text().trimmed().toStdString(), "4");
  ASSERT_TRUE(type(f, f.scoreField(1), "8"));
  EXPECT_TRUE(f.ok()) << last();
  headers.close();
  EXPECT_EQ(scoresOf(n), (Scores{{"20100110", 4}, {"20100120", 8}, {"20100220", 6}}));
  EXPECT_EQ(header(n).CLSDATE, day(2023, 6, 1));
}

TEST_F(FormTest, ADeleteRequestAsksAndDeletesTheWholeClassification) {
  const std::uint32_t n = classified(1, day(2023, 6, 1), {{"20100110", 4}});
  deviation(n, kDeviationA);
  auto& headers = ctx->access<db::ADGEN01A>();
  headers.rec.CLASSNUMB = n;
  for (int answer : {2, 1}) {
    recorder->queueAnswer(answer);
    ctx->globalRequest = kvr::ui::DeleteRecord;
    const int response = UpdLinearClassifications(*ctx, 1);
    EXPECT_EQ(response, answer == 1 ? kvr::ui::RequestCompleted : kvr::ui::RequestCancelled);
    EXPECT_EQ(count<db::ADGEN01A>(), answer == 1 ? 0 : 1);
    EXPECT_EQ(count<db::ADGEN01B>(), answer == 1 ? 0 : 1);
    EXPECT_EQ(count<db::ADGEN01C>(), answer == 1 ? 0 : 1);
  }
}

TEST_F(FormTest, ADeviationNeedsACodeAndEachCodeIsTakenOnce) {
  const std::uint32_t n = classified(1, day(2023, 6, 1), {});
  ctx->globalRequest = kvr::ui::InsertRecord;
  {
    DeviationForm f(*ctx, n, "01", 1);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.windowTitle().toStdString(), "Add a Deviation Record for: ID1");
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(last(), std::string(kDeviationRequired));
    EXPECT_EQ(count<db::ADGEN01C>(), 0);
    ASSERT_TRUE(type(f, f.codeField(), "1"));  // found as "001" without the list
    EXPECT_EQ(f.codeField()->text().toStdString(), "001");
    EXPECT_EQ(f.codeField()->description()->text().trimmed().toStdString(), "Crooked legs");
    EXPECT_TRUE(f.ok()) << last();
  }
  EXPECT_EQ(count<db::ADGEN01C>(), 1);
  ctx->globalRequest = kvr::ui::InsertRecord;
  {
    DeviationForm f(*ctx, n, "01", 1);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(type(f, f.codeField(), "001"));
    EXPECT_FALSE(f.ok());  // the classification already carries it
    f.cancel();
  }
  EXPECT_EQ(count<db::ADGEN01C>(), 1);

  // A change starts with an empty code; OK without one keeps the deviation.
  auto& rows = ctx->access<db::ADGEN01C>();
  rows.open();
  rows.clearBuffer();
  rows.rec.CLASSNUMB = n;
  rows.rec.DEVIATION = kDeviationA;
  ASSERT_EQ(rows.fetch(db::ADGEN01C::CLASSNUMBDEVIATIONK), Level::Benign);
  ctx->globalRequest = kvr::ui::ChangeRecord;
  {
    DeviationForm f(*ctx, n, "01", 1);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.codeField()->text().trimmed().toStdString(), "");
    EXPECT_TRUE(f.ok()) << last();
  }
  rows.close();
  EXPECT_EQ(count<db::ADGEN01C>(), 1);
  EXPECT_EQ(stored<db::ADGEN01C>(db::ADGEN01C::CLASSNUMBK, [&](auto& r) { r.CLASSNUMB = n; }).DEVIATION, kDeviationA);
}

}  // namespace
}  // namespace kvr::animals::genetics
