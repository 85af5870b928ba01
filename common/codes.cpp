#include "common/codes.h"

#include <utility>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSCDE99.h"
#include "tables/GUSER12BZ.h"
#include "tables/HDGRTP99.h"
#include "tables/HDHBRB99.h"

namespace kvr::common {

String<3> GetExtSystemCodeData(Context& ctx, std::uint16_t number, std::string* description, std::string* breed) {
  String<3> result;
  if (description) description->clear();
  if (breed) breed->clear();
  if (number == 0) return result;
  Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = number;
  mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "GetExtSystemCodeData", 1,
            "Unable to Read System Code Record (" + std::to_string(number) + ")");
  result = codes.rec().SYSCODE;
  if (description) *description = trimText(codes.rec().SCDESCRIP.view());
  if (breed) *breed = trimText(codes.rec().BRDCODE.view());
  return result;
}

std::uint16_t GetIntSystemCodeData(Context& ctx, std::string_view category, std::string_view breed,
                                   std::string_view code, std::string* description) {
  if (description) description->clear();
  Use<db::GDSCDE99> codes(ctx);
  codes.rec().CATEGORY = category;
  codes.rec().BRDCODE = breed;
  codes.rec().SYSCODE = code;
  mustFetch(*codes, db::GDSCDE99::CATEGORYBREEDSYSCODEK, "GetIntSystemCodeData", 1,
            "Unable to Read System Code Record (" + rtrim(category) + " - " + rtrim(breed) + " - " + rtrim(code) + ")");
  if (description) *description = trimText(codes.rec().SCDESCRIP.view());
  return codes.rec().SCNUMBER;
}

std::string GETSYSTEMCODECATDESCRIPTION(std::string_view category) {
  static const std::pair<const char*, const char*> categories[] = {
      {"ACPC", "Accounting Phase Codes"},
      {"AHAC", "Animal Health Activity Category Codes"},
      {"ATTC", "System Attention Codes"},
      {"BRNC", "Birth Notification Codes"},
      {"BRSC", "Birth Status Codes"},
      {"CANC", "Cancellation Codes"},
      {"COLC", "Colour Codes"},
      {"CTYC", "ISO Country Codes"},
      {"CULC", "Culling Reason Codes"},
      {"DEVC", "Deviation Codes"},
      {"DYSC", "Dystokia Codes"},
      {"EMSC", "Embryo Status Codes"},
      {"EOMC", "Ease-of-Milking Codes"},
      {"EPMC", "Embryo Preserving Method Codes"},
      {"EQGC", "Embryo Quality Grade Codes"},
      {"EQTC", "Embryo Quality Type Codes"},
      {"EYEC", "Eye Pigmentation Codes"},
      {"GENC", "Gender Codes"},
      {"HBSC", "Herdbook Section Codes"},
      {"HCDC", "Hoof Care Diagnosis Codes"},
      {"HORC", "Horn/Poll Codes"},
      {"IDMC", "Identification Method Codes"},
      {"IMPC", "Impregnation Codes"},
      {"LANC", "Language Codes"},
      {"LCIC", "Lactation Clinical Incident Codes"},
      {"LTRC", "Lactation Termination Reason Codes"},
      {"MATC", "Macroscopic Appearance Type Codes"},
      {"MCEC", "Clinical Evaluation Codes"},
      {"MOCC", "Mortality Category Codes"},
      {"MORC", "Mortality Reason Codes"},
      {"MSOC", "Microscopic Organisms Codes"},
      {"OESC", "Heat Observation Codes"},
      {"OMOC", "Official Milk Recording Option Codes"},
      {"OMRC", "Official Milk Recording Region Codes"},
      {"OMSC", "Official Milk Recording Sampler Type Codes"},
      {"OMYC", "Official Milk Recording Milk Yield Day Codes"},
      {"REGC", "Registration Status Codes"},
      {"REQC", "Required Registration Status Codes"},
      {"RSPC", "Responsibility Codes"},
      {"SEMC", "Semen Availability Codes"},
      {"SIRC", "Sire Recommendation Codes"},
      {"SPEC", "Specie Codes"},
      {"TCSC", "Teat Canal Score Codes"},
      {"TEMC", "Temperament Codes"},
      {"TRFC", "Transfer Codes"},
      {"TRGC", "Treatment Group Codes"},
      {"TRNC", "Electronic Transaction Type Codes"},
      {"UCDC", "User Code Definition Category Codes"},
      {"UDRC", "User Defined Report Category Codes"},
      {"UQTC", "Udder Quarter Codes"},
      {"UTSC", "Uterus Status Codes (Reproduction)"},
  };
  std::string_view c = rtrimView(category);
  for (const auto& [code, description] : categories)
    if (c == code) return description;
  return "Unrecognisable Catagory";
}

String<3> GetExtUserCodeData(Context& ctx, std::uint16_t number, std::string* description, std::string* category) {
  String<3> result;
  if (description) description->clear();
  if (category) category->clear();
  if (number == 0) return result;
  Use<db::GUSCDE99> codes(ctx);
  codes.rec().UCNUMBER = number;
  mustFetch(*codes, db::GUSCDE99::UCNUMBERK, "GetExtUserCodeData", 1, "Unable to Read User Code Record");
  result = codes.rec().USERCODE;
  if (description) *description = trimText(codes.rec().UCDESCRIP.view());
  if (category) *category = trimText(codes.rec().CATEGORY.view());
  return result;
}

String<3> GetDefaultCountry(Context& ctx, std::uint16_t herd, std::string_view breed) {
  String<3> result;
  std::uint16_t country;
  {
    Use<db::HDHBRB99> herdBreed(ctx);
    herdBreed.rec().HRDNUMB = herd;
    herdBreed.rec().BRDCODE = breed;
    mustFetch(*herdBreed, db::HDHBRB99::HRDNUMBBRDCODEK, "GetDefaultCountry", 2,
              "Unable to Read Animals Herd/Breed Parameter Record");
    country = herdBreed.rec().COUNTRY;
  }
  if (country == 0) return result;
  Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = country;
  mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "GetDefaultCountry", 1,
            "Unable to Read Default Country System Code Record");
  result = codes.rec().SYSCODE;
  return result;
}

String<2> GetEMMBreedCode(Context& ctx, std::string_view breed) {
  String<2> result("??");
  if (rtrimView(breed).empty()) return result;
  Use<db::GUSER12BZ> links(ctx);
  links.rec().ICARBRDCODE = breed;
  if (links->tryFetch(db::GUSER12BZ::ICARBRDCODEK) == Level::Benign) result = trimText(links.rec().EMMBRDCODE.view());
  return result;
}

String<8> GetExtProdGroupCode(Context& ctx, std::uint32_t group, std::string* description) {
  String<8> result;
  if (description) description->clear();
  if (group == 0) return result;
  Use<db::HDGRTP99> groups(ctx);
  groups.rec().GROUPNUMB = group;
  if (groups->tryFetch(db::HDGRTP99::GROUPNUMBK) != Level::Benign) return result;
  result = groups.rec().GROUPCODE;
  if (description) *description = groups.rec().GROUPDESC.str();
  return result;
}

}  // namespace kvr::common
