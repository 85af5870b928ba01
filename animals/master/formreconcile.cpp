#include "animals/master/formreconcile.h"

#include <limits>

#include "common/tableuse.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/ADCALF99.h"
#include "tables/ADCSS01A.h"
#include "tables/ADCSS02A.h"
#include "tables/ADOEST99.h"
#include "tables/ADPCLU99.h"
#include "tables/ADPEDIG1.h"
#include "tables/ADPEDIG2.h"
#include "tables/ADPEDIG3.h"

namespace kvr::animals::master {

using kvr::common::Use;

std::optional<LatestCalving> latestCalving(kvr::Context& ctx, std::uint32_t animal) {
  Use<kvr::db::ADCALF99> calvings(ctx);
  std::optional<LatestCalving> latest;
  for (const auto& c : kvr::range(*calvings, kvr::db::ADCALF99::ANIMLACTNUMBK, animal))
    latest = LatestCalving{c.LACTNUMB, c.CALFDATE};
  return latest;
}

std::optional<kvr::Date> lactationDryDate(kvr::Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  Use<kvr::db::ADPCLU99> lactations(ctx);
  if (const auto* l = kvr::range(*lactations, kvr::db::ADPCLU99::ANIMNUMBLACTNUMBK, animal, lactation).first())
    return l->DRYDATE;
  return std::nullopt;
}

PregnancyFindings pregnancyFindings(kvr::Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  PregnancyFindings found;
  Use<kvr::db::ADOEST99> rows(ctx);
  rows.rec().OESDATE = std::numeric_limits<kvr::Date>::max();
  rows.rec().OESTIME = std::numeric_limits<kvr::Time>::max();
  bool first = true;
  for (const auto& r : kvr::range(*rows, kvr::db::ADOEST99::ANIMLACTNUMBOESDATETIME2DK, animal, lactation)) {
    if (first) {
      found.latestResult = r.PDRESULT;
      found.latestMating = r.MATDATE;
      first = false;
    }
    if (r.PDRESULT != 0) {
      found.confirmedResult = r.PDRESULT;
      break;
    }
  }
  return found;
}

kvr::Date projectedDryDate(kvr::Date expectedCalf, std::uint16_t lactation, bool highProducer, std::uint16_t minRest,
                           std::uint16_t minRestHighProducer, std::uint16_t minRestFirst) {
  const std::uint16_t rest = lactation == 1 ? minRestFirst : highProducer ? minRestHighProducer : minRest;
  return expectedCalf > rest ? expectedCalf - rest : 0;
}

bool progenyBornByDate(kvr::Context& ctx, std::uint32_t animal, kvr::Date date, bool female) {
  Use<kvr::db::ADCALF99> calvings(ctx);
  if (female) {
    const auto* own = kvr::range(*calvings, kvr::db::ADCALF99::ANIMNUMBCALFDATEPROGIDENK, animal).first();
    if (own && own->CALFDATE <= date) return true;
  }
  const int key = female ? kvr::db::ADCALF99::GDAMNUMBK : kvr::db::ADCALF99::SIRENUMBK;
  for (const auto& c : kvr::range(*calvings, key, animal))
    if (c.CALFDATE <= date) return true;
  return false;
}

bool maleHasProgenyOrMatings(kvr::Context& ctx, std::uint32_t animal) {
  {
    Use<kvr::db::ADPEDIG1> pedigree(ctx);
    if (kvr::range(*pedigree, kvr::db::ADPEDIG1::SIRENUMBK, animal).first()) return true;
  }
  Use<kvr::db::ADOEST99> matings(ctx);
  return kvr::range(*matings, kvr::db::ADOEST99::SIRENUMBK, animal).first() != nullptr;
}

bool femaleHasCalvesProgenyOrMatings(kvr::Context& ctx, std::uint32_t animal) {
  {
    Use<kvr::db::ADCALF99> calvings(ctx);
    if (kvr::range(*calvings, kvr::db::ADCALF99::ANIMNUMBCALFDATEPROGIDENK, animal).first()) return true;
  }
  {
    Use<kvr::db::ADPEDIG2> pedigree(ctx);
    if (kvr::range(*pedigree, kvr::db::ADPEDIG2::GDAMNUMBK, animal).first()) return true;
  }
  {
    Use<kvr::db::ADPEDIG3> pedigree(ctx);
    if (kvr::range(*pedigree, kvr::db::ADPEDIG3::SDAMNUMBK, animal).first()) return true;
  }
  Use<kvr::db::ADOEST99> heats(ctx);
  return kvr::range(*heats, kvr::db::ADOEST99::ANIMLACTNUMBOESDATETIMEK, animal).first() ||
         kvr::range(*heats, kvr::db::ADOEST99::GDAMNUMBK, animal).first();
}

bool isFemaleCode(std::string_view gender) {
  gender = kvr::rtrimView(gender);
  return gender == "001" || gender == "003";
}

bool isMaleCode(std::string_view gender) {
  gender = kvr::rtrimView(gender);
  return gender == "002" || gender == "004";
}

namespace {

bool fldOrHst(std::string_view breed) {
  breed = kvr::rtrimView(breed);
  return breed == "FLD" || breed == "HST";
}

template <class T>
bool hasRowOf(kvr::Context& ctx, int key, std::uint32_t animal) {
  Use<T> rows(ctx);
  return kvr::range(*rows, key, animal).first() != nullptr;
}

}  // namespace

std::optional<ChangeRefusal> changeRefusal(kvr::Context& ctx, const AnimalChange& c) {
  if (c.gender != c.genderBefore) {
    if (isFemaleCode(c.genderBefore) && !isFemaleCode(c.gender)) {
      if (femaleHasCalvesProgenyOrMatings(ctx, c.animal))
        return ChangeRefusal{"This Animal has Calves, Progeny and/or Matings \rHer Gender cannot be changed !",
                             "GENDER"};
      if (hasRowOf<kvr::db::ADPCLU99>(ctx, kvr::db::ADPCLU99::ANIMNUMBCALFDATEK, c.animal))
        return ChangeRefusal{"This Animal has Lactations...\rHer Gender cannot be changed !", "GENDER"};
    } else if (!isFemaleCode(c.genderBefore) && !isMaleCode(c.gender)) {
      if (maleHasProgenyOrMatings(ctx, c.animal))
        return ChangeRefusal{"This Animal has Progeny and/or Matings \rHis Gender cannot be changed !", "GENDER"};
      if (hasRowOf<kvr::db::ADCSS01A>(ctx, kvr::db::ADCSS01A::ANIMNUMBK, c.animal))
        return ChangeRefusal{"This Animal has Semen Stock...\rHis Gender cannot be changed !", "GENDER"};
      if (hasRowOf<kvr::db::ADCSS02A>(ctx, kvr::db::ADCSS02A::ANIMNUMBK, c.animal))
        return ChangeRefusal{"This Animal has a Semen Agent...\rHis Gender cannot be changed !", "GENDER"};
    }
  }
  const bool female = isFemaleCode(c.gender);
  if (kvr::rtrimView(c.breed) != kvr::rtrimView(c.breedBefore) && !(fldOrHst(c.breed) && fldOrHst(c.breedBefore))) {
    if (female && femaleHasCalvesProgenyOrMatings(ctx, c.animal))
      return ChangeRefusal{"This Animal has Calves, Progeny and/or Matings \rHer Breed Code cannot be changed !",
                           "BRDCODE"};
    if (!female && maleHasProgenyOrMatings(ctx, c.animal))
      return ChangeRefusal{"This Animal has Progeny and/or Matings \rHis Breed Code cannot be changed !", "BRDCODE"};
  }
  if (c.birth != c.birthBefore && progenyBornByDate(ctx, c.animal, c.birth, female))
    return ChangeRefusal{"The new Birth Date is not reconcilable\rwith the Birth Data of the Progeny...", "BRTDATE"};
  return std::nullopt;
}

}  // namespace kvr::animals::master
