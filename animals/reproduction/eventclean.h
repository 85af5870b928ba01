// The clean-up of a reproduction event that was abandoned: the health
// activities added while its form was open are removed again.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace kvr::animals::repro {

// Removes each activity with everything that hangs on it (treatments,
// mastitis records, ovary examinations with their substances, post-partum
// examinations) and gives the treatments' dosage back to the dispensary
// stock, all in one transaction; an activity no longer there is passed
// over. False when nothing was removed because the lock was not granted
// (told); a failing table is told, rolls everything back and ends the
// operation.
bool removeEventActivities(Context& ctx, std::string_view procedure, const std::vector<std::uint32_t>& activities);

}  // namespace kvr::animals::repro
