// The dispensary stock history: today's snapshot of the dispensary stock.
// For every dispensary item with units in stock (not 0) it records the units,
// the latest purchase price and the value of the stock under today's date,
// in the history header GUSER02S and detail GUSER02T. There is one snapshot a
// day: compiling again on the same day replaces that day's snapshot (its
// header and every detail row) and never touches another day's.
//
// The compilation runs as a process with its own progress window (no
// buttons); each of its two phases (removing today's snapshot, writing the
// new one) is one transaction over the header and the detail table.
#pragma once

#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"

namespace kvr::common {

// How the compilation was started: "" from the menu's browse (its Compile
// button), "AutoComp" from the frame's automatic run (trailing blanks ignored).
inline constexpr std::string_view kAutoCompile = "AutoComp";

// The value of a stock: units x unit price rounded to the cent, only when the
// price has a purchase date and the units are above 0; otherwise 0.
Dec dispensaryStockValue(const Dec& units, Date costDate, const Dec& unitPrice);

// Takes today's snapshot. True when it was written; false when the tables were
// locked by another station past the wait (the operator was told and nothing
// changed) or a failure was reported through the error handler.
bool CmpDispensaryStockHistory(Context& ctx, std::string_view mode = {});

}  // namespace kvr::common
