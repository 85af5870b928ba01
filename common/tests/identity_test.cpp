#include "common/identity.h"
#include "fixture.h"
#include "tables/HDATA01D.h"

namespace kvr::common::testing {
namespace {

TEST(RegistrationNumbers, CheckDigitDoublingFromTheFirstDigit) {
  struct Case {
    const char* number;
    int valid;
  } cases[] = {
      {"123455", 1},                                             // 2 + 2 + 6 + 4 + 1 = 15: check digit 5
      {"123450", 0},     {"1234569", 1},                         // 2 + 2 + 6 + 4 + 1 + 6 = 21: check digit 9
      {"1234566", 0},                                            // accepted by the Luhn test, not here
      {"  123455  ", 1},                                         // left-justified first
      {"0", 1},          {"5", 0},          {"12345678903", 0},  // eleven digits
      {"12345A", 0},     {"1234.5", 0},     {"", 0},
      {"   ", 0},        {"7992739875", 1},  // ten digits: the Luhn test (9 payload digits)
      {"7992739873", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VALIDATEREGISTRATIONNUMBER(c.number), c.valid) << '"' << c.number << '"';
}

class Identity : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST", "001");
    breed("JSE", "010");
    breed("SHP", "011");
    breed("GOT", "021");
    herd(1);
    herdBreed(7, 1, "HST", [](auto& r) {
      r.MINLACTLEN = 5;
      r.MAXLACTLEN = 305;
    });
    herdBreed(8, 1, "JSE", [](auto& r) { r.MAXLACTLEN = 305; });
  }
  void mark(std::uint32_t number, std::uint32_t herdBreedNumber, const char* hdm, kvr::Date from, kvr::Date to) {
    put<kvr::db::HDATA01D>([&](auto& r) {
      r.INTNUMB = number;
      r.BRDNUMB = herdBreedNumber;
      r.HDM = hdm;
      r.ACTDATE = from;
      r.ENDDATE = to;
    });
  }
};

TEST_F(Identity, BuildTattooNumber) {
  mark(1, 7, "KLMN", day(2015, 1, 1), 0);
  const kvr::Date born = day(2019, 6, 1);
  EXPECT_EQ(BuildTattooNumber(*ctx, 1, "ZA-1", "AB", "2024", "", "", "HST", born, 123).raw(), "AB  240123");
  EXPECT_EQ(BuildTattooNumber(*ctx, 1, "ZA-1", "AB", "", "", "", "HST", born, 456789).raw(), "AB  196789");
  EXPECT_EQ(BuildTattooNumber(*ctx, 1, "ZA-1", "AB", "24", "12", "", "HST", born, 1).raw(), "AB  240012");
  EXPECT_EQ(BuildTattooNumber(*ctx, 1, "ZA-1", "AB", "", "", "1234567", "HST", born, 1).raw(), "AB  194567");
  EXPECT_EQ(BuildTattooNumber(*ctx, 1, "ZA-1", "", "", "", "", "HST", born, 77).raw(), "KLMN190077");
  // No mark valid on the birth date: the first ten characters of the identity.
  EXPECT_EQ(BuildTattooNumber(*ctx, 1, "  ZA12345678901", "", "", "", "", "HST", day(2014, 6, 1), 77).raw(),
            "ZA12345678");
}

TEST_F(Identity, TheMarkValidOnTheBirthDate) {
  mark(1, 7, "OLD", day(2010, 1, 1), day(2015, 12, 31));
  mark(2, 7, "NEW", day(2016, 1, 1), 0);
  mark(3, 8, "JJ", day(2000, 1, 1), day(2001, 1, 1));
  struct Case {
    const char* breed;
    kvr::Date born;
    const char* tattoo;
  } cases[] = {
      {"HST", day(2015, 12, 31), "OLD 150001"},                                  // the last day of the old mark
      {"HST", day(2016, 1, 1), "NEW 160001"},                                    // the first day of the new one
      {"HST", day(2009, 12, 31), "ID"},                                          // before any mark
      {"JSE", day(2001, 1, 1), "JJ  010001"},   {"JSE", day(2001, 1, 2), "ID"},  // the mark ended the day before
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildTattooNumber(*ctx, 1, "ID", "", "", "", "", c.breed, c.born, 1).view(), c.tattoo)
        << c.breed << " " << kvr::isoDate(c.born);
}

TEST_F(Identity, ReconTattooNumber) {
  mark(1, 7, "KLMN", day(2015, 1, 1), 0);
  const kvr::Date born = day(2019, 6, 1);
  EXPECT_EQ(ReconTattooNumber(*ctx, 1, "KLMN190077", "", "", "", "", "HST", born).raw(), "KLMN190077");
  EXPECT_EQ(ReconTattooNumber(*ctx, 1, "XY12345678", "", "", "", "", "HST", born).raw(), "KLMN19    ");
  EXPECT_EQ(ReconTattooNumber(*ctx, 1, "AB  240012", "AB", "24", "", "", "HST", born).raw(), "AB  240012");
  EXPECT_EQ(ReconTattooNumber(*ctx, 1, "", "AB", "4", "9", "", "HST", born).raw(), "AB  040009");
  EXPECT_EQ(ReconTattooNumber(*ctx, 1, "", "AB", "2024", "", "55", "HST", born).raw(), "AB  240055");
  // No mark: the tattoo number as it was, cut to ten.
  EXPECT_EQ(ReconTattooNumber(*ctx, 1, "T-0000012345", "", "", "", "", "HST", day(2014, 1, 1)).raw(), "T-00000123");
}

TEST_F(Identity, ATattooWithoutItsHerdBreedIsFatal) {
  EXPECT_THROW(ReconTattooNumber(*ctx, 2, "KLMN190077", "", "", "", "", "HST", day(2019, 1, 1)), ProgramHalted);
  EXPECT_THROW(BuildTattooNumber(*ctx, 2, "ZA-9", "", "", "", "", "HST", day(2019, 1, 1), 9), ProgramHalted);
  ASSERT_EQ(halts.size(), 2u);
  EXPECT_EQ(halts[0].number, 26);
  EXPECT_EQ(halts[1].number, 27);
  EXPECT_NE(shown()[0].text.find("Unable to read Herd/Breed record for: KLMN190077"), std::string::npos);
  EXPECT_NE(shown()[1].text.find("Unable to read Herd/Breed record for: ZA-9"), std::string::npos);
}

TEST_F(Identity, HerdbookSectionOfAProgeny) {
  struct Section {
    std::uint16_t number;
    const char* code;
  } sections[] = {{51, "000"}, {52, "001"}, {53, "011"}, {54, "051"}, {55, "091"}, {56, "999"}};
  for (const auto& s : sections) systemCode(s.number, "HBSC", "000", s.code);
  for (const auto& s : sections) animal(s.number, [&](auto& r) { r.HBSECTION = s.number; });
  animal(60, [](auto& r) { r.HBSECTION = 0; });  // no section recorded
  struct Case {
    std::uint32_t dam;
    const char* breed;
    const char* progeny;
    const char* warning;
  } cases[] = {
      {55, "HST", "001", ""},
      {55, "HST", "091", ""},
      {55, "HST", "051", "Warning:- Biological Dam's Herdbook = Commercial Animal, Progeny's = Pure Bred"},
      {52, "HST", "011", ""},
      {56, "HST", "999", "Warning:- Biological Dam's Herdbook = Not Applicable, Progeny's = Not Applicable"},
      {53, "JSE", "SP", ""},
      {53, "JSE", "B", "Warning:- Biological Dam's Herdbook = Appendix - B, Progeny's = Appendix - B"},
      {55, "FLD", "XX", "Warning:- Biological Dam's Herdbook = Commercial Animal, Progeny's ="},
      {51, "SMG", "A", ""},
      {51, "SMG", "B", "Warning:- Biological Dam's Herdbook = Foundation (F0), Progeny's = Appendix - B"},
      {51, "HST", "B", ""},  // section 000 has a rule only in the SMG group
      {55, "BDE", "COM", ""},
      {55, "SMS", "A", "Warning:- Biological Dam's Herdbook = Commercial Animal, Progeny's = Appendix - A"},
      {55, "NGU", "A", ""},  // a breed outside the groups
      {60, "HST", "051", ""},
      {0, "HST", "051", ""},
      {99, "HST", "051", "Unable to Read Biological Dam's Master Animal record"},
  };
  for (const auto& c : cases) {
    std::string warning = "old";
    EXPECT_EQ(CheckHerdbookSection(*ctx, c.dam, "ZA-1", c.breed, c.progeny, warning), *c.warning ? 0 : 1)
        << c.dam << " " << c.breed << " " << c.progeny;
    EXPECT_EQ(warning, c.warning);
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(Identity, SpeciesThatMayBeCrossed) {
  systemCode(1, "SPEC", "000", "001", "Cattle (Bos taurus)");
  systemCode(2, "SPEC", "000", "011", "Sheep");
  systemCode(3, "SPEC", "000", "021", "Goats");
  struct Case {
    const char* breed1;
    const char* breed2;
    int result;
    const char* message;
  } cases[] = {
      {"HST", "JSE", 1, ""},  // species 001 and 010
      {"HST", "SHP", 0, "Cattle (Bos taurus) cannot be\r\ncrossed with Sheep"},
      {"GOT", "GOT", 1, ""},
      {"SHP", "GOT", 0, "Sheep cannot be\r\ncrossed with Goats"},
      {"", "SHP", 1, ""},
  };
  for (const auto& c : cases) {
    std::string message = "old";
    EXPECT_EQ(CheckSpecieCode(*ctx, c.breed1, c.breed2, message), c.result) << c.breed1 << c.breed2;
    EXPECT_EQ(message, c.message);
  }
  std::string message;
  EXPECT_THROW(CheckSpecieCode(*ctx, "HST", "XXX", message), ProgramHalted);
  EXPECT_NE(shown().back().text.find("Message: Unable to Read Breed Code Record (XXX)"), std::string::npos);
}

TEST_F(Identity, TreatmentGroups) {
  systemCode(11, "GENC", "000", "001");
  systemCode(12, "GENC", "000", "002");
  struct Animal {
    std::uint32_t number;
    std::uint16_t gender, lactation;
    std::uint8_t inMilk, pregnant;
  } animals[] = {{1, 11, 0, 0, 0},   // open heifer
                 {2, 11, 2, 1, 0},   // open cow in milk
                 {3, 11, 2, 0, 1},   // pregnant dry cow
                 {4, 11, 3, 1, 1},   // pregnant cow in milk
                 {5, 12, 0, 0, 0}};  // bull
  for (const auto& a : animals)
    animal(a.number, [&](auto& r) {
      r.GENDER = a.gender;
      r.LACTNUMB = a.lactation;
      r.LACTSTATUS = a.inMilk;
      r.PREGSTATUS = a.pregnant;
    });
  struct Case {
    std::uint32_t animal;
    const char* group;
    int result;
  } cases[] = {
      {1, "021", -4}, {3, "021", -7}, {4, "021", -5}, {2, "021", 1}, {2, "091", -1}, {5, "091", 1},
      {5, "050", -2}, {2, "011", -3}, {1, "012", -6}, {1, "011", 1}, {2, "031", -8}, {3, "032", 1},
      {1, "041", -4}, {4, "042", 1},  {2, "052", -6}, {3, "060", 1}, {5, "000", 1},  {99, "999", 1},
  };
  const char* messages[] = {"",
                            "Only for Male Animals",
                            "Only for Female Animals",
                            "Only for Heifers",
                            "Only for Cows",
                            "Only for Open Animals",
                            "Only for Pregnant Animals",
                            "Only for Lactating Cows",
                            "Only for Dry Cows"};
  for (const auto& c : cases) {
    std::string message = "old";
    EXPECT_EQ(CheckTreatmentGroup(*ctx, c.animal, c.group, message), c.result) << c.animal << " " << c.group;
    EXPECT_EQ(message, messages[c.result < 0 ? -c.result : 0]);
  }
  std::string message;
  EXPECT_THROW(CheckTreatmentGroup(*ctx, 99, "021", message), ProgramHalted);
  EXPECT_NE(shown().back().text.find("Message: Unable to Read Master Animal Record"), std::string::npos);
}

TEST_F(Identity, DaysInMilkWindow) {
  struct Case {
    const char* breed;
    std::uint16_t days;
    int result;
  } cases[] = {{"HST", 5, 0}, {"HST", 6, 1},   {"HST", 305, 1}, {"HST", 306, 0},
               {"JSE", 0, 1}, {"JSE", 306, 0}, {"AYR", 100, 0}};
  for (const auto& c : cases) EXPECT_EQ(CheckDaysInMilkOMR(*ctx, 1, c.breed, c.days), c.result) << c.breed << c.days;
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace kvr::common::testing
