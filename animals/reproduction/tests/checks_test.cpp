// The rows of the reproduction entry checks at their boundaries: which rule
// refuses, with which message, kind and focus.
#include "animals/reproduction/checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "../../../common/tests/fixture.h"

namespace kvr::animals::repro {
namespace {

using kvr::common::testing::CommonTest;

// A cow in her second lactation, calved 10/01/2024, waiting periods 45 and
// 60 days, cycles of 18 to 24 days; heat 10/05/2024 08:00, mating the same
// day at 20:00 by AI (code "003") with sire 3; no earlier cycle.
CycleFacts cow() {
  CycleFacts f;
  f.today = dateFromYmd(2024, 5, 20);
  f.animal = 1;
  f.lactation = f.cycleLactation = 2;
  f.lastCalving = dateFromYmd(2024, 1, 10);
  f.birth = dateFromYmd(2020, 1, 1);
  f.waitingPeriod = 45;
  f.waitingPeriodHigh = 60;
  f.pubertyFemale = 15;
  f.minimumBredAge = 0;
  f.minimumCycle = 18;
  f.maximumCycle = 24;
  f.heatDate = f.matingDate = dateFromYmd(2024, 5, 10);
  f.heatTime = timeFromHms(8, 0);
  f.matingTime = timeFromHms(20, 0);
  f.impregnation = "003";
  f.sire = 3;
  f.sireInHerdCode = "000";
  return f;
}

// A heifer born 01/01/2023 with no calving.
CycleFacts heifer() {
  CycleFacts f = cow();
  f.lactation = f.cycleLactation = 0;
  f.lastCalving = 0;
  f.birth = dateFromYmd(2023, 1, 1);
  return f;
}

struct Case {
  const char* name;
  std::function<CycleFacts()> facts;
  std::string_view rule;  // empty: passes
  std::string message;    // as shown; empty for none
  Focus focus = Focus::None;
  Icon icon = Icon::Exclamation;
};

class Rows : public CommonTest {
 protected:
  void check(std::span<const CheckRow> rows, const Case& c) {
    SCOPED_TRACE(c.name);
    recorder->clear();
    const auto refusal = runChecks(rows, c.facts());
    if (c.rule.empty()) {
      EXPECT_FALSE(refusal) << refusal->rule;
      EXPECT_TRUE(shown().empty()) << shown().front().text;
      return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rule, c.rule);
    EXPECT_EQ(refusal->focus, c.focus);
    if (c.message.empty()) {
      EXPECT_TRUE(shown().empty());
    } else {
      ASSERT_EQ(shown().size(), 1u);
      EXPECT_EQ(shown()[0].text, c.message);
      EXPECT_EQ(shown()[0].title, "Warning");
      EXPECT_EQ(shown()[0].icon, c.icon);
    }
  }
};

template <class F>
std::function<CycleFacts()> with(CycleFacts (*base)(), F change) {
  return [=] {
    CycleFacts f = base();
    change(f);
    return f;
  };
}

Date d(int y, int m, int dd) {
  return dateFromYmd(y, m, dd);
}
Time t(int h, int m, int hundredths = 0) {
  return timeFromHms(h, m, 0, hundredths);
}

TEST_F(Rows, NewMatingOkChecks) {
  const std::string waiting =
      "The mating is before the voluntary\n       waiting period is over\nAccept the entered Mating Information";
  const Case cases[] = {
      {"a plain mating passes", cow, ""},
      {"36 hours after the heat passes", with(cow, [](auto& f) { f.matingDate = d(2024, 5, 11); }), ""},
      {"one hundredth more fails K4",
       with(cow,
            [](auto& f) {
              f.matingDate = d(2024, 5, 11);
              f.matingTime = t(20, 0, 1);
            }),
       "K4", "The Mating and Heat Times must be within 36 hours of each other", Focus::MatingTime},
      {"two days apart, 12 hours earlier in the day, passes",
       with(cow,
            [](auto& f) {
              f.matingDate = d(2024, 5, 12);
              f.heatTime = t(20, 0);
              f.matingTime = t(8, 0);
            }),
       ""},
      {"without times the 3rd passes",
       with(cow,
            [](auto& f) {
              f.heatTime = f.matingTime = 0;
              f.matingDate = d(2024, 5, 12);
            }),
       ""},
      {"without times the 4th fails K2",
       with(cow,
            [](auto& f) {
              f.heatTime = f.matingTime = 0;
              f.matingDate = d(2024, 5, 13);
            }),
       "K2", "The Mating and Heat Dates must be within 36 hours of each other", Focus::MatingDate},
      {"mating before the heat date", with(cow, [](auto& f) { f.matingDate = d(2024, 5, 9); }), "K1",
       "The Mating Date must follow the Heat Date", Focus::MatingDate},
      {"mating earlier the same day", with(cow, [](auto& f) { f.matingTime = t(7, 59); }), "K3",
       "The Mating Time must follow the Heat Time", Focus::MatingTime},
      {"mating before the last calving", with(cow, [](auto& f) { f.heatDate = f.matingDate = d(2024, 1, 9); }), "K5",
       "The animal cannot be mated before her last calf Date", Focus::MatingDate},
      {"waiting period over exactly", with(cow, [](auto& f) { f.heatDate = f.matingDate = d(2024, 2, 24); }), ""},
      {"one day within the waiting period", with(cow, [](auto& f) { f.heatDate = f.matingDate = d(2024, 2, 23); }),
       "K6", waiting, Focus::MatingDate, Icon::Question},
      {"a high producer waits 60 days",
       with(cow,
            [](auto& f) {
              f.highProducer = true;
              f.heatDate = f.matingDate = d(2024, 3, 9);
            }),
       "K6", waiting, Focus::MatingDate, Icon::Question},
      {"a high producer at 60 days passes",
       with(cow,
            [](auto& f) {
              f.highProducer = true;
              f.heatDate = f.matingDate = d(2024, 3, 10);
            }),
       ""},
      {"heifer at 456 days is before puberty (15 months = 456.5625 days)",
       with(heifer, [](auto& f) { f.heatDate = f.matingDate = d(2023, 1, 1) + 456; }), "K7",
       "This animal has not reached puberty on the Mating Date", Focus::MatingDate},
      {"heifer at 457 days passes", with(heifer, [](auto& f) { f.heatDate = f.matingDate = d(2023, 1, 1) + 457; }), ""},
      {"heifer below the bred age",
       with(heifer,
            [](auto& f) {
              f.minimumBredAge = 17;
              f.heatDate = f.matingDate = d(2023, 1, 1) + 517;
            }),
       "K8", "The Heifer has not reached the Minimum Bred Age\n   Accept the entered Mating Information",
       Focus::MatingDate, Icon::Question},
      {"heifer below the bred mass",
       with(heifer,
            [](auto& f) {
              f.minimumBredMass = 350;
              f.massBeforeMating = 349;
            }),
       "K9", "The Heifer has not reached the Minimum Bred Mass\n     Accept the entered Mating Information",
       Focus::MatingDate, Icon::Question},
      {"heifer at the bred mass",
       with(heifer,
            [](auto& f) {
              f.minimumBredMass = 350;
              f.massBeforeMating = 350;
            }),
       ""},
      {"pregnant at 211 days is asked K10",
       with(cow,
            [](auto& f) {
              f.pregnant = true;
              f.heatInterval = 211;
            }),
       "K10",
       "There is more than 210 Days since the previous mating !\n\nOfficial Milk Recording considers an abortion "
       "after 210\ndays in Calf as the end of the current lactation and the\nstart of a new lactation, in which case "
       "you should abort\nthe recording of the Mating and add a Calving Record first.\n\n                 Accept the "
       "entered Mating Date?\n",
       Focus::MatingDate, Icon::Question},
      {"pregnant at 210 days meets only K28",
       with(cow,
            [](auto& f) {
              f.pregnant = true;
              f.heatInterval = 210;
            }),
       "K28",
       "This Animal was confirmed pregnant !!\nIf the Mating information is accepted\nthe pregnancy status will be "
       "cleared\n\nAccept the entered Mating Information",
       Focus::MatingDate, Icon::Question},
      {"same moment as the latest mating",
       with(cow,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 5, 10), d(2024, 5, 10), t(8, 0), t(20, 0)};
            }),
       "K11", "There is already a recorded Mating on:\n10/05/2024 - 20:00", Focus::MatingDate},
      {"one minute later meets K12",
       with(cow,
            [](auto& f) {
              f.matingTime = t(20, 1);
              f.latest = LatestCycle{d(2024, 5, 10), d(2024, 5, 10), t(8, 0), t(20, 0)};
            }),
       "K12",
       "There is less than 18 days between this\n  Mating and the last recorded Mating\nAccept the entered Mating "
       "Information",
       Focus::MatingDate, Icon::Question},
      {"more than the longest cycle after the mating",
       with(cow,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 15), d(2024, 4, 15), 0, 0};
            }),
       "K13",
       "There is more than 24 days between this\n  Mating and the last recorded Mating\nAccept the entered Mating "
       "Information",
       Focus::MatingDate, Icon::Question},
      {"beyond 210 days K13 is not asked",
       with(cow,
            [](auto& f) {
              f.heatInterval = 211;
              f.latest = LatestCycle{d(2024, 4, 15), d(2024, 4, 15), 0, 0};
            }),
       ""},
      {"a heat only, at the mating's moment",
       with(cow,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 5, 10), 0, t(20, 0), 0};
            }),
       "K14", "There is already a recorded Heat on:\n10/05/2024 - 20:00", Focus::MatingDate},
      {"a heat 17 days before",
       with(cow,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 23), 0, 0, 0};
            }),
       "K15",
       "There is less than 18 days between this\n  Mating and the last recorded Heat\nAccept the entered Mating "
       "Information",
       Focus::MatingDate, Icon::Question},
      {"a heat 18 to 24 days before passes",
       with(cow,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 16), 0, 0, 0};
            }),
       ""},
      {"a heat 25 days before",
       with(cow,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 15), 0, 0, 0};
            }),
       "K16",
       "There is more than 24 days between this\n  Mating and the last recorded Heat\nAccept the entered Mating "
       "Information",
       Focus::MatingDate, Icon::Question},
      {"AI without a sire", with(cow, [](auto& f) { f.sire = 0; }), "K17", "", Focus::Impregnation},
      {"code 005 needs no sire",
       with(cow,
            [](auto& f) {
              f.sire = 0;
              f.impregnation = "005";
            }),
       ""},
      {"natural service by a sire that left before",
       with(cow,
            [](auto& f) {
              f.impregnation = "001";
              f.sireInHerdCode = "012";
              f.sireOut = d(2024, 5, 9);
            }),
       "K18", "The Sire was not Alive and in the Herd on the Mating Date", Focus::Sire},
      {"a sire that left on the mating date passes",
       with(cow,
            [](auto& f) {
              f.impregnation = "001";
              f.sireInHerdCode = "012";
              f.sireOut = d(2024, 5, 10);
            }),
       ""},
      {"a sire in the herd passes whatever his out date",
       with(cow,
            [](auto& f) {
              f.impregnation = "001";
              f.sireInHerdCode = "001";
              f.sireOut = d(2020, 1, 1);
            }),
       ""},
      {"species that cannot be crossed",
       with(cow, [](auto& f) { f.specieRefusal = "Cattle cannot be crossed with Sheep   "; }), "K19",
       "Cattle cannot be crossed with Sheep", Focus::Sire},
      {"the dam is the animal",
       with(cow,
            [](auto& f) {
              f.dam = 1;
              f.damBirth = f.birth;
            }),
       "K20", "The recipient and donor is the same animal\nAccept the entered Mating Information", Focus::Dam,
       Icon::Question},
      {"a young dam",
       with(cow,
            [](auto& f) {
              f.dam = 7;
              f.damPubertyFemale = 15;
              f.damBirth = d(2023, 6, 1);
            }),
       "K21", "The Biological Dam has not reached puberty on the Mating Date", Focus::Dam},
      {"a mass already on the mating date",
       with(cow,
            [](auto& f) {
              f.mass = 500;
              f.massOperator = 1;
              f.newestMass = f.matingDate;
            }),
       "K22", "There is already a Mass record for this\nAnimal on or after the Mating Date...", Focus::Mass},
      {"a mass without its operator", with(cow, [](auto& f) { f.mass = 500; }), "K23", "", Focus::MassOperator},
      {"a height already after",
       with(cow,
            [](auto& f) {
              f.height = 140;
              f.heightOperator = 1;
              f.newestHeight = d(2024, 5, 11);
            }),
       "K24", "There is already a Height record for this\nAnimal on or after the Mating Date...", Focus::Height},
      {"a height without its operator", with(cow, [](auto& f) { f.height = 140; }), "K25", "", Focus::HeightOperator},
      {"a score already on the date",
       with(cow,
            [](auto& f) {
              f.conditionTenths = 30;
              f.conditionOperator = 1;
              f.newestCondition = f.matingDate;
            }),
       "K26", "There is already a Condition Score record for\nthis Animal on or after the Mating Date...",
       Focus::Condition},
      {"a score without its operator", with(cow, [](auto& f) { f.conditionTenths = 30; }), "K27", "",
       Focus::ConditionOperator},
      {"growth before the mating date passes",
       with(cow,
            [](auto& f) {
              f.mass = 500;
              f.massOperator = 1;
              f.newestMass = d(2024, 5, 9);
            }),
       ""},
  };
  for (const auto& c : cases) check(matingOkRows(), c);
}

TEST_F(Rows, AnsweringYesGoesOnToTheNextRow) {
  CycleFacts f = cow();
  f.heatDate = f.matingDate = d(2024, 2, 23);  // K6
  f.pregnant = true;                           // K28
  recorder->queueAnswer(1);
  const auto refusal = runChecks(matingOkRows(), f);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rule, "K28");
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].defaultButton, 2);  // No
  recorder->queueAnswer(1);
  recorder->queueAnswer(1);
  EXPECT_FALSE(runChecks(matingOkRows(), f));
}

TEST_F(Rows, MatingEditOkChecks) {
  const Case cases[] = {
      {"a cycle of an earlier lactation", with(cow, [](auto& f) { f.cycleLactation = 1; }), "E1",
       "The Mating Transactions of a Previous Lactation Cannot be Edited", Focus::Cancel},
      {"35 hours pass",
       with(cow,
            [](auto& f) {
              f.heatTime = t(20, 0);
              f.matingDate = d(2024, 5, 12);
              f.matingTime = t(7, 0);
            }),
       ""},
      {"37 hours fail with the hours",
       with(cow,
            [](auto& f) {
              f.heatTime = t(20, 0);
              f.matingDate = d(2024, 5, 12);
              f.matingTime = t(9, 0);
            }),
       "E5", "The Heat and Mating must be within 36 hours of each other (37)", Focus::MatingDate},
      {"an embryo transfer 37 hours after passes",
       with(cow,
            [](auto& f) {
              f.impregnation = "004";
              f.heatTime = t(20, 0);
              f.matingDate = d(2024, 5, 12);
              f.matingTime = t(9, 0);
            }),
       ""},
      {"an embryo transfer 9 days after passes",
       with(cow,
            [](auto& f) {
              f.impregnation = "004";
              f.matingDate = d(2024, 5, 19);
              f.matingTime = t(8, 0);
            }),
       ""},
      {"an embryo transfer 11 days after fails",
       with(cow,
            [](auto& f) {
              f.impregnation = "004";
              f.matingDate = d(2024, 5, 21);
              f.matingTime = t(8, 0);
            }),
       "E4", "The Heat and Embryo Transfer must be within 240 hours of each other (264)", Focus::MatingDate},
      {"one hour earlier the same day", with(cow, [](auto& f) { f.matingTime = t(7, 0); }), "E3",
       "The Mating Time must follow the Heat Time", Focus::MatingTime},
      {"a heifer 400 days old with puberty at 14 months",
       with(heifer,
            [](auto& f) {
              f.pubertyFemale = 14;
              f.heatDate = f.matingDate = d(2023, 1, 1) + 400;
            }),
       "E8", "This animal has not reached puberty on the Mating Date", Focus::MatingDate},
      {"at 427 days she passes",
       with(heifer,
            [](auto& f) {
              f.pubertyFemale = 14;
              f.heatDate = f.matingDate = d(2023, 1, 1) + 427;
            }),
       ""},
      {"growth outside capture mode is not checked",
       with(cow,
            [](auto& f) {
              f.captureMode = false;
              f.conditionTenths = 50;
            }),
       ""},
      {"in capture mode a score needs its operator", with(cow, [](auto& f) { f.conditionTenths = 50; }), "E20", "",
       Focus::ConditionOperator},
      {"no check against earlier cycles or the pregnancy",
       with(cow,
            [](auto& f) {
              f.pregnant = true;
              f.latest = LatestCycle{d(2024, 5, 10), d(2024, 5, 10), t(8, 0), t(20, 0)};
            }),
       ""},
  };
  for (const auto& c : cases) check(matingEditOkRows(), c);
}

// A positive diagnosis on 20/05/2024 of the mating of 10/05/2024.
CycleFacts diagnosis() {
  CycleFacts f = cow();
  f.pdDate = d(2024, 5, 20);
  return f;
}

TEST_F(Rows, DiagnosisCompletionChecks) {
  const Case cases[] = {
      {"a plain diagnosis passes", diagnosis, ""},
      {"a diagnosis on the latest one's date", with(diagnosis, [](auto& f) { f.latestPdDate = f.pdDate; }), "C1",
       "The new PD Date cannot be before a Previously Recorded PD Date", Focus::PdDate},
      {"a diagnosis after the latest one", with(diagnosis, [](auto& f) { f.latestPdDate = f.pdDate - 1; }), ""},
      {"a production group without date", with(diagnosis, [](auto& f) { f.productionGroup = 5; }), "C2", "",
       Focus::ProductionGroupDate},
      {"a production group date in the future",
       with(diagnosis,
            [](auto& f) {
              f.productionGroup = 5;
              f.productionGroupDate = d(2024, 5, 21);
            }),
       "C3", "The Production Group Date cannot be a date in the future", Focus::ProductionGroupDate},
      {"before the last production group change",
       with(diagnosis,
            [](auto& f) {
              f.productionGroup = 5;
              f.productionGroupDate = d(2023, 3, 4);
              f.lastProductionChange = d(2023, 3, 5);
            }),
       "C4", "The Last Production Group Change was on 05/03/2023\nThe New Date must be On or After the Last Date.",
       Focus::ProductionGroupDate},
      {"a new feeding group before the diagnosis",
       with(diagnosis,
            [](auto& f) {
              f.feedingGroup = 6;
              f.feedingGroupDate = d(2024, 5, 19);
            }),
       "C9", "The new Feeding Group Date cannot be before the PD Date", Focus::FeedingGroupDate},
      {"the current feeding group kept with its old date",
       with(diagnosis,
            [](auto& f) {
              f.feedingGroup = f.currentFeedingGroup = 6;
              f.feedingGroupDate = d(2024, 1, 19);
            }),
       ""},
      {"the same mating moment as the latest",
       with(diagnosis,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 5, 10), d(2024, 5, 10), t(8, 0), t(20, 0)};
            }),
       "C21", "There is already a recorded Mating on:\n10/05/2024 - 20:00", Focus::PdDate},
      {"18 days after a heat without mating",
       with(diagnosis,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 22), 0, 0, 0};
            }),
       "C25",
       "There is less than 19 days between this\n  Mating and last recorded Oestrus\nAccept the entered PD Information",
       Focus::PdDate, Icon::Question},
      {"19 days after a heat",
       with(diagnosis,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 21), 0, 0, 0};
            }),
       ""},
      {"23 days after a heat",
       with(diagnosis,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 17), 0, 0, 0};
            }),
       ""},
      {"24 days after a mating",
       with(diagnosis,
            [](auto& f) {
              f.latest = LatestCycle{d(2024, 4, 16), d(2024, 4, 16), 0, 0};
            }),
       "C23",
       "There is more than 23 days between this\n  Mating and last recorded Mating\nAccept the entered PD Information",
       Focus::PdDate, Icon::Question},
      {"the dam is the animal",
       with(diagnosis,
            [](auto& f) {
              f.dam = 1;
              f.damBirth = f.birth;
            }),
       "C18", "The recipient and donar is the same animal\nAccept the entered Mating Information", Focus::Dam,
       Icon::Question},
      {"a young sire",
       with(diagnosis,
            [](auto& f) {
              f.sirePubertyMale = 12;
              f.sireBirth = d(2023, 6, 1);
            }),
       "C15", "This Sire has not reached puberty on the Mating Date", Focus::Sire},
      {"a heifer's mating before puberty puts the focus on the PD date",
       with(heifer,
            [](auto& f) {
              f.pdDate = d(2024, 5, 20);
              f.heatDate = f.matingDate = d(2023, 1, 1) + 456;
            }),
       "C10", "This animal has not reached puberty on the Mating Date", Focus::PdDate},
  };
  for (const auto& c : cases) check(pdCompletionRows(), c);
}

TEST(MonthAges, ComparedOnTheExactProduct) {
  const Date birth = dateFromYmd(2023, 1, 1);
  EXPECT_TRUE(youngerThanMonths(birth, birth + 456, 15));
  EXPECT_FALSE(youngerThanMonths(birth, birth + 457, 15));
  EXPECT_FALSE(youngerThanMonths(birth, birth + 487, 16));  // 16 months = 487 days exactly
  EXPECT_TRUE(youngerThanMonths(birth, birth + 486, 16));
  EXPECT_FALSE(youngerThanMonths(birth, birth, 0));
}

}  // namespace
}  // namespace kvr::animals::repro
