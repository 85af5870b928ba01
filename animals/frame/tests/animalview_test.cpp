// The read-only per-animal view frame with a small view of test days: the
// rows and totals of the animal given, the title naming it, and the views
// that open no window.
#include <QLineEdit>
#include <QPushButton>

#include "animals/frame/animalview.h"
#include "frametest.h"
#include "table/range.h"
#include "tables/ADPRD04A.h"

namespace kvr::animals::testing {
namespace {

using Record = kvr::db::ADATA01A::Record;
using kvr::db::ADPRD04A;

const AnimalViewDecl kTestDays{
    .procedure = "ViewTestDaysForTest",
    .titlePrefix = "View Test Days for: ",
    .list = {.table = &ADPRD04A::def(),
             .tabs = {{"Test Days", ADPRD04A::ANIMNUMBCALFMEASDATEDK}},
             .columns = {{"Meas Date", ADPRD04A::F_MEASDATE, "@d06B"}, {"SCC", ADPRD04A::F_SOMCELL, "@n6"}},
             .tip = "Browsing Test-Day Records"},
    .totalsCaption = "Totals",
    .totals = {{"Test Days .:", "@n4"}, {"Total SCC .:", "@n7"}},
    .computeTotals =
        [](kvr::Context& c, std::uint32_t animal) {
          std::int64_t days = 0, cells = 0;
          auto& tests = c.access<ADPRD04A>();
          tests.open();
          tests.clearBuffer();
          for (const auto& t : kvr::range(tests, ADPRD04A::ANIMNUMBCALFMEASDATEK, animal)) {
            ++days;
            cells += t.SOMCELL;
          }
          tests.close();
          return std::vector<kvr::Dec>{kvr::Dec(days), kvr::Dec(cells)};
        },
};

class ViewTest : public FrameTest {
 protected:
  void testDay(std::uint32_t animal, kvr::Date date, std::uint16_t cells) {
    put<ADPRD04A>([&](ADPRD04A::Record& r) {
      r.ANIMNUMB = animal;
      r.CALFDATE = now - 300;
      r.MEASDATE = date;
      r.SOMCELL = cells;
      r.OLRESULTS = "O";
    });
  }
};

TEST_F(ViewTest, ShowsTheRowsAndTotalsOfTheAnimalGiven) {
  cow(1, [](Record& r) { r.NAME = "Daisy"; });
  cow(2, [](Record&) {});
  testDay(1, now - 60, 120);
  testDay(1, now - 30, 180);
  testDay(2, now - 30, 999);
  AnimalView view(*ctx, kTestDays, 1);
  ASSERT_TRUE(show(view));
  EXPECT_EQ(view.windowTitle(), "View Test Days for: ID1 - Daisy");
  EXPECT_EQ(view.model().rows(), 2);
  EXPECT_EQ(view.total(0)->text().trimmed(), "2");
  EXPECT_EQ(view.total(1)->text().trimmed(), "300");
  EXPECT_FALSE(view.insertButton()->isVisible());
  EXPECT_TRUE(view.closeButton()->isVisible());
  view.finish(ui::RequestCompleted);

  AnimalView other(*ctx, kTestDays, 2);
  ASSERT_TRUE(show(other));
  EXPECT_EQ(other.model().rows(), 1);
  EXPECT_EQ(other.total(1)->text().trimmed(), "999");
  other.finish(ui::RequestCompleted);
}

TEST_F(ViewTest, NoAnimalOpensNothingAndAMissingAnimalIsTold) {
  ProcedureCall none;
  EXPECT_EQ(runAnimalView(*ctx, kTestDays, none), ui::RequestCancelled);
  EXPECT_TRUE(shown().empty());

  AnimalView missing(*ctx, kTestDays, 42);
  EXPECT_FALSE(missing.open());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning");
  EXPECT_EQ(shown()[0].text.rfind("Unable to read Animal record:", 0), 0u);
}

}  // namespace
}  // namespace kvr::animals::testing
