// The breed composition a new animal gets from its parents' shares, and the
// breed code checked against it.
#include "animals/master/formrules.h"
#include "animals/master/formsave.h"
#include "animals/master/tests/form_fixture.h"
#include "tables/ADATA01A.h"

namespace kvr::animals::master::testing {
namespace {

class BreedComposition : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    herd(1);
    breed("000");
    for (const char* b : {"AAA", "BBB", "HXH", "DXB"}) breed(b);
    systemCode(2, "GENC", "000", "002", "Male");
    systemCode(1, "GENC", "000", "001", "Female");
  }
  // A parent with its composition rows.
  void parent(std::uint32_t number, const char* breedCode,
              std::initializer_list<std::pair<const char*, const char*>> comp, std::uint16_t gender) {
    animal(number, [&](auto& r) {
      r.BRDCODE = breedCode;
      r.GENDER = gender;
    });
    for (const auto& [b, p] : comp)
      row("ADATA01D", {{"ANIMNUMB", std::to_string(number)}, {"BRDCODE", b}, {"PERCENTAGE", p}});
  }
  // The composition written for a new animal of that breed and parents.
  std::string saved(std::uint32_t sire, std::uint32_t dam, const char* breedCode) {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.HRDNUMB = 1;
    a.rec.BRDCODE = breedCode;
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = std::string("NEW") + breedCode + std::to_string(sire) + std::to_string(dam);
    a.rec.RFQSTATUS = a.rec.RHQSTATUS = a.rec.LFQSTATUS = a.rec.LHQSTATUS = "N";
    AnimalSave s;
    s.sire = sire;
    s.dam = dam;
    EXPECT_TRUE(saveAnimal(*ctx, s));
    const std::string number = std::to_string(a.rec.ANIMNUMB);
    a.close();
    std::string out;
    kvr::FileManager& comp = ctx->file("ADATA01D");
    comp.open();
    comp.set(-1);
    while (comp.next() == kvr::Level::Benign)
      if (comp.fieldText(0) == number) out += kvr::rtrim(comp.fieldText(1)) + "=" + comp.fieldText(2) + " ";
    comp.close();
    return out;
  }
};

TEST_F(BreedComposition, OnInsertFromTheParentsShares) {
  parent(1, "AAA", {{"AAA", "100"}}, 2);
  parent(2, "DXB", {{"AAA", "50"}, {"BBB", "50"}}, 1);
  parent(3, "AAA", {{"AAA", "12.3457"}, {"BBB", "87.6543"}}, 2);
  struct Case {
    std::uint32_t sire, dam;
    const char* breed;
    std::string expected;
  } cases[] = {
      {1, 2, "AAA", "AAA=75 BBB=25 "},
      // Halves rounded to four decimals.
      {3, 0, "HXH", "AAA=6.1729 BBB=43.8272 "},
      // One parent only: a crossbred code keeps the half it knows; a pure
      // breed is 100.
      {1, 0, "HXH", "AAA=50 "},
      {1, 0, "AAA", "AAA=100 "},
      {0, 0, "DXB", ""},
      {0, 0, "BBB", "BBB=100 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(saved(c.sire, c.dam, c.breed), c.expected) << c.sire << "/" << c.dam << " " << c.breed;
}

TEST_F(BreedComposition, BreedCodeAgainstHighestShareAndMinimumPureBred) {
  parent(1, "AAA", {{"AAA", "100"}}, 2);
  parent(2, "DXB", {{"AAA", "50"}, {"BBB", "50"}}, 1);
  struct Case {
    const char* minimum;
    const char* breed;
    std::optional<std::string> refusal;
  } cases[] = {
      {"87.5", "AAA",
       "The Breed AAA Breed represents only 75% of the Animal's Breed\rComposition and the Minimum Pure Bred "
       "Composition requirement is 87.5%."},
      {"75.0", "AAA", std::nullopt},
      {"75.0", "BBB", "Breed AAA is the Breed with the Highest Composition (75%)"},
      {"87.5", "DXB", std::nullopt},
  };
  int number = 10;
  for (const Case& c : cases) {
    herdBreed(++number, 1, "AAA", [&](auto& r) { r.PBPERCENTAGE.set(*kvr::Dec::parse(c.minimum)); });
    EXPECT_EQ(breedCodeRefusal(*ctx, 1, c.breed, 1, 2), c.refusal) << c.minimum << " " << c.breed;
    kvr::FileManager& hb = ctx->file("HDATA01B");
    hb.open();
    hb.set(-1);
    while (hb.next() == kvr::Level::Benign) hb.tryDeleteRecord();
    hb.close();
  }
}

TEST_F(BreedComposition, ParentsOfOneBreedGiveThatBreed) {
  parent(1, "AAA", {{"AAA", "100"}}, 2);
  parent(2, "AAA", {{"AAA", "100"}}, 1);
  EXPECT_EQ(breedCodeRefusal(*ctx, 1, "AAA", 1, 2), std::nullopt);
  EXPECT_EQ(breedCodeRefusal(*ctx, 1, "BBB", 1, 2),
            std::optional<std::string>("The Breed Code of the Progeny must be the same as that of the Parents"));
}

}  // namespace
}  // namespace kvr::animals::master::testing
