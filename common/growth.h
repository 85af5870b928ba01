// Mass, growth and condition as on a date: the daily gains that a new
// weighing stores, the mass or condition score valid on a date, and the
// seven-day mass averages with the short-term gains.
#pragma once

#include <cstdint>
#include <optional>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"

namespace kvr::common {

// Grams a day gained since the animal's previous weighing (0 when none).
std::int16_t CALCADG(Context& ctx, std::uint32_t animal, std::uint16_t mass, Date date);

// Grams a day gained since birth (0 outside the growing age).
std::int16_t CalcADA(Context& ctx, std::uint32_t animal, std::uint16_t lactation, std::uint16_t gender, Date birth,
                     std::uint16_t mass, Date date);

// The latest weighing / condition score on or before the date, no older than
// `maximumAge` days when given: its date (0 when none) and value.
Date GetMassAsonDateSupplied(Context& ctx, std::uint32_t animal, Date date, std::uint16_t& mass,
                             std::optional<std::uint8_t> maximumAge = std::nullopt);
Date GetBCSAsonDateSupplied(Context& ctx, std::uint32_t animal, Date date, Dec& score,
                            std::optional<std::uint8_t> maximumAge = std::nullopt);

// The first weighing / condition score on or after the date, at most `days`
// later: its date (0 when none) and value.
Date GetWeighDateMass(Context& ctx, std::uint32_t animal, Date date, std::uint8_t days, std::uint16_t& mass);
Date GetEvalDateBCS(Context& ctx, std::uint32_t animal, Date date, std::uint8_t days, Dec& score);

// The average mass of the last seven days and of the seven before them, and
// the kilograms gained over three, four and five days. A weighing not yet
// stored is passed as its mass and daily gain on the date.
void Get7DayMassAverages(Context& ctx, std::uint32_t animal, Date date, std::uint16_t& lastSeven,
                         std::uint16_t& previousSeven, std::optional<std::uint16_t> massOnDate = std::nullopt,
                         std::optional<std::int16_t> gainOnDate = std::nullopt, std::int16_t* threeDayGain = nullptr,
                         std::int16_t* fourDayGain = nullptr, std::int16_t* fiveDayGain = nullptr);

}  // namespace kvr::common
