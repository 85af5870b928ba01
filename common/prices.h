// Feeding and dispensary prices: the escalation of an amount by a yearly
// percentage per whole month, the ration prices valid on a date, and the
// latest unit price of a dispensary item.
#pragma once

#include <cstdint>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"

namespace kvr::common {

// The amount grown by rate / 12 percent once per whole month (30.4375 days)
// from `from` to today, each month's increase rounded to 0.01.
void CalcEscalation(Date from, const Dec& rate, const Dec& amount, Dec& result);

// Writes every ration's price per ton valid on the date (one row per ration
// and date). False when the price table could not be locked in time; nothing
// is written then.
bool CalcRationPrices(Context& ctx, Date date);

// The latest purchase price of the item: its date (0 when none) and the unit
// price.
Date GetDispItemUnitCost(Context& ctx, std::uint32_t item, Dec& unitCost);

}  // namespace kvr::common
