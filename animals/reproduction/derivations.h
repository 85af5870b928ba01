// What the reproduction forms work out from their entries: the heat of a
// mating, the mating worked back from a diagnosis, the days in milk or age at
// the heat, the expected calving and the projected dry-off date.
#pragma once

#include <string>
#include <string_view>

#include "core/datetime.h"
#include "tables/ADATA01A.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::repro {

struct Moment {
  Date date = 0;
  Time time = 0;
  bool operator==(const Moment&) const = default;
};

// The heat of a new mating: the mating itself for a natural service, a hand
// mating or a code "005"; otherwise twelve hours before it.
Moment heatOfMating(std::string_view impregnation, Moment mating);

// The mating of a diagnosis `daysInCalf` days in calf, at 06:00, and its heat:
// the mating itself for codes "001" and "002", otherwise the day before at
// 18:00.
struct WorkedBack {
  Moment mating, heat;
};
WorkedBack matingWorkedBack(std::string_view impregnation, Date pdDate, int daysInCalf);

// Days from the last calving to the heat; for an animal that never calved
// its age in whole months followed by "m".
std::string daysInMilkOrAge(const db::ADATA01A::Record& animal, Date heat);

// The expected calving of a mating, and the projected dry-off date before it
// for an animal in milk (0 for a dry one): the resting period of a first
// lactation, of a high producer, or the usual one.
Date expectedCalving(Date mating, const db::HDATA01B::Record& params);
Date projectedDryOff(Date calving, const db::ADATA01A::Record& animal, const db::HDATA01B::Record& params);

}  // namespace kvr::animals::repro
