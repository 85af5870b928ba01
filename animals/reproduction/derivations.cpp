#include "animals/reproduction/derivations.h"

#include "common/utilities.h"
#include "core/text.h"

namespace kvr::animals::repro {

Moment heatOfMating(std::string_view code, Moment m) {
  if (code == "001" || code == "002" || code == "005") return m;
  const Time twelve = 12 * kTimeHour;
  if (m.time >= twelve + 1) return {m.date, m.time - twelve};
  return {m.date - 1, m.time + twelve};
}

WorkedBack matingWorkedBack(std::string_view code, Date pdDate, int daysInCalf) {
  WorkedBack w;
  w.mating = {pdDate - daysInCalf, timeFromHms(6, 0)};
  w.heat = (code == "001" || code == "002") ? w.mating : Moment{w.mating.date - 1, timeFromHms(18, 0)};
  return w;
}

std::string daysInMilkOrAge(const db::ADATA01A::Record& a, Date heat) {
  if (a.LASTCALFDATE != 0) return std::to_string(daysBetween(a.LASTCALFDATE, heat));
  return rtrim(common::CALCANIMALSAGE(0, a.BRTDATE, heat).str()) + "m";
}

Date expectedCalving(Date mating, const db::HDATA01B::Record& p) {
  return mating + p.AVGGESTATION;
}

Date projectedDryOff(Date calving, const db::ADATA01A::Record& a, const db::HDATA01B::Record& p) {
  if (a.LACTSTATUS == 0) return 0;
  const int rest = a.LACTNUMB == 1 ? p.MINREST1ST : a.HPSTATUS != 0 ? p.MINRESTHP : p.MINREST;
  return calving - rest;
}

}  // namespace kvr::animals::repro
