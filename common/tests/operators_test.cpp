#include "common/operators.h"
#include "fixture.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"

namespace kvr::common::testing {
namespace {

// Responsibility codes: system-code number 100 + the code's value.
class Operators : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    breed("000");
    for (int c = 1; c <= 60; ++c) {
      std::string code = (c < 10 ? "00" : "0") + std::to_string(c);
      systemCode(static_cast<std::uint16_t>(100 + c), "RSPC", "000", code.c_str());
    }
    op(1, "OP1", "Anna Nel");
    op(2, "OP2", "Ben");
    op(3, "OP3", "Carl");
    op(4, "BIG", "Dirk");
    holds(1, {19});
    holds(2, {6, 2});
    holds(4, {});
  }
  void op(std::uint16_t number, const char* identity, const char* name) {
    put<kvr::db::GUSER06A>([&](auto& r) {
      r.HOPRNUMB = number;
      r.HOPRIDEN = identity;
      r.HOPRNAME = name;
    });
  }
  void holds(std::uint16_t number, std::initializer_list<int> codes) {
    for (int c : codes)
      put<kvr::db::GUSER06B>([&](auto& r) {
        r.HOPRNUMB = number;
        r.RESPCODE = static_cast<std::uint16_t>(100 + c);
      });
  }
};

TEST_F(Operators, ResponsibilityCheck) {
  EXPECT_EQ(ChkHOprResponsibility(*ctx, 1, "005", "006", "019"), 1);
  EXPECT_EQ(ChkHOprResponsibility(*ctx, 2, "005"), 0);
  EXPECT_EQ(ChkHOprResponsibility(*ctx, 2, "005", "006"), 1);
  EXPECT_EQ(ChkHOprResponsibility(*ctx, 2, "005", std::nullopt, std::nullopt, std::nullopt, "002"), 1);
  EXPECT_EQ(ChkHOprResponsibility(*ctx, 3, "005", "006", "019"), 0);  // no responsibilities
  EXPECT_EQ(ChkHOprResponsibility(*ctx, 9, "005"), 0);
  EXPECT_TRUE(shown().empty());
}

TEST_F(Operators, ResponsibilityTextInCodeNumberOrder) {
  EXPECT_EQ(GetHerdOperatorResponsibilities(*ctx, 2), "002/006");
  EXPECT_EQ(GetHerdOperatorResponsibilities(*ctx, 1), "019");
  EXPECT_EQ(GetHerdOperatorResponsibilities(*ctx, 3), "");
  EXPECT_EQ(GetHerdOperatorResponsibilities(*ctx, 9), "");
  EXPECT_TRUE(shown().empty());
}

TEST_F(Operators, MoreThanFiftyResponsibilitiesAreCutWithOneWarning) {
  for (int c = 1; c <= 51; ++c) holds(4, {c});
  std::string expected;
  for (int c = 1; c <= 50; ++c) expected += std::string(c == 1 ? "" : "/") + (c < 10 ? "00" : "0") + std::to_string(c);
  EXPECT_EQ(GetHerdOperatorResponsibilities(*ctx, 4), expected);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning");
  EXPECT_EQ(shown()[0].icon, kvr::Icon::Information);
  EXPECT_EQ(shown()[0].text,
            "The Herd Operator (BIG) has more than 50 Responsibilities!\nThe Function "
            "(GetHerdOperatorResponsibilities) can Handle only 50\nand has therfore NOT selected all the Operator "
            "Responsibility Codes!");
}

TEST_F(Operators, IdentityAndName) {
  std::string name = "x";
  EXPECT_EQ(GetHOprIdenName(*ctx, 1, &name).raw(), "OP1   ");
  EXPECT_EQ(name, "Anna Nel" + std::string(22, ' '));
  EXPECT_EQ(GetHOprIdenName(*ctx, 0, &name).raw(), "      ");
  EXPECT_EQ(name, "");
  EXPECT_EQ(GetHOprIdenName(*ctx, 65537, &name).raw(), "      ");  // not operator 1
  EXPECT_EQ(GetHOprIdenName(*ctx, 9).raw(), "      ");
}

TEST_F(Operators, AResponsibilityWithoutItsSystemCodeIsFatal) {
  put<kvr::db::GUSER06B>([](auto& r) {
    r.HOPRNUMB = 3;
    r.RESPCODE = 999;
  });
  EXPECT_THROW(ChkHOprResponsibility(*ctx, 3, "005"), ProgramHalted);
  EXPECT_THROW(GetHerdOperatorResponsibilities(*ctx, 3), ProgramHalted);
  ASSERT_EQ(halts.size(), 2u);
  EXPECT_EQ(halts[0].number, 2);
  EXPECT_NE(shown()[0].text.find("Message: Unable to Read Responsibility System Code record (999)"), std::string::npos);
  EXPECT_NE(shown()[1].text.find("Message: Unable to Read Responsibility System Code record (OP3)"), std::string::npos);
}

}  // namespace
}  // namespace kvr::common::testing
