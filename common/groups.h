// Groups as on a date: the production or feeding group an animal was in on a
// date, its latest group change, and a production group's milking times in
// the season of a date.
#pragma once

#include <cstdint>
#include <limits>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::common {

// The group of the animal's latest change on or before the date; 0 when none.
std::uint32_t GetPGasonDateSupplied(Context& ctx, std::uint32_t animal, Date date);
std::uint32_t GetFGasonDateSupplied(Context& ctx, std::uint32_t animal, Date date);

// The date of the animal's latest change (0 when none); the group it then
// entered into *group.
Date GetLastPGChangeDate(Context& ctx, std::uint32_t animal, std::uint32_t* group = nullptr);
Date GetLastFGChangeDate(Context& ctx, std::uint32_t animal, std::uint32_t* group = nullptr);

// "No milking time": sorts after every time of day.
inline constexpr Time kNoMilkingTime = std::numeric_limits<Time>::max();

// The time of milking 1..4 of the production group in the season of the
// date's month, from the season letters of the system parameters in the
// caller's GDATA03A record buffer; kNoMilkingTime when there is none.
Time GetPGMilkTime(Context& ctx, std::uint32_t group, Date date, std::uint16_t milking);

}  // namespace kvr::common
