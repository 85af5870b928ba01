// The quarter sample and teat canal browses and views over the frame, driven
// through their widgets (offscreen): only females are shown and stepped to,
// the in-herd insert guard with Edit and Delete allowed, rights refused in
// code, and two browses on different animals each inserting for its own.
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

#include "animals/frame/statuspanel.h"
#include "animals/udder/quartersample.h"
#include "animals/udder/teatcanal.h"
#include "core/library.h"
#include "login/procedures.h"
#include "tables/ADGRW07A.h"
#include "tables/ADMED01G.h"
#include "ui/access.h"
#include "udderfixture.h"

namespace kvr::animals::udder::testing {
namespace {

using Maker = std::function<std::unique_ptr<TopicBrowse>(Context&, const ProcedureCall&)>;
struct Topic {
  const char* name;
  Maker make;
  const char* genderMessage;
};
const Topic kTopics[] = {
    {"quarter samples",
     [](Context& c, const ProcedureCall& call) { return std::make_unique<BrwQuarterSampleStats>(c, call); },
     "Only Female animals can have Quarter Sample Statistics"},
    {"teat canals", [](Context& c, const ProcedureCall& call) { return std::make_unique<BrwTeatCanalStats>(c, call); },
     "Only Female animals can have Teat Canal Statistics"}};

class UdderBrowseTest : public UdderTest {
 protected:
  std::unique_ptr<TopicBrowse> browse(const Topic& t, std::uint32_t animalNumber, bool* opened = nullptr) {
    ProcedureCall call;
    call.animal = animalNumber;
    call.herd = 1;
    auto b = t.make(*ctx, call);
    const bool ok = show(*b);
    if (opened) *opened = ok;
    return b;
  }
  void evaluation(std::uint32_t animalNumber, Date date) {
    put<db::ADGRW07A>([&](db::ADGRW07A::Record& r) {
      r.ANIMNUMB = animalNumber;
      r.EVALDATE = date;
    });
  }
};

TEST_F(UdderBrowseTest, OnlyFemalesAreShownAndUpAndDownStepOnlyToThem) {
  for (const Topic& t : kTopics) {
    SCOPED_TRACE(t.name);
    bool opened = true;
    auto bull = browse(t, 2, &opened);
    EXPECT_FALSE(opened);
    EXPECT_EQ(lastText(), t.genderMessage);
    auto b = browse(t, 1);
    ASSERT_EQ(b->animal(), 1u);
    b->step(+1);  // over the bull "ID2"
    EXPECT_EQ(b->animal(), 3u);
    b->step(-1);
    EXPECT_EQ(b->animal(), 1u);
    b->panel().identityEntry()->setText("ID2");
    b->identityAccepted();
    EXPECT_EQ(lastText(), t.genderMessage);
    EXPECT_EQ(b->animal(), 0u);
    b->finish(ui::RequestCancelled);
  }
}

TEST_F(UdderBrowseTest, TheTeatCanalInsertGuardRefusesAnAnimalOutOfTheHerdButEditAndDeleteWork) {
  evaluation(4, day(2024, 3, 1));
  auto b = browse(kTopics[1], 4);
  bool formOpened = false;
  whenOpen<TeatCanalForm>([&](TeatCanalForm& f) {
    formOpened = true;
    f.cancel();
  });
  b->ask(ui::InsertRecord);
  QApplication::processEvents();
  EXPECT_EQ(lastText(), "Only Animal's in the herd can have Teat Canal Statistics");
  EXPECT_FALSE(formOpened);
  whenOpen<TeatCanalForm>([&](TeatCanalForm& f) {
    formOpened = true;
    f.cancel();
  });
  b->setCurrentRow(0);
  b->ask(ui::ChangeRecord);
  EXPECT_TRUE(formOpened);
  recorder->queueAnswer(1);  // Yes, delete it
  b->ask(ui::DeleteRecord);
  EXPECT_EQ(count<db::ADGRW07A>(), 0);
  // The quarter sample browse has no in-herd guard.
  auto samples = browse(kTopics[0], 4);
  whenOpen<QuarterSampleForm>([&](QuarterSampleForm& f) {
    f.dateEntry().setText("01/05/2024");
    f.ok();
  });
  samples->ask(ui::InsertRecord);
  EXPECT_EQ(count<db::ADMED01G>(), 1);
  b->finish(ui::RequestCancelled);
  samples->finish(ui::RequestCancelled);
}

TEST_F(UdderBrowseTest, ARequestWithoutItsRightOpensNoForm) {
  evaluation(1, day(2024, 5, 1));
  struct Case {
    const char* rights;
    int request;
  } cases[] = {{"1011", ui::InsertRecord}, {"1101", ui::ChangeRecord}, {"1110", ui::DeleteRecord}};
  for (const Case& c : cases) {
    ui::setAccessRights(std::make_shared<FixedRights>(c.rights));
    for (const Topic& t : kTopics) {
      SCOPED_TRACE(std::string(t.name) + " " + c.rights);
      auto b = browse(t, 1);
      bool formOpened = false;
      whenOpen<ui::Form>([&](ui::Form& f) {
        formOpened = true;
        f.cancel();
      });
      b->setCurrentRow(0);
      b->ask(c.request);
      QApplication::processEvents();
      EXPECT_FALSE(formOpened);
      QPushButton* button = c.request == ui::InsertRecord   ? b->insertButton()
                            : c.request == ui::ChangeRecord ? b->changeButton()
                                                            : b->deleteButton();
      EXPECT_TRUE(button->isHidden());
      b->finish(ui::RequestCancelled);
    }
    ui::setAccessRights(nullptr);
  }
  EXPECT_EQ(count<db::ADGRW07A>(), 1);
}

TEST_F(UdderBrowseTest, TwoBrowsesOnDifferentAnimalsInsertEachForItsOwn) {
  auto first = browse(kTopics[1], 1);
  auto second = browse(kTopics[1], 3);
  whenOpen<TeatCanalForm>([](TeatCanalForm& f) {
    f.dateEntry().setText("01/05/2024");
    f.ok();
  });
  second->ask(ui::InsertRecord);
  EXPECT_EQ(second->model().rows(), 1);
  first->refresh();
  EXPECT_EQ(first->model().rows(), 0);
  auto& t = ctx->access<db::ADGRW07A>();
  t.open();
  t.clearBuffer();
  t.rec.ANIMNUMB = 3;
  t.rec.EVALDATE = day(2024, 5, 1);
  EXPECT_EQ(t.tryFetch(db::ADGRW07A::ANIMNUMBEVALDATEK), Level::Benign);
  t.close();
  first->finish(ui::RequestCancelled);
  second->finish(ui::RequestCancelled);
}

TEST_F(UdderBrowseTest, TheBrowsesAndViewsAreProceduresOfTheAnimalRecordsLibrary) {
  ASSERT_TRUE(lib::kvr41().init(nullptr, nullptr));
  for (const char* name : {"BrwQuarterSampleStats", "ViewQuarterSampleResults", "BrwTeatCanalStats",
                           "ViewTeatCanalStatistics", "BrwHoofCareStats", "ViewHoofCareStats"}) {
    auto entry = procedures().find(name);
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(entry->library, "KVR41") << name;
  }
  EXPECT_EQ(procedures().find("BrwHoofCareStats")->accessItems,
            "Access|Insert Header|Edit Header|Delete Header|Insert Detail|Edit Detail|Delete Detail");
  lib::kvr41().kill();
}

}  // namespace
}  // namespace kvr::animals::udder::testing
