// The small choice windows and the financial group selections.
#include <QRadioButton>
#include <QTest>

#include "common/select/choicewindows.h"
#include "common/select/financialgroups.h"
#include "selecttest.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"

namespace kvr::common::testing {
namespace {

class ChoiceTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
  }
};

TEST_F(ChoiceTest, RecheckDaysOfferTheHerdBreedsIntervals) {
  herdBreed(1, 1, "HST", [](auto& r) { r.PPRDAYS3 = 21; });
  herdBreed(2, 1, "JSE", [](auto&) {});
  struct Case {
    const char* name;
    std::uint16_t herdNo;
    const char* breedCode;
    int choose;  // the option chosen (-1 Cancel), or -2 when no window opens
    std::int16_t days;
  };
  const std::vector<Case> cases = {
      {"the third interval", 1, "HST", 3, 21},
      {"the next visit", 1, "HST", 0, 0},
      {"cancelled", 1, "HST", -1, 0},
      {"no intervals: no window", 1, "JSE", -2, 0},
      {"no herd/breed parameters: a warning", 1, "ABC", -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.choose > -2)
      whenOpen<SelPPERecheckDaysWindow>([&](SelPPERecheckDaysWindow& w) {
        auto radios = w.options().radios();
        EXPECT_EQ(radios[0]->text(), " Recheck (Next Visit)");
        EXPECT_TRUE(radios[0]->isChecked());
        EXPECT_FALSE(radios[1]->isVisibleTo(&w));
        EXPECT_TRUE(radios[3]->isVisibleTo(&w));
        EXPECT_EQ(radios[3]->text(), " Recheck in (21) Days");
        if (c.choose < 0) {
          w.cancelButton()->click();
          return;
        }
        radios[c.choose]->click();
        w.okButton()->click();
      });
    recorder->clear();
    EXPECT_EQ(SelPPERecheckDays(*ctx, c.herdNo, c.breedCode), c.days);
  }
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_EQ(shown()[0].text.rfind("Unable to Read Herd/Breed Parameters Record (1/ABC)\n", 0), 0u) << shown()[0].text;
}

TEST_F(ChoiceTest, OptionWindowsAnswerTheValueChosenHoweverTheyClose) {
  whenOpen<OptionChoiceWindow>([](OptionChoiceWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Select Sire Recommendation Agent...");
    w.options().radios()[1]->click();  // Semex
    w.close();                         // the close box
  });
  EXPECT_EQ(SelSireRecommendationAgent(*ctx), 2);
  whenOpen<OptionChoiceWindow>([](OptionChoiceWindow& w) { w.okButton()->click(); });
  EXPECT_EQ(SelSireRecommendationAgent(*ctx), 1);
  whenOpen<OptionChoiceWindow>([](OptionChoiceWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Select an Electronic Milk Machine...");
    EXPECT_EQ(w.options().radios().size(), 5u);
    w.options().radios()[4]->click();  // CSV file
    w.okButton()->click();
  });
  EXPECT_EQ(SelElectronicMilkMachine(*ctx), 5);
}

TEST_F(ChoiceTest, MortalityReasonGivesTheCategoryAndTheReasonOfIt) {
  systemCode(200, "MOCC", "000", "CIR", "Circulatory");
  systemCode(201, "MOCC", "000", "UNK", "Unknown");
  systemCode(202, "MOCC", "000", "ZZZ", "No reasons");
  userCode(301, "CIR", "C01", "Heart");
  userCode(302, "CIR", "C02", "Vessel");
  userCode(303, "UNK", "U01", "Not known");
  struct Case {
    const char* name;
    int category;  // row of the first list; -1 Cancel
    int reason;    // row of the second list
    int response;
    std::uint16_t cat, why;
  };
  const std::vector<Case> cases = {
      {"a category and its reason", 0, 1, ui::RequestCompleted, 200, 302},
      {"the unknown category has no reason", 1, 0, ui::RequestCompleted, 201, 0},
      {"a category without reasons", 2, 0, ui::RequestCompleted, 202, 0},
      {"cancelled", -1, 0, ui::RequestCancelled, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<SelMortalityReasonWindow>([&](SelMortalityReasonWindow& w) {
      EXPECT_EQ(w.model().rows(), 3);
      if (c.category < 0) {
        w.cancelButton()->click();
        return;
      }
      w.setCurrentRow(c.category);
      w.detail().setCurrentRow(c.reason);
      w.selectButton()->click();
    });
    std::uint16_t cat = 9, why = 9;
    EXPECT_EQ(SelMortalityReason(*ctx, cat, why), c.response);
    EXPECT_EQ(cat, c.cat);
    EXPECT_EQ(why, c.why);
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(ChoiceTest, FinancialGroupsShowTheStoredSelections) {
  // Nothing stored: "R" at once.
  FinancialGroupSelections none = ViewSelectedFinancialGroups(*ctx);
  EXPECT_EQ(none.answer, 'R');
  EXPECT_TRUE(none.empty());

  productionGroup(1, "PG-Z", "Steam-up late", 0);
  productionGroup(2, "PG-B", "Steam-up early", 0);
  feedingGroup(5, "FG-A", "Calves");
  for (std::uint32_t g : {1u, 2u})
    put<db::HDATA06D>([&](db::HDATA06D::Record& r) {
      r.GROUPNUMB = g;
      r.MODGRPCAT = "$SH";
    });
  put<db::HDATA07D>([](db::HDATA07D::Record& r) {
    r.GROUPNUMB = 5;
    r.MODGRPCAT = "$CR";
  });
  struct Case {
    int option;  // -1: Next with the default answer
    char answer;
  };
  for (const Case& c : std::vector<Case>{{-1, 'A'}, {1, 'R'}}) {
    whenOpen<ViewSelectedFinancialGroupsWindow>([&](ViewSelectedFinancialGroupsWindow& w) {
      EXPECT_EQ(w.windowTitle(), "View Pre-Selected Production/Feeding Groups...");
      EXPECT_EQ(w.countText(HeiferSteamUpProduction), "Heifer Steam-Up Production Groups = 2");
      EXPECT_EQ(w.countText(YoungHeiferProduction), "Young Heifer Production Groups = 0");
      EXPECT_EQ(w.list(HeiferSteamUpProduction)->item(0, 1)->text(), "PG-B");
      EXPECT_EQ(w.list(CalfRearingFeeding)->rowCount(), 1);
      if (c.option >= 0) w.options().radios()[c.option]->click();
      w.okButton()->click();
    });
    FinancialGroupSelections s = ViewSelectedFinancialGroups(*ctx);
    EXPECT_EQ(s.answer, c.answer);
    ASSERT_EQ(s.groups[HeiferSteamUpProduction].size(), 2u);
    EXPECT_EQ(s.groups[HeiferSteamUpProduction][0].number, 2u);
    EXPECT_EQ(s.groups[HeiferSteamUpProduction][1].code, "PG-Z");
    EXPECT_EQ(s.groups[CalfRearingFeeding][0].description, "Calves");
    EXPECT_TRUE(s.groups[HeiferCalfProduction].empty());
  }
}

}  // namespace
}  // namespace kvr::common::testing
