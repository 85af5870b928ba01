// The animal filter window "Select Master Animal Record Filters".
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "common/select/animalfilter.h"
#include "common/select/herdselect.h"
#include "common/select/selectbase.h"
#include "common/select/singleselect.h"
#include "selecttest.h"
#include "tables/ADATA01C.h"

namespace kvr::common::testing {
namespace {

class AnimalFilterTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
    struct Code {
      std::uint16_t number;
      const char *category, *breed, *code, *description;
    };
    for (const Code& c : std::vector<Code>{{100, "CANC", "000", "000", "In herd"},
                                           {101, "CANC", "000", "001", "In herd too"},
                                           {102, "CANC", "000", "011", "Sold"},
                                           {103, "CANC", "000", "016", "Lent out"},
                                           {110, "CTYC", "000", "7", "Seven as typed"},
                                           {111, "CTYC", "000", "007", "Zero seven"},
                                           {120, "TEMC", "000", "007", "Calm"},
                                           {130, "REGC", "000", "001", "Registered"},
                                           {140, "COLC", "HST", "000", "No colour"},
                                           {141, "COLC", "HST", "001", "Black"},
                                           {150, "IDMC", "HST", "001", "Tattoo"},
                                           {151, "IDMC", "JSE", "002", "Ear tag"},
                                           {160, "EYEC", "HST", "000", "Not pigmented"}})
      systemCode(c.number, c.category, c.breed, c.code, c.description);
    userCode(50, "WIA", "003", "Pasture");
    productionGroup(7, "PG1", "High yield", 2);
    feedingGroup(8, "FG1", "Dry cows");
    herdBreed(1, 1, "HST", [](auto&) {});
    herdBreed(2, 1, "JSE", [](auto&) {});
  }

  void family(std::uint32_t number, std::uint16_t herd, const char* name) {
    put<db::ADATA01C>([&](db::ADATA01C::Record& r) {
      r.CFAMNUMB = number;
      r.HRDNUMB = herd;
      r.FAMILY = name;
    });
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
  // Shows the window as the active window, so that its keys reach it.
  static bool showActive(SelAnimalFiltersWindow& w) {
    if (!show(w)) return false;
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w, 2000)) ADD_FAILURE() << "the window did not become active";
    return true;
  }
  // Presses F4 in an entry.
  static void f4(SelAnimalFiltersWindow& w, ui::Field* f) {
    w.select(*f);
    QTest::keyClick(f->control(), Qt::Key_F4);
  }
  // Answers the selection list W that opens: the row `row`, or -1 Cancel.
  template <class W>
  static void answer(int row, bool* opened = nullptr) {
    whenOpen<W>([row, opened](W& s) {
      if (opened) *opened = true;
      if (row < 0) {
        s.cancelButton()->click();
        return;
      }
      for (int i = 0; i < row; ++i) QTest::keyClick(&s.list(), Qt::Key_Down);
      QTest::keyClick(&s.list(), Qt::Key_Return);
    });
  }
};

constexpr int kNoList = -2;  // the value is found: no list opens
constexpr int kLeft = -1;    // the list opens and is left without a choice

TEST_F(AnimalFilterTest, CodesAreNormalisedBeforeTheyAreLookedUp) {
  struct Case {
    const char* name;
    int item;
    const char* typed;
    std::string code;      // as shown and looked up
    std::uint32_t number;  // the number kept (0 none)
    int listRow = kNoList;
    bool accepted = true;
  };
  const std::vector<Case> cases = {
      {"blank in-herd status is 000", 2, "", "000", 100},
      {"numeric in-herd status zero-filled", 2, "1", "001", 101},
      {"numeric gender zero-filled", 4, "2", "002", 2},
      {"blank colour is 000 of the category's breed", 8, "", "000", 140},
      {"blank eye pigmentation is 000 of its breed", 27, "", "000", 160},
      {"country taken as typed", 9, "7", "7", 110},
      {"numeric temperament zero-filled", 11, "7", "007", 120},
      {"numeric where-is-animal zero-filled", 3, "3", "003", 50},
      {"a production group by its code", 12, "PG1", "PG1", 7},
      {"a feeding group by its code", 13, "FG1", "FG1", 8},
      {"blank registration status not looked up", 5, "", "", 0},
      {"a code not found opens its list", 4, "9", "002", 2, 1},
      {"the list left without a choice: no value", 4, "9", "009", 0, kLeft, false},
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
    if (c.listRow != kNoList) answer<ui::SelectList>(c.listRow, &listed);
    EXPECT_EQ(enter(w, it.entry, c.typed), c.accepted);
    EXPECT_EQ(listed, c.listRow != kNoList);
    EXPECT_EQ(w.code(c.item), c.code);
    EXPECT_EQ(w.numberOf(c.item), c.number);
    if (c.accepted) {
      EXPECT_EQ(it.entry->text().toStdString(), c.code);
    } else {
      EXPECT_EQ(w.descriptionOf(c.item), "");
      EXPECT_EQ(w.focusWidget(), it.entry->control());
    }
    w.finish(ui::RequestCancelled);
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(AnimalFilterTest, AHerdNumberNotFoundOpensTheHerdList) {
  struct Case {
    const char* name;
    int listRow;
    bool accepted;
    std::uint32_t herd;
    std::string description;
  };
  for (const Case& c : std::vector<Case>{{"a herd chosen", 1, true, 2, "South"},
                                         {"the list left: the typed number stays", kLeft, false, 9, ""}}) {
    SCOPED_TRACE(c.name);
    SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
    ASSERT_TRUE(show(w));
    tick(w, 1);
    bool listed = false;
    answer<ui::LinkedSelectList>(c.listRow, &listed);
    EXPECT_EQ(enter(w, w.item(1).entry, "9"), c.accepted);
    EXPECT_TRUE(listed);
    EXPECT_EQ(w.numberOf(1), c.herd);
    EXPECT_EQ(w.descriptionOf(1), c.description);
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(AnimalFilterTest, TheBreedEntriesAndTheCowFamilyNeedTheHerdFirst) {
  struct Case {
    const char* name;
    int item;
    bool breedEntry;  // the breed entry of a breed-specific code
    bool herdTicked;  // the herd category is ticked for the user
  };
  for (const Case& c : std::vector<Case>{{"the breed code", 14, false, true},
                                         {"the colour's breed", 8, true, true},
                                         {"the cow family", 25, false, false}}) {
    SCOPED_TRACE(c.name);
    SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
    ASSERT_TRUE(show(w));
    tick(w, c.item);
    ui::Field* entry = c.breedEntry ? w.item(c.item).breedEntry : w.item(c.item).entry;
    EXPECT_FALSE(enter(w, entry, c.item == 25 ? "Rose" : "HST"));
    EXPECT_EQ(w.values().selected[0] != 0, c.herdTicked);
    EXPECT_EQ(w.active(1), c.herdTicked);
    EXPECT_EQ(w.item(1).entry->required(), c.herdTicked);
    EXPECT_EQ(w.focusWidget(), c.herdTicked ? w.item(1).entry->control() : w.item(1).check->control());
    w.finish(ui::RequestCancelled);
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(AnimalFilterTest, TheBreedCodeIsAHerdsBreedAndShowsItsName) {
  SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
  ASSERT_TRUE(show(w));
  herdOne(w);
  tick(w, 14);
  EXPECT_TRUE(enter(w, w.item(14).entry, "JSE"));
  EXPECT_EQ(w.values().breeds[3], "JSE");
  EXPECT_EQ(w.descriptionOf(14), "Breed JSE");
  // A breed the herd does not keep opens the herd's breeds.
  answer<ui::SelectList>(0);
  EXPECT_TRUE(enter(w, w.item(14).entry, "000"));
  EXPECT_EQ(w.values().breeds[3], "HST");
  EXPECT_EQ(w.descriptionOf(14), "Breed HST");
}

TEST_F(AnimalFilterTest, F4OpensTheListWithoutLookingTheTypedValueUp) {
  struct Case {
    const char* name;
    int item;
    const char* typed;  // found as it stands, but not looked up
    int listRow;
    std::string code;
    std::uint32_t number;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"a code chosen", 4, "001", 2, "003", 3, "Heifer"},
      {"the list left: nothing changes", 4, "001", kLeft, "001", 1, "Female"},
      {"a group chosen", 13, "", 0, "FG1", 8, "Dry cows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
    ASSERT_TRUE(showActive(w));
    herdOne(w);
    tick(w, 11);  // another code category, whose description stays its own
    ASSERT_TRUE(enter(w, w.item(11).entry, "7"));
    tick(w, c.item);
    if (*c.typed) {
      ASSERT_TRUE(enter(w, w.item(c.item).entry, c.typed));
    }
    bool listed = false;
    if (c.item == 13)
      answer<ui::SelectList>(c.listRow, &listed);
    else
      answer<ui::SelectList>(c.listRow, &listed);
    f4(w, w.item(c.item).entry);
    EXPECT_TRUE(listed);
    EXPECT_EQ(w.code(c.item), c.code);
    EXPECT_EQ(w.item(c.item).entry->text().toStdString(), c.code);
    EXPECT_EQ(w.numberOf(c.item), c.number);
    EXPECT_EQ(w.descriptionOf(c.item), c.description);
    EXPECT_EQ(w.descriptionOf(11), "Calm");
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(AnimalFilterTest, FilterRefusesWhileARequiredEntryIsMissingOrWrong) {
  struct Case {
    const char* name;
    int item;       // the category ticked
    bool withHerd;  // herd 1 ticked as well
    std::function<void(AnimalFilter&)> value;
    bool atBreed = false;  // Filter puts the focus on the breed entry (else the entry)
  };
  const std::vector<Case> cases = {
      {"herd ticked without a number", 1, false, {}},
      {"breed code ticked without a breed", 14, true, {}},
      {"breed code not kept in the herd", 14, true, [](AnimalFilter& f) { f.breeds[3] = "ABC"; }},
      {"gender ticked without a code", 4, false, {}},
      {"identification method of another breed", 6, true,
       [](AnimalFilter& f) {
         f.breeds[0] = "JSE";
         f.codes[5] = 150;  // a code of breed HST
       }},
      {"identification method whose code no longer exists", 6, true,
       [](AnimalFilter& f) {
         f.breeds[0] = "HST";
         f.codes[5] = 999;
       }},
      {"herdbook section of a breed the herd does not keep", 7, true,
       [](AnimalFilter& f) {
         f.breeds[1] = "000";
         f.codes[6] = 1;
       },
       true},
      {"production group ticked without a group", 12, false, {}},
      {"eye pigmentation whose code no longer exists", 27, true,
       [](AnimalFilter& f) {
         f.breeds[4] = "HST";
         f.codes[13] = 999;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimalFilter f;
    f.selected[c.item - 1] = 1;
    if (c.withHerd) {
      f.selected[0] = 1;
      f.codes[0] = 1;
    }
    if (c.value) c.value(f);
    SelAnimalFiltersWindow w(*ctx, f);
    ASSERT_TRUE(show(w));
    EXPECT_FALSE(w.ok());
    EXPECT_TRUE(w.isOpen());
    const auto& it = w.item(c.item);
    EXPECT_EQ(w.focusWidget(), (c.atBreed ? it.breedEntry : it.entry)->control());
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
  f.breeds[1] = "HSTX";
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    EXPECT_EQ(w.values().selected[26], 0);
    EXPECT_EQ(w.values().category, "AB");
    EXPECT_EQ(w.values().breeds[1], "HST");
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
    tick(w, 22);
    EXPECT_TRUE(enter(w, w.item(22).entry, "4"));
    w.erase();
    w.cancelButton()->click();
  });
  EXPECT_EQ(SelAnimalFilters(*ctx, f), 0);
  EXPECT_EQ(f.selected, before.selected);
  EXPECT_EQ(f.codes, before.codes);
  EXPECT_EQ(f.status, before.status);

  // Erase followed by Filter: no filter at all.
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) {
    w.eraseButton()->click();
    EXPECT_FALSE(w.active(1));
    EXPECT_FALSE(w.item(1).entry->required());
    EXPECT_FALSE(w.active(15));
    w.filterButton()->click();
  });
  ASSERT_EQ(SelAnimalFilters(*ctx, f), 1);
  EXPECT_EQ(f.selected, decltype(f.selected){});
  EXPECT_EQ(f.codes, decltype(f.codes){});
  EXPECT_EQ(f.status, decltype(f.status){});
  EXPECT_EQ(f.category, "");
}

TEST_F(AnimalFilterTest, TheCallingListDecidesWhichCategoriesCanBeTicked) {
  struct Case {
    const char* caller;
    std::vector<int> off;
  };
  const std::vector<int> female = {4, 21}, male = {4, 10, 12, 15, 16, 18, 19, 22};
  const std::vector<Case> cases = {
      {"", {}},
      {"BrwFemaleRecords", female},
      {"BrwFemaleRecords   ", female},
      {"BrwMaleRecords", male},
      {"BrwMasterRecords", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("caller \"") + c.caller + "\"");
    AnimalFilter f;
    f.selected[3] = 1;  // gender: kept even where it cannot be ticked
    f.codes[3] = 2;
    SelAnimalFiltersWindow w(*ctx, f, c.caller);
    ASSERT_TRUE(show(w));
    for (int item = 1; item <= 27; ++item) {
      const bool off = std::find(c.off.begin(), c.off.end(), item) != c.off.end();
      QWidget* box = w.item(item).check->control();
      EXPECT_EQ(box->isEnabled(), !off) << item;
      EXPECT_EQ(showsInactive(box), off) << item;
    }
    // Erase keeps them as the calling list wants them.
    w.erase();
    for (int item : c.off) EXPECT_FALSE(w.item(item).check->control()->isEnabled()) << item;
    w.finish(ui::RequestCancelled);
  }
  // The same gender, kept, whatever the list.
  AnimalFilter f;
  f.selected[3] = 1;
  f.codes[3] = 2;
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) { w.filterButton()->click(); });
  ASSERT_EQ(SelAnimalFilters(*ctx, f, "BrwFemaleRecords"), 1);
  EXPECT_EQ(f.selected[3], 1);
  EXPECT_EQ(f.codes[3], 2);
}

TEST_F(AnimalFilterTest, TheFemaleListWarnsOfStatusesOutsideTheHerd) {
  struct Case {
    const char* code;
    std::uint32_t number;
    bool warned;
  };
  for (const Case& c :
       std::vector<Case>{{"000", 100, false}, {"001", 101, false}, {"011", 102, true}, {"016", 103, false}}) {
    SCOPED_TRACE(c.code);
    recorder->clear();
    SelAnimalFiltersWindow w(*ctx, AnimalFilter{}, "BrwFemaleRecords");
    ASSERT_TRUE(show(w));
    tick(w, 2);
    EXPECT_EQ(enter(w, w.item(2).entry, c.code), !c.warned);
    // The code and its number stay either way.
    EXPECT_EQ(w.numberOf(2), c.number);
    EXPECT_EQ(w.item(2).entry->text().toStdString(), c.code);
    if (c.warned) {
      ASSERT_EQ(shown().size(), 1u);
      EXPECT_EQ(shown()[0].text, "Only In-Herd Status Codes '000 and 001' are Applicable");
      EXPECT_EQ(shown()[0].title, "Warning");
      EXPECT_EQ(shown()[0].icon, Icon::Information);
      EXPECT_EQ(w.focusWidget(), w.item(2).entry->control());
    } else {
      EXPECT_TRUE(shown().empty());
    }
    w.finish(ui::RequestCancelled);
  }
  // Any other list accepts an out-of-herd status without a word.
  recorder->clear();
  SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
  ASSERT_TRUE(show(w));
  tick(w, 2);
  EXPECT_TRUE(enter(w, w.item(2).entry, "011"));
  EXPECT_TRUE(shown().empty());
}

TEST_F(AnimalFilterTest, ValueControlsAreInUseOnlyWhileTheirCategoryIsTicked) {
  struct Case {
    int item;
    bool required;      // the entry is required while in use
    bool firstIsBreed;  // the focus goes to the breed entry first
  };
  for (const Case& c : std::vector<Case>{{1, true, false},
                                         {14, true, false},
                                         {8, false, true},
                                         {15, false, false},
                                         {22, false, false},
                                         {25, false, false}}) {
    SCOPED_TRACE(c.item);
    SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
    ASSERT_TRUE(show(w));
    const auto& it = w.item(c.item);
    auto looksInactive = [&](ui::Field* f) {
      if (f->kind() == ui::Field::Kind::Check) return !f->control()->isEnabled() && showsInactive(f->control());
      return f->readOnly() && f->control()->focusPolicy() == Qt::NoFocus &&
             f->control()->palette().color(QPalette::Base) == QColor(0, 255, 255);
    };
    for (ui::Field* f : {it.entry, it.breedEntry})
      if (f) EXPECT_TRUE(looksInactive(f));
    EXPECT_FALSE(it.entry->required());
    tick(w, c.item);
    for (ui::Field* f : {it.entry, it.breedEntry})
      if (f) EXPECT_FALSE(looksInactive(f));
    EXPECT_EQ(it.entry->required(), c.required);
    EXPECT_EQ(w.focusWidget(), (c.firstIsBreed ? it.breedEntry : it.entry)->control());
    // The descriptions are never in use.
    if (it.descField) EXPECT_TRUE(looksInactive(it.descField));
    tick(w, c.item);
    for (ui::Field* f : {it.entry, it.breedEntry})
      if (f) EXPECT_TRUE(looksInactive(f));
    EXPECT_FALSE(it.entry->required());
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(AnimalFilterTest, UntickingACategoryClearsItsValue) {
  family(5, 1, "Rose");
  struct Case {
    int item;
    const char* typed;
    std::function<bool(const AnimalFilter&)> kept;  // the value is in the filter
  };
  const std::vector<Case> cases = {
      {11, "7", [](const AnimalFilter& f) { return f.codes[10] == 120; }},
      {22, "3", [](const AnimalFilter& f) { return f.codes[11] == 3; }},
      {23, "HEIF", [](const AnimalFilter& f) { return f.category == "HEIF"; }},
      {25, "Rose", [](const AnimalFilter& f) { return f.groups[2] == 5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    whenOpen<SelAnimalFiltersWindow>([&c](SelAnimalFiltersWindow& w) {
      herdOne(w);
      tick(w, c.item);
      ASSERT_TRUE(enter(w, w.item(c.item).entry, c.typed));
      EXPECT_TRUE(c.kept(w.values()));
      tick(w, c.item);
      EXPECT_EQ(w.values().selected[c.item - 1], 0);
      EXPECT_FALSE(c.kept(w.values()));
      EXPECT_EQ(w.code(c.item), "");
      EXPECT_EQ(w.descriptionOf(c.item), "");
      EXPECT_FALSE(w.active(c.item));
      // Ticked again: an empty value.
      tick(w, c.item);
      EXPECT_FALSE(c.kept(w.values()));
      const QString text = w.item(c.item).entry->text().trimmed();
      EXPECT_TRUE(text.isEmpty() || text == "0") << text.toStdString();
      if (c.item == 11) {
        // A code category refuses Filter without a code.
        EXPECT_FALSE(w.ok());
        tick(w, c.item);
      }
      w.filterButton()->click();
    });
    AnimalFilter f;
    ASSERT_EQ(SelAnimalFilters(*ctx, f), 1);
    EXPECT_FALSE(c.kept(f));
  }
}

TEST_F(AnimalFilterTest, StoredValuesAreShownWhenTheWindowOpens) {
  family(5, 1, "A family name of 25 chars");
  struct Case {
    const char* name;
    int item;
    std::function<void(AnimalFilter&)> values;
    std::string code, description;
  };
  const std::vector<Case> cases = {
      {"a code that exists", 4, [](AnimalFilter& f) { f.codes[3] = 2; }, "002", "Male"},
      {"a code that no longer exists", 4, [](AnimalFilter& f) { f.codes[3] = 999; }, "", ""},
      {"a where-is-animal code", 3, [](AnimalFilter& f) { f.codes[2] = 50; }, "003", "Pasture"},
      {"a production group", 12, [](AnimalFilter& f) { f.groups[0] = 7; }, "PG1", "High yield"},
      {"the herd", 1, [](AnimalFilter& f) { f.codes[0] = 2; }, "", "South"},
      {"the breed code", 14, [](AnimalFilter& f) { f.breeds[3] = "JSE"; }, "", "Breed JSE"},
      {"a cow family of 25 characters", 25, [](AnimalFilter& f) { f.groups[2] = 5; }, "A family name of 25 chars", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimalFilter f;
    f.selected[c.item - 1] = 1;
    c.values(f);
    SelAnimalFiltersWindow w(*ctx, f);
    ASSERT_TRUE(show(w));
    EXPECT_EQ(w.code(c.item), c.code);
    EXPECT_EQ(w.descriptionOf(c.item), c.description);
    EXPECT_TRUE(w.active(c.item));
    w.finish(ui::RequestCancelled);
  }
  // A stored number that no longer exists is handed back as it was.
  AnimalFilter f;
  f.selected[3] = 1;
  f.codes[3] = 999;
  whenOpen<SelAnimalFiltersWindow>([](SelAnimalFiltersWindow& w) { w.filterButton()->click(); });
  ASSERT_EQ(SelAnimalFilters(*ctx, f), 1);
  EXPECT_EQ(f.codes[3], 999);

  // The family name of 25 characters is looked up whole.
  family(6, 1, "A family name of 25 charX");
  SelAnimalFiltersWindow w(*ctx, AnimalFilter{});
  ASSERT_TRUE(show(w));
  herdOne(w);
  tick(w, 25);
  EXPECT_TRUE(enter(w, w.item(25).entry, "A family name of 25 charX"));
  EXPECT_EQ(w.numberOf(25), 6u);
  EXPECT_EQ(w.familyName(), "A family name of 25 charX");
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
      {"else the eye pigmentation's",
       [](AnimalFilter& f) {
         f.selected[26] = 1;
         f.breeds[4] = "JSE";
       },
       "JSE"},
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

}  // namespace
}  // namespace kvr::common::testing
