#include "common/reproduction.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/transaction.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "table/range.h"
#include "tables/ADCALF99.h"
#include "tables/ADMAST99.h"
#include "tables/ADOEST99.h"
#include "tables/ADREP04A.h"
#include "tables/ADREP04AZ.h"
#include "tables/ADREP04BZ.h"
#include "tables/GDSCDE99.h"

namespace kvr::common {

namespace {

std::uint16_t dayCount(std::int64_t days) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(days, 0, 65535));
}
std::int16_t signedDays(std::int64_t days) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(days, -32768, 32767));
}

db::ADMAST99::Record fetchAnimal(Context& ctx, const char* procedure, std::uint32_t animal) {
  Use<db::ADMAST99> animals(ctx);
  animals.rec().ANIMNUMB = animal;
  mustFetch(*animals, db::ADMAST99::ANIMNUMBK, procedure, 1,
            "Unable to Read Master Animal Record: (" + std::to_string(animal) + ")");
  return animals.rec();
}

// The rows of the animal's lactation, latest mating first or latest heat first.
std::vector<db::ADOEST99::Record> lactationRows(Context& ctx, std::uint32_t animal, std::uint16_t lactation,
                                                bool byMating) {
  std::vector<db::ADOEST99::Record> rows;
  Use<db::ADOEST99> table(ctx);
  table.rec().MATDATE = std::numeric_limits<Date>::max();
  table.rec().MATTIME = std::numeric_limits<Time>::max();
  table.rec().OESDATE = std::numeric_limits<Date>::max();
  table.rec().OESTIME = std::numeric_limits<Time>::max();
  const int key = byMating ? db::ADOEST99::ANIMLACTNUMBMATDATETIME2DK : db::ADOEST99::ANIMLACTNUMBOESDATETIME2DK;
  for (const auto& r : range(*table, key, animal, lactation)) rows.push_back(r);
  return rows;
}

// The external code of a heat; a row without a heat code (0) has none.
String<3> heatCode(Context& ctx, std::uint16_t code, const std::string& identity) {
  if (code == 0) return {};
  Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = code;
  mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "GetPregnancyStatus", 2,
            "Unable to Read Heat System Code record for: " + identity);
  return codes.rec().SYSCODE;
}

}  // namespace

String<10> GetLactationStatus(Context& ctx, std::uint32_t animal, std::uint16_t* daysInMilk,
                              std::int16_t* daysToDryOff) {
  String<10> result;
  if (daysInMilk) *daysInMilk = 0;
  if (daysToDryOff) *daysToDryOff = 0;
  if (animal == 0) return result;
  db::ADMAST99::Record a = fetchAnimal(ctx, "GetLactationStatus", animal);
  if (GetExtSystemCodeData(ctx, a.GENDER) != "001") return result;
  const Date now = today();
  std::uint16_t dim = 0;
  std::int16_t toDry = 0;
  if (a.LACTSTATUS != 0) {
    result = "L";
    if (a.LASTCALFDATE != 0) dim = dayCount(static_cast<std::int64_t>(now) - a.LASTCALFDATE);
    if (a.PREGSTATUS != 0 && a.PROJDRYDATE != 0) toDry = signedDays(static_cast<std::int64_t>(a.PROJDRYDATE) - now);
  } else if (a.LACTNUMB > 0) {
    result = "D";
  } else {
    result = "H";
  }
  if (daysInMilk) *daysInMilk = dim;
  if (daysToDryOff) *daysToDryOff = toDry;
  return result;
}

String<10> GetPregnancyStatus(Context& ctx, std::uint32_t animal, std::uint16_t* daysSinceHeat,
                              std::int16_t* daysToCalving, std::uint16_t* heats, std::uint16_t* services,
                              Date* matingDate, std::uint32_t* sire) {
  String<10> result;
  if (animal == 0) return result;
  if (daysSinceHeat) *daysSinceHeat = 0;
  if (daysToCalving) *daysToCalving = 0;
  if (heats) *heats = 0;
  if (services) *services = 0;
  if (matingDate) *matingDate = 0;
  if (sire) *sire = 0;

  db::ADMAST99::Record a = fetchAnimal(ctx, "GetPregnancyStatus", animal);
  if (GetExtSystemCodeData(ctx, a.GENDER) != "001") return result;
  const std::string identity = a.IDENNUMB.str();
  const Date now = today();
  auto sinceHeat = [&](Date heat) {
    return heat != 0 ? dayCount(static_cast<std::int64_t>(now) - heat) : std::uint16_t{0};
  };

  std::uint16_t outSinceHeat = 0, outHeats = 0, outServices = 0;
  std::int16_t outToCalving = 0;
  Date outMating = 0;
  std::uint32_t outSire = 0;
  std::string status;

  const auto byMating = lactationRows(ctx, animal, a.LACTNUMB, true);
  if (a.PREGSTATUS != 0) {
    status = "P";
    for (const auto& r : byMating) {
      if (r.MATDATE != 0 && r.PDDATE != 0 && r.PDRESULT != 0) {
        outSinceHeat = sinceHeat(r.OESDATE);
        outToCalving = a.EXPCALFDATE != 0 ? signedDays(static_cast<std::int64_t>(a.EXPCALFDATE) - now) : 0;
        outServices = r.NOSERVICES;
        outMating = r.MATDATE;
        outSire = r.SIRENUMB;
        break;
      }
    }
  } else {
    status = "O";
    const db::ADOEST99::Record* latestMating = nullptr;
    std::uint32_t count = 0;
    for (const auto& r : byMating) {
      if (r.MATDATE == 0) continue;
      if (!latestMating) latestMating = &r;
      ++count;
    }
    outServices = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, 65535));
    const auto byHeat = lactationRows(ctx, animal, a.LACTNUMB, false);
    if (latestMating) {
      outMating = latestMating->MATDATE;
      outSire = latestMating->SIRENUMB;
      status = "M";
      if (latestMating->PDDATE != 0 && latestMating->PDRESULT == 0) status = latestMating->RECHECK != 0 ? "R" : "O";
      if ((status == "M" || status == "R") && !byHeat.empty() && byHeat.front().OESDATE > latestMating->MATDATE) {
        const auto& latestHeat = byHeat.front();
        String<3> code = heatCode(ctx, latestHeat.OESCODE, identity);
        if (code != "003")
          status = "O";
        else if (latestHeat.PDDATE != 0 && latestHeat.PDRESULT == 0)
          status = latestHeat.RECHECK != 0 ? "R" : "O";
      }
      if (status == "M" || status == "R") outSinceHeat = sinceHeat(latestMating->OESDATE);
      if (status == "O") {
        std::uint32_t cycles = 0;
        for (const auto& r : byHeat) {
          if (r.PDDATE != 0 || r.MATDATE != 0 || r.OESDATE <= latestMating->MATDATE) continue;
          String<3> code = heatCode(ctx, r.OESCODE, identity);
          if (code == "001" || code == "002") ++cycles;
        }
        if (cycles > 0) status = "C";
        outHeats = static_cast<std::uint16_t>(std::min<std::uint32_t>(cycles, 65535));
      }
    } else {
      std::uint32_t observed = 0;
      for (const auto& r : byHeat)
        if (r.OESDATE != 0) ++observed;
      if (observed > 0) status = "C";
      outHeats = static_cast<std::uint16_t>(std::min<std::uint32_t>(observed, 65535));
    }
  }
  result = status;
  if (daysSinceHeat) *daysSinceHeat = outSinceHeat;
  if (daysToCalving) *daysToCalving = outToCalving;
  if (heats) *heats = outHeats;
  if (services) *services = outServices;
  if (matingDate) *matingDate = outMating;
  if (sire) *sire = outSire;
  return result;
}

void CNTPOSITIVECONCEPTIONS(Context& ctx, std::uint32_t heatRow) {
  std::uint32_t embryo;
  {
    Use<db::ADOEST99> rows(ctx);
    rows.rec().OESNUMB = heatRow;
    if (rows->tryFetch(db::ADOEST99::OESNUMBK) != Level::Benign) {
      ctx.errors().messageBox("Warning", "Unable to read Reproduction record:\n" + rows->errorText(),
                              Icon::Information);
      return;
    }
    embryo = rows.rec().EMBNUMB;
  }
  if (embryo == 0) return;
  Use<db::ADREP04BZ> embryos(ctx);
  embryos.rec().EMBNUMB = embryo;
  if (embryos->tryFetch(db::ADREP04BZ::EMBNUMBK) != Level::Benign) return;
  const std::uint32_t flushing = embryos.rec().FLUSHNUMB;
  Use<db::ADREP04AZ> headers(ctx);
  headers.rec().FLUSHNUMB = flushing;
  if (headers->tryFetch(db::ADREP04AZ::FLUSHNUMBK) != Level::Benign) return;

  std::vector<std::uint32_t> transferred;
  embryos.rec().EMBNUMB = 0;
  for (const auto& e : range(*embryos, db::ADREP04BZ::FLUSHEMBNUMBK, flushing))
    if (e.SDAMNUMB != 0) transferred.push_back(e.EMBNUMB);
  std::uint32_t positive = 0;
  {
    Use<db::ADOEST99> rows(ctx);
    for (std::uint32_t e : transferred) {
      const auto* row = range(*rows, db::ADOEST99::EMBNUMBK, e).first();
      if (row && row->PDDATE != 0 && row->PDRESULT != 0) ++positive;
    }
  }
  headers.rec().NOPOSCON = static_cast<std::uint8_t>(std::min<std::uint32_t>(positive, 255));
  if (headers->tryUpdate() != Level::Benign)
    fatalTableError(ctx, "CNTPOSITIVECONCEPTIONS", 1, *headers, "Unable to Update Embryo Flushing Header record");
}

bool CNTEMBRYOGENDERS(Context& ctx, std::uint32_t embryo) {
  std::uint32_t flushing;
  std::vector<std::uint32_t> transferred;
  {
    Use<db::ADREP04BZ> embryos(ctx);
    embryos.rec().EMBNUMB = embryo;
    if (embryos->tryFetch(db::ADREP04BZ::EMBNUMBK) != Level::Benign) return true;
    flushing = embryos.rec().FLUSHNUMB;
    embryos.rec().EMBNUMB = 0;
    for (const auto& e : range(*embryos, db::ADREP04BZ::FLUSHEMBNUMBK, flushing))
      if (e.SDAMNUMB != 0) transferred.push_back(e.EMBNUMB);
  }
  std::vector<std::uint16_t> genders;
  {
    Use<db::ADCALF99> calvings(ctx);
    for (std::uint32_t e : transferred) {
      for (const auto& c : range(*calvings, db::ADCALF99::EMBNUMBK, e))
        if (c.GENDER != 0) genders.push_back(c.GENDER);
    }
  }
  std::uint32_t males = 0, females = 0;
  {
    Use<db::GDSCDE99> codes(ctx);
    for (std::uint16_t g : genders) {
      codes.rec().SCNUMBER = g;
      if (codes->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign) continue;
      const auto& c = codes.rec().SYSCODE;
      if (c == "001" || c == "003") ++females;
      if (c == "002" || c == "004") ++males;
    }
  }
  Use<db::ADREP04A> headers(ctx);
  WriteTransaction tx(ctx, "CNTEMBRYOGENDERS", "ADREP04A");
  if (!tx.begin(1, "The calves of the embryo flushing were not counted.")) return false;
  headers.rec().FLUSHNUMB = flushing;
  if (headers->tryFetch(db::ADREP04A::FLUSHNUMBK) == Level::Benign) {
    headers.rec().NOMALES = static_cast<std::uint8_t>(std::min<std::uint32_t>(males, 255));
    headers.rec().NOFEMALES = static_cast<std::uint8_t>(std::min<std::uint32_t>(females, 255));
    if (headers->tryUpdate() != Level::Benign)
      fatalTableError(ctx, "CNTEMBRYOGENDERS", 2, *headers, "Unable to Update Embryo Flushing Header record");
  }
  tx.commit(2, "Unable to Update Embryo Flushing Header record");
  return true;
}

}  // namespace kvr::common
