// The veterinary browse and the veterinary views over the frame, driven
// through their widgets (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "animals/veterinary/BrwMedicalStats.h"
#include "animals/veterinary/UpdMastitisStatistics.h"
#include "animals/veterinary/views.h"
#include "tables/WRKTAB11.h"
#include "ui/access.h"
#include "ui/detaillist.h"
#include "vetfixture.h"

namespace kvr::animals::vet::testing {
namespace {

class FixedRights : public ui::AccessRights {
 public:
  explicit FixedRights(std::string r) : rights(std::move(r)) {}
  std::string allowed(const std::string&, const std::string&) override { return rights; }
  void editRights(const std::string&, const std::string&, QWidget*) override {}
  std::string rights;
};

class BrowseTest : public VetTest {
 protected:
  void SetUp() override {
    VetTest::SetUp();
    storedActivity(1, 1, 5, day(2024, 3, 1));  // general, with two treatments
    storedActivity(2, 1, 1, day(2024, 4, 1));  // mastitis, with a result
    storedActivity(3, 1, 4, day(2024, 5, 1));  // fertility
    treatment(1, 1, "10.00");
    treatment(2, 1, "2.50");
    put<db::ADMED01C>([&](db::ADMED01C::Record& r) {
      r.AILNUMB = 2;
      r.MASTDATE = day(2024, 4, 1);
      r.RFQSTATUS = "M";
      r.RHQSTATUS = r.LFQSTATUS = r.LHQSTATUS = "H";
      r.RFQCMCT = r.RHQCMCT = r.LFQCMCT = r.LHQCMCT = "N";
    });
  }
  void TearDown() override {
    ui::setAccessRights(nullptr);
    VetTest::TearDown();
  }
  void treatment(std::uint32_t n, std::uint32_t ail, const char* cost) {
    put<db::ADMED01B>([&](db::ADMED01B::Record& r) {
      r.TRTNUMB = n;
      r.AILNUMB = ail;
      r.TREATDATE = day(2024, 3, static_cast<int>(n));
      r.TREATLOC = 199;
      r.MLKWCATEG = "N";
      r.MLKWREGION = "N";
      r.TRTCOST.set(*Dec::parse(cost));
    });
  }
  std::unique_ptr<BrwMedicalStats> browse(std::uint32_t animal) {
    ProcedureCall call;
    call.animal = animal;
    call.herd = 1;
    auto b = std::make_unique<BrwMedicalStats>(*ctx, call);
    EXPECT_TRUE(show(*b));
    return b;
  }
  // The row of the browse that holds the activity.
  static int rowOf(BrwMedicalStats& b, std::uint32_t activity) {
    for (int r = 0; r < b.model().rows(); ++r) {
      b.setCurrentRow(r);
      QApplication::processEvents();
      if (b.activity() == activity) return r;
    }
    return -1;
  }
};

TEST_F(BrowseTest, TheHighlightedActivityDecidesTheListsAndTheTotal) {
  auto b = browse(1);
  ASSERT_GE(rowOf(*b, 1), 0);
  EXPECT_EQ(b->details().list(HealthDetails::Treatments).rows(), 2);
  EXPECT_EQ(b->details().totalCost(), *Dec::parse("12.50"));
  EXPECT_EQ(b->details().totalField()->text().trimmed().toStdString(), "12.50");
  EXPECT_TRUE(b->button(HealthDetails::Treatments, ui::ChangeRecord)->isEnabled());
  ASSERT_GE(rowOf(*b, 3), 0);
  EXPECT_EQ(b->details().list(HealthDetails::Treatments).rows(), 0);
  EXPECT_EQ(b->details().totalField()->text().trimmed().toStdString(), "");
  EXPECT_FALSE(b->button(HealthDetails::Treatments, ui::ChangeRecord)->isEnabled());
  ASSERT_GE(rowOf(*b, 2), 0);
  EXPECT_EQ(b->details().list(HealthDetails::Mastitis).rows(), 1);
  b->finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, InsertOnlyForAnimalsInTheHerd) {
  auto& animals = ctx->access<db::ADATA01A>();
  animals.open();
  animals.rec.ANIMNUMB = 2;
  animals.fetch(db::ADATA01A::ANIMNUMBK);
  animals.rec.INHRDSTATUS = kInHerd20;
  animals.update();
  animals.close();
  auto b = browse(2);
  EXPECT_FALSE(b->insertAllowed());
  EXPECT_EQ(recorder->last().text, "Only Animal's in the herd can be Sick");
  b->finish(ui::RequestCancelled);
  auto c = browse(1);
  EXPECT_TRUE(c->insertAllowed());
  c->finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, ARefusedRightHidesItsButtonAndRefusesTheRequest) {
  std::string rights(16, '1');
  rights[9] = '0';  // DeleteMASBtn
  ui::setAccessRights(std::make_shared<FixedRights>(rights));
  auto b = browse(1);
  ASSERT_GE(rowOf(*b, 2), 0);
  EXPECT_TRUE(b->button(HealthDetails::Mastitis, ui::DeleteRecord)->isHidden());
  EXPECT_FALSE(b->button(HealthDetails::Mastitis, ui::ChangeRecord)->isHidden());
  b->button(HealthDetails::Mastitis, ui::DeleteRecord)->click();
  EXPECT_EQ(count<db::ADMED01C>(), 1);
  b->finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, TheFilterKeepsOneActivity) {
  auto b = browse(1);
  EXPECT_EQ(b->model().rows(), 3);
  EXPECT_FALSE(b->applyFilter({4, 5}));
  EXPECT_EQ(recorder->last().text, "Please select ONLY ONE Animal Health\nActivity record for Filtering Purposes.");
  EXPECT_EQ(b->filterButton()->text().toStdString(), "Set Filter");
  ASSERT_TRUE(b->applyFilter({4}));
  EXPECT_EQ(b->model().rows(), 1);
  EXPECT_EQ(b->filterButton()->text().toStdString(), "Filtered");
  EXPECT_TRUE(b->filterButton()->font().underline());
  ASSERT_TRUE(b->applyFilter({}));
  EXPECT_EQ(b->model().rows(), 3);
  EXPECT_EQ(b->filterButton()->text().toStdString(), "Set Filter");
  b->finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, AnActivityWithDependantsIsNotDeleted) {
  auto b = browse(1);
  ASSERT_GE(rowOf(*b, 1), 0);
  recorder->setDefaultAnswer(1);
  b->ask(ui::DeleteRecord);
  EXPECT_EQ(count<db::ADMED01A>(), 3);
  EXPECT_EQ(count<db::ADMED01B>(), 2);
  ASSERT_GE(rowOf(*b, 3), 0);
  b->ask(ui::DeleteRecord);
  EXPECT_EQ(count<db::ADMED01A>(), 2);
  b->finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, TheQuarterLetterFollowsAMastitisCase) {
  auto b = browse(1);
  ASSERT_GE(rowOf(*b, 2), 0);
  const QString before = b->panel().text("RFQ");
  QTimer::singleShot(20, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<MastitisForm*>(w); f && f->isOpen()) {
        for (auto* r : f->quarters().status(0).radios())
          if (r->text().trimmed() == "Dead") r->setChecked(true);
        f->acceptField(f->quarters().status(0));
        f->ok();
        return;
      }
  });
  b->dependent(HealthDetails::Mastitis, ui::InsertRecord);
  EXPECT_EQ(animalRecord(1).RFQSTATUS.str(), "D");
  EXPECT_NE(b->panel().text("RFQ"), before);
  EXPECT_EQ(b->details().list(HealthDetails::Mastitis).rows(), 2);
  b->finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, TheVeterinaryViewShowsTheTabOfTheCategory) {
  VeterinaryView v(*ctx, 1);
  ASSERT_TRUE(show(v));
  bool sawMastitis = false, sawGeneral = false;
  for (int r = 0; r < v.model().rows(); ++r) {
    v.setCurrentRow(r);
    QApplication::processEvents();
    if (v.details().activity() == 2) {
      sawMastitis = true;
      EXPECT_TRUE(v.details().shown(HealthDetails::Mastitis));
      EXPECT_FALSE(v.details().shown(HealthDetails::Ovary));
    }
    if (v.details().activity() == 1) {
      sawGeneral = true;
      EXPECT_FALSE(v.details().shown(HealthDetails::Mastitis));
      EXPECT_FALSE(v.details().shown(HealthDetails::PostPartum));
      EXPECT_TRUE(v.details().shown(HealthDetails::Treatments));
      EXPECT_EQ(v.details().totalCost(), *Dec::parse("12.50"));
    }
  }
  EXPECT_TRUE(sawMastitis);
  EXPECT_TRUE(sawGeneral);
  v.finish(ui::RequestCancelled);
}

TEST_F(BrowseTest, TheMastitisViewListsEveryResultAndLeavesNoRows) {
  storedActivity(4, 1, 1, day(2023, 6, 1), 1);
  put<db::ADMED01C>([&](db::ADMED01C::Record& r) {
    r.AILNUMB = 4;
    r.MASTDATE = day(2023, 6, 1);
    r.RFQSTATUS = r.RHQSTATUS = r.LFQSTATUS = r.LHQSTATUS = "H";
    r.RFQCMCT = r.RHQCMCT = r.LFQCMCT = r.LHQCMCT = "N";
  });
  {
    AnimalView v(*ctx, kMastitisView, 1);
    ASSERT_TRUE(show(v));
    ASSERT_EQ(v.model().rows(), 2);
    v.setCurrentRow(0);
    EXPECT_EQ(ctx->access<db::WRKTAB11>().rec.MASTDATE, day(2024, 4, 1));  // newest first
    EXPECT_EQ(ctx->access<db::WRKTAB11>().rec.LACTNUMB, 2);
    EXPECT_EQ(v.windowTitle().left(30).toStdString(), "View Mastitis Statistics for: ");
    v.finish(ui::RequestCancelled);
  }
  EXPECT_EQ(count<db::WRKTAB11>(), 0);
}

}  // namespace
}  // namespace kvr::animals::vet::testing
