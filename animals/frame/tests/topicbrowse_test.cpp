// The topic browse frame driven as a window: Up and Down in each setting,
// the gender refusal, rights, the view popup, the insert guard, and two
// browses on different animals.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include "animals/frame/listflags.h"
#include "animals/frame/topicbrowse.h"
#include "frametest.h"
#include "tables/ADPRD04A.h"
#include "ui/access.h"

namespace kvr::animals::testing {
namespace {

using Record = kvr::db::ADATA01A::Record;

class TestBrowse : public TopicBrowse {
 public:
  TestBrowse(kvr::Context& c, const ProcedureCall& call, TopicSettings s)
      : TopicBrowse(c, call, std::move(s), kvr::db::ADPRD04A::def()) {
    addTab("Test Days", kvr::db::ADPRD04A::ANIMNUMBCALFMEASDATEDK);
    addColumn("Meas Date", kvr::db::ADPRD04A::F_MEASDATE, "@d06B");
    setRequestItems(2, 3, 4);
    setForm([this](kvr::Context& c) {
      forms.push_back({c.globalRequest, animal()});
      return int(ui::RequestCancelled);
    });
  }
  void prepareMenu() { menuOpening(); }
  QAction* item(const char* name) const { return popupMenu()->findChild<QAction*>(name); }
  struct Called {
    int request;
    std::uint32_t animal;
  };
  std::vector<Called> forms;
};

// Answers the rights string it is given for every procedure.
class FixedRights : public ui::AccessRights {
 public:
  explicit FixedRights(std::string r) : rights(std::move(r)) {}
  std::string allowed(const std::string&, const std::string&) override { return rights; }
  void editRights(const std::string&, const std::string&, QWidget*) override {}
  std::string rights;
};

TopicSettings general() {
  TopicSettings s;
  s.procedure = "BrwTestTopic";
  s.titlePrefix = "Update Test Topic for: ";
  s.accessItems = {"InsertBtn", "EditBtn", "DeleteBtn"};
  s.inHerdMessage = "This animal is no longer in the herd";
  s.ownView = "ViewTestDayResults";
  return s;
}

TopicSettings femaleOnly() {
  TopicSettings s = general();
  s.stepping = Stepping::FemaleOnly;
  s.acceptedGenders = {"001", "003"};
  s.genderMessage = "Only female animals have records of this topic";
  s.lookupListType = "F";
  return s;
}

class TopicTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // In identity order: ID1 female in herd, ID2 male, ID3 culled female,
    // ID4 female (code 003) in herd, ID5 male (code 004), ID6 female in
    // herd with code 001.
    cow(1, [](Record&) {});
    cow(2, [](Record& r) { r.GENDER = kMale; });
    cow(3, [](Record& r) { r.INHRDSTATUS = kCulled; });
    cow(4, [](Record& r) { r.GENDER = kFemale3; });
    cow(5, [](Record& r) { r.GENDER = kMale4; });
    cow(6, [](Record& r) { r.INHRDSTATUS = kInHerd1; });
  }
  void TearDown() override {
    for (const auto& n : registered) kvr::procedures().remove(n);
    ui::setAccessRights(nullptr);
    FrameTest::TearDown();
  }
  std::unique_ptr<TestBrowse> browse(const TopicSettings& s, std::uint32_t animal, kvr::Context* c = nullptr) {
    ProcedureCall call;
    call.animal = animal;
    call.herd = 1;
    return std::make_unique<TestBrowse>(c ? *c : *ctx, call, s);
  }
  // A view that records the animal of each call.
  void registerView(const std::string& name) {
    registered.push_back(name);
    kvr::procedures().add({name, "KVR41", "Access", [this, name](kvr::Context&, const ProcedureCall& call) -> QWidget* {
                             started.push_back({name, call.animal.value_or(0)});
                             return nullptr;
                           }});
  }
  std::vector<std::string> registered;
  std::vector<std::pair<std::string, std::uint32_t>> started;
};

TEST_F(TopicTest, UpAndDownPassOverTheAnimalsOfEachSetting) {
  struct Case {
    const char* name;
    TopicSettings settings;
    bool femaleList, maleList;
    std::uint32_t from;
    int direction;
    std::vector<std::uint32_t> reached;
  };
  const std::vector<Case> cases = {
      {"general, no list", general(), false, false, 1, +1, {2, 3, 4, 5, 6}},
      {"general, in-herd female list", general(), true, false, 1, +1, {4}},
      {"general, male list", general(), false, true, 1, +1, {2, 5}},
      {"general, both lists", general(), true, true, 1, +1, {}},
      {"female only, no list", femaleOnly(), false, false, 1, +1, {3, 4, 6}},
      {"female only, in-herd female list", femaleOnly(), true, false, 1, +1, {4, 6}},
      {"female only, male list plays no part", femaleOnly(), false, true, 1, +1, {3, 4, 6}},
      {"female only, up from the last", femaleOnly(), false, false, 6, -1, {4, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ListOpenMark> females, males;
    if (c.femaleList) females.emplace(AnimalList::InHerdFemales);
    if (c.maleList) males.emplace(AnimalList::Males);
    auto w = browse(c.settings, c.from);
    ASSERT_TRUE(show(*w));
    std::vector<std::uint32_t> reached;
    for (int i = 0; i < 8; ++i) {
      const std::uint32_t before = w->animal();
      w->step(c.direction);
      if (w->animal() == before) break;
      reached.push_back(w->animal());
      EXPECT_EQ(w->panel().identityEntry()->text().toStdString(), "ID" + std::to_string(w->animal()));
    }
    EXPECT_EQ(reached, c.reached);
    w->finish(ui::RequestCancelled);
  }
  EXPECT_FALSE(FemaleListOpen());
  EXPECT_FALSE(MaleListOpen());
  EXPECT_TRUE(halts.empty());
}

TEST_F(TopicTest, AnotherHerdsAnimalOfTheSameIdentityIsSteppedTo) {
  cow(7, [](Record& r) {
    r.HRDNUMB = 2;
    r.IDENNUMB = "ID1";
  });
  auto w = browse(general(), 1);
  ASSERT_TRUE(show(*w));
  std::vector<std::uint32_t> reached;
  for (int i = 0; i < 3; ++i) {
    w->step(+1);
    reached.push_back(w->animal());
  }
  // Whichever comes first in identity order, the stepping moves on.
  EXPECT_EQ(reached.size(), 3u);
  EXPECT_NE(reached[0], reached[1]);
  EXPECT_NE(reached[1], reached[2]);
}

TEST_F(TopicTest, AnAnimalOfAnotherGenderIsRefusedWithTheBrowsesMessage) {
  auto opening = browse(femaleOnly(), 2);
  EXPECT_FALSE(opening->open());
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back().title, "Warning");
  EXPECT_EQ(shown().back().text, "Only female animals have records of this topic");

  auto w = browse(femaleOnly(), 1);
  ASSERT_TRUE(show(*w));
  EXPECT_EQ(w->windowTitle(), "Update Test Topic for: ID1");
  w->panel().identityEntry()->setText("ID5");
  w->identityAccepted();
  EXPECT_EQ(shown().back().text, "Only female animals have records of this topic");
  EXPECT_EQ(w->animal(), 0u);
  EXPECT_EQ(w->windowTitle(), "Update Test Topic for: ");
  EXPECT_TRUE(w->panel().identityEntry()->text().isEmpty());
  EXPECT_TRUE(w->panel().text("IHSTATUS").isEmpty());

  w->panel().identityEntry()->setText("ID4");
  w->identityAccepted();
  EXPECT_EQ(w->animal(), 4u);
  EXPECT_EQ(w->panel().text("IHSTATUS"), "In-Herd");
}

TEST_F(TopicTest, RefusedRightsHideButtonsAndRefuseTheRequest) {
  ui::setAccessRights(std::make_shared<FixedRights>("1101"));
  auto w = browse(general(), 1);
  ASSERT_TRUE(show(*w));
  EXPECT_TRUE(w->insertButton()->isVisible());
  EXPECT_FALSE(w->changeButton()->isVisible());
  EXPECT_TRUE(w->deleteButton()->isVisible());
  EXPECT_FALSE(w->ask(ui::ChangeRecord));
  EXPECT_TRUE(w->forms.empty());
  w->insertButton()->click();
  ASSERT_EQ(w->forms.size(), 1u);
  EXPECT_EQ(w->forms[0].request, ui::InsertRecord);
  EXPECT_EQ(w->forms[0].animal, 1u);
  w->finish(ui::RequestCancelled);

  ui::setAccessRights(std::make_shared<FixedRights>("0111"));
  auto refused = browse(general(), 1);
  EXPECT_FALSE(refused->open());
}

TEST_F(TopicTest, TheInsertGuardWantsAnAnimalInTheHerd) {
  struct Case {
    std::uint16_t inHerd;
    bool allowed;
  };
  const Case cases[] = {{kInHerd, true}, {kInHerd1, true}, {kInHerd20, false}, {kCulled, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inHerd);
    cow(100 + c.inHerd, [&](Record& r) { r.INHRDSTATUS = c.inHerd; });
    auto w = browse(general(), 100 + c.inHerd);
    ASSERT_TRUE(show(*w));
    const std::size_t messages = shown().size();
    w->insertButton()->click();
    EXPECT_EQ(w->forms.size(), c.allowed ? 1u : 0u);
    if (!c.allowed) {
      ASSERT_EQ(shown().size(), messages + 1);
      EXPECT_EQ(shown().back().text, "This animal is no longer in the herd");
    }
    w->finish(ui::RequestCancelled);
  }
  auto none = browse(general(), 0);
  ASSERT_TRUE(show(*none));
  none->insertButton()->click();
  EXPECT_TRUE(none->forms.empty());
}

TEST_F(TopicTest, OnlyTheSupervisorLevelUsesTheListsKeys) {
  for (int level : {3, 1}) {
    SCOPED_TRACE(level);
    auto w = browse(general(), 1);
    w->setOperatorLevel(level);
    ASSERT_TRUE(show(*w));
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(&w->list(), &insert);
    EXPECT_EQ(w->forms.size(), level == 3 ? 1u : 0u);
    w->finish(ui::RequestCancelled);
  }
}

TEST_F(TopicTest, ThePopupStartsRegisteredViewsWithTheBrowsesOwnAnimal) {
  registerView("ViewCalvingStatistics");
  registerView("ViewTestDayResults");
  auto first = browse(general(), 1);
  auto otherContext = kvr::db::newContext("Second");
  auto second = browse(general(), 4, otherContext.get());
  ASSERT_TRUE(show(*first));
  ASSERT_TRUE(show(*second));
  first->prepareMenu();
  second->prepareMenu();
  EXPECT_EQ(first->item("ViewTestDayResults"), nullptr);  // the browse's own view
  ASSERT_NE(first->item("ViewGrowthStatistics"), nullptr);
  EXPECT_FALSE(first->item("ViewGrowthStatistics")->isEnabled());
  ASSERT_NE(first->item("ViewCalvingStatistics"), nullptr);
  EXPECT_TRUE(first->item("ViewCalvingStatistics")->isEnabled());
  EXPECT_EQ(first->popupMenu()->actions().size(), 16);

  first->item("ViewCalvingStatistics")->trigger();
  second->item("ViewCalvingStatistics")->trigger();
  second->step(+1);  // the second moves on; the first keeps its animal
  first->item("ViewCalvingStatistics")->trigger();
  const std::vector<std::pair<std::string, std::uint32_t>> expected = {
      {"ViewCalvingStatistics", 1}, {"ViewCalvingStatistics", 4}, {"ViewCalvingStatistics", 1}};
  EXPECT_EQ(started, expected);
  EXPECT_EQ(first->animal(), 1u);
  EXPECT_EQ(second->animal(), 5u);

  registerView("ViewAnimalPedigree");
  second->pedigreeButton()->click();
  EXPECT_EQ(started.back(), std::make_pair(std::string("ViewAnimalPedigree"), 5u));
  first->finish(ui::RequestCancelled);
  second->finish(ui::RequestCancelled);
}

}  // namespace
}  // namespace kvr::animals::testing
