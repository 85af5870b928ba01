#include "animals/reproduction/ChkMatingRefInt.h"

#include <limits>
#include <string>

#include "common/codes.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "table/range.h"
#include "tables/ADATA01A.h"
#include "tables/ADMED01A.h"
#include "tables/ADOEST99.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP04B.h"
#include "tables/GUSER02A.h"

namespace kvr::animals::repro {

namespace {

constexpr std::string_view kProcedure = "ChkMatingRefInt";

std::uint8_t refuse(std::string_view text) {
  messageBox("Referential Integrity Deletion Error...", text, Icon::Exclamation);
  return kDeleteRefused;
}

// Whether a health event of the animal's lactation on the date has an
// activity of the category ("FER", "OVA").
bool activityOn(Context& ctx, std::uint32_t animal, std::uint16_t lactation, Date date, std::string_view category) {
  common::Use<db::ADMED01A> events(ctx);
  for (auto& e : range(*events, db::ADMED01A::ANIMLACTNUMBAILDATEK, animal, lactation, date)) {
    common::Use<db::GUSER02A> activities(ctx);
    activities.rec().AHNUMBER = e.AHNUMBER;
    if (activities->tryFetch(db::GUSER02A::AHNUMBERK) != Level::Benign) continue;
    if (rtrim(common::GetExtSystemCodeData(ctx, activities.rec().AHACODE).str()) == category) return true;
  }
  return false;
}

}  // namespace

std::uint8_t ChkMatingRefInt(Context& ctx, std::string_view kind, Date heatDate, Date matingDate, Date pdDate,
                             std::uint32_t animal, std::uint32_t cycle, std::uint16_t lactation) {
  std::uint16_t current = 0;
  {
    common::Use<db::ADATA01A> animals(ctx);
    animals.rec().ANIMNUMB = animal;
    common::mustFetch(*animals, db::ADATA01A::ANIMNUMBK, kProcedure, 1, "Unable to Read Master Animal record");
    current = animals.rec().LACTNUMB;
  }
  db::ADREP02A::Record record{};
  {
    common::Use<db::ADOEST99> cycles(ctx);
    cycles.rec().OESNUMB = cycle;
    common::mustFetch(*cycles, db::ADOEST99::OESNUMBK, kProcedure, 2, "Unable to Read Reproduction record");
    record = cycles.rec();
  }
  if (record.LACTNUMB != current)
    return refuse("Reproduction records not applicable to\nthe current lactation cannot be deleted !");
  {
    common::Use<db::ADOEST99> cycles(ctx);
    cycles.rec().OESDATE = std::numeric_limits<Date>::max();
    cycles.rec().OESTIME = std::numeric_limits<Time>::max();
    for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBOESDATETIME2DK, animal, current)) {
      if (c.OESDATE > record.OESDATE || (c.OESDATE == record.OESDATE && c.OESTIME > record.OESTIME))
        return refuse(
            "There is Reproduction records that follow\nthe record being highlighted for deletion...\n\nThe older "
            "record can therefore not be deleted !");
      break;  // newest first: the first one decides
    }
  }
  {
    common::Use<db::ADREP01A> calvings(ctx);
    calvings.rec().OESNUMB = cycle;
    if (calvings->tryFetch(db::ADREP01A::OESNUMBK) == Level::Benign)
      return refuse(
          "There is already a Calving record that\nis associated with this mating record...\n\nIt cannot be deleted "
          "while this reference exists !");
  }
  const bool pd = kind == "PD";
  if (!pd && record.EMBNUMB != 0) {
    common::Use<db::ADREP04B> embryos(ctx);
    embryos.rec().EMBNUMB = record.EMBNUMB;
    if (embryos->tryFetch(db::ADREP04B::EMBNUMBK) == Level::Benign)
      return refuse(
          "This Embryo Transfer is associated with\nan Embryo Flushing Statistics record...\n\nIt cannot be deleted "
          "while this reference exists !");
  }
  if (!pd && matingDate != 0 && activityOn(ctx, animal, lactation, matingDate, "FER"))
    return refuse(
        "There is a Animal Health Activity with Fertility\nStatistics associated with this Mating record...\n\nIt "
        "cannot be deleted while this reference exists !");
  if (kind == "Heat" && heatDate != 0 && activityOn(ctx, animal, lactation, heatDate, "FER"))
    return refuse(
        "There is a Animal Health Activity with Fertility\nStatistics associated with this Heat record...\n\nIt "
        "cannot be deleted while this reference exists !");
  if (pdDate != 0 && activityOn(ctx, animal, lactation, pdDate, "OVA"))
    return refuse(
        "There is a Animal Health Activity with Ovary\nStatistics associated with this Mating record...\n\nIt cannot "
        "be deleted while this reference exists !");
  return 0;
}

}  // namespace kvr::animals::repro
