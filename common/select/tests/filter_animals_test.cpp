// The animal selection list "Select an Animal record" and the animal filter
// each login keeps per list type.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "common/select/animalfilter.h"
#include "common/select/animalselect.h"
#include "kvr01.h"
#include "selecttest.h"
#include "tables/ADMAST99.h"
#include "tables/SDATA01A.h"

namespace kvr::common::testing {
namespace {

class AnimalListTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
    systemCode(160, "EYEC", "HST", "000", "Not pigmented");
    herdBreed(1, 1, "HST", [](auto&) {});
    db::runSettings().currentLogin = "tester";
    struct Cow {
      std::uint32_t number;
      const char *name, *category, *rating;
      Date born;
      std::uint8_t pregnant, vet, sire;
    };
    for (const Cow& c : std::vector<Cow>{{1, "Anna", "C", "VG", day(2020, 3, 1), 1, 1, 0},
                                         {2, "Bea", "A", "GP", day(2019, 1, 1), 0, 1, 1},
                                         {3, "Cleo", "B", "EX", day(2021, 6, 1), 1, 0, 0},
                                         {4, "Dora", "B", "G", day(2018, 5, 5), 0, 0, 1}})
      animal(c.number, [&](auto& r) {
        r.NAME = c.name;
        r.CATEGORY = c.category;
        r.CLSRATING = c.rating;
        r.BRTDATE = c.born;
        r.PREGSTATUS = c.pregnant;
        r.VETSTATUS = c.vet;
        r.ACTSTATUS = c.sire;
      });
  }

  // The identity numbers listed, in their order.
  static std::vector<std::string> listed(SelAnimalsWindow& list) {
    std::vector<std::string> ids;
    for (int r = 0; r < list.model().rows(); ++r)
      ids.push_back(list.model().data(list.model().index(r, 1), Qt::DisplayRole).toString().toStdString());
    return ids;
  }
  using Ids = std::vector<std::string>;

  // Sets the filter through the filter window: the statuses given ticked and
  // marked (or not).
  static void filterStatuses(SelAnimalsWindow& list, std::vector<std::pair<int, bool>> statuses) {
    whenOpen<SelAnimalFiltersWindow>([statuses](SelAnimalFiltersWindow& w) {
      for (auto [item, marked] : statuses) {
        w.item(item).check->check()->click();
        if (marked) w.item(item).entry->check()->click();
      }
      w.filterButton()->click();
    });
    list.setAnimalFilter();
  }
  static void filterPregnant(SelAnimalsWindow& list) { filterStatuses(list, {{15, true}}); }

  std::optional<db::SDATA01A::Record> row(const char* login, const char* type) {
    auto& s = ctx->access<db::SDATA01A>();
    EXPECT_EQ(s.open(), Level::Benign);
    s.clearBuffer();
    s.rec.FILUSER = login;
    s.rec.FILTYPE = type;
    std::optional<db::SDATA01A::Record> r;
    if (s.tryFetch(db::SDATA01A::FILUSERTYPEK) == Level::Benign) r = s.rec;
    s.close();
    return r;
  }
  void storePregnant(const char* type) {
    AnimalFilter f;
    f.selected[14] = 1;
    f.status[0] = 1;
    ASSERT_TRUE(storeAnimalFilter(*ctx, "SelAnimals", "TESTER", type, f));
  }
};

TEST_F(AnimalListTest, TheStoredFilterIsKeptPerLoginAndListType) {
  {
    SelAnimalsWindow list(*ctx, "F");
    ASSERT_TRUE(show(list));
    EXPECT_EQ(list.model().rows(), 4);
    EXPECT_EQ(list.filterButton()->text(), "Set Filter");
    filterPregnant(list);
    EXPECT_EQ(listed(list), (Ids{"ID1", "ID3"}));
    EXPECT_EQ(list.filterButton()->text(), "Filtered");
    EXPECT_EQ(list.filterButton()->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_TRUE(list.filterButton()->font().underline());
    list.finish(ui::RequestCancelled);
  }
  auto stored = row("TESTER", "F");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->SELECTED[14], 1);
  EXPECT_EQ(stored->STATUS[0], 1);

  struct Case {
    const char* login;
    const char* type;
    int rows;
    const char* button;
  };
  const std::vector<Case> cases = {
      {"TESTER", "F", 2, "Filtered"},   {"tester", "F", 2, "Filtered"},   // the login is upper-cased
      {"TESTER", "M", 4, "Set Filter"},                                   // another list type
      {"TESTER", "G", 4, "Set Filter"}, {"OTHER", "F", 4, "Set Filter"},  // another login
      {"TESTER", "X", 4, "Set Filter"},                                   // not a stored type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.type);
    db::runSettings().currentLogin = c.login;
    SelAnimalsWindow list(*ctx, c.type);
    ASSERT_TRUE(show(list));
    EXPECT_EQ(list.model().rows(), c.rows);
    EXPECT_EQ(list.filterButton()->text(), c.button);
    list.finish(ui::RequestCancelled);
  }
  // A type that is not stored keeps its filter only while the list is open.
  db::runSettings().currentLogin = "TESTER";
  {
    SelAnimalsWindow list(*ctx, "X");
    ASSERT_TRUE(show(list));
    filterPregnant(list);
    EXPECT_EQ(list.model().rows(), 2);
    list.finish(ui::RequestCancelled);
  }
  EXPECT_FALSE(row("TESTER", "X"));
}

TEST_F(AnimalListTest, AFilterWithoutItemsIsStoredAndListsEveryAnimal) {
  storePregnant("F");
  SelAnimalsWindow list(*ctx, "F");
  ASSERT_TRUE(show(list));
  EXPECT_EQ(list.model().rows(), 2);
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    w.eraseButton()->click();
    w.filterButton()->click();
  });
  list.setAnimalFilter();
  EXPECT_FALSE(list.filterOn());
  EXPECT_EQ(list.filterButton()->text(), "Set Filter");
  EXPECT_FALSE(list.filterButton()->font().underline());
  for (int tab = 0; tab < 4; ++tab) {
    list.selectTab(tab);
    EXPECT_EQ(list.model().rows(), 4) << tab;
  }
  auto stored = row("TESTER", "F");
  ASSERT_TRUE(stored);
  for (int i = 0; i < 27; ++i) EXPECT_EQ(stored->SELECTED[i], 0) << i;
}

TEST_F(AnimalListTest, AFilterReachesTheOtherOrdersWhenTheirTabsAreShown) {
  SelAnimalsWindow list(*ctx, "F");
  ASSERT_TRUE(show(list));
  list.selectTab(2);  // "Category"
  filterPregnant(list);
  EXPECT_TRUE(list.applied(2));
  for (int tab : {0, 1, 3}) EXPECT_FALSE(list.applied(tab)) << tab;
  EXPECT_EQ(listed(list), (Ids{"ID3", "ID1"}));  // categories B, C
  struct Case {
    int tab;
    Ids ids;
  };
  for (const Case& c : std::vector<Case>{{0, {"ID1", "ID3"}}, {1, {"ID1", "ID3"}}, {3, {"ID3", "ID1"}}}) {
    SCOPED_TRACE(c.tab);
    list.selectTab(c.tab);
    EXPECT_TRUE(list.applied(c.tab));
    EXPECT_EQ(listed(list), c.ids);
  }
}

TEST_F(AnimalListTest, EverySelectedStatusMustMatch) {
  struct Case {
    bool vet, sire;  // marked in the filter window
    Ids ids;
  };
  const std::vector<Case> cases = {
      {true, false, {"ID1"}}, {true, true, {"ID2"}}, {false, false, {"ID3"}}, {false, true, {"ID4"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("vet ") + (c.vet ? "1" : "0") + ", sire " + (c.sire ? "1" : "0"));
    SelAnimalsWindow list(*ctx, "X");
    ASSERT_TRUE(show(list));
    filterStatuses(list, {{20, c.vet}, {21, c.sire}});
    EXPECT_EQ(listed(list), c.ids);
    EXPECT_EQ(list.filterValues().status[5], c.vet ? 1 : 0);
    EXPECT_EQ(list.filterValues().status[6], c.sire ? 1 : 0);
    list.finish(ui::RequestCancelled);
  }
}

TEST_F(AnimalListTest, TheGeneralRowKeepsTheMasterBrowsesEyePigmentItem) {
  AnimalFilter master;
  master.selected[26] = 1;
  master.codes[13] = 140;
  master.breeds[4] = "HST";
  ASSERT_TRUE(storeAnimalFilter(*ctx, "BrwMasterRecords", "TESTER", "G", master, 27));
  SelAnimalsWindow list(*ctx, "G");
  ASSERT_TRUE(show(list));
  // Item 27 is not this list's: every animal shows.
  EXPECT_EQ(list.model().rows(), 4);
  EXPECT_FALSE(list.filterOn());
  EXPECT_EQ(list.filterValues().selected[26], 0);
  // Eye pigmentation set in the filter window opened from here changes
  // neither the list nor the stored item.
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    auto enter = [&w](ui::Field* f, const char* text) {
      f->setText(text);
      return w.acceptField(*f);
    };
    w.item(1).check->check()->click();
    ASSERT_TRUE(enter(w.item(1).entry, "1"));
    w.item(27).check->check()->click();
    ASSERT_TRUE(enter(w.item(27).breedEntry, "HST"));
    ASSERT_TRUE(enter(w.item(27).entry, ""));
    EXPECT_EQ(w.values().codes[13], 160);
    w.filterButton()->click();
  });
  list.setAnimalFilter();
  EXPECT_EQ(list.model().rows(), 4);
  list.finish(ui::RequestCancelled);
  auto stored = row("TESTER", "G");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->SELECTED[0], 1);
  EXPECT_EQ(stored->CODES[0], 1);
  EXPECT_EQ(stored->SELECTED[26], 1);
  EXPECT_EQ(stored->CODES[13], 140);
  EXPECT_EQ(stored->BREEDS[4], "HST");
}

TEST_F(AnimalListTest, CancellingTheFilterWindowChangesNothing) {
  storePregnant("F");
  const auto before = row("TESTER", "F");
  ASSERT_TRUE(before);
  SelAnimalsWindow list(*ctx, "F");
  ASSERT_TRUE(show(list));
  list.setCurrentRow(1);
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    w.eraseButton()->click();
    w.cancelButton()->click();
  });
  list.setAnimalFilter();
  EXPECT_EQ(listed(list), (Ids{"ID1", "ID3"}));
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_EQ(list.filterButton()->text(), "Filtered");
  const auto after = row("TESTER", "F");
  ASSERT_TRUE(after);
  EXPECT_EQ(std::vector<std::uint8_t>(after->SELECTED, after->SELECTED + 27),
            std::vector<std::uint8_t>(before->SELECTED, before->SELECTED + 27));
  EXPECT_EQ(std::vector<std::uint8_t>(after->STATUS, after->STATUS + 7),
            std::vector<std::uint8_t>(before->STATUS, before->STATUS + 7));
}

TEST_F(AnimalListTest, AColumnHeadingSortsTheListUntilTheTabChanges) {
  using Sort = std::vector<ui::SortColumn>;
  {
    SelAnimalsWindow list(*ctx, "X");
    ASSERT_TRUE(show(list));
    EXPECT_EQ(listed(list), (Ids{"ID1", "ID2", "ID3", "ID4"}));
    // A click on "Birth Date", then a second one.
    QHeaderView* header = list.list().horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 4, header->height() / 2));
    EXPECT_EQ(list.headingSort(), (Sort{{3, false}}));
    EXPECT_EQ(listed(list), (Ids{"ID4", "ID2", "ID1", "ID3"}));
    list.headingClicked(3, {});
    EXPECT_EQ(listed(list), (Ids{"ID3", "ID1", "ID2", "ID4"}));
    // The filter stays in force.
    filterPregnant(list);
    EXPECT_EQ(listed(list), (Ids{"ID3", "ID1"}));
    // Shift+click: the tab's order again.
    list.headingClicked(3, Qt::ShiftModifier);
    EXPECT_TRUE(list.headingSort().empty());
    EXPECT_EQ(listed(list), (Ids{"ID1", "ID3"}));
    // Changing the tab ends a sort.
    list.headingClicked(2, {});
    list.headingClicked(2, {});
    EXPECT_EQ(listed(list), (Ids{"ID3", "ID1"}));  // Cleo, Anna
    list.selectTab(1);
    EXPECT_TRUE(list.headingSort().empty());
    EXPECT_EQ(listed(list), (Ids{"ID1", "ID3"}));
    // Left sorted by rating, descending.
    list.headingClicked(5, {});
    list.headingClicked(5, {});
    list.finish(ui::RequestCancelled);
  }
  // The list opens in the sort it was left with; the chosen animal is the
  // highlighted one of that order.
  whenOpen<SelAnimalsWindow>([](SelAnimalsWindow& s) {
    EXPECT_EQ(s.headingSort(), (Sort{{5, true}}));
    EXPECT_EQ(listed(s), (Ids{"ID1", "ID2", "ID4", "ID3"}));  // VG, GP, G, EX
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  auto chosen = SelAnimals(*ctx, "X");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->ANIMNUMB, 2u);
}

TEST_F(AnimalListTest, TheLocatorFindsTheFirstAnimalAtOrAfterTheTextWhateverItsCase) {
  SelAnimalsWindow list(*ctx, "X");
  ASSERT_TRUE(show(list));
  struct Case {
    int tab;
    const char* typed;
    const char* found;
  };
  for (const Case& c : std::vector<Case>{{0, "id3", "ID3"}, {1, "cle", "ID3"}, {1, "B", "ID2"}, {2, "b", "ID3"}}) {
    SCOPED_TRACE(c.typed);
    list.selectTab(c.tab);
    QLineEdit* entry = list.tab(c.tab).entry;
    ASSERT_TRUE(entry);
    entry->setText(c.typed);
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_GE(list.currentRow(), 0);
    EXPECT_EQ(listed(list)[list.currentRow()], c.found);
  }
}

TEST_F(AnimalListTest, TheChosenAnimalComesBackInTheAliasBuffer) {
  ctx->access<db::ADMAST99>().rec.IDENNUMB = "UNTOUCHED";
  whenOpen<SelAnimalsWindow>([](SelAnimalsWindow& s) {
    EXPECT_EQ(s.windowTitle(), "Select an Animal record");
    s.cancelButton()->click();
  });
  EXPECT_FALSE(SelAnimals(*ctx, "G"));
  EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
  EXPECT_EQ(ctx->globalRequest, 0);

  whenOpen<SelAnimalsWindow>([](SelAnimalsWindow& s) {
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  auto chosen = SelAnimals(*ctx, "G");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->ANIMNUMB, 2u);
  EXPECT_EQ(ctx->globalResponse, ui::RequestCompleted);
  EXPECT_EQ(ctx->access<db::ADMAST99>().rec.IDENNUMB, "ID2");
  EXPECT_EQ(ctx->access<db::ADMAST99>().rec.NAME, "Bea");
}

}  // namespace
}  // namespace kvr::common::testing
