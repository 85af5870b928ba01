// The sort headers and locators of the single-selection lists: a click on a
// column heading sorts the list as shown, the locator then searches the sorted
// column, the sort is kept for the next opening and a tab change drops it.
#include <QHeaderView>
#include <QTest>

#include "common/select/herdselect.h"
#include "common/select/singleselect.h"
#include "selecttest.h"
#include "tables/GDATA06A.h"
#include "tables/GDATA07A.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"
#include "ui/settings.h"

namespace kvr::common::testing {
namespace {

class SingleSortTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    // Breeds entered out of the order of their ICAR codes.
    breed("000");
    breed("HST", "001", "HOL");
    breed("JSE", "001", "JER");
    breed("DRP", "002", "DOR");
    breed("AYR", "001", "AYS");
    breed("BOE", "002", "ANG");
    productionGroup(1, "PG-A", "Milkers", 2);
    productionGroup(2, "PG-B", "Dry cows", 2);
    productionGroup(3, "PG-C", "Fresh", 3);
    productionGroup(4, "PG-D", "Dry cows", 1);
    systemCode(0, "NONE", "000", "", "No code");
    systemCode(40, "AHAC", "000", "FER", "Fertility");
    auto activity = [&](std::uint32_t n, const char* code, const char* desc) {
      put<db::GUSER02A>([&](db::GUSER02A::Record& r) {
        r.AHNUMBER = n;
        r.AHACODE = 40;
        r.ACTCODE = code;
        r.ACTDESC = desc;
        r.REPUNITS = "D";
        r.REPCATEG = "N";
        r.AGEUNIT = "N";
      });
    };
    activity(1, "F01", "Flush");
    activity(2, "F02", "Check");
    activity(3, "F03", "Abort");
    activity(4, "F04", "Drench");
    herdNamed(1, "North");
    herdNamed(2, "South");
    herdBreed(1, 1, "HST", [](auto&) {});
    herdBreed(2, 1, "JSE", [](auto&) {});
    herdBreed(3, 1, "AYR", [](auto&) {});
  }

  // A click on the column's heading with the keys held.
  static void clickHeading(QTableView& list, int column, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QHeaderView* h = list.horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, keys, at);
  }
  // The texts of a column as the list shows them.
  static QStringList shown(QTableView& list, int column) {
    QStringList texts;
    for (int r = 0; r < list.model()->rowCount(); ++r) texts << list.model()->index(r, column).data().toString();
    return texts;
  }
  // The text of a column in the highlighted row of the framework's list (the
  // row that Select reads).
  static QString highlighted(ui::Browse& w, int column) {
    return w.model().data(w.model().index(w.currentRow(), column), Qt::DisplayRole).toString();
  }
  static std::string setting(const char* procedure, const char* key) { return ui::readSetting(procedure, key); }
};

TEST_F(SingleSortTest, HeadingClicksSortTheListAndSelectTakesItsHighlightedRow) {
  using Sort = std::vector<ui::SortColumn>;
  struct Step {
    const char* what;
    int column;
    Qt::KeyboardModifiers keys;
    QStringList codes;
    Sort heading;
  };
  const std::vector<Step> steps = {
      {"a click on the description", 2, Qt::NoModifier, {"PG-B", "PG-D", "PG-C", "PG-A"}, {{2, false}}},
      {"a second click reverses it", 2, Qt::NoModifier, {"PG-A", "PG-C", "PG-B", "PG-D"}, {{2, true}}},
      {"Ctrl adds the milkings", 1, Qt::ControlModifier, {"PG-A", "PG-C", "PG-D", "PG-B"}, {{2, true}, {1, false}}},
      {"Ctrl on a sorted column reverses it",
       1,
       Qt::ControlModifier,
       {"PG-A", "PG-C", "PG-B", "PG-D"},
       {{2, true}, {1, true}}},
      {"Shift gives the tab's order back", 0, Qt::ShiftModifier, {"PG-A", "PG-B", "PG-C", "PG-D"}, {}},
      {"a plain click sorts by one column", 1, Qt::NoModifier, {"PG-D", "PG-A", "PG-B", "PG-C"}, {{1, false}}},
  };
  whenOpen<ui::SelectList>([&](ui::SelectList& w) {
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      clickHeading(w.shownList(), s.column, s.keys);
      EXPECT_EQ(w.headingSort(), s.heading);
      EXPECT_EQ(shown(w.shownList(), 0), s.codes);
    }
    // The second row as shown is the one chosen.
    QTest::keyClick(&w.shownList(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&w.shownList(), Qt::Key_Down);
    QTest::keyClick(&w.shownList(), Qt::Key_Return);
  });
  auto group = SelProductionGroup(*ctx);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GROUPNUMB, 1u);
  EXPECT_EQ(ctx->access<db::HDATA06A>().rec.GROUPCODE, "PG-A");
}

TEST_F(SingleSortTest, TheHeadingSortComesBackAtTheNextOpeningAndATabChangeDropsIt) {
  whenOpen<ui::SelectList>([&](ui::SelectList& w) {
    clickHeading(w.shownList(), 2);
    clickHeading(w.shownList(), 2);
    w.resize(650, 390);
    QTest::keyClick(&w.shownList(), Qt::Key_Escape);
  });
  EXPECT_FALSE(SelProductionGroup(*ctx));
  EXPECT_EQ(setting("SelProductionGroup", "SortHeader"), "2D");

  whenOpen<ui::SelectList>([&](ui::SelectList& w) {
    EXPECT_EQ(w.size(), QSize(650, 390));
    EXPECT_EQ(shown(w.shownList(), 0), QStringList({"PG-A", "PG-C", "PG-B", "PG-D"}));
    EXPECT_EQ(w.currentRow(), 0);
    // The description tab reads its own key; the heading sort is gone.
    w.selectTab(1);
    EXPECT_TRUE(w.headingSort().empty());
    EXPECT_EQ(shown(w.shownList(), 0), QStringList({"PG-B", "PG-D", "PG-C", "PG-A"}));
    w.cancelButton()->click();
  });
  EXPECT_FALSE(SelProductionGroup(*ctx));
  EXPECT_EQ(setting("SelProductionGroup", "SortHeader"), "");
}

TEST_F(SingleSortTest, AfterAHeadingSortTheTabsLocatorSearchesTheSortedColumn) {
  struct Case {
    const char* what;
    int tab;
    int clicks;  // on the description's heading (the highlighted row stays)
    const char* typed;
    const char* code;  // of the highlighted activity
  };
  const std::vector<Case> cases = {
      {"activity codes, unsorted: the code", 1, 0, "F03", "F03"},
      {"sorted by description: the description", 1, 1, "d", "F04"},
      {"more letters narrow it", 1, 1, "fl", "F01"},
      {"the category tab has no locator, sorted or not", 0, 1, "d", "F01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::writeSetting("SelHealthActivity", "SortHeader", "");  // not the sort of the case before
    SelHealthActivityWindow w(*ctx, "FER");
    ctx->globalRequest = ui::SelectRecord;
    ASSERT_TRUE(show(w));
    w.selectTab(c.tab);
    for (int i = 0; i < c.clicks; ++i) clickHeading(w.shownList(), 2);
    QTest::keyClicks(&w.shownList(), c.typed);
    EXPECT_EQ(highlighted(w, 1), c.code);
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(SingleSortTest, TheSpecieTabOrdersTheBreedsOfASpeciesByTheirICARCodes) {
  ui::SelectList w(*ctx, decl::SelBreedCode);
  ctx->globalRequest = ui::SelectRecord;
  ASSERT_TRUE(show(w));
  EXPECT_FALSE(w.sortedShown());
  EXPECT_EQ(shown(w.shownList(), 0), QStringList({"000", "AYR", "BOE", "DRP", "HST", "JSE"}));
  w.selectTab(2);
  const QStringList bySpecie{"000", "AYR", "HST", "JSE", "BOE", "DRP"};
  EXPECT_TRUE(w.sortedShown());
  EXPECT_EQ(shown(w.shownList(), 0), bySpecie);
  // Its locator searches the species code.
  QTest::keyClicks(&w.shownList(), "002");
  EXPECT_EQ(highlighted(w, 0), "BOE");
  // A heading sort takes its place; clearing it gives the tab's order back.
  clickHeading(w.shownList(), 2);
  clickHeading(w.shownList(), 2);
  EXPECT_FALSE(w.sortedShown());
  EXPECT_EQ(shown(w.shownList(), 0), QStringList({"JSE", "HST", "DRP", "BOE", "AYR", "000"}));
  EXPECT_EQ(highlighted(w, 0), "BOE");
  clickHeading(w.shownList(), 0, Qt::ShiftModifier);
  EXPECT_TRUE(w.sortedShown());
  EXPECT_EQ(shown(w.shownList(), 0), bySpecie);
  // The highlighted row is the one Select reads.
  QTest::keyClick(&w.shownList(), Qt::Key_Down);
  EXPECT_EQ(highlighted(w, 0), "DRP");
  w.selectTab(0);
  EXPECT_FALSE(w.sortedShown());
  w.finish(ui::RequestCancelled);
}

TEST_F(SingleSortTest, TheEquipmentListHasNoSortHeader) {
  put<db::GDATA07A>([](db::GDATA07A::Record& r) {
    r.DICTNUMB = 1;
    r.DICTCODE = "D";
  });
  for (std::uint32_t n : {1u, 2u})
    put<db::GDATA06A>([&](db::GDATA06A::Record& r) {
      r.SENDNUMB = n;
      r.SENDGROUP = "MILK_MACHINE";
      r.SENDNAME = n == 1 ? "Parlour" : "Feeder";
      r.SENDVER = n == 1 ? "1.0" : "9.0";
      r.DICTNUMB = 1;
    });
  ui::SelectList w(*ctx, decl::SelAccessaryEquipment, {"MILK_MACHINE"});
  ctx->globalRequest = ui::SelectRecord;
  ASSERT_TRUE(show(w));
  clickHeading(w.shownList(), 1);
  EXPECT_TRUE(w.headingSort().empty());
  EXPECT_EQ(shown(w.shownList(), 0), QStringList({"Feeder", "Parlour"}));
  w.finish(ui::RequestCancelled);
  EXPECT_EQ(setting("SelAccessaryEquipment", "SortHeader"), "");
}

TEST_F(SingleSortTest, EachListOfAHerdWindowHasASortHeaderOfItsOwn) {
  whenOpen<ui::LinkedSelectList>([&](ui::LinkedSelectList& w) {
    DetailList& breeds = w.detail();
    clickHeading(breeds, 0);
    EXPECT_EQ(shown(breeds, 0), QStringList({"AYR", "HST", "JSE"}));
    QTest::keyClicks(&breeds, "j");
    EXPECT_EQ(breeds.currentRow(), 2);
    clickHeading(breeds, 1);
    clickHeading(breeds, 1);
    EXPECT_EQ(shown(breeds, 0), QStringList({"JSE", "HST", "AYR"}));
    EXPECT_EQ(w.detailHeadingSort(), (std::vector<ui::SortColumn>{{1, true}}));
    EXPECT_TRUE(w.headingSort().empty());
    // The other herd and back: the breeds keep their heading order.
    QTest::keyClick(&w.shownList(), Qt::Key_Down);
    EXPECT_EQ(breeds.rows(), 0);
    QTest::keyClick(&w.shownList(), Qt::Key_Up);
    EXPECT_EQ(shown(breeds, 0), QStringList({"JSE", "HST", "AYR"}));
    EXPECT_EQ(breeds.currentRow(), 0);
    breeds.setCurrentRow(1);
    QTest::keyClick(&w.shownList(), Qt::Key_Return);
  });
  auto herd = SelHerd(*ctx);
  ASSERT_TRUE(herd);
  EXPECT_EQ(herd->HRDNUMB, 1);
  EXPECT_EQ(ctx->access<db::HDATA01B>().rec.BRDCODE, "HST");
  EXPECT_EQ(setting("SelHerd", "SortHeader2"), "1D");
  EXPECT_EQ(setting("SelHerd", "SortHeader"), "");

  // Opened again, the breeds come in the kept order.
  whenOpen<ui::LinkedSelectList>([&](ui::LinkedSelectList& w) {
    EXPECT_EQ(shown(w.detail(), 0), QStringList({"JSE", "HST", "AYR"}));
    w.cancelButton()->click();
  });
  EXPECT_FALSE(SelHerd(*ctx));

  // A kept sort that does not fit the second list is passed over.
  ui::writeSetting("SelHerd", "SortHeader2", "7D");
  whenOpen<ui::LinkedSelectList>([&](ui::LinkedSelectList& w) {
    EXPECT_TRUE(w.detailHeadingSort().empty());
    EXPECT_EQ(shown(w.detail(), 0), QStringList({"AYR", "HST", "JSE"}));
    w.cancelButton()->click();
  });
  EXPECT_FALSE(SelHerd(*ctx));
}

TEST_F(SingleSortTest, AnOperatorsResponsibilitiesComeInCodeOrderAndTypingStepsOnTheOperator) {
  systemCode(60, "RESC", "000", "ZZZ", "Zeta duty");
  systemCode(61, "RESC", "000", "AAA", "Alpha duty");
  systemCode(62, "RESC", "000", "MMM", "Mu duty");
  for (std::uint32_t n : {1u, 2u})
    put<db::GUSER06A>([&](db::GUSER06A::Record& r) {
      r.HOPRNUMB = n;
      r.HOPRIDEN = n == 1 ? "OP1" : "OP2";
      r.HOPRNAME = n == 1 ? "Ann" : "Ben";
    });
  for (std::uint16_t resp : {60, 61, 62})
    put<db::GUSER06B>([&](db::GUSER06B::Record& r) {
      r.HOPRNUMB = 1;
      r.RESPCODE = resp;
    });
  ui::LinkedSelectList w(*ctx, decl::SelHerdOperator);
  ctx->globalRequest = ui::SelectRecord;
  ASSERT_TRUE(show(w));
  DetailList& duties = w.detail();
  EXPECT_EQ(shown(duties, 0), QStringList({"AAA", "MMM", "ZZZ"}));
  duties.setFocus();
  for (int expected : {1, 2, 0}) {
    QTest::keyClick(&duties, Qt::Key_1);
    EXPECT_EQ(duties.currentRow(), expected);
  }
  QTest::keyClick(&duties, Qt::Key_2);
  EXPECT_EQ(duties.currentRow(), 0);
  // Sorted by its headings, typing steps on the sorted column.
  clickHeading(duties, 1, Qt::NoModifier);
  EXPECT_EQ(shown(duties, 1), QStringList({"Alpha duty", "Mu duty", "Zeta duty"}));
  clickHeading(duties, 1, Qt::NoModifier);
  QTest::keyClick(&duties, Qt::Key_M);
  EXPECT_EQ(duties.currentRow(), 1);
  clickHeading(duties, 1, Qt::ShiftModifier);
  EXPECT_EQ(shown(duties, 0), QStringList({"AAA", "MMM", "ZZZ"}));
  // The next operator: the second list reloads, the focus goes back to the
  // first.
  QTest::keyClick(&w.shownList(), Qt::Key_Down);
  EXPECT_EQ(duties.rows(), 0);
  EXPECT_TRUE(w.shownList().hasFocus());
  w.finish(ui::RequestCancelled);
}

}  // namespace
}  // namespace kvr::common::testing
