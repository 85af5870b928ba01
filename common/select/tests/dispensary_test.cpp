// The dispensary stock snapshot: one per day, replaced when compiled again,
// valued to the cent only for items with a purchase and units above 0.
#include <map>

#include "common/select/dispensarystock.h"
#include "selecttest.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER02C.h"
#include "tables/GUSER02S.h"
#include "tables/GUSER02T.h"

namespace kvr::common::testing {
namespace {

Dec dec(const char* text) { return *Dec::parse(text); }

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
};

TEST_F(DispensaryTest, TheSnapshotReplacesTodaysAndValuesOnlyBoughtItemsWithUnits) {
  const std::map<std::uint32_t, Line> first = {
      {1, {"10.5", "2.3456", "24.63", day(2024, 3, 1)}},
      {2, {"-3.0", "5.0000", "0.00", day(2024, 2, 1)}},
      {3, {"4.0", "0.0000", "0.00", 0}},
      {5, {"0.5", "0.0100", "0.01", day(2024, 4, 1)}},
  };
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx));
  EXPECT_EQ(headers(now), 1);
  EXPECT_EQ(snapshot(now), first);

  // The stock changes; the automatic run of the same day replaces the day's
  // snapshot.
  {
    auto& items = ctx->access<db::GUSER02B>();
    ASSERT_EQ(items.open(), Level::Benign);
    items.rec.DPENNUMB = 1;
    ASSERT_EQ(items.tryFetch(db::GUSER02B::DPENNUMBK), Level::Benign);
    items.rec.DPENUNITS.set(dec("2"));
    ASSERT_EQ(items.tryUpdate(), Level::Benign);
    items.rec.DPENNUMB = 3;
    ASSERT_EQ(items.tryFetch(db::GUSER02B::DPENNUMBK), Level::Benign);
    items.rec.DPENUNITS.set(dec("0"));
    ASSERT_EQ(items.tryUpdate(), Level::Benign);
    items.close();
  }
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx, kAutoCompile));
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
  for (std::uint32_t n : {1u, 2u, 3u, 5u}) {
    auto& items = ctx->access<db::GUSER02B>();
    ASSERT_EQ(items.open(), Level::Benign);
    items.rec.DPENNUMB = n;
    ASSERT_EQ(items.tryFetch(db::GUSER02B::DPENNUMBK), Level::Benign);
    items.rec.DPENUNITS.set(dec("0"));
    ASSERT_EQ(items.tryUpdate(), Level::Benign);
    items.close();
  }
  ASSERT_TRUE(CmpDispensaryStockHistory(*ctx));
  EXPECT_EQ(headers(now), 1);
  EXPECT_TRUE(snapshot(now).empty());
}

}  // namespace
}  // namespace kvr::common::testing
