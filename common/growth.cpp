#include "common/growth.h"

#include <algorithm>
#include <limits>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "table/range.h"
#include "tables/ADCALF99.h"
#include "tables/ADCDSC99.h"
#include "tables/ADMAST99.h"
#include "tables/ADWGHT99.h"
#include "tables/GDSCDE99.h"
#include "tables/HDHBRB99.h"

namespace kvr::common {

namespace {

// 852 days: 28 months of 30.4375 days, to the whole day.
constexpr int kGrowingDays = 852;

// numerator / denominator rounded half away from zero, kept within a SHORT.
std::int16_t roundedShort(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return 0;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  std::int64_t q = (numerator >= 0 ? numerator + denominator / 2 : numerator - denominator / 2) / denominator;
  return static_cast<std::int16_t>(
      std::clamp<std::int64_t>(q, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::uint16_t roundedMass(std::int64_t sum, std::int64_t count) {
  if (count <= 0) return 0;
  std::int64_t q = (sum + count / 2) / count;
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(q, 0, 65535));
}

}  // namespace

std::int16_t CALCADG(Context& ctx, std::uint32_t animal, std::uint16_t mass, Date date) {
  if (date <= 0) return 0;
  Use<db::ADWGHT99> weights(ctx);
  weights.rec().MEASDATE = date - 1;
  const auto* prev = range(*weights, db::ADWGHT99::ANIMNUMBMEASDATEDK, animal).first();
  if (!prev) return 0;
  std::int64_t days = std::max<std::int64_t>(1, static_cast<std::int64_t>(date) - prev->MEASDATE);
  return roundedShort((static_cast<std::int64_t>(mass) - prev->WEIGHT) * 1000, days);
}

std::int16_t CalcADA(Context& ctx, std::uint32_t animal, std::uint16_t lactation, std::uint16_t gender, Date birth,
                     std::uint16_t mass, Date date) {
  if (date <= birth) return 0;
  db::ADMAST99::Record a;
  {
    Use<db::ADMAST99> animals(ctx);
    animals.rec().ANIMNUMB = animal;
    mustFetch(*animals, db::ADMAST99::ANIMNUMBK, "CalcADA", 1, "Unable to Read Master Animal record");
    a = animals.rec();
  }
  String<3> genderCode;
  {
    Use<db::GDSCDE99> codes(ctx);
    codes.rec().SCNUMBER = gender;
    mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "CalcADA", 2, "Unable to Read Gender System Code record");
    genderCode = codes.rec().SYSCODE;
  }
  db::HDHBRB99::Record hb;
  {
    Use<db::HDHBRB99> herdBreed(ctx);
    herdBreed.rec().HRDNUMB = a.HRDNUMB;
    herdBreed.rec().BRDCODE = a.BRDCODE;
    mustFetch(*herdBreed, db::HDHBRB99::HRDNUMBBRDCODEK, "CalcADA", 3, "Unable to Read Herd/Breed record");
    hb = herdBreed.rec();
  }
  const bool female = genderCode == "001" || genderCode == "003";
  std::int64_t last;
  if (female && lactation > 0) {
    last = static_cast<std::int64_t>(birth) + kGrowingDays;
    Use<db::ADCALF99> calvings(ctx);
    calvings.rec().CALFDATE = 0;
    const auto* calving = range(*calvings, db::ADCALF99::ANIMNUMBCALFDATEK, animal).first();
    if (calving && calving->LACTNUMB == 1) last = calving->CALFDATE;
  } else if (female) {
    last = date;
  } else {
    last = static_cast<std::int64_t>(birth) + kGrowingDays;
  }
  if (date > last) return 0;
  std::uint16_t birthMass;
  {
    Use<db::ADWGHT99> weights(ctx);
    weights.rec().ANIMNUMB = animal;
    weights.rec().MEASDATE = birth;
    birthMass = weights->tryFetch(db::ADWGHT99::ANIMNUMBMEASDATEK) == Level::Benign
                    ? weights.rec().WEIGHT
                    : (female ? hb.AVGBMASSFEMALES : hb.AVGBMASSMALES);
  }
  if (birthMass == 0 || birth == 0) return 0;
  return roundedShort((static_cast<std::int64_t>(mass) - birthMass) * 1000, static_cast<std::int64_t>(date) - birth);
}

Date GetMassAsonDateSupplied(Context& ctx, std::uint32_t animal, Date date, std::uint16_t& mass,
                             std::optional<std::uint8_t> maximumAge) {
  mass = 0;
  if (animal == 0) return 0;
  Use<db::ADWGHT99> weights(ctx);
  weights.rec().MEASDATE = date;
  const auto* found = range(*weights, db::ADWGHT99::ANIMNUMBMEASDATEDK, animal).first();
  if (!found) return 0;
  const auto& w = *found;
  if (maximumAge && static_cast<std::int64_t>(date) - w.MEASDATE > *maximumAge) return 0;
  mass = w.WEIGHT;
  return w.MEASDATE;
}

Date GetBCSAsonDateSupplied(Context& ctx, std::uint32_t animal, Date date, Dec& score,
                            std::optional<std::uint8_t> maximumAge) {
  score = Dec();
  if (animal == 0) return 0;
  Use<db::ADCDSC99> scores(ctx);
  scores.rec().EVALDATE = date;
  const auto* found = range(*scores, db::ADCDSC99::ANIMNUMBEVALDATEDK, animal).first();
  if (!found) return 0;
  const auto& s = *found;
  if (maximumAge && static_cast<std::int64_t>(date) - s.EVALDATE > *maximumAge) return 0;
  score = s.CONDSCORE.value();
  return s.EVALDATE;
}

Date GetWeighDateMass(Context& ctx, std::uint32_t animal, Date date, std::uint8_t days, std::uint16_t& mass) {
  mass = 0;
  Use<db::ADWGHT99> weights(ctx);
  weights.rec().MEASDATE = date;
  const auto* found = range(*weights, db::ADWGHT99::ANIMNUMBMEASDATEK, animal).first();
  if (!found) return 0;
  const auto& w = *found;
  std::int64_t after = static_cast<std::int64_t>(w.MEASDATE) - date;
  if (after < 0 || after > days) return 0;
  mass = w.WEIGHT;
  return w.MEASDATE;
}

Date GetEvalDateBCS(Context& ctx, std::uint32_t animal, Date date, std::uint8_t days, Dec& score) {
  score = Dec();
  Use<db::ADCDSC99> scores(ctx);
  scores.rec().EVALDATE = date;
  const auto* found = range(*scores, db::ADCDSC99::ANIMNUMBEVALDATEK, animal).first();
  if (!found) return 0;
  const auto& s = *found;
  std::int64_t after = static_cast<std::int64_t>(s.EVALDATE) - date;
  if (after < 0 || after > days) return 0;
  score = s.CONDSCORE.value();
  return s.EVALDATE;
}

void Get7DayMassAverages(Context& ctx, std::uint32_t animal, Date date, std::uint16_t& lastSeven,
                         std::uint16_t& previousSeven, std::optional<std::uint16_t> massOnDate,
                         std::optional<std::int16_t> gainOnDate, std::int16_t* threeDayGain, std::int16_t* fourDayGain,
                         std::int16_t* fiveDayGain) {
  lastSeven = 0;
  previousSeven = 0;
  if (threeDayGain) *threeDayGain = 0;
  if (fourDayGain) *fourDayGain = 0;
  if (fiveDayGain) *fiveDayGain = 0;

  std::int64_t count7 = 0, sum7 = 0, countPrev = 0, sumPrev = 0;
  std::int64_t end7 = 7, endPrev = 14;
  if (massOnDate) {
    count7 = 1;
    sum7 = *massOnDate;
    end7 = 6;
    endPrev = 13;
  }
  std::int64_t g3 = 0, g4 = 0, g5 = 0;
  bool fourth = false, fifth = false;
  // Day indexes at which a stored gain counts towards all three sums, the
  // four- and five-day sums, and the five-day sum only.
  std::int64_t allUpTo = 3, fourAt = 4, fiveAt = 5;
  if (gainOnDate) {
    g3 = g4 = g5 = *gainOnDate;
    allUpTo = 2;
    fourAt = 3;
    fiveAt = 4;
  }

  if (animal != 0) {
    Use<db::ADWGHT99> weights(ctx);
    weights.rec().MEASDATE = std::numeric_limits<Date>::max();
    bool first = true;
    std::int64_t offset = 0;
    for (const auto& w : range(*weights, db::ADWGHT99::ANIMNUMBMEASDATEDK, animal)) {
      if (w.MEASDATE > date) break;  // the latest lies after the date: nothing is taken
      if (first) {
        first = false;
        // A weighing on the date counts as day 1, unless the mass of the date
        // was given: that one takes its place.
        if (w.MEASDATE == date) {
          if (massOnDate) continue;
          offset = 1;
        }
      }
      std::int64_t index = static_cast<std::int64_t>(date) - w.MEASDATE + offset;
      if (index > endPrev) break;
      if (index > end7) {
        sumPrev += w.WEIGHT;
        ++countPrev;
        continue;
      }
      sum7 += w.WEIGHT;
      ++count7;
      if (index >= 1 && index <= allUpTo) {
        g3 += w.ADG;
        g4 += w.ADG;
        g5 += w.ADG;
      } else if (index == fourAt) {
        g4 += w.ADG;
        g5 += w.ADG;
        fourth = true;
      } else if (index == fiveAt) {
        g5 += w.ADG;
        fifth = true;
      }
    }
  } else {
    return;
  }

  lastSeven = roundedMass(sum7, count7);
  previousSeven = roundedMass(sumPrev, countPrev);
  if (threeDayGain) *threeDayGain = roundedShort(g3, 1000);
  bool fourSet = false;
  if (fourDayGain && fourth) {
    *fourDayGain = roundedShort(g4, 1000);
    fourSet = true;
  }
  if (fiveDayGain && fourSet && fifth) *fiveDayGain = roundedShort(g5, 1000);
}

}  // namespace kvr::common
