#include "common/registry.h"
#include "fixture.h"
#include "tables/ADHIS01A.h"
#include "tables/ADHIS01B.h"
#include "tables/GDERRLOG.h"

namespace kvr::common::testing {
namespace {

// System-code numbers in this fixture: 1000 + the code for the termination
// reasons (LTRC), 2000 + the code for the other categories.
class Registry : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    for (const char* c :
         {"000", "005", "017", "024", "032", "035", "049", "060", "817", "818", "819", "902", "907", "908"})
      systemCode(static_cast<std::uint16_t>(1000 + std::stoi(c)), "LTRC", "000", c);
  }
  std::uint16_t ltrc(int code) { return static_cast<std::uint16_t>(1000 + code); }
  // A code of another category, numbered 2000 + its value.
  std::uint16_t code(const char* category, const char* c) {
    std::uint16_t n = static_cast<std::uint16_t>(2000 + std::stoi(c));
    systemCode(n, category, "000", c);
    return n;
  }
};

TEST_F(Registry, TerminationReasonEncoding) {
  struct Case {
    std::uint16_t number;
    std::uint16_t days;
    const char* registry;
  } cases[] = {
      {0, 300, "00"},         {ltrc(0), 300, "00"},   {ltrc(5), 300, "05"},   {ltrc(17), 300, "17"},
      {ltrc(24), 300, "24"},  {ltrc(32), 300, "32"},  {ltrc(49), 300, "49"},  {ltrc(35), 300, "??"},
      {ltrc(907), 300, "05"}, {ltrc(902), 300, "08"}, {ltrc(60), 300, "60"},  {ltrc(908), 300, "60"},
      {ltrc(817), 239, "02"}, {ltrc(818), 240, "11"}, {ltrc(819), 270, "11"}, {ltrc(817), 271, "01"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncodeRegisAuthorityLTRC(*ctx, c.number, c.days).raw(), c.registry) << c.number << " " << c.days;
}

TEST_F(Registry, TerminationCodeDecoding) {
  const kvr::Date calved = day(2023, 8, 4);
  struct Case {
    const char* registry;
    std::uint16_t number;
    const char* message;
  } cases[] = {
      {"5", ltrc(5), ""},
      {"05", ltrc(5), ""},
      {"60", ltrc(60), ""},
      {"0", ltrc(0), ""},
      {"35", ltrc(0), "Invalid Termination Code: 35 (ZA123 Calf Date: 04/08/2023)"},
      {"99", ltrc(0), "Invalid Termination Code: 99 (ZA123 Calf Date: 04/08/2023)"},
      {"1A", ltrc(0), "Invalid Termination Code: 1A (ZA123 Calf Date: 04/08/2023)"},
      {"  ", ltrc(0), "No Lactation Termination Reason was Supplied:- (ZA123 Calf Date: 04/08/2023)"},
  };
  for (const auto& c : cases) {
    std::string message = "old";
    EXPECT_EQ(DecodeRegisAuthorityLTRC(*ctx, c.registry, "ZA123   ", calved, message), c.number) << c.registry;
    EXPECT_EQ(message, c.message) << c.registry;
  }
  std::string message;
  EXPECT_THROW(DecodeRegisAuthorityLTRC(*ctx, "23", "ZA123", calved, message), ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "DecodeRegisAuthorityLTRC");
  EXPECT_EQ(halts[0].number, 10);
  EXPECT_NE(shown()[0].text.find("Message: Unable to read Termination Reason: 023 System Code record"),
            std::string::npos);
}

TEST_F(Registry, GenderBirthStatusImpregnationAndDystocia) {
  struct Case {
    String<1> (*encode)(kvr::Context&, std::uint16_t);
    const char* category;
    const char* code;
    const char* registry;
  } cases[] = {
      {EncodeRegisAuthorityGENC, "GENC", "001", "F"}, {EncodeRegisAuthorityGENC, "GENC", "003", "F"},
      {EncodeRegisAuthorityGENC, "GENC", "004", "M"}, {EncodeRegisAuthorityGENC, "GENC", "009", " "},
      {EncodeRegisAuthorityBRSC, "BRSC", "006", "1"}, {EncodeRegisAuthorityBRSC, "BRSC", "011", "2"},
      {EncodeRegisAuthorityBRSC, "BRSC", "012", "3"}, {EncodeRegisAuthorityBRSC, "BRSC", "021", "4"},
      {EncodeRegisAuthorityBRSC, "BRSC", "036", "5"}, {EncodeRegisAuthorityBRSC, "BRSC", "040", " "},
      {EncodeRegisAuthorityIMPC, "IMPC", "005", "1"}, {EncodeRegisAuthorityIMPC, "IMPC", "007", "2"},
      {EncodeRegisAuthorityIMPC, "IMPC", "004", "3"}, {EncodeRegisAuthorityIMPC, "IMPC", "008", " "},
      {EncodeRegisAuthorityDYSC, "DYSC", "022", "1"}, {EncodeRegisAuthorityDYSC, "DYSC", "013", "2"},
      {EncodeRegisAuthorityDYSC, "DYSC", "025", "3"}, {EncodeRegisAuthorityDYSC, "DYSC", "027", "5"},
      {EncodeRegisAuthorityDYSC, "DYSC", "040", "4"}, {EncodeRegisAuthorityDYSC, "DYSC", "030", " "},
  };
  for (const auto& c : cases) {
    std::uint16_t n = static_cast<std::uint16_t>(3000 + std::stoi(c.code) + 100 * (&c - cases));
    systemCode(n, c.category, "000", c.code);
    EXPECT_EQ(c.encode(*ctx, n).raw(), c.registry) << c.category << " " << c.code;
  }
  EXPECT_EQ(EncodeRegisAuthorityGENC(*ctx, 0).raw(), " ");
  EXPECT_EQ(EncodeRegisAuthorityIMPC(*ctx, 0).raw(), " ");
  EXPECT_EQ(EncodeRegisAuthorityBRSC(*ctx, 0).raw(), " ");
  EXPECT_TRUE(halts.empty());
}

TEST_F(Registry, ColourByBreed) {
  std::uint16_t black = code("COLC", "001"), red = code("COLC", "002"), none = code("COLC", "000");
  struct Case {
    const char* breed;
    std::uint16_t colour;
    const char* registry;
  } cases[] = {{"JSE", black, "14"}, {"JSE", red, "13"},   {"HST", black, "4 "}, {"FLD", none, "12"},
               {"HST", red, "1 "},   {"AYR", black, "1 "}, {"HST", 0, "1 "}};
  for (const auto& c : cases)
    EXPECT_EQ(EncodeRegisAuthorityCOLC(*ctx, c.breed, c.colour).raw(), c.registry) << c.breed << " " << c.colour;
}

TEST_F(Registry, CancellationAndCullingReasons) {
  std::uint16_t sold = code("CANC", "013"), died = code("CANC", "002");
  std::uint16_t cull2 = static_cast<std::uint16_t>(2502), cull17 = static_cast<std::uint16_t>(2517);
  systemCode(cull2, "CULC", "000", "002");
  systemCode(cull17, "CULC", "000", "017");
  for (std::uint32_t his : {70u, 71u})
    put<kvr::db::ADHIS01A>([&](auto& r) {
      r.HISNUMB = his;
      r.CNOTTYPE = "N";
      r.CNOTFLAG = "U";
    });
  // Transaction 70 has two culling rows: the first in key order counts.
  put<kvr::db::ADHIS01B>([&](auto& r) {
    r.HISNUMB = 70;
    r.CULLREASON = cull2;
  });
  put<kvr::db::ADHIS01B>([&](auto& r) {
    r.HISNUMB = 70;
    r.CULLREASON = cull17;
  });
  EXPECT_EQ(EncodeRegisAuthorityCULC(*ctx, 70).raw(), "4 ");
  EXPECT_EQ(EncodeRegisAuthorityCULC(*ctx, 71).raw(), "  ");  // no culling row

  std::string culling = "xx";
  EXPECT_EQ(EncodeRegisAuthorityCANC(*ctx, sold, 70u, &culling).raw(), "02");
  EXPECT_EQ(culling, "4");
  culling = "xx";
  EXPECT_EQ(EncodeRegisAuthorityCANC(*ctx, sold, std::nullopt, &culling).raw(), "02");
  EXPECT_EQ(culling, "xx");
  EXPECT_EQ(EncodeRegisAuthorityCANC(*ctx, died, 70u, &culling).raw(), "03");
  EXPECT_EQ(culling, "xx");
}

TEST_F(Registry, PregnancyDiagnosisResult) {
  EXPECT_EQ(EncodeRegisAuthorityPDRS(1, 1), "P");
  EXPECT_EQ(EncodeRegisAuthorityPDRS(0, 1), "U");
  EXPECT_EQ(EncodeRegisAuthorityPDRS(2, 0), "O");
  EXPECT_EQ(EncodeRegisAuthorityPDRS(0, 2), "O");
}

}  // namespace
}  // namespace kvr::common::testing
