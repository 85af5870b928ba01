// The multiple-selection lists: the keys the user ticked come back with the
// call, in tick order where the list numbers its ticks; the group lists keep
// the ticks of a category for the next call with that category.
#include <QLabel>
#include <QTest>

#include <map>
#include <set>

#include "common/select/multipleselect.h"
#include "selecttest.h"
#include "tables/GDATA03A.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"
#include "tables/WRKTAB09.h"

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
  whenOpen<SelMultipleSystemCodesWindow>([&](SelMultipleSystemCodesWindow& s) {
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
  whenOpen<SelMultipleSystemCodesWindow>([&](SelMultipleSystemCodesWindow& s) {
    EXPECT_EQ(s.tickCount(), 0);
    s.selectAll();
    EXPECT_EQ(column(s, 2), (P{{"A", "1"}, {"B", "2"}, {"C", "3"}}));
    highlight(s, "A");
    s.deselectOne();
    s.okButton()->click();
  });
  EXPECT_EQ(SelMultipleSystemCodes(*ctx, "SIRC", "000").keys, (std::vector<std::uint32_t>{b, c}));

  // Cancel hands back nothing.
  whenOpen<SelMultipleSystemCodesWindow>([&](SelMultipleSystemCodesWindow& s) {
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
    whenOpen<SelMultipleProductionGroupsWindow>([&](SelMultipleProductionGroupsWindow& s) {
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

TEST_F(MultipleSelectTest, FeedingGroupCategoriesAreKeptTheSameWay) {
  feedingGroup(5, "FG-A", "Calves");
  feedingGroup(6, "FG-B", "Weaners");
  whenOpen<SelMultipleFeedingGroupsWindow>([&](SelMultipleFeedingGroupsWindow& s) {
    EXPECT_EQ(s.windowTitle(), "Select Multiple Feeding Group records");
    highlight(s, "FG-B");
    s.toggleCurrent();
    s.okButton()->click();
  });
  EXPECT_EQ(SelMultipleFeedingGroups(*ctx, std::string("$CR")).keys, (std::vector<std::uint32_t>{6}));
  whenOpen<SelMultipleFeedingGroupsWindow>([&](SelMultipleFeedingGroupsWindow& s) {
    EXPECT_EQ(ticked(s), (std::set<QString>{"FG-B"}));
    s.cancelButton()->click();
  });
  SelMultipleFeedingGroups(*ctx, std::string("$CR"));
  // An empty title is an empty title.
  whenOpen<SelMultipleFeedingGroupsWindow>([&](SelMultipleFeedingGroupsWindow& s) {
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
    whenOpen<SelMultipleProductionGroupsWindow>([&](SelMultipleProductionGroupsWindow& s) {
      EXPECT_EQ(s.windowTitle(), "Select Multiple Production Group records");
      EXPECT_EQ(ticked(s), expected);
      s.cancelButton()->click();
    });
    SelMultipleProductionGroups(*ctx, herdNo, std::string("DTS"));
  }
  whenOpen<SelMultipleProductionGroupsWindow>([&](SelMultipleProductionGroupsWindow& s) {
    highlight(s, "PG-B");
    s.toggleCurrent();
    s.lactButton()->click();
    EXPECT_EQ(ticked(s), (std::set<QString>{"PG-A"}));
    s.dryButton()->click();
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
  auto activity = [&](std::uint32_t n, std::uint16_t cat, const char* code, const char* units) {
    put<db::GUSER02A>([&](db::GUSER02A::Record& r) {
      r.AHNUMBER = n;
      r.AHACODE = cat;
      r.ACTCODE = code;
      r.ACTDESC = code;
      r.REPUNITS = units;
      r.REPCATEG = "N";
      r.AGEUNIT = "N";
      r.REPINTER = 7;
      r.NOREPEATS = 3;
    });
  };
  activity(1, 40, "F01", "D");
  activity(2, 40, "F02", "N");
  activity(3, 41, "I01", "Y");
  auto item = [&](std::uint32_t n, const char* code, const char* units) {
    put<db::GUSER02B>([&](db::GUSER02B::Record& r) {
      r.DPENNUMB = n;
      r.DPENCODE = code;
      r.DPENDESC = code;
      r.REPUNITS = units;
      r.MLKWCATEG = "D";
      r.MLKWREGION = "U";
      r.REPINTER = 7;
      r.NOREPEATS = 3;
    });
  };
  item(1, "D01", "D");
  item(2, "D02", "N");
  herdNamed(10, "Ten");
  herdNamed(9, "Nine");
  put<db::GDATA03A>([](db::GDATA03A::Record& r) {
    r.HRDNUMB = 9;
    r.ELTTAGTYPE = "N";
    for (auto* m : {&r.JANUARY, &r.FEBRUARY, &r.MARCH, &r.APRIL, &r.MAY, &r.JUNE, &r.JULY, &r.AUGUST, &r.SEPTEMBER,
                    &r.OCTOBER, &r.NOVEMBER, &r.DECEMBER})
      *m = "S";
  });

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
       {1}},
      {"herds, the system parameters' herd ticked",
       [](Context& c) { return SelMultipleHerdNumbers(c); },
       {"1", "10", "2", "9"},
       {"9"},
       {1, 2, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<ui::MultiSelect>([&](ui::MultiSelect& s) {
      std::vector<QString> rows;
      for (int r = 0; r < s.model().rows(); ++r)
        rows.push_back(s.model().data(s.model().index(r, 0), Qt::DisplayRole).toString());
      EXPECT_EQ(rows, c.rows);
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

TEST_F(MultipleSelectTest, AHerdListWithoutSystemParametersIsReported) {
  EXPECT_FALSE(SelMultipleHerdNumbers(*ctx).completed());
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "SelMultipleHerdNumbers");
}

}  // namespace
}  // namespace kvr::common::testing
