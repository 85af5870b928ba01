#include "common/animals.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "table/range.h"
#include "tables/ADCFAM99.h"
#include "tables/ADGEN01A.h"
#include "tables/ADGEN01B.h"
#include "tables/ADMAST99.h"
#include "tables/ADOEST99.h"
#include "tables/ADPEDIG9.h"
#include "tables/GDATA04A.h"

namespace kvr::common {

namespace {

// Step 4 of the registration number: a text of digits zero-filled to ten;
// any other text (a point in it, more than ten digits, letters) as it is,
// cut to ten.
std::string registrationText(std::string_view stored) {
  std::string t = rtrim(stored);
  if (t.empty()) return t;
  bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (CHECKNUMERICSTR(t) == 1 && digits && t.size() <= 10) return std::string(10 - t.size(), '0') + t;
  return t.substr(0, 10);
}

struct Traits {
  const char* first;
  const char* second;  // nullptr when the breed has none
};

std::int16_t classificationValue(Context& ctx, const char* procedure, std::uint32_t animal, std::string_view breed,
                                 const Traits* traits, std::string* prompt, std::string* help) {
  if (prompt) prompt->clear();
  if (help) help->clear();
  if (!traits) return 0;
  const char* trait = traits->first;
  for (std::uint16_t number = 1; number <= 2; ++number) {
    std::string traitPrompt, traitHelp;
    {
      Use<db::GDATA04A> definitions(ctx);
      definitions.rec().BRDCODE = breed;
      definitions.rec().TRAITNUMB = trait;
      mustFetch(*definitions, db::GDATA04A::BRDCODETRAITNUMBK, procedure, number,
                std::string("Unable to Read Classification Trait: ") + trait);
      traitPrompt = definitions.rec().TRAITPROMPT.str();
      traitHelp = definitions.rec().TRAITHELP.str();
    }
    std::uint32_t classification;
    {
      Use<db::ADGEN01A> headers(ctx);
      headers.rec().CLSDATE = std::numeric_limits<Date>::max();
      const auto* header = range(*headers, db::ADGEN01A::ANIMNUMBCLSDATEDK, animal).first();
      if (!header) return 0;
      classification = header->CLASSNUMB;
    }
    {
      Use<db::ADGEN01B> values(ctx);
      values.rec().CLASSNUMB = classification;
      values.rec().TRAITNUMB = trait;
      if (values->tryFetch(db::ADGEN01B::CLASSTRAITNUMBK) == Level::Benign) {
        if (prompt) *prompt = traitPrompt;
        if (help) *help = traitHelp;
        return static_cast<std::int16_t>(std::min<std::uint32_t>(values.rec().CLSVALUE, 32767));
      }
    }
    if (!traits->second) return 0;
    trait = traits->second;
  }
  return 0;
}

const Traits* traitsOf(std::string_view breed, bool finalClass) {
  static const Traits hst[2] = {{"20140206", "20140216"}, {"20140205", "20140215"}};
  static const Traits jse[2] = {{"20240204", nullptr}, {"20240203", nullptr}};
  static const Traits ayr[2] = {{"20340206", nullptr}, {"20340205", nullptr}};
  static const Traits gns[2] = {{"20440206", nullptr}, {"20440205", nullptr}};
  std::string_view b = rtrimView(breed);
  int i = finalClass ? 0 : 1;
  if (b == "HST") return &hst[i];
  if (b == "JSE") return &jse[i];
  if (b == "AYR") return &ayr[i];
  if (b == "GNS") return &gns[i];
  return nullptr;
}

}  // namespace

String<10> GetAnimalRegistrationNumber(Context& ctx, std::uint32_t animal, std::string* identity) {
  String<10> result;
  if (identity) identity->clear();
  Use<db::ADMAST99> animals(ctx);
  animals.rec().ANIMNUMB = animal;
  if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) return result;
  if (identity) *identity = std::string(animals.rec().IDENNUMB.raw());
  std::string t = registrationText(animals.rec().REGNUMB.view());
  if (t.empty()) t = registrationText(animals.rec().PTSNUMB.view());
  result = t;
  return result;
}

void GetAnimalParentNumbers(Context& ctx, std::uint32_t animal, std::uint32_t* sire, std::uint32_t* biologicalDam,
                            std::uint32_t* surrogateDam) {
  if (sire) *sire = 0;
  if (biologicalDam) *biologicalDam = 0;
  if (surrogateDam) *surrogateDam = 0;
  Use<db::ADPEDIG9> pedigree(ctx);
  pedigree.rec().ANIMNUMB = animal;
  if (pedigree->tryFetch(db::ADPEDIG9::ANIMNUMBK) != Level::Benign) return;
  if (sire) *sire = pedigree.rec().SIRENUMB;
  if (biologicalDam) *biologicalDam = pedigree.rec().GDAMNUMB;
  if (surrogateDam) *surrogateDam = pedigree.rec().SDAMNUMB;
}

String<25> GetCowFamilyName(Context& ctx, std::uint32_t family) {
  String<25> result;
  if (family == 0) return result;
  Use<db::ADCFAM99> families(ctx);
  families.rec().CFAMNUMB = family;
  mustFetch(*families, db::ADCFAM99::CFAMNUMBK, "GetCowFamilyName", 1,
            "Unable to Read Cow Family Record: (" + std::to_string(family) + ")");
  result = trimText(families.rec().FAMILY.view());
  return result;
}

std::int16_t GetFinalClass(Context& ctx, std::uint32_t animal, std::string_view breed, std::string* prompt,
                           std::string* help) {
  return classificationValue(ctx, "GetFinalClass", animal, breed, traitsOf(breed, true), prompt, help);
}

std::int16_t GetUdderScore(Context& ctx, std::uint32_t animal, std::string_view breed, std::string* prompt,
                           std::string* help) {
  return classificationValue(ctx, "GetUdderScore", animal, breed, traitsOf(breed, false), prompt, help);
}

std::int16_t GetNumberServices(Context& ctx, std::uint32_t animal, std::uint16_t lactation, Date upTo) {
  std::vector<std::uint16_t> impregnations;
  {
    Use<db::ADOEST99> rows(ctx);
    rows.rec().MATDATE = upTo;
    rows.rec().MATTIME = std::numeric_limits<Time>::max();
    for (const auto& r : range(*rows, db::ADOEST99::ANIMLACTNUMBMATDATETIME2DK, animal, lactation)) {
      if (r.MATDATE > upTo) break;
      if (r.MATDATE != 0) impregnations.push_back(r.IMPREGNATION);
    }
  }
  std::int16_t count = 0;
  for (std::uint16_t i : impregnations)
    if (GetExtSystemCodeData(ctx, i) != "007" && count < 32767) ++count;
  return count;
}

}  // namespace kvr::common
