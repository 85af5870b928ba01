#include "common/prices.h"

#include <limits>
#include <string>
#include <vector>

#include "common/errorhandler.h"
#include "common/transaction.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "table/range.h"
#include "tables/GUDITP99.h"
#include "tables/GUSER16BZ.h"
#include "tables/GUSER17AZ.h"
#include "tables/GUSER17BZ.h"
#include "tables/GUSER17CZ.h"

namespace kvr::common {

void CalcEscalation(Date from, const Dec& rate, const Dec& amount, Dec& result) {
  // A value held in 13 digits with 2 places.
  const Dec limit = Dec::fromRaw(9'999'999'999'999, 2);
  Dec value = amount.round(2);
  result = value;
  if (from <= 0) return;  // no date: nothing to escalate from
  std::int64_t days = static_cast<std::int64_t>(today()) - from;
  if (days <= 0) return;
  std::int64_t months = Dec(days).divide(Dec::fromRaw(304375, 4), 6).truncated();
  for (std::int64_t m = 0; m < months; ++m) {
    Dec step = value.multiply(rate, 6).divide(Dec(1200), 2);
    Dec next = value + step;
    if (next.abs() > limit) break;  // the value would no longer fit: it stays at the last that did
    value = next;
  }
  result = value;
}

bool CalcRationPrices(Context& ctx, Date date) {
  Use<db::GUSER17AZ> rations(ctx);
  Use<db::GUSER17BZ> components(ctx);
  Use<db::GUSER16BZ> costs(ctx);
  Use<db::GUSER17CZ> prices(ctx);
  WriteTransaction tx(ctx, "CalcRationPrices", "GUSER17CZ");
  if (!tx.begin(1, "The ration prices were not worked out.")) return false;
  std::vector<std::string> tooLarge;
  for (const auto& read : inOrder(*rations, db::GUSER17AZ::FRATNUMBK)) {
    const std::uint32_t ration = read.FRATNUMB;
    // The total is kept exact and rounded to 0.01 once, when it is stored.
    Dec price;
    components.rec().MATNUMB = 0;
    for (const auto& component : range(*components, db::GUSER17BZ::FRATMATNUMBK, ration)) {
      costs.rec().COSTDATE = date;
      const auto* cost = range(*costs, db::GUSER16BZ::MATNUMBCOSTDATEDK, component.MATNUMB).first();
      if (!cost) continue;
      price += cost->COSTTON.value().multiply(component.CONTPERC.value(), 9).divide(Dec(100), 9);
    }
    prices.rec().FRATNUMB = ration;
    prices.rec().FRATDATE = date;
    const bool exists = prices->tryFetch(db::GUSER17CZ::FRATNUMBDATEDK) == Level::Benign;
    if (!exists) {
      prices->clearBuffer();
      prices.rec().FRATNUMB = ration;
      prices.rec().FRATDATE = date;
    }
    if (!prices.rec().FRATPRICE.set(price.round(2))) {
      tooLarge.push_back(rtrim(rations.rec().FRATIDEN.view()) + " (" + price.toString(2) + ")");
      continue;
    }
    if (exists) {
      if (prices->tryUpdate() != Level::Benign)
        fatalTableError(ctx, "CalcRationPrices", 2, *prices, "Unable to Update Ration Price List Record");
    } else if (prices->tryInsert() != Level::Benign) {
      fatalTableError(ctx, "CalcRationPrices", 3, *prices, "Unable to Add Ration Price List Record");
    }
  }
  tx.commit(2, "Unable to Update Ration Price List Record");
  if (!tooLarge.empty()) {
    std::string list;
    for (const auto& r : tooLarge) list += "\n" + r;
    warn("The price per ton of these rations on " + dateText(date) +
         " does not fit the price list and was not stored:" + list);
  }
  return true;
}

Date GetDispItemUnitCost(Context& ctx, std::uint32_t item, Dec& unitCost) {
  unitCost = Dec();
  if (item == 0) return 0;
  Use<db::GUDITP99> purchases(ctx);
  purchases.rec().PURDATE = std::numeric_limits<Date>::max();
  const auto* purchase = range(*purchases, db::GUDITP99::DPENNUMBPURDATEDK, item).first();
  if (!purchase) return 0;
  unitCost = purchase->UNITPRICE.value();
  return purchase->PURDATE;
}

}  // namespace kvr::common
