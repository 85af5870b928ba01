#include "common/identity.h"

#include <initializer_list>
#include <vector>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "tables/ADMAST99.h"
#include "tables/GDBCDE99.h"
#include "tables/GDSCDE99.h"
#include "tables/HDHBRB99.h"
#include "tables/HDHBRD99.h"

namespace kvr::common {

namespace {

bool oneOf(std::string_view code, std::initializer_list<const char*> codes) {
  code = rtrimView(code);
  for (const char* c : codes)
    if (code == c) return true;
  return false;
}

// The herd designation mark valid on the birth date (blank when none).
std::string markOnDate(Context& ctx, std::uint16_t herd, std::string_view breed, Date birth, const char* procedure,
                       std::uint16_t number, std::string_view forWhom) {
  std::uint32_t herdBreed;
  {
    Use<db::HDHBRB99> hb(ctx);
    hb.rec().HRDNUMB = herd;
    hb.rec().BRDCODE = breed;
    mustFetch(*hb, db::HDHBRB99::HRDNUMBBRDCODEK, procedure, number,
              "Unable to read Herd/Breed record for: " + rtrim(forWhom));
    herdBreed = hb.rec().BRDNUMB;
  }
  Use<db::HDHBRD99> marks(ctx);
  marks.rec().BRDNUMB = herdBreed;
  marks.rec().ACTDATE = birth;
  marks->setFrom(db::HDHBRD99::BRDNUMBACTDATEK);
  if (marks->previous() != Level::Benign) return {};
  const auto& m = marks.rec();
  if (m.BRDNUMB != herdBreed || birth < m.ACTDATE || (m.ENDDATE != 0 && birth > m.ENDDATE)) return {};
  return m.HDM.str();
}

std::string birthYear(Date birth) {
  int y = yearOf(birth) % 100;
  return (y < 10 ? "0" : "") + std::to_string(y);
}

// The last four characters (all of them when fewer), left-padded with "0".
std::string lastFour(std::string_view text) {
  std::string t(rtrimView(text));
  if (t.size() > 4) t = t.substr(t.size() - 4);
  return LEFTPADSTRING(t, "0", 4);
}

std::string padMark(const std::string& mark) {
  return RIGHTPADSTRING(mark, " ", 4);
}

// ---- herdbook sections ----

struct Section {
  const char* code;
  const char* description;
};
struct DamRule {
  const char* dam;
  const char* damDescription;
  std::vector<const char*> accepted;
};
struct BreedGroup {
  std::vector<const char*> breeds;
  std::vector<Section> progeny;
  std::vector<DamRule> dams;
};

const std::vector<Section> letterSections = {{"COM", "Commercial Animal"}, {"A", "Appendix - A"},
                                             {"B", "Appendix - B"},        {"C", "Appendix - C"},
                                             {"SP", "Studbook Proper"},    {"80", "Not for Registration"}};

const BreedGroup breedGroups[] = {
    {{"HST"},
     {{"001", "Appendix - A"},
      {"011", "Appendix - B"},
      {"051", "Pure Bred"},
      {"091", "Commercial Animal"},
      {"999", "Not Applicable"}},
     {{"001", "Appendix - A", {"011"}},
      {"011", "Appendix - B", {"051"}},
      {"051", "Pure Bred", {"051"}},
      {"091", "Commercial Animal", {"001", "091"}},
      {"999", "Not Applicable", {}}}},
    {{"JSE", "AYR", "GNS", "DSH", "DBS", "FLD"},
     letterSections,
     {{"001", "Appendix - A", {"B"}},
      {"011", "Appendix - B", {"C", "SP"}},
      {"021", "Appendix - C", {"SP"}},
      {"051", "Studbook Proper", {"SP"}},
      {"091", "Commercial Animal", {"A", "COM"}},
      {"999", "Not Applicable", {}}}},
    {{"SMG", "BAG", "TOG"},
     {{"COM", "Commercial Animal"},
      {"F0", "Foundation (F0)"},
      {"A", "Appendix - A"},
      {"B", "Appendix - B"},
      {"SP", "Studbook Proper"},
      {"80", "Not for Registration"}},
     {{"000", "Foundation (F0)", {"A"}},
      {"001", "Appendix - A", {"B"}},
      {"011", "Appendix - B", {"SP"}},
      {"051", "Studbook Proper", {"SP"}},
      {"091", "Commercial Animal", {"F0", "COM"}},
      {"999", "Not Applicable", {}}}},
    {{"BDE", "SMS"},
     letterSections,
     {{"051", "Studbook Proper", {"SP"}}, {"091", "Commercial Animal", {"COM"}}, {"999", "Not Applicable", {}}}},
};

}  // namespace

std::uint8_t VALIDATEREGISTRATIONNUMBER(std::string_view number) {
  std::string t = trimText(number);
  if (t.empty() || t.size() > 10) return 0;
  for (char c : t)
    if (c < '0' || c > '9') return 0;
  int sum = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    int d = t[i - 1] - '0';
    if (i % 2 == 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  int expected = (10 - sum % 10) % 10;
  return expected == t.back() - '0' ? 1 : 0;
}

String<10> ReconTattooNumber(Context& ctx, std::uint16_t herd, std::string_view tattoo, std::string_view hdm,
                             std::string_view year, std::string_view sequence, std::string_view herdSequence,
                             std::string_view breed, Date birth) {
  std::string mark = rtrim(hdm);
  if (mark.empty()) mark = markOnDate(ctx, herd, breed, birth, "ReconTattooNumber", 26, tattoo);
  std::string y = rtrim(year);
  if (y.empty())
    y = birthYear(birth);
  else if (y.size() == 1)
    y = "0" + y;
  else
    y = y.substr(y.size() - 2);
  std::string t = rtrim(tattoo);
  std::string seq;
  if (!rtrimView(sequence).empty()) {
    seq = LEFTPADSTRING(sequence, "0", 4);
  } else if (!rtrimView(herdSequence).empty()) {
    seq = lastFour(herdSequence);
  } else {
    // The prefix as the tattoo number is written: the mark padded to four.
    std::string prefix = padMark(mark) + y;
    if (!mark.empty() && t.rfind(prefix, 0) == 0 && t.size() > prefix.size())
      seq = LEFTPADSTRING(t.substr(prefix.size(), 4), "0", 4);
  }
  String<10> result;
  result = mark.empty() ? t : rtrim(padMark(mark) + y + seq);
  return result;
}

String<10> BuildTattooNumber(Context& ctx, std::uint16_t herd, std::string_view identity, std::string_view hdm,
                             std::string_view year, std::string_view sequence, std::string_view herdSequence,
                             std::string_view breed, Date birth, std::uint32_t animal) {
  std::string mark = rtrim(hdm);
  if (mark.empty()) mark = markOnDate(ctx, herd, breed, birth, "BuildTattooNumber", 27, identity);
  std::string y = rtrim(year);
  if (y.empty())
    y = birthYear(birth);
  else if (y.size() == 4)
    y = y.substr(2, 2);
  std::string seq;
  if (!rtrimView(sequence).empty())
    seq = LEFTPADSTRING(sequence, "0", 4);
  else if (!rtrimView(herdSequence).empty())
    seq = lastFour(herdSequence);
  else
    seq = lastFour(std::to_string(animal));
  String<10> result;
  result = mark.empty() ? trimText(identity) : rtrim(padMark(mark) + y + seq);
  return result;
}

std::uint8_t CheckHerdbookSection(Context& ctx, std::uint32_t dam, std::string_view progenyIdentity,
                                  std::string_view breed, std::string_view progenySection, std::string& warning) {
  (void)progenyIdentity;
  warning.clear();
  if (dam == 0) return 1;
  std::string working;
  std::uint16_t sectionNumber = 0;
  std::string damIdentity;
  {
    Use<db::ADMAST99> animals(ctx);
    animals.rec().ANIMNUMB = dam;
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      working = "Unable to Read Biological Dam's Master Animal record";
    } else {
      sectionNumber = animals.rec().HBSECTION;
      damIdentity = animals.rec().IDENNUMB.str();
    }
  }
  if (!working.empty()) {
    warning = working;
    return 0;
  }
  // A dam without a recorded section (0) has no rule to apply.
  std::string damSection;
  if (sectionNumber != 0) {
    Use<db::GDSCDE99> codes(ctx);
    codes.rec().SCNUMBER = sectionNumber;
    mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "CheckHerdbookSection", 14,
              "Unable to Read Herdbook Section of Biological Dam: " + damIdentity);
    damSection = codes.rec().SYSCODE.str();
  }
  for (const BreedGroup& g : breedGroups) {
    bool member = false;
    for (const char* b : g.breeds) member = member || oneOf(breed, {b});
    if (!member) continue;
    std::string progenyDescription;
    for (const Section& s : g.progeny)
      if (oneOf(progenySection, {s.code})) progenyDescription = s.description;
    for (const DamRule& r : g.dams) {
      if (damSection != r.dam) continue;
      bool accepted = false;
      for (const char* a : r.accepted) accepted = accepted || oneOf(progenySection, {a});
      if (!accepted)
        working = std::string("Warning:- Biological Dam's Herdbook = ") + r.damDescription +
                  ", Progeny's = " + progenyDescription;
    }
    break;
  }
  if (working.empty()) return 1;
  warning = rtrim(working);
  return 0;
}

std::uint8_t CheckSpecieCode(Context& ctx, std::string_view breed1, std::string_view breed2, std::string& message) {
  message.clear();
  if (rtrimView(breed1).empty() || rtrimView(breed2).empty()) return 1;
  auto species = [&](std::string_view breed) {
    Use<db::GDBCDE99> breeds(ctx);
    breeds.rec().BRDCODE = breed;
    mustFetch(*breeds, db::GDBCDE99::BRDCODEK, "CheckSpecieCode", 1,
              "Unable to Read Breed Code Record (" + rtrim(breed) + ")");
    return breeds.rec().SPECIECODE.str();
  };
  std::string s1 = species(breed1), s2 = species(breed2);
  auto inGroup = [](const std::string& s, std::initializer_list<const char*> group) { return oneOf(s, group); };
  const auto cattle = {"001", "002", "003", "004", "005", "010"};
  const auto second = {"011", "018", "019"};
  if ((inGroup(s1, cattle) && inGroup(s2, cattle)) || (inGroup(s1, second) && inGroup(s2, second)) ||
      (s1 == "021" && s2 == "021"))
    return 1;
  auto description = [&](const std::string& s) {
    Use<db::GDSCDE99> codes(ctx);
    codes.rec().CATEGORY = "SPEC";
    codes.rec().BRDCODE = "000";
    codes.rec().SYSCODE = s;
    mustFetch(*codes, db::GDSCDE99::CATEGORYBREEDSYSCODEK, "CheckSpecieCode", 1,
              "Unable to Read Specie System Code Record (" + s + ")");
    return trimText(codes.rec().SCDESCRIP.view());
  };
  std::string d1 = description(s1), d2 = description(s2);
  message = d1 + " cannot be\r\ncrossed with " + d2;
  return 0;
}

std::int16_t CheckTreatmentGroup(Context& ctx, std::uint32_t animal, std::string_view group, std::string& message) {
  message.clear();
  std::string g = rtrim(group);
  if (g == "000" || g == "999") return 1;
  db::ADMAST99::Record a;
  {
    Use<db::ADMAST99> animals(ctx);
    animals.rec().ANIMNUMB = animal;
    mustFetch(*animals, db::ADMAST99::ANIMNUMBK, "CheckTreatmentGroup", 1, "Unable to Read Master Animal Record");
    a = animals.rec();
  }
  String<3> gender = GetExtSystemCodeData(ctx, a.GENDER);
  const bool female = gender == "001" || gender == "003";
  const bool male = gender == "002" || gender == "004";
  const bool cow = a.LACTNUMB != 0;
  const bool pregnant = a.PREGSTATUS != 0;
  std::int16_t result = 1;
  auto require = [&](bool ok, std::int16_t failure) {
    if (result == 1 && !ok) result = failure;
  };
  auto status = [&](const char* open, const char* preg) {
    if (g == open) require(!pregnant, -5);
    if (g == preg) require(pregnant, -6);
  };
  if (g == "091") {
    require(male, -1);
  } else {
    require(female, -2);
    if (oneOf(g, {"010", "011", "012"})) {
      require(!cow, -3);
      status("011", "012");
    } else if (oneOf(g, {"020", "021", "022"})) {
      require(cow, -4);
      require(a.LACTSTATUS != 0, -7);
      status("021", "022");
    } else if (oneOf(g, {"030", "031", "032"})) {
      require(cow, -4);
      require(a.LACTSTATUS == 0, -8);
      status("031", "032");
    } else if (oneOf(g, {"040", "041", "042"})) {
      require(cow, -4);
      status("041", "042");
    } else if (oneOf(g, {"050", "051", "052"})) {
      status("051", "052");
    }
  }
  static const char* const messages[] = {
      "Only for Male Animals", "Only for Female Animals",   "Only for Heifers",        "Only for Cows",
      "Only for Open Animals", "Only for Pregnant Animals", "Only for Lactating Cows", "Only for Dry Cows"};
  if (result < 0) message = messages[-result - 1];
  return result;
}

std::uint8_t CheckDaysInMilkOMR(Context& ctx, std::uint16_t herd, std::string_view breed, std::uint16_t days) {
  Use<db::HDHBRB99> hb(ctx);
  hb.rec().HRDNUMB = herd;
  hb.rec().BRDCODE = breed;
  if (hb->tryFetch(db::HDHBRB99::HRDNUMBBRDCODEK) != Level::Benign) return 0;
  const auto& r = hb.rec();
  return (days > r.MINLACTLEN || r.MINLACTLEN == 0) && days <= r.MAXLACTLEN ? 1 : 0;
}

}  // namespace kvr::common
