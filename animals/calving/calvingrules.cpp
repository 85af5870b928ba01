#include "animals/calving/calvingrules.h"

#include <algorithm>
#include <initializer_list>

#include "animals/master/reading.h"
#include "common/codes.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/text.h"
#include "tables/ADMAST99.h"
#include "tables/ADPRD02A.h"
#include "tables/GDBCDE99.h"
#include "tables/HDHBRB01.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals::calving {

namespace {

bool oneOf(std::string_view code, std::initializer_list<const char*> codes) {
  code = kvr::rtrimView(code);
  return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

void tell(const std::string& text) {
  kvr::messageBox("Warning", text, kvr::Icon::Exclamation);
}

// A question with No preselected; true for Yes.
bool ask(const std::string& text) {
  return kvr::messageBox("Warning", text, kvr::Icon::Question,
                         {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 2) == 1;
}

std::optional<kvr::db::ADATA01A::Record> animalRecord(kvr::Context& ctx, std::uint32_t number) {
  std::optional<kvr::db::ADATA01A::Record> found;
  if (number == 0) return found;
  lookUp<kvr::db::ADMAST99>(
      ctx, kvr::db::ADMAST99::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = number; }, [&](auto& r) { found = r; });
  return found;
}

std::optional<kvr::db::HDATA01B::Record> herdBreedRecord(kvr::Context& ctx, std::uint16_t herd,
                                                         std::string_view breed) {
  std::optional<kvr::db::HDATA01B::Record> found;
  lookUp<kvr::db::HDHBRB99>(
      ctx, kvr::db::HDHBRB99::HRDNUMBBRDCODEK,
      [&](auto& r) {
        r.HRDNUMB = herd;
        r.BRDCODE = std::string(breed);
      },
      [&](auto& r) { found = r; });
  return found;
}

std::string speciesOf(kvr::Context& ctx, std::string_view breed) {
  std::string species;
  if (!lookUp<kvr::db::GDBCDE99>(
          ctx, kvr::db::GDBCDE99::BRDCODEK, [&](auto& r) { r.BRDCODE = std::string(breed); },
          [&](auto& r) { species = kvr::rtrim(r.SPECIECODE.view()); }))
    tell("Unable to read Breed (" + kvr::rtrim(std::string(breed)) + ") record");
  return species;
}

// Days from `from` to `to` below the age of `months` months.
bool youngerThan(kvr::Date from, kvr::Date to, std::uint16_t months) {
  return static_cast<double>(to) - static_cast<double>(from) < months * kDaysPerMonth;
}

Focus partFocus(std::uint8_t position) {
  switch (position) {
    case 1:
      return Focus::IdentityPart1;
    case 2:
      return Focus::IdentityPart2;
    default:
      return Focus::IdentityPart3;
  }
}

// Every code given, in the order of the form.
Focus missingCode(const kvr::db::ADREP01A::Record& c) {
  const std::pair<std::uint16_t, Focus> codes[] = {
      {c.REQREGSTS, Focus::ReqCode}, {c.IMPREGNATION, Focus::ImpCode}, {c.BRTSTATUS, Focus::BrsCode},
      {c.DYSTOKIA, Focus::DysCode},  {c.COUNTRY, Focus::CtyCode},      {c.GENDER, Focus::GenCode},
      {c.COLOUR, Focus::ColCode},    {c.CALFIDM, Focus::CidmCode},     {c.MATIDM, Focus::MidmCode},
      {c.HORNPOLL, Focus::HorCode},  {c.EYEPIGMENT, Focus::EyeCode}};
  for (const auto& [number, focus] : codes)
    if (number == 0) return focus;
  if (c.DAMPGNUMB != 0 && c.DAMPGDATE == 0) return Focus::DamPgDate;
  if (c.DAMFGNUMB != 0 && c.DAMFGDATE == 0) return Focus::DamFgDate;
  return Focus::None;
}

Focus progenyRecordRules(kvr::Context& ctx, const kvr::db::ADREP01A::Record& c, const CalvingEntry& e) {
  const std::string breed = kvr::rtrim(c.BRDCODE.view());
  bool found = false;
  {
    kvr::common::Use<kvr::db::HDHBRB01> hb(ctx);
    hb.rec().HRDNUMB = c.PROGHRDNUMB;
    hb.rec().BRDCODE = breed;
    found = hb->tryFetch(kvr::db::HDHBRB01::HRDNUMBBRDCODEK) == kvr::Level::Benign;
  }
  if (!found) {
    tell("There is not a Herd/Breed record for the Progeny...\r\rHerd: " + std::to_string(c.PROGHRDNUMB) +
         " - Breed: " + breed);
    return Focus::ProgHerd;
  }
  const std::uint8_t yearPart = e.layout.yearPart;
  if (kvr::rtrim(c.STRUCTIDNO.view()) == "S" && yearPart >= 1 && yearPart <= 3) {
    std::string year = std::to_string(kvr::yearOf(c.CALFDATE));
    if (e.layout.yearLength == 2) year = year.substr(year.size() - 2);
    if (kvr::common::trimText(e.parts[yearPart - 1u]) != year) {
      tell("The Year Component of the Identity Number\r  is not the same as the Birth Year...");
      return partFocus(yearPart);
    }
  }
  if (e.reqCode == "001" && breed == "SIM" && e.eyeCode == "999" && !oneOf(e.brsCode, {"011", "012"})) {
    tell("Eye Pigmentation Code '999' can only be used in case of Abortions");
    return Focus::EyeCode;
  }
  return Focus::None;
}

Focus matingDateRules(const kvr::db::ADATA01A::Record& dam, const kvr::db::HDATA01B::Record& hb,
                      const CalvingEntry& e) {
  if (dam.LACTNUMB > 0) {
    if (e.matingDate < dam.LASTCALFDATE) {
      tell("The Estimated Mating Date is before the\rLast Calf Date... Please Help me with this");
      return Focus::MatDate;
    }
    const int waiting = dam.HPSTATUS != 0 ? hb.MINVWPHP : hb.MINVWP;
    if (static_cast<int>(e.matingDate) - static_cast<int>(dam.LASTCALFDATE) < waiting &&
        !ask("The Estimated Mating Date is before\r the Voluntarily Waiting period...\r\rAccept the Calving/Mating "
             "Dates?"))
      return Focus::MatDate;
  } else if (youngerThan(dam.BRTDATE, e.matingDate, hb.PUBERTYFEM) &&
             !ask("Mary had a cast iron cow, she bought it\rfrom a Tanner and every time she wanted\r   milk, she "
                  "had to use a spanner !!!\r\rThe Heifer has not reached puberty\r  on the Estimated Mating "
                  "Date...\r\rAccept the Calving/Mating Dates?")) {
    return Focus::MatDate;
  }
  return Focus::None;
}

Focus gestationRules(const kvr::db::ADREP01A::Record& c, const CalvingEntry& e) {
  const int g = c.GESTATION;
  const std::string& brs = e.brsCode;
  if (!oneOf(brs, {"011", "012"})) {
    if (g < e.minGestation && g <= kSevenMonths) {
      tell(
          "The Gestation Period was less than 7 Months...\ruse Birth Status code \"011\" if the Calf Date is "
          "correct");
      return Focus::BrsCode;
    }
    if (g < e.minGestation && !prematureStatus(brs)) {
      tell(
          "This is a Premature Birth (Smaller Min. Gestation)...\ruse one of the Premature codes if the Calf "
          "Date is correct");
      return Focus::BrsCode;
    }
    if (g >= e.minGestation && g <= e.maxGestation && !normalGestationStatus(brs)) {
      tell(
          "The Gestation Period was Normal...\ruse Birth Status code \"001\", \"004\",\r\"021\", \"024\", "
          "\"031\" or \"034\"if the Calf Date is correct");
      return Focus::BrsCode;
    }
    if (g > e.maxGestation && !overmatureStatus(brs)) {
      tell(
          "This is a Overmature Birth (Bigger Max. Gestation)...\ruse one of the Overmature codes if the Calf "
          "Date is correct");
      return Focus::BrsCode;
    }
  }
  if (brs == "012" && g <= kSevenMonths) {
    tell("The Abortion was before 7 Months...\ruse Birth Status code \"011\" if the Calf Date is correct");
    return Focus::BrsCode;
  }
  if (brs == "011" && g > kSevenMonths) {
    tell("The Abortion was after 7 Months...\ruse Birth Status code \"012\" if the Calf Date is correct");
    return Focus::BrsCode;
  }
  if (brs == "011" && e.genCode != "000" &&
      !ask("This is an Abortion before 7 Months...\r are you Positive about the Gender...\r\r      Accept the "
           "Gender Code"))
    return Focus::GenCode;
  if (brs == "011" && e.horCode != "999" &&
      !ask("   This is an Abortion before 7 Months...\r are you Positive about the Horn/Poll status...\r\r   "
           "Accept the Horn/Poll status Code"))
    return Focus::HorCode;
  if (e.genCode == "000" &&
      !oneOf(brs, {"004", "005", "006", "011", "012", "024", "025", "026", "034", "035", "036"})) {
    tell("The Gender can only be \"000\" if it is an\rAbortion or an Abnormal fetus being born");
    return Focus::BrsCode;
  }
  if (oneOf(e.reqCode, {"001", "002"}) && !oneOf(brs, {"001", "002", "003", "004", "005", "006"})) {
    tell(
        "The Birth Status- and Required Registration\rCodes are not compatable. Use one of the live\rBirth Status "
        "codes when a Master Animal record\rmust be created for the progeny being recorded");
    return Focus::BrsCode;
  }
  return Focus::None;
}

Focus parentRules(kvr::Context& ctx, const kvr::db::ADREP01A::Record& c, const kvr::db::HDATA01B::Record& hb,
                  const CalvingEntry& e) {
  if (c.SIRENUMB != 0) {
    const auto sire = animalRecord(ctx, c.SIRENUMB);
    if (!sire) {
      tell("Unable to read Sire record");
      return Focus::SireIden;
    }
    if (youngerThan(sire->BRTDATE, e.matingDate, hb.PUBERTYMALE)) {
      tell("This Sire has not reached puberty on the Mating Date");
      return Focus::SireIden;
    }
    if (e.impCode == "001") {
      const std::string status = kvr::rtrim(kvr::common::GetExtSystemCodeData(ctx, sire->INHRDSTATUS).view());
      if (status.empty())
        tell("Unable to read Sire's In-Herd Status code");
      else if (!oneOf(status, {"000", "001"}) && sire->OUTDATE < e.matingDate) {
        tell("The Sire was not Alive and in the Herd on the Mating Date");
        return Focus::SireIden;
      }
    }
  }
  if (e.impCode == "004") {
    const auto donor = animalRecord(ctx, c.GDAMNUMB);
    if (!donor) {
      tell("Unable to read Biological Dam record");
      return Focus::GdamIden;
    }
    if (c.GDAMNUMB == c.ANIMNUMB) {
      if (!ask("The calving and donor dam's is the same animal\r\r   Accept the entered Calving Information"))
        return Focus::MatDate;
    } else if (youngerThan(donor->BRTDATE, e.matingDate, hb.PUBERTYFEM)) {
      tell("The Biological Dam has not reached puberty on the Mating Date");
      return Focus::GdamIden;
    }
  }
  return Focus::None;
}

Focus breedRules(const kvr::db::ADREP01A::Record& c) {
  const std::string dam = kvr::rtrim(c.DAMBRDCODE.view()), sire = kvr::rtrim(c.SIREBRDCODE.view());
  const std::string progeny = kvr::rtrim(c.BRDCODE.view());
  if (dam == sire) {
    if (progeny != dam) {
      tell("The Progeny's Breed Code should be the\rsame as the Parent's");
      return Focus::BrdCode;
    }
    return Focus::None;
  }
  const bool allowed = oneOf(dam, {"HST", "FLD"}) && oneOf(sire, {"HST", "FLD"}) ? oneOf(progeny, {"HST", "FLD"})
                                                                                 : master::isCrossbredCode(progeny);
  if (!allowed) {
    tell("The Progeny's Breed Code should be one\rof the Cross Breed Codes");
    return Focus::BrdCode;
  }
  return Focus::None;
}

}  // namespace

bool normalGestationStatus(std::string_view code) {
  return oneOf(code, {"001", "004", "021", "024", "031", "034"});
}
bool prematureStatus(std::string_view code) {
  return oneOf(code, {"002", "005", "022", "025", "032", "035"});
}
bool overmatureStatus(std::string_view code) {
  return oneOf(code, {"003", "006", "023", "026", "033", "036"});
}

Focus checkCalvingRules(kvr::Context& ctx, const kvr::db::ADREP01A::Record& c, const CalvingEntry& e) {
  const auto dam = animalRecord(ctx, c.ANIMNUMB);
  if (!dam) {
    tell("Unable to read Calving Animal's record");
    return Focus::MatDate;
  }
  if (Focus f = missingCode(c); f != Focus::None) return f;
  if (oneOf(e.reqCode, {"001", "002"}))
    if (Focus f = progenyRecordRules(ctx, c, e); f != Focus::None) return f;
  const auto hb = herdBreedRecord(ctx, dam->HRDNUMB, kvr::rtrim(dam->BRDCODE.view()));
  if (!hb) {
    tell("Unable to Read Herd/Breed Parameter record");
    return Focus::MatDate;
  }
  if (e.insert && e.matingCount == 0)
    if (Focus f = matingDateRules(*dam, *hb, e); f != Focus::None) return f;
  if (Focus f = gestationRules(c, e); f != Focus::None) return f;
  if (c.OESNUMB == 0)
    if (Focus f = parentRules(ctx, c, *hb, e); f != Focus::None) return f;
  return breedRules(c);
}

std::optional<std::uint16_t> damDryPeriod(kvr::Context& ctx, std::uint32_t damNumber, kvr::Date calfDate) {
  const auto dam = animalRecord(ctx, damNumber);
  if (!dam || dam->LACTSTATUS != 0) return std::uint16_t{0};
  kvr::Date dry = 0;
  const bool found = lookUp<kvr::db::ADPRD02A>(
      ctx, kvr::db::ADPRD02A::ANIMNUMBLACTNUMBK,
      [&](auto& r) {
        r.ANIMNUMB = damNumber;
        r.LACTNUMB = dam->LACTNUMB;
      },
      [&](auto& r) { dry = r.DRYDATE; });
  if (!found) return std::uint16_t{0};
  if (calfDate < dry) return std::nullopt;
  return static_cast<std::uint16_t>(calfDate - dry);
}

std::string progenyBreed(kvr::Context& ctx, std::string_view damBreedIn, std::string_view sireBreedIn) {
  const std::string dam = kvr::rtrim(std::string(damBreedIn)), sire = kvr::rtrim(std::string(sireBreedIn));
  if (dam == sire || (oneOf(dam, {"HST", "FLD"}) && oneOf(sire, {"HST", "FLD"}))) return dam;
  const std::string d = speciesOf(ctx, dam), s = speciesOf(ctx, sire);
  if (d == s) {
    if (oneOf(d, {"001", "003"})) return "DXD";
    if (oneOf(d, {"002", "005"})) return "BXB";
    if (oneOf(d, {"011", "018"})) return "GXG";
    if (d == "021") return "HXH";
    return {};
  }
  if (oneOf(d, {"001", "003"}) && oneOf(s, {"001", "003"})) return "DXD";
  if (oneOf(d, {"002", "005"}) && oneOf(s, {"002", "005"})) return "BXB";
  if ((oneOf(d, {"001", "003", "004"}) && oneOf(s, {"002", "004", "005"})) ||
      (oneOf(d, {"002", "004", "005"}) && oneOf(s, {"001", "003", "004"})))
    return "DXB";
  if (oneOf(d, {"011", "018"}) && oneOf(s, {"011", "018"})) return "GXG";
  tell(
      "The Dam and Sire are not of the Same Specie\r\rIt is not possible to determine the Breed of\rthe Progeny "
      "and Create a Valid Calving Record");
  return {};
}

}  // namespace kvr::animals::calving
