#include "common/animals.h"
#include "fixture.h"
#include "tables/ADATA01B.h"
#include "tables/ADATA01C.h"
#include "tables/ADGEN01A.h"
#include "tables/ADGEN01B.h"
#include "tables/ADREP02A.h"
#include "tables/GDATA04A.h"

namespace kvr::common::testing {
namespace {

class Animals : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST");
    breed("JSE");
  }
  void trait(const char* breedCode, const char* number, const char* prompt) {
    put<kvr::db::GDATA04A>([&](auto& r) {
      r.BRDCODE = breedCode;
      r.TRAITNUMB = number;
      r.TRAITSEQNO = static_cast<std::uint16_t>(std::stoul(std::string(number).substr(4)));
      r.TRAITPROMPT = prompt;
      r.TRAITHELP = std::string("Help of ") + prompt;
    });
  }
  void classification(std::uint32_t number, std::uint32_t animalNumber, kvr::Date date) {
    put<kvr::db::ADGEN01A>([&](auto& r) {
      r.CLASSNUMB = number;
      r.ANIMNUMB = animalNumber;
      r.CLSDATE = date;
      r.CLSNUMB = static_cast<std::uint8_t>(number);
      r.CLSTYPE = "O";
    });
  }
  void value(std::uint32_t classificationNumber, const char* traitNumber, std::uint16_t v) {
    put<kvr::db::ADGEN01B>([&](auto& r) {
      r.CLASSNUMB = classificationNumber;
      r.TRAITNUMB = traitNumber;
      r.CLSVALUE = v;
    });
  }
};

TEST_F(Animals, RegistrationNumberToPrint) {
  struct Animal {
    std::uint32_t number;
    const char* reg;
    const char* pts;
    const char* printed;
  } animals[] = {
      {1, "12345", "", "0000012345"}, {2, "ZA-77", "", "ZA-77     "},        {3, "", "678", "0000000678"},
      {4, "", "", "          "},      {5, "123456789012", "", "1234567890"},  // more digits than fit: the text, cut
  };
  for (const auto& a : animals)
    animal(a.number, [&](auto& r) {
      r.REGNUMB = a.reg;
      r.PTSNUMB = a.pts;
    });
  for (const auto& a : animals) {
    std::string identity;
    EXPECT_EQ(GetAnimalRegistrationNumber(*ctx, a.number, &identity).raw(), a.printed) << a.number;
    EXPECT_EQ(identity, "ID" + std::to_string(a.number) + std::string(14 - 2 - std::to_string(a.number).size(), ' '));
  }
  std::string identity = "x";
  EXPECT_EQ(GetAnimalRegistrationNumber(*ctx, 99, &identity).raw(), "          ");
  EXPECT_EQ(identity, "");
}

TEST_F(Animals, ParentNumbers) {
  animal(1, [](auto&) {});
  put<kvr::db::ADATA01B>([](auto& r) {
    r.ANIMNUMB = 1;
    r.SIRENUMB = 10;
    r.GDAMNUMB = 20;
    r.SDAMNUMB = 30;
  });
  std::uint32_t sire = 9, dam = 9, surrogate = 9;
  GetAnimalParentNumbers(*ctx, 1, &sire, &dam, &surrogate);
  EXPECT_EQ(sire, 10u);
  EXPECT_EQ(dam, 20u);
  EXPECT_EQ(surrogate, 30u);
  dam = 9;
  GetAnimalParentNumbers(*ctx, 1, nullptr, &dam);
  EXPECT_EQ(dam, 20u);
  GetAnimalParentNumbers(*ctx, 2, &sire, &dam, &surrogate);
  EXPECT_EQ(sire + dam + surrogate, 0u);
}

TEST_F(Animals, CowFamilyName) {
  put<kvr::db::ADATA01C>([](auto& r) {
    r.CFAMNUMB = 3;
    r.FAMILY = "  Rosebud";
  });
  EXPECT_EQ(GetCowFamilyName(*ctx, 3).view(), "Rosebud");
  EXPECT_EQ(GetCowFamilyName(*ctx, 0).view(), "");
  EXPECT_THROW(GetCowFamilyName(*ctx, 4), ProgramHalted);
  EXPECT_NE(shown()[0].text.find("Message: Unable to Read Cow Family Record: (4)"), std::string::npos);
}

TEST_F(Animals, FinalClassAndUdderScoreOfTheLatestClassification) {
  trait("HST", "20140206", "Final class");
  trait("HST", "20140216", "Final class (new)");
  trait("HST", "20140205", "Udder");
  trait("HST", "20140215", "Udder (new)");
  trait("JSE", "20240204", "Final");
  trait("JSE", "20240203", "Udder");
  classification(1, 1, day(2022, 3, 1));
  classification(2, 1, day(2023, 3, 1));  // the latest
  value(1, "20140206", 85);               // only in the earlier classification
  value(2, "20140216", 88);
  value(1, "20140205", 80);
  classification(3, 2, day(2023, 1, 1));
  value(3, "20240204", 90);

  std::string prompt = "x", help = "x";
  EXPECT_EQ(GetFinalClass(*ctx, 1, "HST", &prompt, &help), 88);
  EXPECT_EQ(prompt, "Final class (new)");
  EXPECT_EQ(help, "Help of Final class (new)");
  EXPECT_EQ(GetUdderScore(*ctx, 1, "HST", &prompt, &help), 0);  // the latest has no udder score
  EXPECT_EQ(prompt, "");
  EXPECT_EQ(GetFinalClass(*ctx, 2, "JSE", &prompt, &help), 90);
  EXPECT_EQ(prompt, "Final");
  EXPECT_EQ(GetFinalClass(*ctx, 3, "JSE"), 0);  // never classified
  EXPECT_EQ(GetFinalClass(*ctx, 1, "BDE", &prompt, &help), 0);
  EXPECT_FALSE(ctx->hasFile(kvr::db::GDATA04A::def()) && ctx->access<kvr::db::GDATA04A>().isOpen());
  EXPECT_TRUE(halts.empty());
  EXPECT_THROW(GetUdderScore(*ctx, 2, "AYR"), ProgramHalted);  // no trait definition for the breed
  EXPECT_NE(shown()[0].text.find("Message: Unable to Read Classification Trait: 20340205"), std::string::npos);
}

TEST_F(Animals, NumberOfServicesUpToADate) {
  systemCode(1, "IMPC", "000", "001");
  systemCode(7, "IMPC", "000", "007");
  struct Row {
    std::uint32_t number;
    std::uint16_t lactation;
    kvr::Date mating;
    std::uint16_t impregnation;
  } rows[] = {
      {1, 2, day(2024, 3, 1), 1},  {2, 2, day(2024, 3, 10), 7},  // not a service
      {3, 2, day(2024, 3, 20), 1}, {4, 2, 0, 0},                 // a heat without a mating
      {5, 1, day(2023, 3, 1), 1},                                // another lactation
  };
  for (const auto& r : rows)
    put<kvr::db::ADREP02A>([&](auto& rec) {
      rec.OESNUMB = r.number;
      rec.ANIMNUMB = 1;
      rec.LACTNUMB = r.lactation;
      rec.OESDATE = r.mating ? r.mating : day(2024, 2, 1);
      rec.MATDATE = r.mating;
      rec.MATTIME = r.mating ? kvr::timeFromHms(8, 0) : 0;
      rec.IMPREGNATION = r.impregnation;
    });
  struct Case {
    kvr::Date upTo;
    int services;
  } cases[] = {{day(2024, 3, 15), 1}, {day(2024, 3, 20), 2}, {day(2024, 2, 28), 0}, {day(2024, 12, 31), 2}};
  for (const auto& c : cases) EXPECT_EQ(GetNumberServices(*ctx, 1, 2, c.upTo), c.services) << kvr::isoDate(c.upTo);
}

}  // namespace
}  // namespace kvr::common::testing
