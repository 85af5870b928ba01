// The classification browse driven through its real widgets (offscreen):
// female animals only, the profile of the highlighted classification and
// official classifications kept from change.
#include <QApplication>
#include <QTableWidget>

#include "animals/genetics/BrwLinearClassifications.h"
#include "geneticsfixture.h"

namespace kvr::animals::genetics {
namespace {

using namespace kvr::animals::genetics::testing;

class BrowseTest : public GeneticsTest {
 protected:
  std::unique_ptr<BrwLinearClassifications> browse(std::uint32_t animalNumber) {
    kvr::ProcedureCall call;
    call.animal = animalNumber;
    call.herd = 1;
    auto b = std::make_unique<BrwLinearClassifications>(*ctx, call);
    if (!b->open()) return nullptr;
    QApplication::processEvents();
    return b;
  }
  static std::string text(QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text().toStdString() : std::string();
  }
};

TEST_F(BrowseTest, OnlyFemalesAreClassified) {
  EXPECT_EQ(browse(5), nullptr);
  EXPECT_EQ(recorder->last().text, std::string(kOnlyFemales));
}

TEST_F(BrowseTest, ScoreMarksShowTheDigitInItsOwnColumnOnly) {
  EXPECT_EQ(scoreMarks(7), (std::array<char, 9>{' ', ' ', ' ', ' ', ' ', ' ', '7', ' ', ' '}));
  EXPECT_EQ(scoreMarks(1)[0], '1');
  EXPECT_EQ(scoreMarks(9)[8], '9');
  for (std::uint16_t none : {0, 10, 255}) EXPECT_EQ(scoreMarks(none), scoreMarks(0)) << none;
  const std::array<char, 9> blank = scoreMarks(0);
  EXPECT_EQ(std::count(blank.begin(), blank.end(), ' '), 9);
}

TEST_F(BrowseTest, TheIdealScoreFollowsTheCowsLactationOnTheClassificationDate) {
  calving(1, day(2023, 4, 1), 2);
  struct Case {
    Date date;
    bool first;
  };
  const Case cases[] = {{day(2022, 9, 17), true},    // 200 days after the first calving
                        {day(2022, 3, 1), true},     // the first calving's own day
                        {day(2023, 5, 1), false},    // after the second calving
                        {day(2022, 2, 28), false}};  // before any calving
  for (const Case& c : cases) EXPECT_EQ(firstLactationOn(*ctx, 1, c.date), c.first) << kvr::isoDate(c.date);
}

TEST_F(BrowseTest, TheHighlightedClassificationShowsItsProfileScoresAndDeviations) {
  trait("01", "20100330", 4, 0, 0);  // neither linear nor subjective
  calving(1, day(2023, 4, 1), 2);
  const std::uint32_t older = classified(1, day(2022, 9, 17), {{"20100110", 7}, {"20100120", 0}});
  const std::uint32_t newer =
      classified(1, day(2023, 6, 1), {{"20100110", 2}, {"20100220", 6}, {"20100120", 10}, {"20100330", 4}});
  deviation(newer, kDeviationB);
  deviation(newer, kDeviationA);
  auto b = browse(1);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->model().rows(), 2);
  b->setCurrentRow(0);  // newest first
  QApplication::processEvents();
  QTableWidget* linear = b->linearList();
  ASSERT_EQ(linear->rowCount(), 2);
  EXPECT_EQ(text(linear, 0, 0), "Described 20100110");
  EXPECT_EQ(text(linear, 0, 1), "5");  // mature: her newest calving is of lactation 2
  EXPECT_EQ(text(linear, 0, 2), "Low");
  EXPECT_EQ(text(linear, 0, 4), "2");
  EXPECT_EQ(text(linear, 0, 12), "High");
  EXPECT_EQ(text(linear, 1, 0), "Described 20100120");
  for (int m = 3; m < 12; ++m) EXPECT_EQ(text(linear, 1, m), " ") << m;  // score 10: no mark
  ASSERT_EQ(b->subjectiveList()->rowCount(), 1);
  EXPECT_EQ(text(b->subjectiveList(), 0, 1), "006");
  ASSERT_EQ(b->deviationList()->rowCount(), 2);
  EXPECT_EQ(text(b->deviationList(), 0, 0), "001");
  EXPECT_EQ(text(b->deviationList(), 1, 1), "Weak pasterns");

  b->setCurrentRow(1);
  QApplication::processEvents();
  ASSERT_EQ(linear->rowCount(), 2);
  EXPECT_EQ(text(linear, 0, 1), "3");  // first lactation
  EXPECT_EQ(text(linear, 0, 9), "7");
  EXPECT_EQ(b->subjectiveList()->rowCount(), 0);
  EXPECT_EQ(b->deviationList()->rowCount(), 0);
  (void)older;
  b->finish(kvr::ui::RequestCancelled);
}

TEST_F(BrowseTest, AnOfficialClassificationIsNotOpenedForChange) {
  put<db::ADGEN01A>([&](db::ADGEN01A::Record& r) {
    r.CLASSNUMB = 9;
    r.ANIMNUMB = 1;
    r.CLSNUMB = 1;
    r.CLSDATE = day(2023, 1, 1);
    r.CLSTYPE = "O";
  });
  auto b = browse(1);
  ASSERT_NE(b, nullptr);
  b->setCurrentRow(0);
  recorder->clear();
  EXPECT_FALSE(b->ask(kvr::ui::ChangeRecord));
  EXPECT_EQ(recorder->last().text, std::string(kOfficialNotEditable));
  EXPECT_EQ(recorder->count(), 1u);
  b->finish(kvr::ui::RequestCancelled);
}

}  // namespace
}  // namespace kvr::animals::genetics
