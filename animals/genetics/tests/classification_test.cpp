// The linear classification rules and writes: date rules in their order,
// calving age, score range, the HST trait era, the 30-trait limit, numbering
// inside the writing transaction, the header saved with its full score set,
// a cancelled insert and a delete leaving nothing behind.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "geneticsfixture.h"

namespace kvr::animals::genetics {
namespace {

using namespace kvr::animals::genetics::testing;
using Classifications = GeneticsTest;

TEST_F(Classifications, CalvingAgeIsPubertyInDaysPlusGestation) {
  EXPECT_EQ(calvingAgeDays(15, 270), 727u);  // 456.5625 rounds to 457
  EXPECT_EQ(calvingAgeDays(0, 270), 270u);
  EXPECT_EQ(calvingAgeDays(2, 0), 61u);  // 60.875
  EXPECT_EQ(calvingAgeDays(1, 0), 30u);  // 30.4375
}

TEST_F(Classifications, DateRulesRunInTheirOrder) {
  classified(1, day(2023, 6, 1), {});
  const DateFacts first = readDateFacts(*ctx, animalRecord(1));
  EXPECT_EQ(first.latest, day(2023, 6, 1));
  EXPECT_EQ(first.firstCalving, day(2022, 3, 1));
  const DateFacts aged = readDateFacts(*ctx, animalRecord(2));
  EXPECT_EQ(aged.firstCalving, 0);
  EXPECT_EQ(aged.calvingAge, 727u);
  const std::string future = "The Classification Date cannot be a date in the future";
  const std::string afterLast =
      "The new Classification cannot be on or before the last\rrecorded Classification that was done on : 01/06/2023";
  const std::string afterCalving = "The Classification cannot be on or before\rthe 1st recorded Calving that was on : ";
  const std::string young =
      "The Animal has not Reached a Calving age on the Classification Date\rPuberty Age + Minimum Gestation Period = "
      "Calving Age (727 days).";
  DateFacts noLatest = first;
  noLatest.latest = 0;
  struct Case {
    const DateFacts* facts;
    Date date;
    std::string refusal;
  };
  const Case cases[] = {
      {&first, 0, ""},
      {&first, day(2024, 5, 21), future},
      {&first, now, ""},
      {&first, day(2023, 6, 1), afterLast},
      {&first, day(2023, 5, 31), afterLast},
      {&first, day(2023, 6, 2), ""},
      {&noLatest, day(2022, 3, 1), afterCalving + "01/03/2022"},
      {&noLatest, day(2022, 3, 2), ""},
      {&aged, day(2021, 12, 27), young},  // 726 days after birth
      {&aged, day(2021, 12, 28), ""},     // 727 days
      {&aged, day(2024, 5, 21), future},
  };
  for (const Case& c : cases) EXPECT_EQ(dateRefusal(*c.facts, c.date, now), c.refusal) << kvr::isoDate(c.date);
}

TEST_F(Classifications, ScoresOutsideTheTraitsRangeAreRefused) {
  const Trait bounded{"20100110", 1, "", "", "", 3, 7};
  const Trait minimumOnly{"20100110", 1, "", "", "", 5, 0};
  const Trait open{"20100110", 1, "", "", "", 0, 0};
  const std::string tooHigh =
      "The entered value (8) is outside the\rMinimum (3) or Maximum (7) value\ras defined for the Trait.";
  struct Case {
    const Trait* trait;
    std::uint16_t score;
    std::string refusal;
  };
  const Case cases[] = {{&bounded, 0, ""},
                        {&bounded, 3, ""},
                        {&bounded, 7, ""},
                        {&bounded, 8, tooHigh},
                        {&minimumOnly, 0, ""},
                        {&minimumOnly, 99, ""},
                        {&open, 500, ""},
                        {&bounded, 2,
                         "The entered value (2) is outside the\rMinimum (3) or Maximum (7) value\ras "
                         "defined for the Trait."},
                        {&minimumOnly, 4,
                         "The entered value (4) is outside the\rMinimum (5) or Maximum (0) "
                         "value\ras defined for the Trait."}};
  for (const Case& c : cases) EXPECT_EQ(scoreRefusal(*c.trait, c.score), c.refusal) << c.score;
}

TEST_F(Classifications, BreedHstOffersTheSubjectiveTraitsOfTheClassificationsEra) {
  EXPECT_TRUE(newTraitEra(true, day(2005, 10, 31)));
  EXPECT_FALSE(newTraitEra(false, day(2005, 10, 31)));
  EXPECT_TRUE(newTraitEra(false, day(2005, 11, 1)));
  auto numbers = [&](std::string_view breedCode, bool era) {
    std::vector<std::string> out;
    for (const Trait& t : offeredTraits(*ctx, breedCode, era).traits) out.push_back(t.number);
    return out;
  };
  EXPECT_EQ(numbers("HST", true), (std::vector<std::string>{"20200110", "20140211", "20140212", "20140213", "20140214",
                                                            "20140215", "20140216"}));
  EXPECT_EQ(numbers("HST", false), (std::vector<std::string>{"20200110", "20140201", "20140202", "20140203", "20140204",
                                                             "20140205", "20140206"}));
  // Other breeds are not filtered.
  EXPECT_EQ(numbers("01", true), (std::vector<std::string>{"20100110", "20100120", "20100220"}));
  const OfferedTraits first = offeredTraits(*ctx, "01", true);
  EXPECT_EQ(first.traits[0].prompt, "Trait 20100110");
  EXPECT_EQ(first.traits[2].minimum, 5);
}

TEST_F(Classifications, ThirtyTraitsFitAndThirtyOneOrNoneAreRefused) {
  breed("T30");
  breed("T31");
  for (std::uint16_t i = 1; i <= 31; ++i) {
    if (i <= 30) trait("T30", std::to_string(30100000 + i), i, 0, 0);
    trait("T31", std::to_string(31100000 + i), i, 0, 0);
  }
  const OfferedTraits fits = offeredTraits(*ctx, "T30", true);
  EXPECT_EQ(fits.refusal, "");
  EXPECT_EQ(fits.traits.size(), 30u);
  const OfferedTraits tooMany = offeredTraits(*ctx, "T31", true);
  EXPECT_EQ(tooMany.refusal,
            "There is 31 Linear Classification Traits defined\rand the program cater for a maximum of 30 "
            "Traits.\r\rThe Data Capturing Window would have to be\radjusted first to accomodate all the traits.");
  EXPECT_TRUE(tooMany.traits.empty());
  EXPECT_EQ(offeredTraits(*ctx, "000", true).refusal,
            "There is not Linear Classification Definition records for Breed: 000");
}

TEST_F(Classifications, NewHeadersAreUnofficialAndNumberedPerAnimal) {
  const std::uint32_t a = classified(1, day(2023, 1, 1), {});
  const std::uint32_t b = classified(2, day(2023, 1, 1), {});
  const std::uint32_t c = addClassification(*ctx, 1);
  EXPECT_EQ(std::set<std::uint32_t>({a, b, c}).size(), 3u);
  EXPECT_EQ(header(a).CLSNUMB, 1);
  EXPECT_EQ(header(b).CLSNUMB, 1);
  EXPECT_EQ(header(c).CLSNUMB, 2);
  EXPECT_EQ(header(c).CLSTYPE.str(), "U");
  EXPECT_EQ(header(c).CLSDATE, 0);
}

TEST_F(Classifications, ARunningNumberPast255IsRefused) {
  for (unsigned i = 1; i <= 255; ++i)
    put<db::ADGEN01A>([&](db::ADGEN01A::Record& r) {
      r.CLASSNUMB = 1000 + i;
      r.ANIMNUMB = 1;
      r.CLSNUMB = static_cast<std::uint8_t>(i);
      r.CLSDATE = day(2000, 1, 1) + i;
      r.CLSTYPE = "O";
    });
  EXPECT_EQ(addClassification(*ctx, 1), 0u);
  EXPECT_EQ(shown().back().text, std::string(kTooManyClassifications));
  EXPECT_EQ(count<db::ADGEN01A>(), 255);
  EXPECT_NE(addClassification(*ctx, 2), 0u);
}

TEST_F(Classifications, TheHeaderAndTheFullScoreSetAreSavedTogether) {
  const std::uint32_t n = classified(1, day(2023, 6, 1), {{"20100110", 7}, {"20100120", 0}, {"20100220", 6}});
  EXPECT_EQ(scoresOf(n),
            (std::vector<std::pair<std::string, std::uint16_t>>{{"20100110", 7}, {"20100120", 0}, {"20100220", 6}}));
  EXPECT_EQ(header(n).CLSDATE, day(2023, 6, 1));
  EXPECT_EQ(header(n).USERDATE, now);
  // Saved again (OK after a change): the scores are replaced, never added twice;
  // a trait no longer offered loses its row.
  db::ADGEN01A::Record h = header(n);
  h.CLASSIFIER = "Another";
  ASSERT_TRUE(saveClassification(*ctx, h, {{"20100110", 5}, {"20100120", 2}}));
  EXPECT_EQ(scoresOf(n), (std::vector<std::pair<std::string, std::uint16_t>>{{"20100110", 5}, {"20100120", 2}}));
  EXPECT_EQ(kvr::common::trimText(header(n).CLASSIFIER.view()), "Another");
}

TEST_F(Classifications, AFailedSaveLeavesHeaderAndScoresAsTheyWere) {
  const std::uint32_t n = classified(1, day(2023, 6, 1), {{"20100110", 7}});
  struct Case {
    const char* table;
    const char* what;
  };
  const Case cases[] = {{"ADGEN01A", "UPDATE"}, {"ADGEN01B", "DELETE"}, {"ADGEN01B", "INSERT"}};
  for (const Case& c : cases) {
    failWrites(c.table, c.what);
    db::ADGEN01A::Record h = header(n);
    h.CLASSIFIER = "Changed";
    EXPECT_FALSE(saveClassification(*ctx, h, {{"20100110", 3}, {"20100120", 4}})) << c.table << c.what;
    clearFaults();
    EXPECT_EQ(kvr::common::trimText(header(n).CLASSIFIER.view()), "Classifier") << c.table << c.what;
    EXPECT_EQ(scoresOf(n), (std::vector<std::pair<std::string, std::uint16_t>>{{"20100110", 7}})) << c.table << c.what;
  }
  // A second classification on the same date is refused by the header's key,
  // and its scores are not written.
  const std::uint32_t other = addClassification(*ctx, 1);
  db::ADGEN01A::Record h = header(other);
  h.CLSDATE = day(2023, 6, 1);
  EXPECT_FALSE(saveClassification(*ctx, h, {{"20100110", 2}}));
  EXPECT_TRUE(scoresOf(other).empty());
}

TEST_F(Classifications, ACancelledInsertLeavesNothing) {
  const auto headersBefore = count<db::ADGEN01A>();
  const std::uint32_t n = addClassification(*ctx, 1);
  ASSERT_NE(n, 0u);
  deviation(n, kDeviationA);
  deviation(n, kDeviationB);
  ASSERT_TRUE(removeClassification(*ctx, n));
  EXPECT_EQ(count<db::ADGEN01A>(), headersBefore);
  EXPECT_EQ(count<db::ADGEN01C>(), 0);
  EXPECT_EQ(count<db::ADGEN01B>(), 0);
  // The next insert may take the same numbers again.
  EXPECT_EQ(addClassification(*ctx, 1), n);
}

TEST_F(Classifications, ChosenDeviationsReplaceTheClassificationsDeviations) {
  const std::uint32_t n = classified(1, day(2023, 6, 1), {});
  deviation(n, kDeviationA);
  auto deviationsOf = [&] {
    auto& fm = ctx->access<db::ADGEN01C>();
    fm.open();
    std::vector<std::uint16_t> out;
    for (auto& r : kvr::range(fm, db::ADGEN01C::CLASSNUMBK, n)) out.push_back(r.DEVIATION);
    fm.close();
    std::sort(out.begin(), out.end());
    return out;
  };
  ASSERT_TRUE(replaceDeviations(*ctx, n, {}));
  EXPECT_EQ(deviationsOf(), (std::vector<std::uint16_t>{kDeviationA}));
  failWrites("ADGEN01C", "INSERT");
  EXPECT_FALSE(replaceDeviations(*ctx, n, {kDeviationB}));
  clearFaults();
  EXPECT_EQ(deviationsOf(), (std::vector<std::uint16_t>{kDeviationA}));
  ASSERT_TRUE(replaceDeviations(*ctx, n, {kDeviationB, kDeviationA}));
  EXPECT_EQ(deviationsOf(), (std::vector<std::uint16_t>{kDeviationA, kDeviationB}));
}

TEST_F(Classifications, DeleteAsksThenRemovesScoresDeviationsAndHeaderTogether) {
  const std::uint32_t keep = classified(1, day(2023, 1, 1), {{"20100110", 4}});
  const std::uint32_t n = classified(1, day(2023, 6, 1), {{"20100110", 7}, {"20100120", 3}});
  deviation(n, kDeviationA);

  recorder->queueAnswer(2);  // No
  EXPECT_EQ(DeleteClassification(*ctx, n), 3);
  EXPECT_EQ(shown().back().title, "Confirm Delete...");
  EXPECT_EQ(shown().back().text, "Are you sure you want to delete the highlighted record?");
  EXPECT_EQ(count<db::ADGEN01A>(), 2);
  EXPECT_EQ(count<db::ADGEN01B>(), 3);

  failWrites("ADGEN01A", "DELETE");
  recorder->queueAnswer(1);  // Yes
  EXPECT_EQ(DeleteClassification(*ctx, n), 3);
  clearFaults();
  EXPECT_EQ(count<db::ADGEN01A>(), 2);
  EXPECT_EQ(count<db::ADGEN01B>(), 3);
  EXPECT_EQ(count<db::ADGEN01C>(), 1);

  recorder->queueAnswer(1);
  EXPECT_EQ(DeleteClassification(*ctx, n), 0);
  EXPECT_EQ(count<db::ADGEN01A>(), 1);
  EXPECT_EQ(count<db::ADGEN01C>(), 0);
  EXPECT_EQ(scoresOf(keep), (std::vector<std::pair<std::string, std::uint16_t>>{{"20100110", 4}}));
  EXPECT_TRUE(scoresOf(n).empty());

  recorder->clear();
  EXPECT_EQ(DeleteClassification(*ctx, n), 3);
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown().back().text.rfind("Unable to Read Classification Header record:\r", 0), 0u);
}

TEST_F(Classifications, TwoProgramsAddingAtOnceGetDistinctNumbers) {
  count<db::ADGEN01A>();  // the table exists before the race
  std::vector<pid_t> children;
  for (std::uint32_t station = 0; station < 2; ++station) {
    const pid_t pid = fork();
    if (pid == 0) {
      auto own = kvr::db::newContext("Station");
      for (std::uint32_t i = 0; i < 15; ++i)
        if (addClassification(*own, 100 + station * 100 + i) == 0) _exit(1);
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t p : children) {
    int status = 0;
    waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto& fm = ctx->access<db::ADGEN01A>();
  fm.open();
  std::set<std::uint32_t> numbers;
  for (auto& r : inOrder(fm, db::ADGEN01A::CLASSNUMBK)) numbers.insert(r.CLASSNUMB);
  fm.close();
  EXPECT_EQ(numbers.size(), 30u);
  EXPECT_EQ(*numbers.rbegin(), 30u);
}

}  // namespace
}  // namespace kvr::animals::genetics
