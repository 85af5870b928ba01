// The acceptance rules of the master form: herdbook section against
// registration status, the minimum bred age, the "ZA" registration number.
#include "animals/master/formrules.h"
#include "animals/master/tests/form_fixture.h"

namespace kvr::animals::master::testing {
namespace {

TEST(HerdbookSection, FollowsTheRegistrationStatus) {
  const std::string recorded = "The Herdbook Section of a Recorded/Commercial Animal must be \"091\" or \"999\"";
  const std::string registered = "The Herdbook Section of a Registered Animal must be < \"091\"";
  struct Case {
    const char* status;
    const char* section;
    std::optional<std::string> refusal;
  } cases[] = {
      {"004", "090", recorded},   {"004", "091", std::nullopt}, {"002", "999", std::nullopt},
      {"002", "001", recorded},   {"001", "091", registered},   {"001", "090", std::nullopt},
      {"006", "100", registered}, {"007", "010", std::nullopt}, {"005", "500", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(herdbookSectionRefusal(c.status, c.section), c.refusal) << c.status << c.section;
}

TEST(MinimumBredAge, AgeAtCalvingAgainstMonthsAndGestation) {
  // 15 x 30.4375 + 270 = 726.5625 days.
  const kvr::Date birth = kvr::dateFromYmd(2020, 1, 1);
  struct Case {
    int days;
    bool asks;
  } cases[] = {{725, true}, {726, true}, {727, false}, {900, false}};
  for (const Case& c : cases) EXPECT_EQ(calvedBeforeMinimumBredAge(birth, birth + c.days, 15, 270), c.asks) << c.days;
  EXPECT_STREQ(kMinimumBredAgeQuestion,
               "The Animal must have been mated before the Minimum Bred Age\rAccept the Last Calf Date ?");
}

class RegistrationNumber : public MasterTest {};

TEST_F(RegistrationNumber, CheckDigitAskedOnlyInZA) {
  herd(1);
  herd(2);
  breed("000");
  breed("AAA");
  systemCode(40, "CTYC", "000", "ZA", "South Africa");
  systemCode(41, "CTYC", "000", "NA", "Namibia");
  herdBreed(1, 1, "AAA", [](auto& r) { r.COUNTRY = 40; });
  herdBreed(2, 2, "AAA", [](auto& r) { r.COUNTRY = 41; });
  struct Case {
    std::uint16_t herd;
    const char* number;
    bool performance;
    std::optional<std::string> question;
  } cases[] = {
      {1, "12345674", false, std::nullopt},  // valid check digit
      {1, "12345675", false,
       "The Number '12345675' is not a Valid SA Registration Number.\r\r             Answer 'Yes' to Accept it or "
       "'No' to Correct it"},
      {1, "ABC", true,
       "The Number 'ABC' is not a Valid SA Performance Test Scheme Number.\r\r                     Answer 'Yes' to "
       "Accept it or 'No' to Correct it"},
      {2, "12345675", false, std::nullopt},
      {1, "", false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(registrationNumberQuestion(*ctx, c.herd, "AAA", c.number, c.performance), c.question) << c.number;
}

}  // namespace
}  // namespace kvr::animals::master::testing
