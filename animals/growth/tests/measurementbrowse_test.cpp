// The growth and ruminant browses and their views, driven through their
// widgets (offscreen): the in-herd insert guard of every list with Edit and
// Delete allowed, each request refused in code without its right, two
// browses on different animals each inserting for its own, and the views'
// three lists.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "../../frame/tests/frametest.h"
#include "animals/growth/measurementbrowse.h"
#include "core/library.h"
#include "login/procedures.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADGRW05A.h"
#include "ui/access.h"

namespace kvr::animals::testing {
namespace {

class FixedRights : public ui::AccessRights {
 public:
  explicit FixedRights(std::string r) : rights(std::move(r)) {}
  std::string allowed(const std::string&, const std::string&) override { return rights; }
  void editRights(const std::string&, const std::string&, QWidget*) override {}
  std::string rights;
};

// Runs `fill` on the first open measurement form once the event loop runs.
template <class F>
void whenFormOpens(F fill) {
  QTimer::singleShot(20, [fill] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<MeasurementForm*>(w); f && f->isOpen()) {
        fill(*f);
        return;
      }
  });
}

class MeasurementBrowseTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    herdBreed(1, 1, "XXX", [](db::HDATA01B::Record&) {});
    cow(1, [&](db::ADATA01A::Record& r) { r.BRTDATE = day(2022, 1, 1); });
    cow(2, [&](db::ADATA01A::Record& r) { r.BRTDATE = day(2022, 1, 1); });
    cow(3, [&](db::ADATA01A::Record& r) {
      r.BRTDATE = day(2022, 1, 1);
      r.INHRDSTATUS = kSold;
    });
    put<db::ADGRW02A>([&](db::ADGRW02A::Record& r) {
      r.ANIMNUMB = 3;
      r.MEASDATE = day(2024, 1, 1);
      r.HEIGHT = 120;
    });
  }
  void TearDown() override {
    ui::setAccessRights(nullptr);
    FrameTest::TearDown();
  }
  std::unique_ptr<MeasurementBrowse> browse(const MeasurementBrowseDecl& d, std::uint32_t animalNumber) {
    ProcedureCall call;
    call.animal = animalNumber;
    call.herd = 1;
    auto b = std::make_unique<MeasurementBrowse>(*ctx, call, d);
    EXPECT_TRUE(show(*b));
    return b;
  }
  // A request on a list (0 the browse's own) with a form answered by
  // `fill` (none: the form is only noted and cancelled); whether a form
  // opened.
  bool request(MeasurementBrowse& b, int kind, int req, std::function<void(MeasurementForm&)> fill = {}) {
    bool opened = false;
    whenFormOpens([&opened, fill](MeasurementForm& f) {
      opened = true;
      if (fill)
        fill(f);
      else
        f.cancel();
    });
    if (kind == 0)
      b.ask(req);
    else
      b.kindRequest(kind, req);
    QApplication::processEvents();
    return opened;
  }
  template <class T>
  std::int64_t count() {
    auto& t = ctx->access<T>();
    t.open();
    const auto n = t.records();
    t.close();
    return n;
  }
  std::string lastText() const { return shown().empty() ? std::string() : shown().back().text; }
};

TEST_F(MeasurementBrowseTest, EveryListRefusesAnInsertForAnAnimalOutOfTheHerdButEditsAndDeletes) {
  for (const MeasurementBrowseDecl* d : {&growthBrowse(), &ruminantBrowse()}) {
    SCOPED_TRACE(d->settings.procedure);
    auto b = browse(*d, 3);
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_FALSE(request(*b, kind, ui::InsertRecord)) << kind;
      EXPECT_EQ(lastText(), "Only Animal's in the herd can be measured");
    }
    b->finish(ui::RequestCancelled);
  }
  auto b = browse(growthBrowse(), 3);
  ASSERT_EQ(b->kindList(1).list().rows(), 1);
  EXPECT_TRUE(request(*b, 1, ui::ChangeRecord));
  recorder->queueAnswer(1);  // Yes, delete it
  request(*b, 1, ui::DeleteRecord);
  EXPECT_EQ(count<db::ADGRW02A>(), 0);
  EXPECT_EQ(b->kindList(1).list().rows(), 0);
  EXPECT_FALSE(b->kindButton(1, ui::ChangeRecord)->isEnabled());
  b->finish(ui::RequestCancelled);
}

TEST_F(MeasurementBrowseTest, ARequestWithoutItsRightOpensNoForm) {
  put<db::ADGRW01A>([&](db::ADGRW01A::Record& r) {
    r.ANIMNUMB = 1;
    r.MEASDATE = day(2024, 1, 1);
    r.WEIGHT = 300;
  });
  struct Case {
    const char* rights;
    int kind, request;
  } cases[] = {{"1011111111", 0, ui::InsertRecord},
               {"1101111111", 0, ui::ChangeRecord},
               {"1111011111", 1, ui::InsertRecord},
               {"1111111011", 2, ui::InsertRecord}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    ui::setAccessRights(std::make_shared<FixedRights>(c.rights));
    auto b = browse(growthBrowse(), 1);
    b->setCurrentRow(0);
    EXPECT_FALSE(request(*b, c.kind, c.request));
    EXPECT_TRUE(b->kindButton(c.kind, c.request)->isHidden());
    b->finish(ui::RequestCancelled);
  }
  ui::setAccessRights(nullptr);
  auto b = browse(growthBrowse(), 1);
  EXPECT_TRUE(request(*b, 2, ui::InsertRecord));
  b->finish(ui::RequestCancelled);
}

TEST_F(MeasurementBrowseTest, TwoBrowsesOnDifferentAnimalsInsertEachForItsOwn) {
  auto first = browse(ruminantBrowse(), 1);
  auto second = browse(ruminantBrowse(), 2);
  EXPECT_TRUE(request(*second, 1, ui::InsertRecord, [](MeasurementForm& f) {
    f.dateEntry().setText("01/05/2024");
    f.valueEntry().setText("3");
    f.ok();
    f.cancel();
  })) << lastText();
  auto& t = ctx->access<db::ADGRW05A>();
  t.open();
  t.clearBuffer();
  t.rec.ANIMNUMB = 2;
  t.rec.EVALDATE = day(2024, 5, 1);
  EXPECT_EQ(t.tryFetch(db::ADGRW05A::ANIMNUMBEVALDATEK), Level::Benign);
  t.close();
  EXPECT_EQ(count<db::ADGRW05A>(), 1);
  EXPECT_EQ(second->kindList(1).list().rows(), 1);
  first->kindList(1).reload();
  EXPECT_EQ(first->kindList(1).list().rows(), 0);
  first->finish(ui::RequestCancelled);
  second->finish(ui::RequestCancelled);
}

TEST_F(MeasurementBrowseTest, TheBrowsesAndViewsAreProceduresOfTheAnimalRecordsLibrary) {
  ASSERT_TRUE(lib::kvr41().init(nullptr, nullptr));
  for (const char* name : {"BrwGrowthStats", "BrwRuminantStats", "ViewGrowthStatistics", "ViewRuminantStatistics"})
    EXPECT_TRUE(procedures().has(name)) << name;
  EXPECT_EQ(procedures().find("BrwRuminantStats")->accessItems,
            "Access|RFInsBtn|RFEdtBtn|RFDelBtn|FCInsBtn|FCEdtBtn|FCDelBtn|FDInsBtn|FDEdtBtn|FDDelBtn");
  lib::kvr41().kill();
}

}  // namespace
}  // namespace kvr::animals::testing
