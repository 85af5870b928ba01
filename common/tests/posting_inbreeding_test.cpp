// The inbreeding check on a small family around one female, and the message
// lines of the relationship bits.

#include <string>
#include <vector>

#include "common/posting/inbreeding.h"
#include "fixture.h"
#include "tables/ADATA01B.h"

namespace db = kvr::db;
namespace ib = kvr::common::inbreeding;

namespace {

constexpr std::uint32_t kFemale = 100;

// The family, by animal number:
//   the female 100, sire 10 (out of 2, by 1), dam 20 (out of 4, by 3);
//   grandparents' sires: 1 by 51, 2 by 52, 3 by 53, 4 by 54;
//   her children 200 (son), 201 (daughter); grandsons 300 (by 200), 301 (out of 201);
//   her dam's other children 110 (by 10: full brother), 111 (by 98), 112 (daughter by 98);
//   her sire's other children 120 (out of 97), 121 (daughter out of 97);
//   her uncles 130 (by 1), 131 (out of 2), 132 (by 3), 133 (out of 4), an aunt 134 (by 1),
//   and 160 (by 1) whose gender code is neither sex;
//   first cousins 140 (by 130), 141 (out of 134), 142 (by 131), 143 (by 132), 144 (by 133);
//   sons of her siblings 150 (by 120), 151 (out of 121), 152 (by 111), 153 (out of 112).
// And a female 600 without parents, her son 601 and daughter 610 (no sire
// recorded for either) and her grandson 602.
struct Member {
  std::uint32_t animal, sire, dam;
  std::uint16_t gender;  // 1 female, 2 male, 3 other code
};

const std::vector<Member> kFamily = {
    {100, 10, 20, 1},  {10, 1, 2, 2},    {20, 3, 4, 1},     {1, 51, 0, 2},     {2, 52, 0, 1},     {3, 53, 0, 2},
    {4, 54, 0, 1},     {51, 0, 0, 2},    {52, 0, 0, 2},     {53, 0, 0, 2},     {54, 0, 0, 2},     {200, 99, 100, 2},
    {201, 99, 100, 1}, {300, 200, 0, 2}, {301, 99, 201, 2}, {110, 10, 20, 2},  {111, 98, 20, 2},  {112, 98, 20, 1},
    {120, 10, 97, 2},  {121, 10, 97, 1}, {130, 1, 96, 2},   {131, 95, 2, 2},   {132, 3, 94, 2},   {133, 93, 4, 2},
    {134, 1, 96, 1},   {160, 1, 96, 3},  {140, 130, 0, 2},  {141, 92, 134, 2}, {142, 131, 0, 2},  {143, 132, 0, 2},
    {144, 133, 0, 2},  {150, 120, 0, 2}, {151, 91, 121, 2}, {152, 111, 0, 2},  {153, 90, 112, 2}, {999, 0, 0, 2},
    {600, 0, 0, 1},    {601, 0, 600, 2}, {602, 601, 0, 2},  {610, 0, 600, 1},
};

class Inbreeding : public kvr::common::testing::CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    systemCode(3, "GENC", "000", "005", "Unknown");
    for (const Member& m : kFamily) animal(m.animal, [&](db::ADATA01A::Record& r) { r.GENDER = m.gender; });
    for (const Member& m : kFamily)
      put<db::ADATA01B>([&](db::ADATA01B::Record& r) {
        r.ANIMNUMB = m.animal;
        r.SIRENUMB = m.sire;
        r.GDAMNUMB = m.dam;
      });
  }
};

struct Relation {
  std::uint32_t sire;
  std::uint32_t code;
};

TEST_F(Inbreeding, FindsEachRelationshipOfTheProposedSire) {
  for (const Relation& r : {Relation{10, ib::kSire},
                            Relation{1, ib::kPaternalSire},
                            Relation{51, ib::kPaternalSiresSire},
                            Relation{52, ib::kPaternalDamsSire},
                            Relation{3, ib::kMaternalSire},
                            Relation{53, ib::kMaternalSiresSire},
                            Relation{54, ib::kMaternalDamsSire},
                            Relation{200, ib::kSon},
                            Relation{300, ib::kGrandson},
                            Relation{301, ib::kGrandson},
                            Relation{110, ib::kBrother},  // not a half-brother on either side
                            Relation{111, ib::kHalfBrotherDam},
                            Relation{120, ib::kHalfBrotherSire},
                            Relation{130, ib::kUnclePaternalSire},
                            Relation{131, ib::kUnclePaternalDam},
                            Relation{132, ib::kUncleMaternalSire},
                            Relation{133, ib::kUncleMaternalDam},
                            Relation{140, ib::kCousinPaternalSire},
                            Relation{141, ib::kCousinPaternalSire},
                            Relation{142, ib::kCousinPaternalDam},
                            Relation{143, ib::kCousinMaternalSire},
                            Relation{144, ib::kCousinMaternalDam},
                            Relation{150, ib::kSecondCousinSire},
                            Relation{151, ib::kSecondCousinSire},
                            Relation{152, ib::kSecondCousinDam},
                            Relation{153, ib::kSecondCousinDam},
                            Relation{160, 0},  // neither sex: in no list
                            Relation{999, 0}}) {
    SCOPED_TRACE(r.sire);
    EXPECT_EQ(kvr::common::CheckInbreedingLevel(*ctx, kFemale, r.sire), r.code);
  }
  EXPECT_TRUE(halts.empty());
  EXPECT_TRUE(shown().empty());
}

TEST_F(Inbreeding, AFemaleWithoutParentsHasOnlyHerProgenySearched) {
  EXPECT_EQ(kvr::common::CheckInbreedingLevel(*ctx, 600, 601), ib::kSon);
  EXPECT_EQ(kvr::common::CheckInbreedingLevel(*ctx, 600, 602), ib::kGrandson);
  EXPECT_EQ(kvr::common::CheckInbreedingLevel(*ctx, 600, 10), 0u);
  // A son of her dam, neither sire recorded: a brother, not a half-brother.
  EXPECT_EQ(kvr::common::CheckInbreedingLevel(*ctx, 610, 601), ib::kBrother);
}

TEST_F(Inbreeding, AMissingPedigreeRecordIsFatal) {
  animal(500, [](db::ADATA01A::Record& r) { r.GENDER = 1; });
  EXPECT_THROW(kvr::common::CheckInbreedingLevel(*ctx, 500, 10), kvr::common::ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "CheckInbreedingLevel");
  EXPECT_EQ(halts[0].number, 45);
}

TEST(InbreedingMessage, OneLineForEachBit) {
  EXPECT_EQ(kvr::common::BUILDINBREEDINGMESSAGE(0, "ZA123"), "");
  EXPECT_EQ(kvr::common::BUILDINBREEDINGMESSAGE(0x81, "ZA123   "), "Sire of ZA123,\nSon of ZA123");
  struct Line {
    std::uint32_t bit;
    const char* text;
  };
  for (const Line& l : {Line{0x2, "Paternal Sire of N"},
                        Line{0x4, "Paternal Sires-Sire of N"},
                        Line{0x8, "Paternal Dams-Sire of N"},
                        Line{0x10, "Maternal Sire of N"},
                        Line{0x20, "Maternal Sires-Sire of N"},
                        Line{0x40, "Maternal Dams-Sire of N"},
                        Line{0x100, "Grandson of N"},
                        Line{0x200, "Brother of N"},
                        Line{0x400, "Half-Brother of N (Dam)"},
                        Line{0x800, "Half-Brother of N (Sire)"},
                        Line{0x1000, "Uncle of N (Paternal Sire)"},
                        Line{0x2000, "Uncle of N (Paternal Dam)"},
                        Line{0x4000, "Uncle of N (Maternal Sire)"},
                        Line{0x8000, "Uncle of N (Maternal Dam)"},
                        Line{0x10000, "1st Cousin of N (Paternal Sire)"},
                        Line{0x20000, "1st Cousin of N (Paternal Dam)"},
                        Line{0x40000, "1st Cousin of N (Maternal Sire)"},
                        Line{0x80000, "1st Cousin of N (Maternal Dam)"},
                        Line{0x100000, "2nd Cousin of N (Sire)"},
                        Line{0x200000, "2nd Cousin of N (Dam)"}}) {
    EXPECT_EQ(kvr::common::BUILDINBREEDINGMESSAGE(l.bit, "N"), l.text);
  }
}

TEST(InbreedingMessage, IsCutAt1024Characters) {
  const std::string all14 = kvr::common::BUILDINBREEDINGMESSAGE(0x3FFFFF, "ZA1234567890AB");
  EXPECT_EQ(all14.size(), 814u);
  const std::string last = ",\n2nd Cousin of ZA1234567890AB (Dam)";
  EXPECT_EQ(all14.substr(all14.size() - last.size()), last);
  const std::string all24 = kvr::common::BUILDINBREEDINGMESSAGE(0x3FFFFF, std::string(24, 'X'));
  EXPECT_EQ(all24.size(), 1024u);
  EXPECT_EQ(all24.substr(0, 32), "Sire of XXXXXXXXXXXXXXXXXXXXXXXX");
}

}  // namespace
