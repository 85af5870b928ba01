#include "common/prices.h"
#include "fixture.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER02C.h"
#include "tables/GUSER16A.h"
#include "tables/GUSER16B.h"
#include "tables/GUSER17A.h"
#include "tables/GUSER17B.h"
#include "tables/GUSER17C.h"

namespace kvr::common::testing {
namespace {

using kvr::Dec;

TEST_F(CommonTest, EscalationPerWholeMonth) {
  const Dec rate12 = Dec::fromRaw(1200, 2), amount = Dec::fromRaw(100000, 2);
  struct Case {
    kvr::Date from;
    Dec rate;
    Dec result;
  } cases[] = {
      {now - 61, rate12, Dec::fromRaw(102010, 2)},  // two months: +10.00, then +10.10
      {now - 30, rate12, Dec::fromRaw(100000, 2)},  // no whole month yet
      {now - 31, rate12, Dec::fromRaw(101000, 2)},
      {now - 365, Dec(), Dec::fromRaw(100000, 2)},                // rate 0
      {now + 40, rate12, Dec::fromRaw(100000, 2)},                // a date after today escalates nothing
      {0, rate12, Dec::fromRaw(100000, 2)},                       // no date
      {now - 92, Dec::fromRaw(750, 2), Dec::fromRaw(101887, 2)},  // 6.25, 6.29, 6.33
  };
  for (const auto& c : cases) {
    Dec result;
    CalcEscalation(c.from, c.rate, amount, result);
    EXPECT_EQ(result, c.result) << now - c.from << " days, rate " << c.rate;
  }
}

class Prices : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    for (std::uint32_t m : {1u, 2u, 3u})
      put<kvr::db::GUSER16A>([&](auto& r) {
        r.MATNUMB = m;
        r.MATCODE = "M" + std::to_string(m);
      });
    cost(1, day(2024, 1, 1), 100000);
    cost(1, day(2024, 4, 1), 120000);
    cost(2, day(2024, 6, 1), 50000);  // only after the date
    cost(3, day(2024, 1, 1), 33333);
    for (std::uint32_t r : {10u, 11u, 12u})
      put<kvr::db::GUSER17A>([&](auto& rec) {
        rec.FRATNUMB = r;
        rec.FRATIDEN = "R" + std::to_string(r);
      });
    component(10, 1, 6000000);  // 60 %
    component(10, 2, 4000000);  // 40 %
    component(11, 1, 3333333);  // 33.33333 %
    component(11, 3, 6666667);  // 66.66667 %
  }
  void cost(std::uint32_t material, kvr::Date date, std::int64_t cents) {
    put<kvr::db::GUSER16B>([&](auto& r) {
      r.MATNUMB = material;
      r.COSTDATE = date;
      r.COSTTON.setRaw(cents);
    });
  }
  void component(std::uint32_t ration, std::uint32_t material, std::int64_t raw) {
    put<kvr::db::GUSER17B>([&](auto& r) {
      r.FRATNUMB = ration;
      r.MATNUMB = material;
      r.CONTPERC.setRaw(raw);
    });
  }
  // The ration price rows as (ration, date, price).
  std::vector<std::tuple<std::uint32_t, kvr::Date, Dec>> priceRows() {
    std::vector<std::tuple<std::uint32_t, kvr::Date, Dec>> rows;
    auto& p = ctx->access<kvr::db::GUSER17C>();
    p.open();
    p.set(kvr::db::GUSER17C::FRATNUMBDATEDK);
    while (p.next() == kvr::Level::Benign) rows.emplace_back(p.rec.FRATNUMB, p.rec.FRATDATE, p.rec.FRATPRICE.value());
    p.close();
    return rows;
  }
};

TEST_F(Prices, RationPricesOfADateAreWrittenOncePerRation) {
  const kvr::Date d = day(2024, 5, 20);
  EXPECT_TRUE(CalcRationPrices(*ctx, d));
  using Row = std::tuple<std::uint32_t, kvr::Date, Dec>;
  EXPECT_EQ(priceRows(), (std::vector<Row>{{10, d, Dec::fromRaw(72000, 2)},  // 1200 x 60 %; material 2 has no cost yet
                                           {11, d, Dec::fromRaw(62222, 2)},  // 400.00 + 222.22, rounded once
                                           {12, d, Dec::fromRaw(0, 2)}}));   // no components
  cost(1, day(2024, 5, 1), 150000);
  EXPECT_TRUE(CalcRationPrices(*ctx, d));  // replaces, does not add
  EXPECT_TRUE(CalcRationPrices(*ctx, day(2024, 2, 1)));
  EXPECT_EQ(priceRows(), (std::vector<Row>{{10, d, Dec::fromRaw(90000, 2)},
                                           {10, day(2024, 2, 1), Dec::fromRaw(60000, 2)},
                                           {11, d, Dec::fromRaw(72222, 2)},
                                           {11, day(2024, 2, 1), Dec::fromRaw(55555, 2)},
                                           {12, d, Dec::fromRaw(0, 2)},
                                           {12, day(2024, 2, 1), Dec::fromRaw(0, 2)}}));
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(ctx->inTransaction());
}

TEST_F(Prices, LatestDispensaryUnitPrice) {
  for (std::uint32_t item : {5u, 6u})
    put<kvr::db::GUSER02B>([&](auto& r) {
      r.DPENNUMB = item;
      r.DPENCODE = "D" + std::to_string(item);
      r.REPUNITS = "N";
      r.MLKWCATEG = "N";
      r.MLKWREGION = "N";
    });
  for (auto [date, price] : {std::pair{day(2024, 1, 1), 12345}, std::pair{day(2024, 3, 1), 15000}})
    put<kvr::db::GUSER02C>([&](auto& r) {
      r.DPENNUMB = 5;
      r.PURDATE = date;
      r.UNITPRICE.setRaw(price);
    });
  Dec unit = Dec(9);
  EXPECT_EQ(GetDispItemUnitCost(*ctx, 5, unit), day(2024, 3, 1));
  EXPECT_EQ(unit, Dec::fromRaw(15000, 4));
  EXPECT_EQ(GetDispItemUnitCost(*ctx, 6, unit), 0);
  EXPECT_TRUE(unit.isZero());
  unit = Dec(9);
  EXPECT_EQ(GetDispItemUnitCost(*ctx, 0, unit), 0);
  EXPECT_TRUE(unit.isZero());
}

}  // namespace
}  // namespace kvr::common::testing
