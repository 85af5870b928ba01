// The history browse driven through its real widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "animals/history/BrwHistoricalStats.h"
#include "historyfixture.h"
#include "ui/detaillist.h"

using namespace kvr::animals::history;
using namespace kvr::animals::history::testing;

namespace {

class BrowseTest : public HistoryTest {
 protected:
  std::unique_ptr<BrwHistoricalStats> browse(std::uint32_t animal) {
    kvr::ProcedureCall call;
    call.animal = animal;
    call.herd = 1;
    auto b = std::make_unique<BrwHistoricalStats>(*ctx, call);
    EXPECT_TRUE(b->open());
    QApplication::processEvents();
    return b;
  }
};

TEST_F(BrowseTest, TheHighlightedTransactionDecidesTheReasonLists) {
  transaction(1, 3, kBought, day(2022, 2, 1));
  transaction(2, 3, kCulled, day(2023, 6, 1));
  reason(2, kCull15);
  reason(2, kCull16);
  reason(1, kCull15);
  auto b = browse(3);
  ASSERT_EQ(b->model().rows(), 2);
  // Newest first.
  b->setCurrentRow(0);
  QApplication::processEvents();
  EXPECT_EQ(b->transaction(), 2u);
  EXPECT_EQ(b->reasons()->rows(), 2);
  b->setCurrentRow(1);
  QApplication::processEvents();
  EXPECT_EQ(b->transaction(), 1u);
  EXPECT_EQ(b->reasons()->rows(), 1);
  EXPECT_EQ(b->buyers()->rows(), 0);
  b->finish(kvr::ui::RequestCancelled);
}

TEST_F(BrowseTest, AnAnimalWithoutHistoryShowsEmptyLists) {
  auto b = browse(1);
  EXPECT_EQ(b->model().rows(), 0);
  EXPECT_EQ(b->transaction(), 0u);
  EXPECT_EQ(b->reasons()->rows(), 0);
  // The buyer and seller forms are not there: their buttons stay disabled.
  for (auto* button : b->findChildren<QPushButton*>(QStringLiteral("InsertUpd"))) EXPECT_FALSE(button->isEnabled());
  b->finish(kvr::ui::RequestCancelled);
}

}  // namespace
