#include "animals/growth/growthcurve.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "core/picture.h"
#include "table/range.h"
#include "tables/ADCALF99.h"
#include "tables/ADHGHT99.h"
#include "tables/ADMAST99.h"
#include "tables/ADWGHT99.h"
#include "tables/GDSCDE99.h"
#include "tables/HDGROW99.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals {

namespace {

// 28 months of 30.4375 days, to the whole day.
constexpr int kGrowingDays = 852;

int monthsOld(Date birth, Date date) {
  const long months = std::lround((static_cast<double>(date) - birth) / 30.4375);
  return static_cast<int>(std::clamp(months, 0L, 255L));
}

template <class Alias>
void measurements(Context& ctx, std::uint32_t animal, Date birth, Date cutOff, const char* before,
                  std::map<int, GrowthRow>& rows, std::uint16_t (*valueOf)(const typename Alias::Record&)) {
  common::Use<Alias> values(ctx);
  values->clearBuffer();
  for (auto& m : range(*values, Alias::ANIMNUMBMEASDATEK, animal)) {
    if (m.MEASDATE < birth) {
      messageBox(
          "Warning",
          std::string(before) + formatWith("@d06", static_cast<std::int64_t>(m.MEASDATE)) + ") before it's Birth Date",
          Icon::Information);
      continue;
    }
    if (m.MEASDATE > cutOff) break;
    const int age = monthsOld(birth, m.MEASDATE);
    GrowthRow& row = rows[age];
    row.age = age;
    row.value = valueOf(m);  // oldest first: the month's latest stays
  }
}

}  // namespace

std::optional<GrowthCurve> gatherGrowthCurve(kvr::Context& ctx, std::uint32_t animal, GrowthKind kind) {
  const char* procedure = kind == GrowthKind::Mass ? "ViewMassGrowthGraph" : "ViewHeightGrowthGraph";
  db::ADMAST99::Record a;
  {
    common::Use<db::ADMAST99> animals(ctx);
    animals.rec().ANIMNUMB = animal;
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      messageBox("Warning", "Unable to read Animal record:\n" + std::string(rtrimView(animals->errorText())),
                 Icon::Information);
      return std::nullopt;
    }
    a = animals.rec();
  }
  std::map<int, GrowthRow> rows;
  {
    common::Use<db::HDHBRB99> herdBreed(ctx);
    herdBreed.rec().HRDNUMB = a.HRDNUMB;
    herdBreed.rec().BRDCODE = a.BRDCODE;
    if (herdBreed->tryFetch(db::HDHBRB99::HRDNUMBBRDCODEK) == Level::Benign) {
      common::Use<db::HDGROW99> standards(ctx);
      standards->clearBuffer();
      for (auto& s : range(*standards, db::HDGROW99::BRDGENDERNUMBAGEK, herdBreed.rec().BRDNUMB, a.GENDER)) {
        GrowthRow& row = rows[s.AGE];
        row.age = s.AGE;
        row.minimum = kind == GrowthKind::Mass ? s.MINMASS : s.MINHEIGHT;
        row.maximum = kind == GrowthKind::Mass ? s.MAXMASS : s.MAXHEIGHT;
      }
    }
  }
  bool female = false;
  try {
    common::Use<db::GDSCDE99> codes(ctx);
    codes.rec().SCNUMBER = a.GENDER;
    common::mustFetch(*codes, db::GDSCDE99::SCNUMBERK, procedure, 8, "Unable to Read Gender System Code record");
    female = codes.rec().SYSCODE == "001" || codes.rec().SYSCODE == "003";
  } catch (const common::ProgramHalted&) {
    return std::nullopt;  // told; only this graph ends
  }
  Date cutOff = a.BRTDATE + kGrowingDays;
  if (female && a.LACTNUMB > 0) {
    common::Use<db::ADCALF99> calvings(ctx);
    calvings->clearBuffer();
    if (const auto* first = range(*calvings, db::ADCALF99::ANIMNUMBCALFDATEK, animal).first();
        first && first->LACTNUMB == 1 && first->CALFDATE != 0)
      cutOff = first->CALFDATE;
  }
  if (kind == GrowthKind::Mass)
    measurements<db::ADWGHT99>(ctx, animal, a.BRTDATE, cutOff, "The Animal has a Weight Measurement (", rows,
                               [](const db::ADWGHT99::Record& r) { return r.WEIGHT; });
  else
    measurements<db::ADHGHT99>(ctx, animal, a.BRTDATE, cutOff, "The Animal has a Height Measurement (", rows,
                               [](const db::ADHGHT99::Record& r) { return r.HEIGHT; });
  GrowthCurve curve;
  for (auto& [age, row] : rows) curve.rows.push_back(row);
  if (!curve.rows.empty()) curve.points = (curve.rows.back().age + 2) / 2 * 2;
  return curve;
}

}  // namespace kvr::animals
