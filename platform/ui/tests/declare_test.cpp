// Lists declared as values and opened by one call.
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ui/declare.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

// The codes of the category the call names, the description tab in the
// order of the code after its key.
const SelectListDecl kCodes{
    .procedure = "SelCode",
    .table = &UCODE::def(),
    .titleOf = [](const Scope& s) { return QString::fromStdString("Codes of " + s.at(0)); },
    .tabs = {{"Code", UCODE::CATEGORYSYSCODEK, Locator::Incremental, UCODE::F_SYSCODE},
             {"Description", UCODE::CATEGORYDESCK, Locator::Incremental, UCODE::F_SCDESCRIP, {}, {{0, true}}}},
    .columns = {{"Code", UCODE::F_SYSCODE, "@s3"}, {"Description", UCODE::F_SCDESCRIP, "@s40"}},
    .groups = {{"System Defined Code", 0, 2}},
    .rangeParts = 1,
    .range = [](FileManager& f, const Scope& s) { f.setFieldText(UCODE::F_CATEGORY, s.at(0)); },
};

// The codes of a category copied into the tick table; OK counts the calls.
int acceptedCalls = 0;
const TickListDecl kTicks{
    .procedure = "SelMultipleSystemCodes",
    .table = &UTICK::def(),
    .title = "System Attention Codes",
    .tabs = {{"Code", UTICK::ACTCODEK, Locator::Incremental, UTICK::F_ACTCODE}},
    .columns = {{"Code", UTICK::F_ACTCODE, "@s6"}, {"Description", UTICK::F_ACTDESC, "@s40"}},
    .tables = {&UCODE::def()},
    .buttons = {{"Tick Even", "Tick the even codes", "Check.Ico",
                 [](Browse& w) {
                   static_cast<MultiSelect&>(w).setTicks(
                       [](const FileManager& f) { return static_cast<const Access<UTICK>&>(f).rec.INTNUMB % 2 == 0; });
                 },
                 0}},
    .ticks = {&UTICK::def(), UTICK::F_SELECTED, UTICK::SELECTEDK, UTICK::F_ACTCODE, UTICK::F_SELPRIORITY,
              UTICK::SELPRIORITYK, UTICK::F_INTNUMB},
    .countPrompt = "Records Selected .:",
    .rows =
        [](MultiSelect& w, const Scope& s) {
          // The source table is open already: the window opened it.
          auto& codes = w.context().access<UCODE>();
          EXPECT_TRUE(codes.isOpen());
          auto& t = w.context().access<UTICK>();
          codes.clearBuffer();
          codes.rec.CATEGORY = s.at(0);
          codes.setRange(UCODE::CATEGORYSYSCODEK, 1);
          while (codes.next() == Level::Benign) {
            t.primeRecord();
            t.rec.INTNUMB = codes.rec.SCNUMBER;
            t.rec.ACTCODE = codes.rec.SYSCODE;
            t.rec.ACTDESC = codes.rec.SCDESCRIP;
            if (t.insert() != Level::Benign) return false;
          }
          return true;
        },
    .accepted = [](MultiSelect&, const Scope&) { return ++acceptedCalls > 1; },
};

}  // namespace

class DeclareTest : public UiTest {};

TEST_F(DeclareTest, ADeclaredSelectionListShowsItsScopeAndHandsBackTheChosenRecord) {
  auto c = context();
  addCode(*c, "GENC", "001", "Female");
  const int male = addCode(*c, "GENC", "002", "Male");
  addCode(*c, "COLC", "001", "Black");  // outside the scope

  whenOpen<SelectList>([](SelectList& s) {
    EXPECT_EQ(s.procedure(), "SelCode");
    EXPECT_EQ(s.windowTitle(), "Codes of GENC");
    ASSERT_EQ(s.model().rows(), 2);
    ASSERT_EQ(s.model().columns(), 2);
    EXPECT_EQ(s.model().column(0).heading, "Code");
    EXPECT_EQ(s.model().column(1).group, "System Defined Code");
    EXPECT_EQ(s.model().column(1).picture.width(), 40);
    EXPECT_EQ(s.tabCount(), 2);
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  const auto code = select<UCODE>(*c, kCodes, "GENC");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->SCNUMBER, male);
  EXPECT_EQ(c->access<UCODE>().rec.SYSCODE, "002");
  EXPECT_EQ(c->globalResponse, RequestCompleted);

  whenOpen<SelectList>([](SelectList& s) { s.cancelButton()->click(); });
  EXPECT_FALSE(select<UCODE>(*c, kCodes, std::string("GENC")));
  EXPECT_EQ(c->globalResponse, RequestCancelled);
}

TEST_F(DeclareTest, ATabsFurtherOrderShowsTheRowsInItsOrder) {
  auto c = context();
  addCode(*c, "GENC", "001", "Same");
  addCode(*c, "GENC", "002", "Same");
  addCode(*c, "GENC", "003", "Other");

  whenOpen<SelectList>([](SelectList& s) {
    EXPECT_FALSE(s.sortedShown());
    s.tabs().setCurrentIndex(1);
    ASSERT_TRUE(s.sortedShown());
    // By description, then by code descending (the tab's further order).
    QTableView& shown = s.shownList();
    const auto code = [&](int row) { return shown.model()->index(row, 0).data().toString().trimmed(); };
    EXPECT_EQ(code(0), "003");
    EXPECT_EQ(code(1), "002");
    EXPECT_EQ(code(2), "001");
    shown.setCurrentIndex(shown.model()->index(1, 0));
    s.selectButton()->click();
  });
  const auto code = select<UCODE>(*c, kCodes, "GENC");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->SYSCODE, "002");
}

TEST_F(DeclareTest, ADeclaredTickListBuildsItsRowsInItsTablesAndHandsBackTheTicks) {
  auto c = context();
  const int a = addCode(*c, "ATTC", "AAA", "First");
  const int b = addCode(*c, "ATTC", "BBB", "Second");
  const int d = addCode(*c, "ATTC", "DDD", "Fourth");
  addCode(*c, "GENC", "001", "Female");
  ASSERT_EQ(a % 2, 1);
  ASSERT_EQ(b % 2, 0);
  ASSERT_EQ(d % 2, 1);
  acceptedCalls = 0;

  whenOpen<TickList>([&](TickList& w) {
    EXPECT_EQ(w.windowTitle(), "System Attention Codes");
    EXPECT_EQ(w.model().rows(), 3);
    EXPECT_EQ(w.tickCount(), 0);
    // The declared button stands on the first tab and runs on the window.
    QPushButton* button = nullptr;
    for (auto* p : w.findChildren<QPushButton*>())
      if (p->text() == "Tick Even") button = p;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Tick the even codes");
    EXPECT_TRUE(w.tab(0).page->isAncestorOf(button));
    button->click();
    w.setCurrentRow(2);
    w.selectOne();
    // The first OK is refused by the declaration; the second is taken.
    EXPECT_FALSE(w.ok());
    EXPECT_TRUE(w.isOpen());
    EXPECT_TRUE(w.ok());
  });
  const Ticks t = tick(*c, kTicks, "ATTC");
  EXPECT_TRUE(t.completed());
  // In tick order: the even code by the button, then the one ticked.
  EXPECT_EQ(t.values, (std::vector<std::int64_t>{b, d}));
  EXPECT_EQ(acceptedCalls, 2);
  // The source table was closed with the window.
  EXPECT_FALSE(c->access<UCODE>().isOpen());

  whenOpen<TickList>([](TickList& w) { w.cancelButton()->click(); });
  const Ticks none = tick(*c, kTicks, "ATTC");
  EXPECT_FALSE(none.completed());
  EXPECT_TRUE(none.values.empty());
}
