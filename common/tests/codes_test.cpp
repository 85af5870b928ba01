#include "common/codes.h"
#include "fixture.h"
#include "tables/GDATA02A.h"
#include "tables/GDERRLOG.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER01A.h"
#include "tables/GUSER12B.h"
#include "tables/HDATA06A.h"

namespace kvr::common::testing {
namespace {

class Codes : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    breed("HST");
    systemCode(11, "GENC", "000", "001", "  Female   ");
    systemCode(12, "GENC", "000", "002", "Male");
    systemCode(21, "COLC", "HST", "001", "Black and white");
    systemCode(31, "CTYC", "000", "ZA", "South Africa");
  }
  // The one row of the error log, or a blank row.
  kvr::db::GDERRLOG::Record logRow() {
    auto& log = ctx->access<kvr::db::GDERRLOG>();
    log.open();
    log.set(-1);
    kvr::db::GDERRLOG::Record r;
    if (log.next() == kvr::Level::Benign) r = log.rec;
    log.close();
    return r;
  }
};

TEST_F(Codes, ExternalSystemCodeWithDescriptionAndBreed) {
  std::string description = "x", breedCode = "x";
  EXPECT_EQ(GetExtSystemCodeData(*ctx, 11, &description, &breedCode), "001");
  EXPECT_EQ(description, "Female");  // left-justified, without trailing blanks
  EXPECT_EQ(breedCode, "000");
  EXPECT_EQ(GetExtSystemCodeData(*ctx, 21).raw(), "001");
  EXPECT_EQ(GetExtSystemCodeData(*ctx, 31).raw(), "ZA ");
}

TEST_F(Codes, NumberZeroIsBlankWithoutALookUp) {
  std::string description = "x", breedCode = "x";
  EXPECT_EQ(GetExtSystemCodeData(*ctx, 0, &description, &breedCode).raw(), "   ");
  EXPECT_EQ(description, "");
  EXPECT_EQ(breedCode, "");
  EXPECT_FALSE(ctx->hasFile(kvr::db::GDSCDE99::def()));
  EXPECT_TRUE(shown().empty());
}

TEST_F(Codes, TheCallersBuffersStayAsTheyWere) {
  auto& base = ctx->access<kvr::db::GDATA02A>();
  auto& alias = ctx->access<kvr::db::GDSCDE99>();
  base.rec.SCNUMBER = 12;
  base.rec.SYSCODE = "002";
  alias.rec.SCNUMBER = 999;
  alias.rec.SCDESCRIP = "caller's";
  EXPECT_EQ(GetExtSystemCodeData(*ctx, 11), "001");
  EXPECT_EQ(GetIntSystemCodeData(*ctx, "COLC", "HST", "001"), 21);
  EXPECT_EQ(base.rec.SCNUMBER, 12);
  EXPECT_EQ(base.rec.SYSCODE, "002");
  EXPECT_EQ(alias.rec.SCNUMBER, 999);
  EXPECT_EQ(alias.rec.SCDESCRIP, "caller's");
  EXPECT_FALSE(alias.isOpen());
}

TEST_F(Codes, AMissingSystemCodeIsFatalThroughTheErrorHandler) {
  EXPECT_THROW(GetExtSystemCodeData(*ctx, 77), ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "GetExtSystemCodeData");
  EXPECT_EQ(halts[0].number, 1);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Fatal Data Access Error...");
  EXPECT_EQ(shown()[0].text,
            "Table: GDSCDE99\nError: Record Not Found\nMessage: Unable to Read System Code Record (77)");
  auto row = logRow();
  EXPECT_EQ(row.MODULE, "GetExtSystemCodeData");
  EXPECT_EQ(row.POSITION, 1);
  EXPECT_EQ(row.ERRCODE, kvr::errc::RecordNotFound);
  EXPECT_EQ(row.MESSAGE, "Unable to Read System Code Record (77)");
  EXPECT_FALSE(ctx->access<kvr::db::GDSCDE99>().isOpen());  // closed on the way out
}

TEST_F(Codes, InternalNumberByCategoryBreedAndCode) {
  std::string description;
  EXPECT_EQ(GetIntSystemCodeData(*ctx, "GENC", "000", "001", &description), 11);
  EXPECT_EQ(description, "Female");
  EXPECT_EQ(GetIntSystemCodeData(*ctx, "COLC ", "HST", "001"), 21);
  // The breed is part of the key: a code that exists under another breed is not found.
  EXPECT_THROW(GetIntSystemCodeData(*ctx, "COLC", "000", "001"), ProgramHalted);
  EXPECT_EQ(logRow().MESSAGE, "Unable to Read System Code Record (COLC - 000 - 001)");
}

TEST_F(Codes, CategoryDescriptions) {
  struct Case {
    const char* category;
    const char* description;
  } cases[] = {{"TRGC", "Treatment Group Codes"},
               {"TRGC ", "Treatment Group Codes"},
               {"UTSC", "Uterus Status Codes (Reproduction)"},
               {"ACPC", "Accounting Phase Codes"},
               {"trgc", "Unrecognisable Catagory"},
               {" TRGC", "Unrecognisable Catagory"},
               {"", "Unrecognisable Catagory"}};
  for (const auto& c : cases) EXPECT_EQ(GETSYSTEMCODECATDESCRIPTION(c.category), c.description) << c.category;
}

TEST_F(Codes, UserCodes) {
  put<kvr::db::GUSER01A>([](kvr::db::GUSER01A::Record& r) {
    r.UCNUMBER = 5;
    r.CATEGORY = "ABC";
    r.USERCODE = "X1";
    r.UCDESCRIP = "  My code";
  });
  std::string description, category;
  EXPECT_EQ(GetExtUserCodeData(*ctx, 5, &description, &category).raw(), "X1 ");
  EXPECT_EQ(description, "My code");
  EXPECT_EQ(category, "ABC");
  EXPECT_EQ(GetExtUserCodeData(*ctx, 0).raw(), "   ");
  EXPECT_THROW(GetExtUserCodeData(*ctx, 6), ProgramHalted);
  EXPECT_EQ(logRow().MESSAGE, "Unable to Read User Code Record");
}

TEST_F(Codes, DefaultCountryOfAHerdBreed) {
  herd(1);
  herdBreed(1, 1, "HST", [](auto& r) { r.COUNTRY = 31; });
  herdBreed(2, 1, "000", [](auto& r) { r.COUNTRY = 0; });
  EXPECT_EQ(GetDefaultCountry(*ctx, 1, "HST").raw(), "ZA ");
  EXPECT_EQ(GetDefaultCountry(*ctx, 1, "000").raw(), "   ");
  EXPECT_TRUE(halts.empty());
  EXPECT_THROW(GetDefaultCountry(*ctx, 2, "HST"), ProgramHalted);
  EXPECT_EQ(halts[0].number, 2);
  EXPECT_EQ(logRow().MESSAGE, "Unable to Read Animals Herd/Breed Parameter Record");
}

TEST_F(Codes, MilkingSystemBreedCode) {
  breed("JSE", "001", "JER");
  breed("AYR", "001", "AYR");
  put<kvr::db::GUSER12B>([](auto& r) {
    r.ICARBRDCODE = "HST";
    r.EMMBRDCODE = "HO";
  });
  put<kvr::db::GUSER12B>([](auto& r) {
    r.ICARBRDCODE = "JER";
    r.EMMBRDCODE = "";
  });
  EXPECT_EQ(GetEMMBreedCode(*ctx, "HST").raw(), "HO");
  EXPECT_EQ(GetEMMBreedCode(*ctx, "JER").raw(), "  ");
  EXPECT_EQ(GetEMMBreedCode(*ctx, "AYR").raw(), "??");
  EXPECT_EQ(GetEMMBreedCode(*ctx, "   ").raw(), "??");
  EXPECT_TRUE(shown().empty());
}

TEST_F(Codes, ProductionGroupCode) {
  put<kvr::db::HDATA06A>([](auto& r) {
    r.GROUPNUMB = 4;
    r.GROUPCODE = "HIGH";
    r.GROUPDESC = "  High producers";
    r.AGEUNIT = "N";
  });
  std::string description = "x";
  EXPECT_EQ(GetExtProdGroupCode(*ctx, 4, &description).raw(), "HIGH    ");
  EXPECT_EQ(description, "  High producers");  // as stored
  EXPECT_EQ(GetExtProdGroupCode(*ctx, 0, &description).raw(), "        ");
  EXPECT_EQ(description, "");
  EXPECT_EQ(GetExtProdGroupCode(*ctx, 5, &description).raw(), "        ");
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace kvr::common::testing
