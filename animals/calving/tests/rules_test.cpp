// The calving rules: every code given, the mating date against the dam's
// history, the birth status against the gestation, the parents' puberty, and
// the progeny's breed against the parents' breeds.
#include <optional>
#include <string>
#include <vector>

#include "animals/calving/calvingrules.h"
#include "animals/calving/tests/calving_fixture.h"
#include "tables/ADPRD02A.h"

namespace kvr::animals::calving::testing {
namespace {

// The first line of a message.
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

class CalvingRules : public CalvingTest {
 protected:
  CalvingEntry entry() const {
    CalvingEntry e;
    e.reqCode = "003";
    e.impCode = "002";
    e.brsCode = "001";
    e.genCode = "001";
    e.horCode = "001";
    e.eyeCode = "001";
    e.matingCount = 1;
    e.matingDate = day(2023, 6, 26);
    e.minGestation = 270;
    e.maxGestation = 290;
    return e;
  }
  // The focus, and the first line of the last message (blank when none).
  std::pair<Focus, std::string> check(const kvr::db::ADREP01A::Record& c, const CalvingEntry& e) {
    const std::size_t before = recorder->count();
    const Focus f = checkCalvingRules(*ctx, c, e);
    return {f, recorder->count() == before ? std::string() : firstLine(recorder->last().text)};
  }
};

struct GestationCase {
  int gestation;
  const char* status;
  const char* gender;
  const char* horn;
  const char* reqCode;
  int answer;  // 0 none, 1 Yes, 2 No
  Focus focus;
  const char* message;
};

TEST_F(CalvingRules, BirthStatusMustFitTheGestation) {
  const GestationCase cases[] = {
      {280, "001", "001", "001", "003", 0, Focus::None, ""},
      {270, "021", "001", "001", "003", 0, Focus::None, ""},
      {290, "004", "001", "001", "003", 0, Focus::None, ""},
      {269, "002", "001", "001", "003", 0, Focus::None, ""},
      {291, "006", "001", "001", "003", 0, Focus::None, ""},
      {269, "001", "001", "001", "003", 0, Focus::BrsCode, "This is a Premature Birth (Smaller Min. Gestation)..."},
      {210, "002", "001", "001", "003", 0, Focus::BrsCode, "The Gestation Period was less than 7 Months..."},
      {280, "003", "001", "001", "003", 0, Focus::BrsCode, "The Gestation Period was Normal..."},
      {291, "001", "001", "001", "003", 0, Focus::BrsCode, "This is a Overmature Birth (Bigger Max. Gestation)..."},
      {210, "012", "001", "001", "003", 0, Focus::BrsCode, "The Abortion was before 7 Months..."},
      {211, "011", "001", "001", "003", 0, Focus::BrsCode, "The Abortion was after 7 Months..."},
      {200, "011", "001", "999", "003", 2, Focus::GenCode, "This is an Abortion before 7 Months..."},
      {200, "011", "001", "999", "003", 1, Focus::None, "This is an Abortion before 7 Months..."},
      {200, "011", "000", "001", "003", 2, Focus::HorCode, "   This is an Abortion before 7 Months..."},
      {200, "011", "000", "999", "003", 0, Focus::None, ""},
      {280, "001", "000", "001", "003", 0, Focus::BrsCode, "The Gender can only be \"000\" if it is an"},
      {280, "004", "000", "001", "003", 0, Focus::None, ""},
      {280, "021", "001", "001", "003", 0, Focus::None, ""},
      {280, "021", "001", "001", "001", 0, Focus::BrsCode, "The Birth Status- and Required Registration"},
  };
  for (const GestationCase& k : cases) {
    auto c = calving(10, 2);
    c.GESTATION = static_cast<std::uint16_t>(k.gestation);
    CalvingEntry e = entry();
    e.brsCode = k.status;
    e.genCode = k.gender;
    e.horCode = k.horn;
    e.reqCode = k.reqCode;
    if (k.answer) recorder->queueAnswer(k.answer);
    const auto [focus, message] = check(c, e);
    EXPECT_EQ(focus, k.focus) << k.gestation << " " << k.status << " " << k.gender;
    EXPECT_EQ(message, k.message) << k.gestation << " " << k.status << " " << k.gender;
  }
}

TEST_F(CalvingRules, EveryCodeMustBeGivenWithoutAMessage) {
  auto c = calving(10, 2);
  c.DYSTOKIA = 0;
  EXPECT_EQ(check(c, entry()), std::make_pair(Focus::DysCode, std::string()));
  c = calving(10, 2);
  c.DAMPGNUMB = 5;
  EXPECT_EQ(check(c, entry()).first, Focus::DamPgDate);
}

struct MatingCase {
  std::uint32_t dam;
  kvr::Date mating;
  int answer;
  Focus focus;
  const char* message;
};

TEST_F(CalvingRules, ATypedMatingDateMustFitTheDamsHistory) {
  const kvr::Date lastCalf = day(2023, 3, 1);
  const MatingCase cases[] = {
      {10, lastCalf - 1, 0, Focus::MatDate, "The Estimated Mating Date is before the"},
      {10, lastCalf + 10, 2, Focus::MatDate, "The Estimated Mating Date is before"},
      {10, lastCalf + 10, 1, Focus::None, "The Estimated Mating Date is before"},
      {10, lastCalf + 40, 0, Focus::None, ""},
      {11, day(2023, 6, 26), 2, Focus::MatDate, "Mary had a cast iron cow, she bought it"},
      {11, day(2023, 6, 26), 1, Focus::None, "Mary had a cast iron cow, she bought it"},
      {11, day(2023, 9, 1), 0, Focus::None, ""},
  };
  for (const MatingCase& k : cases) {
    auto c = calving(k.dam, 1);
    CalvingEntry e = entry();
    e.matingCount = 0;
    e.matingDate = k.mating;
    if (k.answer) recorder->queueAnswer(k.answer);
    EXPECT_EQ(check(c, e), std::make_pair(k.focus, std::string(k.message))) << k.dam << " " << k.mating;
  }
}

TEST_F(CalvingRules, TheSireMustHaveReachedPubertyUnlessAServiceIsLinked) {
  // Twelve months are 365.25 days.
  const kvr::Date sireBorn = day(2021, 1, 1);
  const std::pair<int, Focus> cases[] = {{365, Focus::SireIden}, {366, Focus::None}};
  for (const auto& [age, focus] : cases) {
    auto c = calving(10, 2);
    c.OESNUMB = 0;
    CalvingEntry e = entry();
    e.matingDate = sireBorn + age;
    const auto [f, message] = check(c, e);
    EXPECT_EQ(f, focus) << age;
    EXPECT_EQ(message, focus == Focus::None ? "" : "This Sire has not reached puberty on the Mating Date");
    c.OESNUMB = 7;
    EXPECT_EQ(check(c, e).first, Focus::None) << age;
  }
}

TEST_F(CalvingRules, AMissingSireIsToldAndRefusedWithoutEndingTheProgram) {
  auto c = calving(10, 2);
  c.OESNUMB = 0;
  c.SIRENUMB = 99;
  EXPECT_EQ(check(c, entry()), std::make_pair(Focus::SireIden, std::string("Unable to read Sire record")));
  EXPECT_TRUE(halts.empty());
}

struct BreedCase {
  const char *dam, *sire, *progeny;
  bool refused;
};

TEST_F(CalvingRules, TheProgenysBreedMustFitTheParents) {
  const BreedCase cases[] = {
      {"AAA", "AAA", "AAA", false}, {"AAA", "AAA", "BBB", true},  {"AAA", "BBB", "DXB", false},
      {"AAA", "BBB", "AAA", true},  {"FLD", "HST", "HST", false}, {"FLD", "HST", "DXD", true},
  };
  for (const BreedCase& k : cases) {
    auto c = calving(10, 2);
    c.DAMBRDCODE = k.dam;
    c.SIREBRDCODE = k.sire;
    c.BRDCODE = k.progeny;
    EXPECT_EQ(check(c, entry()).first, k.refused ? Focus::BrdCode : Focus::None) << k.dam << k.sire << k.progeny;
  }
}

TEST_F(CalvingRules, AKeptCalfNeedsHerdBreedParametersAndTheBirthYear) {
  auto c = calving(10, 2);
  c.BRDCODE = c.DAMBRDCODE = c.SIREBRDCODE = "000";
  CalvingEntry e = entry();
  e.reqCode = "001";
  EXPECT_EQ(check(c, e), std::make_pair(Focus::ProgHerd, std::string("There is not a Herd/Breed record for the "
                                                                     "Progeny...")));
  c = calving(10, 2);
  c.STRUCTIDNO = "S";
  e.layout.yearPart = 2;
  e.layout.yearLength = 2;
  e.parts = {"ABC", "23", "0001"};
  EXPECT_EQ(check(c, e),
            std::make_pair(Focus::IdentityPart2, std::string("The Year Component of the Identity Number")));
  e.parts[1] = "24";
  EXPECT_EQ(check(c, e).first, Focus::None);
}

struct SpeciesCase {
  const char *dam, *sire, *breed;
  bool told;
};

TEST_F(CalvingRules, TheProgenysBreedFollowsTheParentsSpecies) {
  breed("D1", "001");
  breed("D3", "003");
  breed("B2", "002");
  breed("X4", "004");
  breed("Y4", "004");
  breed("G1", "011");
  breed("H1", "021");
  const SpeciesCase cases[] = {
      {"AAA", "AAA", "AAA", false}, {"FLD", "HST", "FLD", false}, {"D1", "D3", "DXD", false},
      {"D1", "B2", "DXB", false},   {"X4", "D1", "DXB", false},   {"X4", "Y4", "", false},
      {"G1", "H1", "", true},
  };
  for (const SpeciesCase& k : cases) {
    recorder->clear();
    EXPECT_EQ(progenyBreed(*ctx, k.dam, k.sire), k.breed) << k.dam << k.sire;
    EXPECT_EQ(recorder->count(), k.told ? 1u : 0u) << k.dam << k.sire;
  }
  EXPECT_EQ(firstLine(shown().back().text), "The Dam and Sire are not of the Same Specie");
}

TEST_F(CalvingRules, DryPeriodRunsFromTheDryOffDate) {
  row("ADPRD02A", {{"ANIMNUMB", "10"},
                   {"CALFDATE", std::to_string(day(2023, 3, 1))},
                   {"LACTNUMB", "1"},
                   {"DRYDATE", std::to_string(day(2024, 2, 1))}});
  EXPECT_EQ(damDryPeriod(*ctx, 10, day(2024, 4, 1)), std::optional<std::uint16_t>(60));
  EXPECT_EQ(damDryPeriod(*ctx, 10, day(2024, 1, 31)), std::nullopt);
  EXPECT_EQ(damDryPeriod(*ctx, 11, day(2024, 1, 31)), std::optional<std::uint16_t>(0));
}

}  // namespace
}  // namespace kvr::animals::calving::testing
