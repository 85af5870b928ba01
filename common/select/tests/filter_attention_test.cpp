// The attention-list filter window "Select Attention List Filters".
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "common/select/animalselect.h"
#include "common/select/attentionfilter.h"
#include "common/select/selectbase.h"
#include "kvr01.h"
#include "selecttest.h"

namespace kvr::common::testing {
namespace {

using Flags = std::array<std::uint8_t, 35>;

class AttentionFilterTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    db::runSettings().currentLogin = "tester";
    // Dora and Emma share an identity number in two herds.
    struct Cow {
      std::uint32_t number;
      std::uint16_t herd;
      const char *identity, *name;
      std::uint8_t pregnant;
    };
    for (const Cow& c : std::vector<Cow>{{1, 1, "ID1", "Anna", 1},
                                         {2, 1, "ID2", "Bea", 0},
                                         {3, 1, "ID3", "Cleo", 1},
                                         {4, 1, "TWIN", "Dora", 0},
                                         {5, 2, "TWIN", "Emma", 0}})
      animal(c.number, [&](auto& r) {
        r.HRDNUMB = c.herd;
        r.IDENNUMB = c.identity;
        r.NAME = c.name;
        r.PREGSTATUS = c.pregnant;
      });
  }

  static Flags with(std::initializer_list<int> ticked) {
    Flags f{};
    for (int i : ticked) f[i - 1] = 1;
    return f;
  }
  // Whether check box i is in use (enabled, default look) and ticked.
  static bool inUse(SelAttentionListFiltersWindow& w, int flag) {
    QWidget* box = w.check(flag).control();
    EXPECT_EQ(box->isEnabled(), !showsInactive(box)) << flag;
    return box->isEnabled();
  }
  static bool ticked(SelAttentionListFiltersWindow& w, int flag) { return w.check(flag).check()->isChecked(); }
  static bool enterIdentity(SelAttentionListFiltersWindow& w, const char* identity) {
    w.identity().setText(identity);
    return w.acceptField(w.identity());
  }
};

TEST_F(AttentionFilterTest, TheLowestTickedFlagGovernsTheWindowAsItOpens) {
  struct Case {
    const char* name;
    Flags flags;
    std::uint32_t animal;
    std::vector<int> usable;  // the check boxes in use (all when empty)
    bool identityInUse;
    const char *identity, *animalName;
  };
  const std::vector<Case> cases = {
      {"nothing ticked", {}, 0, {}, false, "", ""},
      {"due to calve", with({12}), 0, {12}, false, "", ""},
      {"an animal that exists", with({35}), 3, {35}, true, "ID3", "Cleo"},
      {"an animal that no longer exists", with({35}), 99, {35}, true, "", ""},
      {"two flags passed in: the lower governs", with({5, 20}), 0, {5}, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flags flags = c.flags;
    std::uint32_t animal = c.animal;
    whenOpen<SelAttentionListFiltersWindow>([&c](SelAttentionListFiltersWindow& w) {
      for (int f = 1; f <= 35; ++f) {
        EXPECT_EQ(ticked(w, f), c.flags[f - 1] != 0) << f;
        const bool usable = c.usable.empty() || std::find(c.usable.begin(), c.usable.end(), f) != c.usable.end();
        EXPECT_EQ(inUse(w, f), usable) << f;
      }
      EXPECT_EQ(w.identity().readOnly(), !c.identityInUse);
      EXPECT_EQ(w.identity().text().toStdString(), c.identity);
      EXPECT_EQ(w.name().text().toStdString(), c.animalName);
      EXPECT_TRUE(w.name().readOnly());
      // Filter without changes hands everything back as it came.
      w.okButton()->click();
    });
    ASSERT_EQ(SelAttentionListFilters(*ctx, flags, animal), 1);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(animal, c.animal);
  }
}

TEST_F(AttentionFilterTest, TickingOneCategoryPutsTheOthersOutOfUse) {
  SelAttentionListFiltersWindow w(*ctx, Flags{}, 0);
  ASSERT_TRUE(show(w));
  w.check(27).check()->click();  // "Milk Withdrawal"
  EXPECT_EQ(w.check(27).check()->text(), " Milk Withdrawal");
  for (int f = 1; f <= 35; ++f) EXPECT_EQ(inUse(w, f), f == 27) << f;
  w.check(27).check()->click();
  for (int f = 1; f <= 35; ++f) EXPECT_TRUE(inUse(w, f)) << f;
  // "Animal Identity" brings the identity entry into use, the focus staying
  // on the check box; unticked, the animal goes.
  w.check(35).check()->setFocus();
  w.check(35).check()->click();
  EXPECT_FALSE(w.identity().readOnly());
  EXPECT_NE(w.focusWidget(), w.identity().control());
  ASSERT_TRUE(enterIdentity(w, "ID1"));
  EXPECT_EQ(w.animal(), 1u);
  w.check(35).check()->click();
  EXPECT_TRUE(w.identity().readOnly());
  EXPECT_EQ(w.identity().text(), "");
  EXPECT_EQ(w.name().text(), "");
  EXPECT_EQ(w.animal(), 0u);
}

TEST_F(AttentionFilterTest, TheIdentityNumberFindsItsAnimal) {
  // The stored filter of the general list narrows the animal list that opens.
  AnimalFilter pregnant;
  pregnant.selected[14] = 1;
  pregnant.status[0] = 1;
  ASSERT_TRUE(storeAnimalFilter(*ctx, "SelAnimals", "TESTER", "G", pregnant));

  constexpr int kFound = -2, kLeft = -1;
  struct Case {
    const char* name;
    const char* typed;
    int listRow;  // kFound: no list; kLeft: the list left without a choice
    bool accepted;
    std::uint32_t animal;
    const char *identity, *animalName;
  };
  const std::vector<Case> cases = {
      {"found", "ID3", kFound, true, 3, "ID3", "Cleo"},
      {"shared: the first in identity order", "TWIN", kFound, true, 4, "TWIN", "Dora"},
      {"not found: chosen in the animal list", "ID9", 1, true, 3, "ID3", "Cleo"},
      {"not found and no choice", "ID9", kLeft, false, 0, "ID9", ""},
      {"blank: the animal chosen before stays", "", kFound, true, 2, "", "Bea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelAttentionListFiltersWindow w(*ctx, with({35}), 2);
    ASSERT_TRUE(show(w));
    ASSERT_EQ(w.animal(), 2u);
    int rows = -1;
    if (c.listRow != kFound)
      whenOpen<SelAnimalsWindow>([&rows, &c](SelAnimalsWindow& s) {
        rows = s.model().rows();
        if (c.listRow == kLeft) {
          s.cancelButton()->click();
          return;
        }
        for (int i = 0; i < c.listRow; ++i) QTest::keyClick(&s.list(), Qt::Key_Down);
        QTest::keyClick(&s.list(), Qt::Key_Return);
      });
    EXPECT_EQ(enterIdentity(w, c.typed), c.accepted);
    EXPECT_EQ(rows, c.listRow == kFound ? -1 : 2);  // the pregnant animals only
    EXPECT_EQ(w.animal(), c.animal);
    EXPECT_EQ(w.identity().text().toStdString(), c.identity);
    EXPECT_EQ(w.name().text().toStdString(), c.animalName);
    if (!c.accepted) EXPECT_EQ(w.focusWidget(), w.identity().control());
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(AttentionFilterTest, FilterHandsBackTheFlagsAndTheAnimalOfAnimalIdentity) {
  struct Case {
    const char* name;
    Flags flags;
    std::function<void(SelAttentionListFiltersWindow&)> edit;
    std::uint8_t answer;
    Flags result;
    std::uint32_t animal;  // the caller passed 77
  };
  const std::vector<Case> cases = {
      {"nothing ticked: no filter", {}, [](auto&) {}, 1, {}, 77},
      {"another category: the animal stays", {}, [](auto& w) { w.check(27).check()->click(); }, 1, with({27}), 77},
      {"an animal chosen", with({12}),
       [](auto& w) {
         w.check(12).check()->click();
         w.check(35).check()->click();
         ASSERT_TRUE(enterIdentity(w, "ID3"));
       },
       1, with({35}), 3},
      {"erased", with({35}), [](auto& w) { w.eraseButton()->click(); }, 1, {}, 77},
      {"cancelled after changes", with({12}),
       [](auto& w) {
         w.eraseButton()->click();
         w.check(35).check()->click();
         ASSERT_TRUE(enterIdentity(w, "ID1"));
         w.cancelButton()->click();
       },
       0, with({12}), 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flags flags = c.flags;
    std::uint32_t animal = 77;
    whenOpen<SelAttentionListFiltersWindow>([&c](SelAttentionListFiltersWindow& w) {
      c.edit(w);
      if (w.isOpen()) w.okButton()->click();
    });
    EXPECT_EQ(SelAttentionListFilters(*ctx, flags, animal), c.answer);
    EXPECT_EQ(flags, c.result);
    EXPECT_EQ(animal, c.animal);
  }
}

TEST_F(AttentionFilterTest, AnimalIdentityWithoutAnAnimalKeepsTheWindowOpen) {
  SelAttentionListFiltersWindow w(*ctx, Flags{}, 0);
  ASSERT_TRUE(show(w));
  w.check(35).check()->click();
  EXPECT_FALSE(w.ok());
  EXPECT_TRUE(w.isOpen());
  EXPECT_EQ(w.focusWidget(), w.identity().control());
  EXPECT_TRUE(shown().empty());
  // Erase: every category in use again, the identity entry not.
  w.erase();
  for (int f = 1; f <= 35; ++f) EXPECT_TRUE(inUse(w, f)) << f;
  EXPECT_TRUE(w.identity().readOnly());
  EXPECT_TRUE(w.ok());
}

TEST_F(AttentionFilterTest, ACallerWithFewerFlagsGetsOnlyThoseBack) {
  std::array<std::uint8_t, 20> flags{};
  std::uint32_t animal = 0;
  whenOpen<SelAttentionListFiltersWindow>([](SelAttentionListFiltersWindow& w) {
    for (int f = 1; f <= 35; ++f) EXPECT_FALSE(ticked(w, f)) << f;
    w.check(30).check()->click();
    w.okButton()->click();
  });
  ASSERT_EQ(SelAttentionListFilters(*ctx, flags, animal), 1);
  EXPECT_EQ(flags, decltype(flags){});
}

}  // namespace
}  // namespace kvr::common::testing
