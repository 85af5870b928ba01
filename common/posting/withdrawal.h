// Which milkings of one milking day must be withheld from the tank, and from
// which udder quarters: during the colostrum period after a calving and
// during the milk withdrawal of a veterinary treatment (in days, or in a
// number of milkings).
//
// A milking day D holds the animal's n milkings (1 to 4) at the clock times
// T1..Tn: a milking at 12:00 or later takes place on D, one before 12:00 on
// D + 1. Quarters 1 to 4 are the right front, right hind, left front and left
// hind quarter.
#pragma once

#include <array>
#include <cstdint>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::common {

// The status of day `date` for `animal` with `milkings` milkings a day at
// `milkingTimes`. withheld is 1 when at least one of the day's milkings is
// withheld; milkingFlags[i] is 1 for each withheld milking; quarterFlags are
// the quarters whose milk is withheld (all 0 when nothing is withheld).
//
// Returns 0 when the status was determined. Returns 1, after a warning, when
// the number of milkings is not 1 to 4 while a colostrum period or a
// withdrawal reaches the day: every milking of the day is then reported as
// withheld, with the quarters of every period that reaches it, so that no
// milk under withdrawal goes to the tank.
//
// Every treatment of the animal whose withdrawal reaches the day counts,
// whatever the date or lactation of its incident (`lactation`, the animal's
// current lactation number, is taken for the callers' sake only); the
// colostrum period and the treatments add up, and the quarters are those of
// every period that withholds a milking of the day.
//
// Reads only; the buffers of the tables it reads are put back as they were.
std::uint8_t GetMilkWithdrawalStatus(Context& ctx, std::uint32_t animal, std::uint16_t lactation, Date date,
                                     std::uint8_t milkings, std::uint8_t& withheld,
                                     const std::array<Time, 4>& milkingTimes, std::array<std::uint8_t, 4>& milkingFlags,
                                     std::array<std::uint8_t, 4>& quarterFlags);

}  // namespace kvr::common
