// The shared postings of the reproduction forms, table by table, and the
// facts the checks gather from the tables.
#include "animals/reproduction/postings.h"

#include <gtest/gtest.h>

#include "animals/reproduction/checks.h"
#include "common/transaction.h"
#include "reprofixture.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADCSS02A.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADREP02A.h"
#include "tables/ADREP03A.h"
#include "tables/GUSER03A.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"

namespace kvr::animals::repro::testing {
namespace {

constexpr std::string_view kProc = "NewMatingRecords";

class Postings : public ReproTest {
 protected:
  db::ADCSS01A::Record header(std::uint32_t sire) {
    db::ADCSS01A::Record r{};
    read<db::ADCSS01A>(
        db::ADCSS01A::ANIMNUMBK, [&](auto& b) { b.ANIMNUMB = sire; }, r);
    return r;
  }
  Dec detail(std::uint32_t number) {
    db::ADCSS01B::Record r{};
    read<db::ADCSS01B>(
        db::ADCSS01B::STKNUMBK, [&](auto& b) { b.STKNUMB = number; }, r);
    return r.SEMSTOCK.value();
  }
  // Posts inside a transaction of its own, as the forms do.
  std::optional<Dec> post(Context& c, std::uint32_t stock, std::uint32_t sire, const char* straws, bool flushing) {
    common::WriteTransaction tx(c, kProc, "ADCSS01A,ADCSS01B");
    EXPECT_TRUE(tx.begin(1));
    auto left = postSemenStock(c, kProc, stock, sire, dec(straws), flushing);
    tx.commit(1);
    return left;
  }
};

TEST_F(Postings, FractionalStrawsLeaveTheStockExact) {
  EXPECT_EQ(post(*ctx, 1, 3, "1.5", false), dec("8.5"));
  EXPECT_EQ(detail(1), dec("8.5"));
  auto h = header(3);
  EXPECT_EQ(h.SEMSTOCK.value(), dec("8.5"));
  EXPECT_EQ(h.SEMUSED.value(), dec("1.5"));
  EXPECT_EQ(h.SEMUSEDEF.value(), Dec());
  // A flushing also counts them as used for embryos.
  EXPECT_EQ(post(*ctx, 1, 3, "0.25", true), dec("8.25"));
  h = header(3);
  EXPECT_EQ(h.SEMUSED.value(), dec("1.75"));
  EXPECT_EQ(h.SEMUSEDEF.value(), dec("0.25"));
  // Straws given back (a deleted mating) restore stock and counters.
  EXPECT_EQ(post(*ctx, 1, 3, "-1.75", false), dec("10"));
  EXPECT_EQ(detail(1), dec("10"));
  EXPECT_EQ(header(3).SEMUSED.value(), dec("0"));
  EXPECT_TRUE(halts.empty());
}

TEST_F(Postings, AMissingDetailEndsThePostingWithNothingWritten) {
  common::WriteTransaction tx(*ctx, kProc, "ADCSS01A,ADCSS01B");
  ASSERT_TRUE(tx.begin(1));
  EXPECT_THROW(postSemenStock(*ctx, kProc, 99, 3, dec("1"), false), common::ProgramHalted);
  tx.rollback();
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(header(3).SEMSTOCK.value(), dec("10"));
}

TEST_F(Postings, TwoStationsTakingFromOneSiresStockBothCount) {
  auto other = db::newContext("SecondStation");
  // The second station read the stock before the first posted.
  EXPECT_EQ(header(3).SEMSTOCK.value(), dec("10"));
  db::ADCSS01A::Record seen{};
  {
    auto& fm = other->access<db::ADCSS01A>();
    fm.open();
    fm.rec.ANIMNUMB = 3;
    ASSERT_EQ(fm.fetch(db::ADCSS01A::ANIMNUMBK), Level::Benign);
    seen = fm.rec;
    fm.close();
  }
  EXPECT_EQ(post(*ctx, 1, 3, "1", false), dec("9"));
  EXPECT_EQ(post(*other, 1, 3, "1", false), dec("8"));
  EXPECT_EQ(detail(1), dec("8"));
  EXPECT_EQ(header(3).SEMUSED.value(), dec("2"));
}

TEST_F(Postings, EmbryoTransfersAreCountedOnTheHeader) {
  {
    common::WriteTransaction tx(*ctx, kProc, "ADCSS01A");
    ASSERT_TRUE(tx.begin(1));
    countEmbryoTransfer(*ctx, kProc, 3, 1);
    countEmbryoTransfer(*ctx, kProc, 99, 1);  // no header: nothing
    tx.commit(1);
  }
  EXPECT_EQ(header(3).EMBRYOTRP, 1);
  EXPECT_TRUE(halts.empty());
}

TEST_F(Postings, TheReorderWarningShowsBelowTheLevelNotAtIt) {
  struct {
    const char* stock;
    int level;
    bool warned;
  } cases[] = {{"5", 5, false}, {"4.99", 5, true}, {"0", 0, false}, {"-1", 0, true}, {"7.5", 8, true}};
  for (const auto& c : cases) {
    recorder->clear();
    warnBelowReorder(dec(c.stock), c.level);
    EXPECT_EQ(recorder->count(), c.warned ? 1u : 0u) << c.stock;
  }
  recorder->clear();
  warnBelowReorder(dec("4.50"), 5);
  ASSERT_EQ(recorder->count(), 1u);
  EXPECT_EQ(recorder->last().title, "Warning");
  EXPECT_EQ(recorder->last().text,
            "The Semen Stock (4.5) for this Sire is below\nthe Re-Order Level... Remember to Order !!");
}

TEST_F(Postings, TheLimitedAvailabilityLevelFollowsTheSemenAgent) {
  db::HDATA01B::Record params{};
  params.SSREORDER = 5;
  params.SSLREORDER = 8;
  EXPECT_EQ(reorderLevel(*ctx, 3, params, 77), 5);
  put<db::GUSER03A>([](auto& r) {
    r.AGTNUMB = 1;
    r.SEMAGENT = "AG1";
  });
  put<db::ADCSS02A>([](auto& r) {
    r.AGTNUMB = 1;
    r.ANIMNUMB = 3;
    r.SEMAVAIL = 77;
  });
  EXPECT_EQ(reorderLevel(*ctx, 3, params, 77), 8);
  EXPECT_EQ(reorderLevel(*ctx, 4, params, 77), 5);
}

TEST_F(Postings, GrowthRecordsAtAnEvent) {
  db::ADATA01A::Record cow{};
  read<db::ADATA01A>(
      db::ADATA01A::ANIMNUMBK, [](auto& b) { b.ANIMNUMB = 1; }, cow);
  put<db::ADGRW01A>([&](auto& r) {
    r.ANIMNUMB = 1;
    r.MEASDATE = day(2024, 5, 1);
    r.WEIGHT = 490;
  });
  {
    common::WriteTransaction tx(*ctx, kProc, "ADGRW01A,ADGRW02A,ADGRW03A");
    ASSERT_TRUE(tx.begin(1));
    addGrowthRecords(*ctx, kProc, cow, day(2024, 5, 11), GrowthAtEvent{500, 7, 140, 8, Dec::fromRaw(35, 1), 9});
    // Nothing set: nothing added.
    addGrowthRecords(*ctx, kProc, cow, day(2024, 5, 12), GrowthAtEvent{});
    tx.commit(1);
  }
  db::ADGRW01A::Record mass{};
  ASSERT_TRUE(read<db::ADGRW01A>(
      db::ADGRW01A::ANIMNUMBMEASDATEK,
      [&](auto& b) {
        b.ANIMNUMB = 1;
        b.MEASDATE = day(2024, 5, 11);
      },
      mass));
  EXPECT_EQ(mass.WEIGHT, 500);
  EXPECT_EQ(mass.ADG, 1000);  // 10 kg in 10 days
  EXPECT_EQ(mass.HOPRNUMB, 7);
  EXPECT_EQ(std::string(mass.USERNAME.str()).substr(0, 6), "TESTER");
  db::ADGRW02A::Record height{};
  ASSERT_TRUE(read<db::ADGRW02A>(
      db::ADGRW02A::ANIMNUMBMEASDATEK,
      [&](auto& b) {
        b.ANIMNUMB = 1;
        b.MEASDATE = day(2024, 5, 11);
      },
      height));
  EXPECT_EQ(height.HEIGHT, 140);
  EXPECT_EQ(height.HOPRNUMB, 8);
  db::ADGRW03A::Record score{};
  ASSERT_TRUE(read<db::ADGRW03A>(
      db::ADGRW03A::ANIMNUMBEVALDATEK,
      [&](auto& b) {
        b.ANIMNUMB = 1;
        b.EVALDATE = day(2024, 5, 11);
      },
      score));
  EXPECT_EQ(score.CONDSCORE.value(), Dec::fromRaw(35, 1));
  EXPECT_EQ(count<db::ADGRW01A>(), 2);
  EXPECT_EQ(count<db::ADGRW02A>(), 1);
  EXPECT_EQ(count<db::ADGRW03A>(), 1);
}

TEST_F(Postings, ClearingTheBarrenStatusTakesOutItsReasons) {
  db::ADATA01A::Record cow{};
  const std::string reasons = "\"/ Reason(s) for marking an Animal Barren: Cystic \\\"";
  EXPECT_EQ(clearBarrenStatus(cow, "Free text " + reasons + "\r\nMore"), "Free textMore");
  EXPECT_EQ(cow.FERTSTATUS, 1);
  EXPECT_EQ(clearBarrenStatus(cow, "Only free text"), "Only free text");
}

class Groups : public ReproTest {
 protected:
  void SetUp() override {
    ReproTest::SetUp();
    for (std::uint32_t g : {5u, 6u}) {
      put<db::HDATA06A>([&](auto& r) {
        r.GROUPNUMB = g;
        r.GROUPCODE = "P" + std::to_string(g);
        r.AGEUNIT = "N";
      });
      put<db::HDATA07A>([&](auto& r) {
        r.GROUPNUMB = g;
        r.GROUPCODE = "F" + std::to_string(g);
        r.AGEUNIT = "N";
      });
    }
  }
  db::ADATA01A::Record change(std::uint32_t pg, std::uint32_t fg, std::uint32_t fromPg, std::uint32_t fromFg) {
    db::ADATA01A::Record cow{};
    cow.ANIMNUMB = 1;
    cow.LACTNUMB = 2;
    cow.PRODNUMB = fromPg;
    cow.FEEDNUMB = fromFg;
    common::WriteTransaction tx(*ctx, kProc, "ADATA01E,ADATA01F");
    EXPECT_TRUE(tx.begin(1));
    changeGroups(*ctx, kProc, cow, GroupChange{pg, fg, day(2024, 5, 20), day(2024, 5, 19)});
    tx.commit(1);
    return cow;
  }
};

TEST_F(Groups, AChangedGroupMovesTheAnimalAndKeepsItsHistory) {
  const auto moved = change(5, 6, 6, 6);
  EXPECT_EQ(moved.PRODNUMB, 5u);
  EXPECT_EQ(moved.PGDATE, day(2024, 5, 20));
  EXPECT_EQ(moved.FEEDNUMB, 6u);
  EXPECT_EQ(moved.FGDATE, 0);  // unchanged group: its date stays
  EXPECT_EQ(count<db::ADATA01E>(), 1);
  EXPECT_EQ(count<db::ADATA01F>(), 0);
  db::ADATA01E::Record h{};
  auto& fm = ctx->access<db::ADATA01E>();
  fm.open();
  fm.set(db::ADATA01E::ANIMNUMBPGDATETIMEDK);
  ASSERT_EQ(fm.next(), Level::Benign);
  h = fm.rec;
  fm.close();
  EXPECT_EQ(h.ANIMNUMB, 1u);
  EXPECT_EQ(h.LACTNUMB, 2);
  EXPECT_EQ(h.PRODNUMB, 5u);
  EXPECT_EQ(h.PGDATE, day(2024, 5, 20));
  EXPECT_NE(h.PGTIME, 0);
}

TEST_F(Groups, AnEmptiedGroupLeavesTheAnimalWithoutOne) {
  const auto moved = change(0, 0, 5, 6);
  EXPECT_EQ(moved.PRODNUMB, 0u);
  EXPECT_EQ(moved.PGDATE, day(2024, 5, 20));
  EXPECT_EQ(moved.FEEDNUMB, 0u);
  EXPECT_EQ(count<db::ADATA01E>(), 0);
  EXPECT_EQ(count<db::ADATA01F>(), 0);
  EXPECT_TRUE(halts.empty());
}

TEST(SireRecommendation, ByTheServicesOfTheLactation) {
  db::ADREP03A::Record all{};
  all.SIRENUMB1 = 11;
  all.SIRENUMB2 = 12;
  all.SIRENUMB3 = 13;
  all.SIRENUMB4 = 14;
  all.RECOCODE1 = 1;
  all.RECOCODE2 = 2;
  all.RECOCODE3 = 3;
  all.RECOCODE4 = 4;
  db::ADREP03A::Record onlyFirst{};
  onlyFirst.SIRENUMB1 = 11;
  onlyFirst.RECOCODE1 = 1;
  db::ADREP03A::Record noFourth = all;
  noFourth.SIRENUMB4 = 0;
  db::ADREP03A::Record noThird = noFourth;
  noThird.SIRENUMB3 = 0;
  struct {
    const db::ADREP03A::Record* r;
    int services;
    bool fourth;
    std::uint32_t sire;
    std::uint16_t code;
  } cases[] = {
      {&all, 0, true, 11, 1},     {&all, 2, true, 11, 1},       {&all, 3, true, 12, 2},  {&onlyFirst, 4, true, 11, 1},
      {&all, 5, true, 13, 3},     {&all, 6, true, 13, 3},       {&all, 7, true, 14, 4},  {&noFourth, 7, true, 13, 3},
      {&noThird, 7, true, 12, 2}, {&onlyFirst, 9, true, 11, 1}, {&all, 7, false, 13, 3}, {&all, 4, false, 12, 2},
  };
  for (const auto& c : cases) {
    const auto got = recommendedSire(*c.r, c.services, 3, 2, 2, c.fourth);
    EXPECT_EQ(got.sire, c.sire) << c.services;
    EXPECT_EQ(got.code, c.code) << c.services;
  }
}

TEST_F(Postings, TheNewestRecommendationOfAType) {
  auto reco = [&](const char* type, Date date, std::uint32_t sire) {
    put<db::ADREP03A>([&](auto& r) {
      r.ANIMNUMB = 1;
      r.RECOTYPE = type;
      r.RECODATE = date;
      r.SIRENUMB1 = sire;
    });
  };
  EXPECT_FALSE(newestRecommendation(*ctx, 1));
  reco("N", day(2024, 1, 1), 3);
  reco("N", day(2024, 3, 1), 4);
  reco("F", day(2024, 4, 1), 3);
  EXPECT_EQ(newestRecommendation(*ctx, 1, 'N')->SIRENUMB1, 4u);
  EXPECT_EQ(newestRecommendation(*ctx, 1, 'F')->RECODATE, day(2024, 4, 1));
  EXPECT_EQ(newestRecommendation(*ctx, 1)->RECODATE, day(2024, 4, 1));
  EXPECT_FALSE(newestRecommendation(*ctx, 2, 'N'));
}

TEST_F(Postings, TheChecksGatherTheirFactsFromTheTables) {
  heat(1, 1, 2, day(2024, 4, 20), day(2024, 4, 20), day(2024, 5, 1), 0);
  heat(2, 1, 2, day(2024, 5, 10));  // the cycle being edited
  heat(3, 1, 1, day(2023, 4, 20), day(2023, 4, 20), day(2023, 6, 1), 0);
  put<db::ADGRW01A>([&](auto& r) {
    r.ANIMNUMB = 1;
    r.MEASDATE = day(2024, 5, 1);
    r.WEIGHT = 480;
  });
  put<db::ADGRW01A>([&](auto& r) {
    r.ANIMNUMB = 1;
    r.MEASDATE = day(2024, 5, 15);
    r.WEIGHT = 490;
  });
  CycleFacts f;
  f.animal = 1;
  f.cycleLactation = 2;
  f.matingDate = day(2024, 5, 11);
  f.sire = 3;
  f.dam = 2;
  gatherFacts(*ctx, kProc, f, 2);
  EXPECT_EQ(f.lactation, 2);
  EXPECT_EQ(f.lastCalving, day(2024, 1, 10));
  EXPECT_EQ(f.vwp(), 45);
  EXPECT_EQ(f.pubertyFemale, 15);
  EXPECT_EQ(f.sirePubertyMale, 12);
  ASSERT_TRUE(f.latest);
  EXPECT_EQ(f.latest->heatDate, day(2024, 4, 20));  // not the cycle itself
  EXPECT_EQ(f.latest->matingDate, day(2024, 4, 20));
  EXPECT_EQ(f.latestPdDate, day(2024, 5, 1));
  ASSERT_TRUE(f.massBeforeMating);
  EXPECT_EQ(*f.massBeforeMating, 480);
  EXPECT_EQ(f.newestMass, day(2024, 5, 15));
  EXPECT_EQ(f.newestHeight, 0);
  EXPECT_EQ(f.sireInHerdCode, "000");
  EXPECT_EQ(f.sireBirth, day(2021, 1, 1));
  EXPECT_TRUE(f.specieRefusal.empty());
  EXPECT_EQ(f.damBirth, day(2023, 1, 1));
  EXPECT_EQ(f.today, day(2024, 5, 20));
  EXPECT_TRUE(halts.empty());
}

}  // namespace
}  // namespace kvr::animals::repro::testing
