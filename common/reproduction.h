// Reproduction status: the lactation and pregnancy status letters of a female
// as of today, and the recounts of an embryo flushing's positive conceptions
// and calf genders into its header.
#pragma once

#include <cstdint>

#include "core/datetime.h"
#include "core/text.h"
#include "table/table.h"

namespace kvr::common {

// "L" in milk, "D" dry, "H" heifer; blank for animal 0 and any gender code
// other than "001".
String<10> GetLactationStatus(Context& ctx, std::uint32_t animal, std::uint16_t* daysInMilk = nullptr,
                              std::int16_t* daysToDryOff = nullptr);

// "P" pregnant, "M" mated, "R" to be rechecked, "O" open, "C" cycling; blank
// for animal 0 and any gender code other than "001".
String<10> GetPregnancyStatus(Context& ctx, std::uint32_t animal, std::uint16_t* daysSinceHeat = nullptr,
                              std::int16_t* daysToCalving = nullptr, std::uint16_t* heats = nullptr,
                              std::uint16_t* services = nullptr, Date* matingDate = nullptr,
                              std::uint32_t* sire = nullptr);

// Recounts the positive conceptions of the flushing of the embryo that the
// heat/mating row carries.
void CNTPOSITIVECONCEPTIONS(Context& ctx, std::uint32_t heatRow);

// Recounts the male and female calves born from the embryos of the embryo's
// flushing. False when the header could not be locked in time (nothing is
// written then).
bool CNTEMBRYOGENDERS(Context& ctx, std::uint32_t embryo);

}  // namespace kvr::common
