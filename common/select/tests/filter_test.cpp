// The animal filter window, the animal selection list with its stored filter,
// and the attention-list filter.
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "common/select/animalfilter.h"
#include "common/select/animalselect.h"
#include "common/select/attentionfilter.h"
#include "common/select/singleselect.h"
#include "kvr01.h"
#include "selecttest.h"
#include "tables/ADMAST99.h"
#include "tables/SDATA01A.h"

namespace kvr::common::testing {
namespace {

class AnimalFilterTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
    systemCode(100, "CANC", "000", "000", "In herd");
    systemCode(101, "CANC", "000", "001", "In herd too");
    systemCode(102, "CANC", "000", "011", "Sold");
    systemCode(110, "CTYC", "000", "7", "Seven as typed");
    systemCode(111, "CTYC", "000", "007", "Zero seven");
    systemCode(120, "TEMC", "000", "007", "Calm");
    systemCode(130, "REGC", "000", "001", "Registered");
    systemCode(140, "COLC", "HST", "000", "No colour");
    systemCode(141, "COLC", "HST", "001", "Black");
    systemCode(150, "IDMC", "HST", "001", "Tattoo");
    systemCode(160, "EYEC", "HST", "000", "Not pigmented");
    systemCode(151, "IDMC", "JSE", "002", "Ear tag");
    herdBreed(1, 1, "HST", [](auto&) {});
    herdBreed(2, 1, "JSE", [](auto&) {});
  }

  static void tick(SelAnimalFiltersWindow& w, int item) { w.item(item).check->check()->click(); }
  // Types into an entry and leaves it.
  static bool enter(SelAnimalFiltersWindow& w, ui::Field* f, const QString& text) {
    f->setText(text);
    return w.acceptField(*f);
  }
  // Herd 1 ticked and entered.
  static void herdOne(SelAnimalFiltersWindow& w) {
    tick(w, 1);
    ASSERT_TRUE(enter(w, w.item(1).entry, "1"));
    EXPECT_EQ(w.descriptionOf(1), "North");
  }
};

TEST_F(AnimalFilterTest, CodesAreNormalisedBeforeTheyAreLookedUp) {
  struct Case {
    const char* name;
    int item;
    const char* typed;
    std::string code;      // as shown and looked up
    std::uint16_t number;  // the code number kept (0 none)
    int listRow = -1;      // the row chosen when the code's list opens
  };
  const std::vector<Case> cases = {
      {"blank in-herd status is 000", 2, "", "000", 100},
      {"numeric in-herd status zero-filled", 2, "1", "001", 101},
      {"numeric gender zero-filled", 4, "2", "002", 2},
      {"blank colour is 000 of the category's breed", 8, "", "000", 140},
      {"country taken as typed", 9, "7", "7", 110},
      {"numeric temperament zero-filled", 11, "7", "007", 120},
      {"blank registration status not looked up", 5, "", "", 0},
      {"a code not found opens its list", 4, "9", "002", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
    ASSERT_TRUE(show(w));
    herdOne(w);
    tick(w, c.item);
    const auto& it = w.item(c.item);
    if (it.breedEntry) {
      ASSERT_TRUE(enter(w, it.breedEntry, "HST"));
    }
    bool listed = false;
    if (c.listRow >= 0)
      whenOpen<SelSystemCodeWindow>([&](SelSystemCodeWindow& s) {
        listed = true;
        for (int i = 0; i < c.listRow; ++i) QTest::keyClick(&s.list(), Qt::Key_Down);
        QTest::keyClick(&s.list(), Qt::Key_Return);
      });
    EXPECT_TRUE(enter(w, it.entry, c.typed));
    EXPECT_EQ(listed, c.listRow >= 0);
    EXPECT_EQ(w.code(c.item), c.code);
    EXPECT_EQ(w.values().codes[it.value], c.number);
    EXPECT_EQ(it.entry->text().toStdString(), c.code);
    w.finish(ui::RequestCancelled);
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(AnimalFilterTest, FilterRefusesWhileARequiredEntryIsMissingOrWrong) {
  struct Case {
    const char* name;
    std::function<void(AnimalFilter&)> values;
    std::function<QWidget*(SelAnimalFiltersWindow&)> focus;  // where Filter puts the focus
  };
  const std::vector<Case> cases = {
      {"herd ticked without a number", [](AnimalFilter& f) { f.selected[0] = 1; },
       [](SelAnimalFiltersWindow& w) { return w.item(1).entry->control(); }},
      {"breed code ticked without a breed",
       [](AnimalFilter& f) {
         f.selected[0] = f.selected[13] = 1;
         f.codes[0] = 1;
       },
       [](SelAnimalFiltersWindow& w) { return w.item(14).entry->control(); }},
      {"breed code not kept in the herd",
       [](AnimalFilter& f) {
         f.selected[0] = f.selected[13] = 1;
         f.codes[0] = 1;
         f.breeds[3] = "ABC";
       },
       [](SelAnimalFiltersWindow& w) { return w.item(14).entry->control(); }},
      {"gender ticked without a code", [](AnimalFilter& f) { f.selected[3] = 1; },
       [](SelAnimalFiltersWindow& w) { return w.item(4).entry->control(); }},
      {"identification method of another breed",
       [](AnimalFilter& f) {
         f.selected[0] = f.selected[5] = 1;
         f.codes[0] = 1;
         f.breeds[0] = "JSE";
         f.codes[5] = 150;  // a code of breed HST
       },
       [](SelAnimalFiltersWindow& w) { return w.item(6).entry->control(); }},
      {"production group ticked without a group", [](AnimalFilter& f) { f.selected[11] = 1; },
       [](SelAnimalFiltersWindow& w) { return w.item(12).entry->control(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimalFilter f;
    c.values(f);
    SelAnimalFiltersWindow w(*ctx, f);
    ASSERT_TRUE(show(w));
    EXPECT_FALSE(w.ok());
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(w.focusWidget(), c.focus(w));
    w.finish(ui::RequestCancelled);
  }
  // The refusals tell nothing.
  EXPECT_TRUE(shown().empty());
}

TEST_F(AnimalFilterTest, FilterHandsBackTheValuesAsFarAsTheCallersArraysReach) {
  AnimalFilter f;
  f.selected[26] = 1;  // beyond a 26-item caller: not read
  f.codes[13] = 999;
  f.category = "  AB";
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    EXPECT_EQ(w.values().selected[26], 0);
    EXPECT_EQ(w.values().category, "AB");
    herdOne(w);
    tick(w, 15);
    w.item(15).entry->check()->click();  // marked = pregnant
    tick(w, 27);                         // ticked and given a value, but beyond the caller's arrays
    EXPECT_TRUE(enter(w, w.item(27).breedEntry, "HST"));
    EXPECT_TRUE(enter(w, w.item(27).entry, ""));
    EXPECT_EQ(w.values().codes[13], 160);
    w.filterButton()->click();
  });
  FilterExtent extent;
  extent.selected = 26;
  extent.codes = 13;
  extent.breeds = 4;
  ASSERT_EQ(SelAnimalFilters(*ctx, f, {}, extent), 1);
  EXPECT_EQ(f.selected[0], 1);
  EXPECT_EQ(f.codes[0], 1);
  EXPECT_EQ(f.selected[14], 1);
  EXPECT_EQ(f.status[0], 1);
  EXPECT_EQ(f.selected[26], 1);  // the caller's own value, untouched
  EXPECT_EQ(f.codes[13], 999);
  EXPECT_EQ(f.category, "AB");

  // Cancel after editing leaves the caller's filter as it was.
  const AnimalFilter before = f;
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    w.erase();
    w.cancelButton()->click();
  });
  EXPECT_EQ(SelAnimalFilters(*ctx, f), 0);
  EXPECT_EQ(f.selected, before.selected);
  EXPECT_EQ(f.codes, before.codes);
}

TEST_F(AnimalFilterTest, TheFemaleListRefusesOutOfHerdStatusesAndItsDisabledCategories) {
  SelAnimalFiltersWindow w(*ctx, AnimalFilter{}, "BrwFemaleRecords");
  ASSERT_TRUE(show(w));
  EXPECT_FALSE(w.item(4).check->check()->isEnabled());
  EXPECT_FALSE(w.item(21).check->check()->isEnabled());
  EXPECT_TRUE(w.item(10).check->check()->isEnabled());
  tick(w, 2);
  EXPECT_TRUE(enter(w, w.item(2).entry, "001"));
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(enter(w, w.item(2).entry, "011"));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "Only In-Herd Status Codes '000 and 001' are Applicable");
  EXPECT_EQ(shown()[0].title, "Warning");
  // The code and its number stay.
  EXPECT_EQ(w.values().codes[1], 102);
  w.finish(ui::RequestCancelled);

  SelAnimalFiltersWindow male(*ctx, AnimalFilter{}, "BrwMaleRecords");
  ASSERT_TRUE(show(male));
  for (int item : {4, 10, 12, 15, 16, 18, 19, 22}) EXPECT_FALSE(male.item(item).check->check()->isEnabled()) << item;
  for (int item : {1, 2, 17, 20, 21, 23}) EXPECT_TRUE(male.item(item).check->check()->isEnabled()) << item;
  male.finish(ui::RequestCancelled);
}

TEST_F(AnimalFilterTest, UntickingACategoryClearsItsValue) {
  SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
  ASSERT_TRUE(show(w));
  herdOne(w);
  tick(w, 11);
  ASSERT_TRUE(enter(w, w.item(11).entry, "7"));
  EXPECT_EQ(w.values().codes[10], 120);
  EXPECT_EQ(w.descriptionOf(11), "Calm");
  tick(w, 11);
  EXPECT_EQ(w.values().selected[10], 0);
  EXPECT_EQ(w.values().codes[10], 0);
  EXPECT_EQ(w.code(11), "");
  EXPECT_EQ(w.descriptionOf(11), "");
  EXPECT_TRUE(w.item(11).entry->readOnly());
  // Erase clears every category and makes every value inactive.
  w.erase();
  EXPECT_EQ(w.values().selected[0], 0);
  EXPECT_EQ(w.values().codes[0], 0);
  EXPECT_TRUE(w.item(1).entry->readOnly());
  EXPECT_FALSE(w.item(1).entry->required());
  EXPECT_TRUE(w.ok());
}

TEST_F(AnimalFilterTest, StoredValuesAreShownWhenTheWindowOpens) {
  struct Case {
    const char* name;
    std::uint16_t gender;
    std::string code, description;
  };
  for (const Case& c : std::vector<Case>{{"a code that exists", 2, "002", "Male"},
                                         {"a code that no longer exists", 999, "", ""}}) {
    SCOPED_TRACE(c.name);
    AnimalFilter f;
    f.selected[3] = 1;
    f.codes[3] = c.gender;
    SelAnimalFiltersWindow w(*ctx, f);
    ASSERT_TRUE(show(w));
    EXPECT_EQ(w.code(4), c.code);
    EXPECT_EQ(w.descriptionOf(4), c.description);
    EXPECT_FALSE(w.item(4).entry->readOnly());
    // Filter hands the stored number back as it was.
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.values().codes[3], c.gender);
  }
}

TEST_F(AnimalFilterTest, AnEmptyBreedEntryTakesTheBreedTheFilterNames) {
  struct Case {
    const char* name;
    std::function<void(AnimalFilter&)> values;
    std::string filled;
  };
  const std::vector<Case> cases = {
      {"the breed code's breed",
       [](AnimalFilter& f) {
         f.selected[13] = 1;
         f.breeds[3] = "JSE";
         f.breeds[0] = "HST";
       },
       "JSE"},
      {"else the identification method's",
       [](AnimalFilter& f) {
         f.selected[5] = 1;
         f.breeds[0] = "HST";
       },
       "HST"},
      {"nothing to take", [](AnimalFilter&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimalFilter f;
    c.values(f);
    SelAnimalFiltersWindow w(*ctx, f);
    ASSERT_TRUE(show(w));
    tick(w, 8);  // colour
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w.item(8).breedEntry->control(), &in);
    EXPECT_EQ(w.item(8).breedEntry->text().toStdString(), c.filled);
    EXPECT_EQ(w.values().breeds[2], c.filled);
    w.finish(ui::RequestCancelled);
  }
}

// ---- the animal selection list ----------------------------------------------------------------

class AnimalListTest : public AnimalFilterTest {
 protected:
  void SetUp() override {
    AnimalFilterTest::SetUp();
    animal(1, [](auto& r) {
      r.PREGSTATUS = 1;
      r.NAME = "Anna";
      r.CATEGORY = "C";
    });
    animal(2, [](auto& r) {
      r.NAME = "Bea";
      r.CATEGORY = "A";
    });
    animal(3, [](auto& r) {
      r.PREGSTATUS = 1;
      r.NAME = "Cleo";
      r.CATEGORY = "B";
    });
  }
  // Sets "pregnant" as the filter through the filter window.
  static void filterPregnant(SelAnimalsWindow& list) {
    whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
      tick(w, 15);
      w.item(15).entry->check()->click();
      w.filterButton()->click();
    });
    list.setAnimalFilter();
  }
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
};

TEST_F(AnimalListTest, TheStoredFilterIsKeptPerLoginAndListType) {
  db::runSettings().currentLogin = "tester";
  {
    SelAnimalsWindow list(*ctx, "F");
    ASSERT_TRUE(show(list));
    EXPECT_EQ(list.model().rows(), 3);
    EXPECT_EQ(list.filterButton()->text(), "Set Filter");
    filterPregnant(list);
    EXPECT_EQ(list.model().rows(), 2);
    EXPECT_EQ(list.filterButton()->text(), "Filtered");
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
      {"TESTER", "M", 3, "Set Filter"},                                   // another list type
      {"TESTER", "G", 3, "Set Filter"}, {"OTHER", "F", 3, "Set Filter"},  // another login
      {"TESTER", "X", 3, "Set Filter"},                                   // not a stored type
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

TEST_F(AnimalListTest, TheGeneralRowKeepsTheMasterBrowsesEyePigmentItem) {
  AnimalFilter master;
  master.selected[26] = 1;
  master.codes[13] = 140;
  master.breeds[4] = "HST";
  ASSERT_TRUE(storeAnimalFilter(*ctx, "BrwMasterRecords", "TESTER", "G", master, 27));
  SelAnimalsWindow list(*ctx, "G");
  ASSERT_TRUE(show(list));
  // Item 27 is not this list's: every animal shows.
  EXPECT_EQ(list.model().rows(), 3);
  EXPECT_FALSE(list.filterOn());
  // A filter accepted on the "Category" tab reaches the other orders when
  // they are shown.
  list.selectTab(2);
  filterPregnant(list);
  EXPECT_TRUE(list.applied(2));
  EXPECT_FALSE(list.applied(0));
  EXPECT_EQ(list.model().rows(), 2);
  list.selectTab(0);
  EXPECT_TRUE(list.applied(0));
  EXPECT_EQ(list.model().rows(), 2);
  list.finish(ui::RequestCancelled);
  auto stored = row("TESTER", "G");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->SELECTED[14], 1);
  EXPECT_EQ(stored->SELECTED[26], 1);
  EXPECT_EQ(stored->CODES[13], 140);
  EXPECT_EQ(stored->BREEDS[4], "HST");
}

TEST_F(AnimalListTest, TheChosenAnimalComesBackInTheAliasBuffer) {
  whenOpen<SelAnimalsWindow>([](SelAnimalsWindow& s) {
    EXPECT_EQ(s.windowTitle(), "Select an Animal record");
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  auto chosen = SelAnimals(*ctx, "G");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->ANIMNUMB, 2u);
  EXPECT_EQ(ctx->access<db::ADMAST99>().rec.IDENNUMB, "ID2");
}

// ---- the attention-list filter -------------------------------------------------------------------

TEST_F(AnimalListTest, AttentionFilterTicksOneCategoryOrOneAnimal) {
  std::array<std::uint8_t, 35> flags{};
  flags[11] = 1;  // "Due to Calve"
  std::uint32_t animalNumber = 77;
  whenOpen<SelAttentionListFiltersWindow>([](SelAttentionListFiltersWindow& w) {
    EXPECT_TRUE(w.check(12).check()->isChecked());
    for (int f : {1, 11, 13, 35}) EXPECT_FALSE(w.check(f).check()->isEnabled()) << f;
    // Unticking enables them all; ticking "Animal Identity" opens the entry.
    w.check(12).check()->click();
    EXPECT_TRUE(w.check(35).check()->isEnabled());
    w.check(35).check()->click();
    EXPECT_FALSE(w.identity().readOnly());
    // Filter without an animal keeps the window open.
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.focusWidget(), w.identity().control());
    w.identity().setText("ID3");
    EXPECT_TRUE(w.acceptField(w.identity()));
    EXPECT_EQ(w.name().text(), "Cleo");
    w.okButton()->click();
  });
  ASSERT_EQ(SelAttentionListFilters(*ctx, flags, animalNumber), 1);
  EXPECT_EQ(flags[11], 0);
  EXPECT_EQ(flags[34], 1);
  EXPECT_EQ(animalNumber, 3u);

  // Another category leaves the caller's animal number as it was.
  flags.fill(0);
  flags[26] = 1;
  animalNumber = 77;
  whenOpen<SelAttentionListFiltersWindow>([](SelAttentionListFiltersWindow& w) { w.okButton()->click(); });
  ASSERT_EQ(SelAttentionListFilters(*ctx, flags, animalNumber), 1);
  EXPECT_EQ(flags[26], 1);
  EXPECT_EQ(animalNumber, 77u);
}

}  // namespace
}  // namespace kvr::common::testing
