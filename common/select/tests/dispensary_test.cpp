// The dispensary stock snapshot: one per day, replaced when compiled again,
// valued to the cent only for items with a purchase and units above 0, taken
// with a progress window, from the stock history browse or started by name.
#include <QPushButton>

#include <algorithm>
#include <map>

#include "common/CmpDispensaryStockHistory.h"
#include "selecttest.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER02C.h"
#include "tables/GUSER02S.h"
#include "tables/GUSER02T.h"
#include "ui/settings.h"

namespace kvr::common::testing {
namespace {

Dec dec(const char* text) {
  return *Dec::parse(text);
}

TEST(DispensaryStockValue, ValuesOnlyBoughtItemsWithUnitsToTheCent) {
  struct Case {
    const char* units;
    kvr::Date costDate;
    const char* price;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"10.5", 100, "2.3456", "24.63"},                             // 24.6288
      {"0.5", 100, "0.0100", "0.01"},                               // 0.005, half away from zero
      {"3.3", 100, "1.1111", "3.67"},                               // 3.66663
      {"2.0", 100, "2.3450", "4.69"},                               // 4.69 exactly
      {"-3.0", 100, "5.0000", "0"},                                 // negative units
      {"0.0", 100, "5.0000", "0"},      {"4.0", 0, "5.0000", "0"},  // never bought
  };
  for (const Case& c : cases)
    EXPECT_EQ(dispensaryStockValue(dec(c.units), c.costDate, dec(c.price)), dec(c.value))
        << c.units << " x " << c.price;
}

// Records what the progress window was given, and what it showed.
class RecordingProgress : public DispensaryStockProgress {
 public:
  struct Phase {
    std::int64_t bound;
    QString message;
    std::vector<std::int64_t> counters;
  };
  void start(std::int64_t bound, const QString& message) override {
    DispensaryStockProgress::start(bound, message);
    phases.push_back({bound, message, {}});
    if (!window()) return;
    title = window()->windowTitle();
    shownWhileRunning = window()->isVisible();
    cancelShown = window()->cancelButton()->isVisible();
  }
  void show(std::int64_t counter) override {
    DispensaryStockProgress::show(counter);
    phases.back().counters.push_back(counter);
    if (window() && window()->value() != counter) ++barMismatches;
  }
  void clear() override {
    DispensaryStockProgress::clear();
    cleared = true;
  }
  std::vector<Phase> phases;
  QString title;
  bool shownWhileRunning = false, cancelShown = true, cleared = false;
  int barMismatches = 0;
};

class DispensaryTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    item(1, "D01", "10.5");
    item(2, "D02", "-3");
    item(3, "D03", "4");
    item(4, "D04", "0");
    item(5, "D05", "0.5");
    purchase(1, day(2024, 1, 1), "1.0000");
    purchase(1, day(2024, 3, 1), "2.3456");
    purchase(2, day(2024, 2, 1), "5.0000");
    purchase(5, day(2024, 4, 1), "0.0100");
    // Yesterday's snapshot.
    put<db::GUSER02S>([&](db::GUSER02S::Record& r) { r.STOCKDATE = yesterday; });
    put<db::GUSER02T>([&](db::GUSER02T::Record& r) {
      r.STOCKDATE = yesterday;
      r.DPENNUMB = 1;
      r.DPENUNITS.set(dec("99"));
    });
  }
  void item(std::uint32_t n, const char* code, const char* units) {
    put<db::GUSER02B>([&](db::GUSER02B::Record& r) {
      r.DPENNUMB = n;
      r.DPENCODE = code;
      r.DPENDESC = code;
      r.DPENUNITS.set(dec(units));
      r.REPUNITS = "N";
      r.MLKWCATEG = "N";
      r.MLKWREGION = "N";
    });
  }
  void setUnits(std::uint32_t n, const char* units) {
    auto& items = ctx->access<db::GUSER02B>();
    ASSERT_EQ(items.open(), Level::Benign);
    items.rec.DPENNUMB = n;
    ASSERT_EQ(items.tryFetch(db::GUSER02B::DPENNUMBK), Level::Benign);
    items.rec.DPENUNITS.set(dec(units));
    ASSERT_EQ(items.tryUpdate(), Level::Benign);
    items.close();
  }
  void purchase(std::uint32_t n, kvr::Date when, const char* price) {
    put<db::GUSER02C>([&](db::GUSER02C::Record& r) {
      r.DPENNUMB = n;
      r.PURDATE = when;
      r.UNITPRICE.set(dec(price));
    });
  }
  struct Line {
    std::string units, price, value;
    kvr::Date costDate;
    bool operator==(const Line&) const = default;
  };
  // The detail rows of a day by item.
  std::map<std::uint32_t, Line> snapshot(kvr::Date date) {
    std::map<std::uint32_t, Line> rows;
    auto& d = ctx->access<db::GUSER02T>();
    EXPECT_EQ(d.open(), Level::Benign);
    d.clearBuffer();
    d.rec.STOCKDATE = date;
    d.setRange(db::GUSER02T::STOCKDATEK, 1);
    while (d.next() == Level::Benign)
      rows[d.rec.DPENNUMB] = {d.rec.DPENUNITS.toString(), d.rec.UNITPRICE.toString(), d.rec.TOTVALUE.toString(),
                              d.rec.COSTDATE};
    d.close();
    return rows;
  }
  int headers(kvr::Date date) {
    int n = 0;
    auto& h = ctx->access<db::GUSER02S>();
    EXPECT_EQ(h.open(), Level::Benign);
    h.set(db::GUSER02S::STOCKDATEDK);
    while (h.next() == Level::Benign) n += h.rec.STOCKDATE == date ? 1 : 0;
    h.close();
    return n;
  }
  kvr::Date yesterday = day(2024, 5, 19);
  // The snapshot of the stock as set up.
  const std::map<std::uint32_t, Line> first = {
      {1, {"10.5", "2.3456", "24.63", day(2024, 3, 1)}},
      {2, {"-3.0", "5.0000", "0.00", day(2024, 2, 1)}},  // negative units: no value
      {3, {"4.0", "0.0000", "0.00", 0}},                 // never bought
      {5, {"0.5", "0.0100", "0.01", day(2024, 4, 1)}},
  };
};

TEST_F(DispensaryTest, TheSnapshotReplacesTodaysAndValuesOnlyBoughtItemsWithUnits) {
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx));
  EXPECT_EQ(headers(now), 1);
  EXPECT_EQ(snapshot(now), first);

  // The stock changes; compiling again on the same day replaces the day's
  // snapshot.
  setUnits(1, "2");
  setUnits(3, "0");
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx));
  EXPECT_EQ(headers(now), 1);
  const std::map<std::uint32_t, Line> second = {
      {1, {"2.0", "2.3456", "4.69", day(2024, 3, 1)}},
      {2, {"-3.0", "5.0000", "0.00", day(2024, 2, 1)}},
      {5, {"0.5", "0.0100", "0.01", day(2024, 4, 1)}},
  };
  EXPECT_EQ(snapshot(now), second);

  // Yesterday's snapshot is never touched.
  EXPECT_EQ(headers(yesterday), 1);
  ASSERT_EQ(snapshot(yesterday).size(), 1u);
  EXPECT_EQ(snapshot(yesterday)[1].units, "99.0");
  EXPECT_TRUE(halts.empty());
}

TEST_F(DispensaryTest, ADayWithoutStockStillGetsItsHeader) {
  for (std::uint32_t n : {1u, 2u, 3u, 5u}) setUnits(n, "0");
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx));
  EXPECT_EQ(headers(now), 1);
  EXPECT_TRUE(snapshot(now).empty());
}

// A stock value the history cannot hold halts the compilation with its
// failure number; what it had written of today's snapshot is rolled back and
// no transaction stays open in the caller's context.
TEST_F(DispensaryTest, AValueTooLargeForTheHistoryLeavesNoSnapshotAndNoOpenTransaction) {
  item(6, "D06", "999999.9");
  purchase(6, day(2024, 4, 1), "99999.9999");
  EXPECT_FALSE(CmpDispensaryStockHistory(*ctx));
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].number, 6);
  EXPECT_FALSE(ctx->inTransaction());
  EXPECT_EQ(headers(now), 0);
  EXPECT_TRUE(snapshot(now).empty());
  EXPECT_EQ(headers(yesterday), 1);
}

TEST_F(DispensaryTest, TheProgressWindowCountsTheRemovalByRoundsOf128AndThenTheItems) {
  // Today's snapshot with 300 detail records.
  ASSERT_EQ(ctx->beginTransaction(5), 0);
  put<db::GUSER02S>([&](db::GUSER02S::Record& r) { r.STOCKDATE = now; });
  for (int i = 0; i < 300; ++i)
    put<db::GUSER02T>([&](db::GUSER02T::Record& r) {
      r.STOCKDATE = now;
      r.DPENNUMB = 1;
    });
  ASSERT_EQ(ctx->commit(), 0);
  {
    RecordingProgress p;
    ASSERT_TRUE(CmpDispensaryStockHistory(*ctx, p));
    EXPECT_EQ(p.title, "Compile Dispensary Item Stock History Information");
    EXPECT_TRUE(p.shownWhileRunning);
    EXPECT_FALSE(p.cancelShown);  // no buttons
    EXPECT_EQ(p.barMismatches, 0);
    ASSERT_EQ(p.phases.size(), 2u);
    const auto& removal = p.phases[0];
    EXPECT_EQ(removal.bound, 128);
    EXPECT_EQ(removal.message, "Delete Dispensary Item Stock Statistics...");
    ASSERT_EQ(removal.counters.size(), 300u);
    // The bar fills up to 128 twice and then reaches 44.
    EXPECT_EQ(std::count(removal.counters.begin(), removal.counters.end(), 128), 2);
    EXPECT_EQ(*std::max_element(removal.counters.begin(), removal.counters.end()), 128);
    EXPECT_EQ(removal.counters[128], 1);
    EXPECT_EQ(removal.counters.back(), 44);
    const auto& compile = p.phases[1];
    EXPECT_EQ(compile.bound, 5);  // the dispensary items
    EXPECT_EQ(compile.message, "Compile Dispensary Item Stock Statistics...");
    EXPECT_EQ(compile.counters, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(p.cleared);
  }
  EXPECT_EQ(snapshot(now), first);
  EXPECT_EQ(headers(now), 1);
  // The window's position is kept under the procedure name.
  EXPECT_FALSE(ui::readSetting("CmpDispensaryStockHistory", "Width").empty());
  EXPECT_TRUE(halts.empty());
}

TEST_F(DispensaryTest, StartedByNameItCompilesAndReportsAnAutomaticRunDone) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool automatic;
  };
  const std::vector<Case> cases = {
      {"the frame's timer", {"AutoComp"}, true},
      {"trailing blanks ignored", {"AutoComp   "}, true},
      {"from the menu", {""}, false},
      {"without an argument", {}, false},
      {"another mode", {"autocomp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setUnits(3, c.automatic ? "7" : "4");
    ProcedureCall call;
    call.args = c.args;
    int reported = 0;
    call.automaticDone = [&] { ++reported; };
    EXPECT_EQ(startCmpDispensaryStockHistory(*ctx, call), nullptr);
    EXPECT_EQ(reported, c.automatic ? 1 : 0);
    EXPECT_EQ(headers(now), 1);
    EXPECT_EQ(snapshot(now)[3].units, c.automatic ? "7.0" : "4.0");
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(DispensaryTest, TablesHeldByAnotherStationLeaveTodaysSnapshotAsItWas) {
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx));
  setUnits(1, "2");
  // Another station holds the history tables past the wait.
  auto other = kvr::db::newContext("OtherStation");
  auto& held = other->access<db::GUSER02S>();
  ASSERT_EQ(held.open(), Level::Benign);
  ASSERT_EQ(other->beginTransaction(1), 0);
  recorder->clear();
  EXPECT_FALSE(CmpDispensaryStockHistory(*ctx));
  other->rollback();
  held.close();

  EXPECT_EQ(snapshot(now), first);
  EXPECT_EQ(headers(now), 1);
  EXPECT_TRUE(halts.empty());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_NE(shown()[0].text.find("Today's dispensary stock snapshot was not compiled."), std::string::npos)
      << shown()[0].text;
}

}  // namespace
}  // namespace kvr::common::testing
