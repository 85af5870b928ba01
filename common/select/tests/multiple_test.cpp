// The multiple-selection lists: the keys the user ticked come back with the
// call, in tick order where the list numbers its ticks; the group lists keep
// the ticks of a category for the next call with that category.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <tuple>

#include "common/select/multipleselect.h"
#include "selecttest.h"
#include "tables/GDATA02A.h"
#include "tables/GDATA03A.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"
#include "tables/WRKTAB09.h"

// Texts as text in the test messages.
static void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kvr::common::testing {
namespace {

class MultipleSelectTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
  }

  // Highlights the row whose first column shows `code`.
  static void highlight(ui::MultiSelect& s, const QString& code) {
    for (int r = 0; r < s.model().rows(); ++r)
      if (s.model().data(s.model().index(r, 0), Qt::DisplayRole).toString() == code) {
        s.setCurrentRow(r);
        return;
      }
    ADD_FAILURE() << "no row " << code.toStdString();
  }
  // A button of the list's own, by its text.
  static QPushButton* button(ui::MultiSelect& s, const QString& text) {
    for (QPushButton* b : s.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }
  // Clicks a column heading (with Shift: clears the heading sort).
  static void clickHeading(ui::MultiSelect& s, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QHeaderView* h = s.list().horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->viewport()->height() * 3 / 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers, at);
  }
  // The text of a column on every row, by the first column's text.
  static std::map<QString, QString> column(ui::MultiSelect& s, int c) {
    std::map<QString, QString> m;
    for (int r = 0; r < s.model().rows(); ++r)
      m[s.model().data(s.model().index(r, 0), Qt::DisplayRole).toString()] =
          s.model().data(s.model().index(r, c), Qt::DisplayRole).toString();
    return m;
  }
  // The codes (first column) of the ticked rows.
  static std::set<QString> ticked(ui::MultiSelect& s) {
    std::set<QString> t;
    const int sel = s.model().columns() - 1;
    for (int r = 0; r < s.model().rows(); ++r)
      if (!s.model().data(s.model().index(r, sel), Qt::DecorationRole).isNull())
        t.insert(s.model().data(s.model().index(r, 0), Qt::DisplayRole).toString());
    return t;
  }
  // A health activity of category `category` (a system code number) with
  // repeat unit `units`, interval 7 and 3 repeats.
  void activity(std::uint32_t number, std::uint16_t category, const char* code, const char* units,
                std::uint16_t treatGroup = 0) {
    put<db::GUSER02A>([&](db::GUSER02A::Record& r) {
      r.AHNUMBER = number;
      r.AHACODE = category;
      r.ACTCODE = code;
      r.ACTDESC = code;
      r.REPUNITS = units;
      r.REPCATEG = "N";
      r.AGEUNIT = "N";
      r.REPINTER = 7;
      r.NOREPEATS = 3;
      r.TREATGROUP = treatGroup;
    });
  }
  // Deletes a system code (rows may still name it).
  void dropSystemCode(std::uint16_t number) {
    auto& fm = ctx->access<db::GDATA02A>();
    ASSERT_EQ(fm.open(), Level::Benign);
    fm.clearBuffer();
    fm.rec.SCNUMBER = number;
    ASSERT_EQ(fm.tryFetch(db::GDATA02A::SCNUMBERK), Level::Benign);
    EXPECT_EQ(fm.tryDeleteRecord(), Level::Benign);
    fm.close();
  }
  // A dispensary item with repeat unit `units`, interval 7 and 3 repeats.
  void item(std::uint32_t number, const char* code, const char* units) {
    put<db::GUSER02B>([&](db::GUSER02B::Record& r) {
      r.DPENNUMB = number;
      r.DPENCODE = code;
      r.DPENDESC = code;
      r.REPUNITS = units;
      r.MLKWCATEG = "D";
      r.MLKWREGION = "U";
      r.REPINTER = 7;
      r.NOREPEATS = 3;
    });
  }
  // The system parameters, naming the herd of this installation.
  void systemParameters(std::uint16_t herdNumber) {
    put<db::GDATA03A>([&](db::GDATA03A::Record& r) {
      r.HRDNUMB = herdNumber;
      r.ELTTAGTYPE = "N";
      for (auto* m : {&r.JANUARY, &r.FEBRUARY, &r.MARCH, &r.APRIL, &r.MAY, &r.JUNE, &r.JULY, &r.AUGUST, &r.SEPTEMBER,
                      &r.OCTOBER, &r.NOVEMBER, &r.DECEMBER})
        *m = "S";
    });
  }
  // The first column's text on every row, in the list's order.
  static std::vector<QString> rows(ui::MultiSelect& s, int c = 0) {
    std::vector<QString> v;
    for (int r = 0; r < s.model().rows(); ++r)
      v.push_back(s.model().data(s.model().index(r, c), Qt::DisplayRole).toString().trimmed());
    return v;
  }
  std::set<std::uint32_t> stored(const char* category) {
    std::set<std::uint32_t> groups;
    auto& fm = ctx->access<db::HDATA06D>();
    EXPECT_EQ(fm.open(), Level::Benign);
    fm.clearBuffer();
    fm.rec.MODGRPCAT = category;
    fm.setRange(db::HDATA06D::MODGRPCATK, 1);
    while (fm.next() == Level::Benign) groups.insert(fm.rec.GROUPNUMB);
    fm.close();
    return groups;
  }
};

TEST_F(MultipleSelectTest, SystemCodesComeBackInTickOrderWithTheirPriorities) {
  const int a = 71, b = 72, c = 73;
  systemCode(a, "SIRC", "000", "A", "Alpha");
  systemCode(b, "SIRC", "000", "B", "Bravo");
  systemCode(c, "SIRC", "000", "C", "Charlie");
  systemCode(74, "SIRC", "HST", "D", "Another breed");
  using P = std::map<QString, QString>;
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(s.model().rows(), 3);
    const int priority = 2;
    // C, then A, then B by double-click: 1, 2, 3.
    for (const char* code : {"C", "A", "B"}) {
      highlight(s, code);
      s.toggleCurrent();
    }
    EXPECT_EQ(column(s, priority), (P{{"A", "2"}, {"B", "3"}, {"C", "1"}}));
    // Unticking A numbers the others again.
    highlight(s, "A");
    s.toggleCurrent();
    EXPECT_EQ(column(s, priority), (P{{"A", ""}, {"B", "2"}, {"C", "1"}}));
    // "Select One" on the ticked C moves it to the end.
    highlight(s, "C");
    s.selectOne();
    EXPECT_EQ(column(s, priority), (P{{"A", ""}, {"B", "2"}, {"C", "3"}}));
    EXPECT_EQ(s.countLabel()->text(), "2");
    s.okButton()->click();
  });
  MultipleSelection first = SelMultipleSystemCodes(*ctx, "SIRC", "000");
  EXPECT_TRUE(first.completed());
  EXPECT_EQ(first.keys, (std::vector<std::uint32_t>{b, c}));

  // The next call starts afresh; "Select All" with nothing ticked numbers
  // every row 1, 2, 3 in code order.
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(s.tickCount(), 0);
    s.selectAll();
    EXPECT_EQ(column(s, 2), (P{{"A", "1"}, {"B", "2"}, {"C", "3"}}));
    highlight(s, "A");
    s.deselectOne();
    s.okButton()->click();
  });
  EXPECT_EQ(SelMultipleSystemCodes(*ctx, "SIRC", "000").keys, (std::vector<std::uint32_t>{b, c}));

  // Cancel hands back nothing.
  whenOpen<TickList>([&](TickList& s) {
    s.selectAll();
    s.cancelButton()->click();
  });
  MultipleSelection cancelled = SelMultipleSystemCodes(*ctx, "SIRC", "000");
  EXPECT_FALSE(cancelled.completed());
  EXPECT_TRUE(cancelled.keys.empty());
}

TEST_F(MultipleSelectTest, CategorySelectionsAreTickedAgainForTheSameCategoryOnly) {
  productionGroup(1, "PG-A", "Milkers", 2);
  productionGroup(2, "PG-B", "Dry cows", 0);
  productionGroup(3, "PG-C", "Fresh", 3);
  struct Step {
    const char* category;
    std::set<QString> tickedAtOpen;
    std::vector<const char*> toggle;  // rows whose tick the user reverses
    bool ok;
    std::vector<std::uint32_t> keys;
    std::set<std::uint32_t> storedAfter;  // the category's rows afterwards
  };
  const std::vector<Step> steps = {
      {"$YH", {}, {"PG-B"}, true, {2}, {2}},
      {"$HC", {}, {"PG-C", "PG-A"}, true, {1, 3}, {1, 3}},
      {"$HC", {"PG-A", "PG-C"}, {}, true, {1, 3}, {1, 3}},
      {"$YH", {"PG-B"}, {"PG-A"}, false, {}, {2}},                // Cancel stores nothing
      {"$HC", {"PG-A", "PG-C"}, {"PG-A", "PG-C"}, true, {}, {}},  // nothing ticked: none kept
      {"$HC", {}, {}, false, {}, {}},
      {"$YH", {"PG-B"}, {}, true, {2}, {2}},  // the other category kept its rows
      {"ABC", {}, {"PG-A"}, true, {1}, {}},   // not kept: no "$" or "#"
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.category);
    whenOpen<TickList>([&](TickList& s) {
      EXPECT_EQ(s.windowTitle(), "Heifers");
      EXPECT_EQ(ticked(s), st.tickedAtOpen);
      for (const char* code : st.toggle) {
        highlight(s, code);
        s.toggleCurrent();
      }
      (st.ok ? s.okButton() : s.cancelButton())->click();
    });
    MultipleSelection r = SelMultipleProductionGroups(*ctx, std::nullopt, std::string(st.category), "Heifers");
    EXPECT_EQ(r.completed(), st.ok);
    EXPECT_EQ(r.keys, st.keys);
    EXPECT_EQ(stored(st.category), st.storedAfter);
  }
}

// A tick action whose transaction cannot begin goes to the error handler
// with the failure number of its button, and the window closes cancelled.
TEST_F(MultipleSelectTest, AFailedTickActionIsReportedWithItsButtonsNumber) {
  productionGroup(1, "PG-A", "Milkers", 2);
  productionGroup(2, "PG-B", "Dry cows", 0);
  struct Case {
    const char* button;
    std::function<void(TickList&)> press;
    int number;
  };
  const std::vector<Case> cases = {
      {"Select Lact Groups", [](TickList& s) { button(s, "Select Lact Groups")->click(); }, 4},
      {"Select Dry Groups", [](TickList& s) { button(s, "Select Dry Groups")->click(); }, 6},
      {"Select All", [](TickList& s) { s.selectAllButton()->click(); }, 8},
      {"Deselect All", [](TickList& s) { s.deselectAllButton()->click(); }, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    halts.clear();
    whenOpen<TickList>([&](TickList& s) {
      // A transaction of the caller's context is still open.
      ASSERT_EQ(ctx->beginTransaction(5), errc::None);
      c.press(s);
      EXPECT_FALSE(ctx->inTransaction());
      EXPECT_FALSE(s.isOpen());
    });
    MultipleSelection r = SelMultipleProductionGroups(*ctx, std::nullopt, std::string("$HC"));
    EXPECT_FALSE(r.completed());
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(halts[0].procedure, "SelMultipleProductionGroups");
    EXPECT_EQ(halts[0].number, c.number);
    ASSERT_FALSE(shown().empty());
    EXPECT_NE(shown().back().text.find("Unable to Logout Relevant Table(s)"), std::string::npos) << shown().back().text;
  }
  EXPECT_TRUE(stored("$HC").empty());
}

TEST_F(MultipleSelectTest, FeedingGroupCategoriesAreKeptTheSameWay) {
  feedingGroup(5, "FG-A", "Calves");
  feedingGroup(6, "FG-B", "Weaners");
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(s.windowTitle(), "Select Multiple Feeding Group records");
    highlight(s, "FG-B");
    s.toggleCurrent();
    s.okButton()->click();
  });
  EXPECT_EQ(SelMultipleFeedingGroups(*ctx, std::string("$CR")).keys, (std::vector<std::uint32_t>{6}));
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(ticked(s), (std::set<QString>{"FG-B"}));
    s.cancelButton()->click();
  });
  SelMultipleFeedingGroups(*ctx, std::string("$CR"));
  // An empty title is an empty title.
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(s.windowTitle(), "");
    EXPECT_TRUE(ticked(s).empty());
    s.cancelButton()->click();
  });
  SelMultipleFeedingGroups(*ctx, std::nullopt, std::string());
}

TEST_F(MultipleSelectTest, SteamUpGroupsAreTickedForTheHerdAndTheLactationButtonsTickByMilkings) {
  productionGroup(1, "PG-A", "Milkers", 2);
  productionGroup(2, "PG-B", "Steam-up", 0);
  productionGroup(3, "PG-C", "Heifer steam-up", 0);
  herdBreed(1, 1, "HST", [](auto& r) { r.SPGNUMB = 2; });
  herdBreed(2, 2, "HST", [](auto& r) { r.HSPGNUMB = 3; });
  const std::vector<std::pair<std::optional<std::uint16_t>, std::set<QString>>> cases = {
      {0, {"PG-B", "PG-C"}},
      {1, {"PG-B"}},
      {2, {"PG-C"}},
      {std::nullopt, {}},
  };
  for (const auto& [herdNo, expected] : cases) {
    SCOPED_TRACE(herdNo ? std::to_string(*herdNo) : std::string("no herd"));
    whenOpen<TickList>([&](TickList& s) {
      EXPECT_EQ(s.windowTitle(), "Select Multiple Production Group records");
      EXPECT_EQ(ticked(s), expected);
      s.cancelButton()->click();
    });
    SelMultipleProductionGroups(*ctx, herdNo, std::string("DTS"));
  }
  whenOpen<TickList>([&](TickList& s) {
    highlight(s, "PG-B");
    s.toggleCurrent();
    button(s, "Select Lact Groups")->click();
    EXPECT_EQ(ticked(s), (std::set<QString>{"PG-A"}));
    button(s, "Select Dry Groups")->click();
    EXPECT_EQ(ticked(s), (std::set<QString>{"PG-B", "PG-C"}));
    s.okButton()->click();
  });
  EXPECT_EQ(SelMultipleProductionGroups(*ctx).keys, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_TRUE(stored("DTS").empty());
}

TEST_F(MultipleSelectTest, EachListBuildsItsRowsFromItsSource) {
  // Cancellation reasons, vet-visit codes, health activities, dispensary
  // items, herds.
  systemCode(80, "CANC", "000", "000", "Not cancelled");
  systemCode(81, "CANC", "000", "001", "Sold");
  systemCode(82, "CANC", "HST", "002", "Died");
  for (int i = 0; const char* code : {"INO", "XXX", "1PD", "PPE"})
    systemCode(static_cast<std::uint16_t>(90 + i++), "ATTC", "000", code, code);
  systemCode(40, "AHAC", "000", "FER", "Fertility");
  systemCode(41, "AHAC", "000", "INO", "Inoculation");
  activity(1, 40, "F01", "D");
  activity(2, 40, "F02", "N");
  activity(3, 41, "I01", "Y");
  item(1, "D01", "D");
  item(2, "D02", "N");
  herdNamed(10, "Ten");
  herdNamed(9, "Nine");
  systemParameters(9);

  struct Case {
    const char* name;
    std::function<MultipleSelection(Context&)> call;
    std::vector<QString> rows;  // first column, in the first tab's order
    std::set<QString> tickedAtOpen;
    std::vector<std::uint32_t> all;  // "Select All", then OK
    std::function<void(ui::MultiSelect&)> check = {};
  };
  const std::vector<Case> cases = {
      {"cancellation reasons (never 000)",
       [](Context& c) { return SelMultipleCancellationReasons(c, "CANC"); },
       {"001", "002"},
       {},
       {81, 82}},
      {"vet-visit codes (only the eight)",
       [](Context& c) { return SelMultipleVetVisitCodes(c); },
       {"1PD", "INO", "PPE"},
       {},
       {92, 90, 93},
       [](ui::MultiSelect& s) { EXPECT_EQ(s.windowTitle(), "System Attention Codes"); }},
      {"health activities of a category, by repeat unit",
       [](Context& c) { return SelMultipleHealthActivity(c, "FER", "|S|D|W|M|Y|"); },
       {"F01"},
       {},
       {1},
       [](ui::MultiSelect& s) {
         EXPECT_EQ(s.windowTitle(), "Select Multiple Fertility Health Activity records");
         EXPECT_EQ(s.model().data(s.model().index(0, 2), Qt::DisplayRole).toString(), "FER");
         EXPECT_EQ(s.model().data(s.model().index(0, 6), Qt::DisplayRole).toString().trimmed(), "7");
         EXPECT_EQ(s.model().data(s.model().index(0, 7), Qt::DisplayRole).toString().trimmed(), "3");
       }},
      {"follow-up: every category",
       [](Context& c) { return SelMultipleHealthActivity(c, "FUP", "|N|S|D|W|M|Y|"); },
       {"F01", "F02", "I01"},
       {},
       {1, 2, 3}},
      {"dispensary items by repeat unit",
       [](Context& c) { return SelMultipleDispensaryItem(c, "|H|D|W|M|Y|"); },
       {"D01"},
       {},
       {1},
       [](ui::MultiSelect& s) {
         EXPECT_EQ(rows(s, 8), (std::vector<QString>{"7"}));   // "Interval"
         EXPECT_EQ(rows(s, 10), (std::vector<QString>{"3"}));  // "Number"
       }},
      {"herds, the system parameters' herd ticked",
       [](Context& c) { return SelMultipleHerdNumbers(c); },
       {"1", "10", "2", "9"},
       {"9"},
       {1, 2, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<ui::MultiSelect>([&](ui::MultiSelect& s) {
      EXPECT_EQ(rows(s), c.rows);
      EXPECT_EQ(ticked(s), c.tickedAtOpen);
      if (c.check) c.check(s);
      s.selectAll();
      s.okButton()->click();
    });
    MultipleSelection r = c.call(*ctx);
    EXPECT_EQ(r.keys, c.all);
  }
  EXPECT_TRUE(halts.empty());
}

// What each list declares: its title, its tabs (each with a locator on the
// field it sorts by; an entry locator shows its prompt), its columns under
// their group headings, ending with the tick column, and the count's label.
TEST_F(MultipleSelectTest, EveryListShowsItsTitleTabsColumnsAndCount) {
  for (int i = 0; const char* code : {"FER", "INO", "MNG", "EDC"})
    systemCode(static_cast<std::uint16_t>(40 + i++), "AHAC", "000", code, code);
  systemParameters(7);  // no herd of the list
  using V = std::vector<QString>;
  const V activityTabs = {"Activity Code [Find by Activity Code .:]", "Activity Description", "Category"};
  const V activityColumns = {"Activity / Code",
                             "Activity / Description",
                             "Activity / Cat",
                             "Treatment Group",
                             "R / S",
                             "R / A",
                             "Repeat / Interval",
                             "Repeat / No",
                             "Sel"};
  const V codeColumns = {"System / Code", "System / Description", "Sel / Priority", "Sel"};
  const QString selected = "Selected Records .:";
  struct Case {
    std::function<MultipleSelection(Context&)> call;
    QString title;
    V tabs;
    V columns;
    QString countPrompt;
  };
  const std::vector<Case> cases = {
      {[](Context& c) { return SelMultipleProductionGroups(c); },
       "Select Multiple Production Group records",
       {"Group Code", "Production Group Description"},
       {"Grp Code", "M/D", "Production Group Description", "Sel"},
       selected},
      {[](Context& c) {
         return SelMultipleFeedingGroups(c, std::string("$CR"), "Select Multiple Calf Rearing Feeding Groups");
       },
       "Select Multiple Calf Rearing Feeding Groups",
       {"Group Code", "Feeding Group Description"},
       {"Grp Code", "Feeding Group Description", "Sel"},
       "Records Selected .:"},
      {[](Context& c) { return SelMultipleWhereIsAnimal(c); },
       "Select Multiple Where-is-Animal Options",
       {"WIA Code", "WIA Description"},
       {"Where-is-Animal / Code", "Where-is-Animal / Description", "Sel"},
       selected},
      {[](Context& c) { return SelMultipleHealthActivity(c, "FER", "|D|"); },
       "Select Multiple Fertility Health Activity records", activityTabs, activityColumns, selected},
      {[](Context& c) { return SelMultipleHealthActivity(c, "INO", "|D|"); },
       "Select Multiple Inoculation Health Activity records", activityTabs, activityColumns, selected},
      {[](Context& c) { return SelMultipleHealthActivity(c, "MNG", "|D|"); },
       "Select Multiple Management Health Activity records", activityTabs, activityColumns, selected},
      {[](Context& c) { return SelMultipleHealthActivity(c, "EDC", "|D|"); },
       "Select Multiple Endocrine System Health Activity records", activityTabs, activityColumns, selected},
      {[](Context& c) { return SelMultipleHealthActivity(c, "FUP", "|D|"); },
       "Select Multiple Animal Health Activity records", activityTabs, activityColumns, selected},
      {[](Context& c) { return SelMultipleUserComments(c); },
       "Select Multiple User Comment records",
       {"Comm Code", "Comment Description"},
       {"Comment or Black Mark / Code", "Comment or Black Mark / Description", "Sel"},
       selected},
      {[](Context& c) { return SelMultipleSystemCodes(c, "GENCXX", "000X"); },
       "Gender Codes",
       {"Code", "Description"},
       codeColumns,
       selected},
      {[](Context& c) { return SelMultipleVetVisitCodes(c); },
       "System Attention Codes",
       {"Code", "Description"},
       codeColumns,
       "Records Selected .:"},
      {[](Context& c) { return SelMultipleDispensaryItem(c, "|H|D|W|M|Y|"); },
       "Select Multiple Dispensary Item records",
       {"Code [Find by Dispensary Item .:]", "Description"},
       {"Dispensary Item / Code", "Dispensary Item / Description", "Stock / Units", "Default / Dosage",
        "Withdrawal / Milk", "Withdrawal / C", "Withdrawal / R", "Withdrawal / Meat", "Follow-Up Treatments / Interval",
        "Follow-Up Treatments / U", "Follow-Up Treatments / Number", "Sel"},
       selected},
      {[](Context& c) { return SelMultipleHerdNumbers(c); },
       "Select Multiple Herd Number records",
       {"Herd No", "Herd Name"},
       {"Herd / No", "Herd / Name", "Sel"},
       selected},
      {[](Context& c) { return SelMultipleCancellationReasons(c, "CANC"); },
       "Select Multiple Cancellation records",
       {"Cancellation Code", "Cancellation Description"},
       {"Code", "Cancellation Code Description", "Sel"},
       selected},
  };
  const TableDef& work = db::WRKTAB09::def().baseTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    whenOpen<ui::MultiSelect>([&](ui::MultiSelect& s) {
      EXPECT_EQ(s.windowTitle(), c.title);
      V tabs;
      for (int i = 0; i < s.tabCount(); ++i) {
        const ui::Browse::Tab& t = s.tab(i);
        tabs.push_back(t.prompt.isEmpty() ? t.label : t.label + " [" + t.prompt + "]");
        EXPECT_EQ(t.locator, t.prompt.isEmpty() ? ui::Locator::Incremental : ui::Locator::Entry) << i;
        ASSERT_GE(t.key, 0);
        EXPECT_EQ(work.keys[t.key].parts[0].field, t.locatorField) << i;
      }
      EXPECT_EQ(tabs, c.tabs);
      EXPECT_EQ(s.currentTab(), 0);
      V columns;
      for (int i = 0; i < s.model().columns(); ++i) {
        const ui::ColumnDef& d = s.model().column(i);
        columns.push_back(d.group.isEmpty() ? d.heading : d.group + " / " + d.heading);
      }
      EXPECT_EQ(columns, c.columns);
      QString prompt;
      for (QLabel* l : s.findChildren<QLabel*>())
        if (l->text().contains("Selected")) prompt = l->text();
      EXPECT_EQ(prompt, c.countPrompt);
      EXPECT_EQ(s.countLabel()->text(), "0");
      s.cancelButton()->click();
    });
    c.call(*ctx);
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(MultipleSelectTest, TheLactationButtonsStandOnTheGroupCodeTab) {
  whenOpen<TickList>([&](TickList& s) {
    for (auto [button, text, tip] :
         {std::tuple{button(s, "Select Lact Groups"), "Select Lact Groups", "Select All the Lactating Animal Groups"},
          std::tuple{button(s, "Select Dry Groups"), "Select Dry Groups",
                     "Selecet All the Non-Lactating Animal Groups"}}) {
      EXPECT_EQ(button->text(), text);
      EXPECT_EQ(button->toolTip(), tip);
      EXPECT_TRUE(s.tab(0).page->isAncestorOf(button));
    }
    s.cancelButton()->click();
  });
  SelMultipleProductionGroups(*ctx);
}

TEST_F(MultipleSelectTest, ASingleRowActionLeavesARowWithoutAKeyAlone) {
  systemCode(61, "NONE", "HST", "A", "Alpha");  // beside code 0, whose code is blank
  systemCode(62, "CANX", "000", "", "Blank");
  systemCode(63, "CANX", "000", "001", "Sold");
  struct Case {
    const char* name;
    std::function<MultipleSelection(Context&)> call;
    std::vector<std::uint32_t> all;
  };
  const std::vector<Case> cases = {
      {"system codes", [](Context& c) { return SelMultipleSystemCodes(c, "NONE", "HST"); }, {0, 61}},
      {"cancellation reasons", [](Context& c) { return SelMultipleCancellationReasons(c, "CANX"); }, {62, 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<ui::MultiSelect>([&](ui::MultiSelect& s) {
      EXPECT_EQ(rows(s), (std::vector<QString>{"", rows(s).back()}));
      s.setCurrentRow(0);
      s.toggleCurrent();
      s.selectOne();
      EXPECT_TRUE(ticked(s).empty());
      EXPECT_EQ(s.countLabel()->text(), "0");
      // The bulk actions tick it all the same, and "Deselect One" keeps it.
      s.selectAll();
      s.setCurrentRow(0);
      s.deselectOne();
      s.toggleCurrent();
      EXPECT_EQ(s.countLabel()->text(), "2");
      s.okButton()->click();
    });
    EXPECT_EQ(c.call(*ctx).keys, c.all);
  }
}

TEST_F(MultipleSelectTest, AnEmptySourceGivesAnEmptyListAndOkHandsBackNothing) {
  const std::vector<std::pair<const char*, std::function<MultipleSelection(Context&)>>> cases = {
      {"production groups",
       [](Context& c) { return SelMultipleProductionGroups(c, std::uint16_t{0}, std::string("DTS")); }},
      {"feeding groups", [](Context& c) { return SelMultipleFeedingGroups(c, std::string("$CR")); }},
      {"where-is-animal codes", [](Context& c) { return SelMultipleWhereIsAnimal(c); }},
      {"user comments", [](Context& c) { return SelMultipleUserComments(c); }},
      {"dispensary items", [](Context& c) { return SelMultipleDispensaryItem(c, "|H|D|W|M|Y|"); }},
      {"vet-visit codes", [](Context& c) { return SelMultipleVetVisitCodes(c); }},
      {"cancellation reasons", [](Context& c) { return SelMultipleCancellationReasons(c, "CANC"); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    whenOpen<ui::MultiSelect>([&](ui::MultiSelect& s) {
      EXPECT_EQ(s.model().rows(), 0);
      s.selectAll();
      s.selectOne();
      EXPECT_EQ(s.countLabel()->text(), "0");
      s.okButton()->click();
    });
    MultipleSelection r = call(*ctx);
    EXPECT_TRUE(r.completed());
    EXPECT_TRUE(r.keys.empty());
    EXPECT_EQ(ctx->globalResponse, ui::RequestCompleted);
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(MultipleSelectTest, TheWorkTableKeepsTheRowsAndTicksOfTheLastCall) {
  userCode(11, "WIA", "PAD", "Paddock");
  userCode(12, "WIA", "BRN", "Barn");
  userCode(13, "BLK", "BAD", "Bad temper");
  // The rows of WRKTAB09: internal number and tick.
  auto work = [&] {
    std::map<std::uint32_t, int> m;
    auto& w = ctx->access<db::WRKTAB09>();
    EXPECT_EQ(w.open(), Level::Benign);
    w.set(-1);
    while (w.next() == Level::Benign) m[w.rec.INTNUMB] = w.rec.SELECTED;
    w.close();
    return m;
  };
  whenOpen<TickList>([&](TickList& s) {
    highlight(s, "PAD");
    s.toggleCurrent();
    s.cancelButton()->click();
  });
  MultipleSelection r = SelMultipleWhereIsAnimal(*ctx);
  EXPECT_FALSE(r.completed());
  EXPECT_TRUE(r.keys.empty());
  EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
  EXPECT_EQ(work(), (std::map<std::uint32_t, int>{{11, 1}, {12, 0}}));
  // The next list starts from an emptied table.
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(rows(s), (std::vector<QString>{"BAD"}));
    EXPECT_TRUE(ticked(s).empty());
    s.okButton()->click();
  });
  EXPECT_TRUE(SelMultipleUserComments(*ctx).keys.empty());
  EXPECT_EQ(work(), (std::map<std::uint32_t, int>{{13, 0}}));
}

TEST_F(MultipleSelectTest, TheHerdListTicksTheInstallationsHerdAtEveryOpening) {
  systemParameters(2);
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    whenOpen<TickList>([&](TickList& s) {
      EXPECT_EQ(ticked(s), (std::set<QString>{"2"}));
      highlight(s, "2");
      s.toggleCurrent();
      highlight(s, "1");
      s.toggleCurrent();
      s.okButton()->click();
    });
    EXPECT_EQ(SelMultipleHerdNumbers(*ctx).keys, (std::vector<std::uint32_t>{1}));
  }
}

TEST_F(MultipleSelectTest, FollowUpActivitiesAreListedByCategoryWithTheirTreatmentGroup) {
  systemCode(40, "AHAC", "000", "MNG", "Management");
  systemCode(41, "AHAC", "000", "FER", "Fertility");
  systemCode(50, "TRTG", "000", "T01", "Antibiotics");
  systemCode(51, "TRTG", "000", "T02", "Outdated");
  activity(1, 40, "A01", "D", 50);
  activity(2, 41, "B01", "W", 51);
  activity(3, 41, "A02", "M");
  dropSystemCode(51);  // B01's treatment group is gone
  using V = std::vector<QString>;
  whenOpen<TickList>([&](TickList& s) {
    EXPECT_EQ(rows(s), (V{"A01", "A02", "B01"}));
    EXPECT_EQ(rows(s, 3), (V{"Antibiotics", "", ""}));
    // "Category": by category code, then activity code.
    s.selectTab(2);
    EXPECT_EQ(rows(s), (V{"A02", "B01", "A01"}));
    EXPECT_EQ(rows(s, 2), (V{"FER", "FER", "MNG"}));
    EXPECT_EQ(rows(s, 6), (V{"7", "7", "7"}));
    EXPECT_EQ(rows(s, 7), (V{"3", "3", "3"}));
    s.selectAll();
    s.okButton()->click();
  });
  // In build order: category number, then code.
  EXPECT_EQ(SelMultipleHealthActivity(*ctx, "FUP", "|D|W|M|").keys, (std::vector<std::uint32_t>{1, 3, 2}));
}

TEST_F(MultipleSelectTest, AMissingCodeRecordEndsTheListWithItsMessage) {
  systemCode(41, "AHAC", "000", "FER", "Fertility");
  struct Case {
    const char* name;
    std::function<MultipleSelection(Context&)> call;
    std::string procedure;
    int number;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a health category without its system code",
       [](Context& c) { return SelMultipleHealthActivity(c, "INO", "|D|"); }, "SelMultipleHealthActivity", 4,
       "Unable to Read Animal Health Activity record"},
      {"herds without system parameters", [](Context& c) { return SelMultipleHerdNumbers(c); },
       "SelMultipleHerdNumbers", 4, "Unable to Read Systema Parameters record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    halts.clear();
    const std::size_t before = shown().size();
    MultipleSelection r = c.call(*ctx);
    EXPECT_FALSE(r.completed());
    EXPECT_TRUE(r.keys.empty());
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(halts[0].procedure, c.procedure);
    EXPECT_EQ(halts[0].number, c.number);
    bool told = false;
    const auto messages = shown();
    for (std::size_t i = before; i < messages.size(); ++i)
      told = told || messages[i].text.find(c.message) != std::string::npos;
    EXPECT_TRUE(told);
  }
}

// Every list but the health activities' sorts by a click on a column
// heading, and keeps that sort for its next opening.
TEST_F(MultipleSelectTest, EveryListButTheHealthActivitiesSortsByAColumnHeading) {
  userCode(21, "BLK", "A", "Zulu");
  userCode(22, "BLK", "B", "Alpha");
  userCode(23, "BLK", "C", "Mike");
  systemCode(41, "AHAC", "000", "FER", "Fertility");
  activity(1, 41, "F01", "D");
  activity(2, 41, "F02", "D");
  using V = std::vector<QString>;
  struct Case {
    const char* name;
    std::function<MultipleSelection(Context&)> call;
    V sorted;  // after two clicks on the description's heading
  };
  const std::vector<Case> cases = {
      {"user comments", [](Context& c) { return SelMultipleUserComments(c); }, {"A", "C", "B"}},
      {"health activities", [](Context& c) { return SelMultipleHealthActivity(c, "FER", "|D|"); }, {"F01", "F02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int opening = 0; opening < 2; ++opening) {
      whenOpen<TickList>([&](TickList& s) {
        if (opening == 0) {
          clickHeading(s, 1);
          clickHeading(s, 1);
        }
        EXPECT_EQ(rows(s), c.sorted) << "opening " << opening;
        s.cancelButton()->click();
      });
      c.call(*ctx);
    }
  }
}

}  // namespace
}  // namespace kvr::common::testing
