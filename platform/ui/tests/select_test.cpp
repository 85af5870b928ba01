// Single and multiple selection lists over real tables.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

class SelectTest : public UiTest {};

TEST_F(SelectTest, SelectionListLeavesTheChosenRecordInTheCallersBuffer) {
  auto c = context();
  addCode(*c, "GENC", "001", "Female");
  const int male = addCode(*c, "GENC", "002", "Male");
  addCode(*c, "GENC", "003", "Heifer");
  addCode(*c, "COLC", "001", "Black");  // another category: outside the range
  // The caller's buffer primed with something else has no effect.
  auto& codes = c->access<UCODE>();
  codes.rec.SYSCODE = "003";

  whenOpen<SelCode>([](SelCode& s) {
    EXPECT_EQ(s.windowTitle(), "Select a System Code record");
    EXPECT_EQ(s.currentRow(), 0);
    EXPECT_TRUE(s.selectButton()->isVisible());
    EXPECT_TRUE(s.selectButton()->isEnabled());
    EXPECT_EQ(s.model().rows(), 3);
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  SelCode s(*c, "GENC");
  EXPECT_TRUE(s.choose());
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  EXPECT_EQ(c->globalRequest, 0);
  EXPECT_EQ(codes.rec.SYSCODE, "002");
  EXPECT_EQ(codes.rec.SCDESCRIP, "Male");
  EXPECT_EQ(codes.rec.SCNUMBER, male);
  EXPECT_EQ(codes.currentRid() != 0, true);

  // Cancel: cancelled.
  whenOpen<SelCode>([](SelCode& s) { QTest::keyClick(&s.list(), Qt::Key_Escape); });
  SelCode again(*c, "GENC");
  EXPECT_FALSE(again.choose());
  EXPECT_EQ(c->globalResponse, RequestCancelled);
}

TEST_F(SelectTest, AnEmptyListCannotBeSelectedFrom) {
  auto c = context();
  whenOpen<SelCode>([](SelCode& s) {
    EXPECT_EQ(s.model().rows(), 0);
    EXPECT_FALSE(s.selectButton()->isEnabled());
    QTest::keyClick(&s.list(), Qt::Key_Return);  // nothing
    EXPECT_TRUE(s.isOpen());
    s.cancelButton()->click();
  });
  SelCode s(*c, "NONE");
  EXPECT_FALSE(s.choose());
  EXPECT_EQ(c->globalResponse, RequestCancelled);
}

TEST_F(SelectTest, ListOpenedWithoutTheSelectRequestDoesNotSelect) {
  auto c = context();
  addCode(*c, "GENC", "001", "Female");
  SelCode s(*c, "GENC");
  ASSERT_TRUE(openActive(s));
  EXPECT_FALSE(s.selectMode());
  EXPECT_FALSE(s.selectButton()->isEnabled());
  s.finish(RequestCancelled);
}

class MultiSelectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    c = context();
    a = addCode(*c, "ATTC", "A", "Alpha");
    b = addCode(*c, "ATTC", "B", "Bravo");
    cc = addCode(*c, "ATTC", "C", "Charlie");
    addCode(*c, "ATTC", "", "No code");  // a row whose key field is blank
  }
  // Highlights the row of a code.
  static void highlight(SelTicks& s, const char* code) {
    for (int r = 0; r < s.model().rows(); ++r)
      if (s.model().data(s.model().index(r, 0), Qt::DisplayRole).toString() == code) {
        s.setCurrentRow(r);
        return;
      }
    FAIL() << code;
  }
  static std::map<std::string, int> priorities(SelTicks& s) {
    std::map<std::string, int> p;
    for (int r = 0; r < s.model().rows(); ++r)
      p[s.model().data(s.model().index(r, 0), Qt::DisplayRole).toString().toStdString()] =
          s.model().data(s.model().index(r, 2), Qt::DisplayRole).toString().toInt();
    return p;
  }
  std::unique_ptr<Context> c;
  int a = 0, b = 0, cc = 0;
};

TEST_F(MultiSelectTest, ReturnsTheTickedKeysInTickOrderWithPriorities) {
  SelTicks s(*c, true);
  ASSERT_TRUE(openActive(s));
  ASSERT_EQ(s.model().rows(), 4);
  EXPECT_EQ(s.tickCount(), 0);
  EXPECT_EQ(s.countLabel()->text(), "0");

  // Ticking C, then A, then B by double-click numbers them 1, 2, 3.
  for (const char* code : {"C", "A", "B"}) {
    highlight(s, code);
    s.toggleCurrent();
  }
  EXPECT_EQ(priorities(s), (std::map<std::string, int>{{"", 0}, {"A", 2}, {"B", 3}, {"C", 1}}));
  EXPECT_EQ(s.tickCount(), 3);
  EXPECT_EQ(s.countLabel()->text(), "3");
  // The tick column shows the icon on ticked rows only.
  const int sel = s.model().columns() - 1;
  highlight(s, "A");
  EXPECT_FALSE(s.model().data(s.model().index(s.currentRow(), sel), Qt::DecorationRole).isNull());
  highlight(s, "");
  EXPECT_TRUE(s.model().data(s.model().index(s.currentRow(), sel), Qt::DecorationRole).isNull());

  // Unticking A numbers the others again: C 1, B 2.
  highlight(s, "A");
  s.toggleCurrent();
  EXPECT_EQ(priorities(s), (std::map<std::string, int>{{"", 0}, {"A", 0}, {"B", 2}, {"C", 1}}));

  // "Select One" on the ticked C moves it to the end.
  highlight(s, "C");
  s.selectOne();
  EXPECT_EQ(priorities(s)["C"], 3);

  // A row whose key field is blank is not ticked one by one.
  highlight(s, "");
  s.selectOne();
  EXPECT_EQ(priorities(s)[""], 0);
  EXPECT_EQ(s.tickCount(), 2);

  // OK: the keys in tick order.
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  EXPECT_EQ(s.result(), (std::vector<std::int64_t>{b, cc}));
  EXPECT_EQ(s.accepted, (std::vector<std::int64_t>{b, cc}));
}

TEST_F(MultiSelectTest, SelectAllNumbersOnInBuildOrderAndDeselectAllClears) {
  SelTicks s(*c, true);
  ASSERT_TRUE(openActive(s));
  highlight(s, "B");
  s.selectOne();
  s.selectAll();
  // Every row, numbered on from the highest priority present, in the
  // order the rows were built (the codes' order: blank, A, B, C).
  EXPECT_EQ(priorities(s), (std::map<std::string, int>{{"", 2}, {"A", 3}, {"B", 4}, {"C", 5}}));
  EXPECT_EQ(s.tickCount(), 4);
  s.deselectAll();
  EXPECT_EQ(priorities(s), (std::map<std::string, int>{{"", 0}, {"A", 0}, {"B", 0}, {"C", 0}}));
  EXPECT_EQ(s.tickCount(), 0);
  // Select All with nothing ticked numbers from 1.
  s.selectAll();
  EXPECT_EQ(priorities(s), (std::map<std::string, int>{{"", 1}, {"A", 2}, {"B", 3}, {"C", 4}}));
  s.cancelButton()->click();
  EXPECT_EQ(c->globalResponse, RequestCancelled);
  EXPECT_TRUE(s.result().empty());
}

TEST_F(MultiSelectTest, WithoutPrioritiesReturnsTheBuildOrder) {
  SelTicks s(*c, false);
  ASSERT_TRUE(openActive(s));
  for (const char* code : {"C", "A"}) {
    highlight(s, code);
    s.toggleCurrent();
  }
  EXPECT_EQ(s.tickCount(), 2);
  // A rule sets every row's tick at once (as "Select Dry Groups" does).
  s.setTicks([](const FileManager& f) { return static_cast<const Access<UTICK>&>(f).rec.ACTCODE == "B"; });
  EXPECT_EQ(s.tickCount(), 1);
  highlight(s, "C");
  s.toggleCurrent();
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.result(), (std::vector<std::int64_t>{b, cc}));

  // The next opening empties the list and builds it again.
  SelTicks again(*c, false);
  ASSERT_TRUE(openActive(again));
  EXPECT_EQ(again.tickCount(), 0);
  EXPECT_EQ(again.model().rows(), 4);
}

namespace {

// A tick list that notes the failed steps of its actions.
class FailingTicks : public SelTicks {
 public:
  using SelTicks::SelTicks;
  std::vector<std::pair<Action, bool>> failed;

 protected:
  void tickFailed(Action action, bool update, FileManager& rows, int code) override {
    failed.emplace_back(action, update);
    SelTicks::tickFailed(action, update, rows, code);
  }
};

}  // namespace

TEST_F(MultiSelectTest, AnActionWhoseTransactionCannotBeginIsToldAndChangesNothing) {
  using A = MultiSelect::Action;
  FailingTicks s(*c, true);
  ASSERT_TRUE(openActive(s));
  highlight(s, "B");
  s.toggleCurrent();
  const auto before = priorities(s);
  struct Case {
    const char* what;
    std::function<void()> act;
    A action;
  };
  const Case cases[] = {
      {"Select All", [&] { s.selectAll(); }, A::SelectAll},
      {"Deselect All", [&] { s.deselectAll(); }, A::DeselectAll},
      {"a rule", [&] { s.setTicks([](const FileManager&) { return true; }); }, A::SetTicks},
  };
  for (const Case& k : cases) {
    s.failed.clear();
    recorder->clear();
    // Another transaction of the context is open: this one cannot begin.
    ASSERT_EQ(c->beginTransaction(5), errc::None);
    k.act();
    c->rollback();
    ASSERT_FALSE(s.failed.empty()) << k.what;
    EXPECT_EQ(s.failed.front(), std::make_pair(k.action, false)) << k.what;
    EXPECT_EQ(priorities(s), before) << k.what;
    EXPECT_EQ(s.tickCount(), 1) << k.what;
    ASSERT_FALSE(recorder->messages().empty()) << k.what;
    EXPECT_EQ(recorder->last().title, "Transaction cancelled") << k.what;
  }
  // Unticking numbers the rest again in a transaction of its own.
  highlight(s, "A");
  s.toggleCurrent();
  s.failed.clear();
  ASSERT_EQ(c->beginTransaction(5), errc::None);
  highlight(s, "B");
  s.toggleCurrent();
  c->rollback();
  EXPECT_EQ(s.failed, (std::vector<std::pair<A, bool>>{{A::Renumber, false}}));
}
