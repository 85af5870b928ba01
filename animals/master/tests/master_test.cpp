// The animal master browse, the views of one animal, the pedigree cards and
// the progeny browse, on a temporary installation.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "../../../common/select/tests/selecttest.h"
#include "animals/master/masterwindows.h"
#include "animals/master/pedigree.h"
#include "animals/master/progeny.h"
#include "core/library.h"
#include "login/procedures.h"
#include "tables/ADATA01B.h"
#include "tables/ADATA01D.h"
#include "tables/ADGRW01A.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01C.h"
#include "tables/GUSER02A.h"
#include "tables/ADPRD01A.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD04A.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP02A.h"
#include "tables/GUSER01A.h"
#include "tables/SDATA01A.h"
#include "tables/SDATA02A.h"
#include "ui/qtext.h"

namespace kvr::animals {
namespace {

using namespace kvr::db;

class MasterTest : public common::testing::SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    breed("000");
    breed("HST");
    breed("JSE");
    breed("DXB");
    breed("BRS");
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    systemCode(3, "GENC", "000", "003", "Spayed");
    systemCode(10, "CANC", "000", "000", "In Herd");
    systemCode(11, "CANC", "000", "001", "Born in Herd");
    systemCode(13, "CANC", "000", "013", "Culled");
    systemCode(20, "REGC", "000", "001", "Registered");
    systemCode(30, "IMPC", "000", "003", "AI");
    systemCode(31, "IMPC", "000", "001", "Natural");
    herd(1);
  }
  void TearDown() override {
    for (const auto& name : registered_) procedures().remove(name);
    SelectTest::TearDown();
  }
  void pedigree(std::uint32_t animal, std::uint32_t sire, std::uint32_t dam, std::uint32_t surrogate = 0) {
    put<ADATA01B>([&](ADATA01B::Record& r) {
      r.ANIMNUMB = animal;
      r.SIRENUMB = sire;
      r.GDAMNUMB = dam;
      r.SDAMNUMB = surrogate;
    });
  }
  // Changes a stored animal.
  template <class F>
  void change(std::uint32_t n, F fill) {
    auto& a = ctx->access<ADATA01A>();
    ASSERT_EQ(a.open(), Level::Benign);
    a.rec.ANIMNUMB = n;
    ASSERT_EQ(a.fetch(ADATA01A::ANIMNUMBK), Level::Benign);
    fill(a.rec);
    EXPECT_EQ(a.update(), Level::Benign);
    a.close();
  }
  void cow(std::uint32_t n, const char* id, const char* name, std::uint16_t gender = 1, std::uint16_t inHerd = 10) {
    animal(n, [&](ADATA01A::Record& r) {
      r.IDENNUMB = id;
      r.NAME = name;
      r.GENDER = gender;
      r.INHRDSTATUS = inHerd;
      r.BRDCODE = "BRS";
      r.FERTSTATUS = 1;
    });
  }
  // A procedure of the test's own that records the animal it was started for.
  void fakeProcedure(const std::string& name) {
    registered_.push_back(name);
    procedures().add({name, "TEST", "Access", [this, name](Context& c, const ProcedureCall& call) -> QWidget* {
                        started_.emplace_back(name, call.animal.value_or(0));
                        requests_.push_back(c.globalRequest);
                        return nullptr;
                      }});
  }
  // A stored expected file (tests/data beside this file).
  static std::string expected(const std::string& file) {
    std::ifstream in(std::filesystem::path(KVR41_MASTER_TEST_DATA) / file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> registered_;
  std::vector<std::pair<std::string, std::uint32_t>> started_;
  std::vector<int> requests_;
};

TEST(MasterProcedures, TheBrowseViewsAndProgenyBrowseAreProceduresOfTheAnimalRecordsLibrary) {
  ASSERT_TRUE(lib::kvr41().init(nullptr, nullptr));
  for (const char* name :
       {"BrwMasterRecords", "ViewMasterRecords", "ViewBreedComposition", "ViewAnimalPedigree", "BrwProgenyRecords"}) {
    auto entry = procedures().find(name);
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(entry->library, "KVR41") << name;
    EXPECT_TRUE(entry->start) << name;
  }
  EXPECT_EQ(procedures().find("BrwMasterRecords")->accessItems, "Access|InsertBtn|EditBtn|DeleteBtn");
  lib::kvr41().kill();
  EXPECT_FALSE(procedures().has("BrwMasterRecords"));
}

// ---- the pedigree cards ---------------------------------------------------------------------------

TEST_F(MasterTest, ThePedigreeCardOfALactatingCowIsTheStoredText) {
  cow(1, "ZA100", "BELLA");
  cow(2, "ZA200", "SIRE ONE", 2);
  cow(3, "ZA300", "DAM ONE");
  pedigree(1, 2, 3);
  pedigree(2, 4, 0);  // a grandsire without master record
  change(1, [&](ADATA01A::Record& r) {
    r.BRTDATE = day(2019, 3, 1);
    r.REGSTATUS = 20;
    r.REGNUMB = "  REG77";
    r.LACTSTATUS = 1;
    r.LACTNUMB = 2;
    r.LASTCALFDATE = day(2024, 3, 1);
    r.HPSTATUS = 1;
    r.OMRSTATUS = 1;
  });
  auto lactation = [&](std::uint16_t number, Date calf, int days, int milk, int est) {
    put<ADPRD02A>([&](ADPRD02A::Record& r) {
      r.ANIMNUMB = 1;
      r.LACTNUMB = number;
      r.CALFDATE = calf;
      r.LACTLENGTH = static_cast<std::uint16_t>(days);
      r.TOTMILK = static_cast<std::uint16_t>(milk);
      r.EST300DAY = static_cast<std::uint16_t>(est);
      r.TOTBFAT = 250;
      r.TOTPROT = 210;
      r.TOTLACT = 300;
      r.BFATPERC.set(Dec::fromRaw(385, 2));
      r.PROTPERC.set(Dec::fromRaw(331, 2));
      r.LACTPERC.set(Dec::fromRaw(480, 2));
    });
  };
  lactation(1, day(2022, 1, 10), 320, 6500, 6200);
  lactation(2, day(2024, 3, 1), 80, 2001, 7000);
  put<ADPRD01A>([&](ADPRD01A::Record& r) {
    r.ANIMNUMB = 1;
    r.LACTNUMB = 1;
    r.CALFDATE = day(2022, 1, 10);
    r.LACTLENGTH = 320;
    r.TOTMILK = 6600;
    r.MILK305D = 6400;
    r.TOTBFAT = 260;
    r.BFAT305D = 250;
    r.BFATPERC.set(Dec::fromRaw(394, 2));
    r.BFATP305D.set(Dec::fromRaw(391, 2));
    r.MILKIND = 104;
  });
  put<ADPRD04A>([&](ADPRD04A::Record& r) {
    r.ANIMNUMB = 1;
    r.CALFDATE = day(2024, 3, 1);
    r.MEASDATE = day(2024, 4, 2);
    r.OLRESULTS = "O";
    r.BFATPERC.set(Dec::fromRaw(412, 2));
    r.UREA.set(Dec::fromRaw(1234, 2));
    r.SOMCELL = 85;
  });
  put<ADREP02A>([&](ADREP02A::Record& r) {
    r.OESNUMB = 1;
    r.ANIMNUMB = 1;
    r.LACTNUMB = 2;
    r.OESDATE = day(2024, 5, 1);
    r.MATDATE = day(2024, 5, 1);
  });
  EXPECT_EQ(pedigreeCard(*ctx, 1, now), expected("pedigree_card_cow.txt"));

  const PedigreeSlots positions = pedigreeSlots(*ctx, 1);
  const PedigreeSlots want = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(positions, want);
  // An ancestor without a master record has no card.
  EXPECT_EQ(pedigreeCard(*ctx, 4, now), "");
}

TEST_F(MasterTest, PedigreeCardLinesByGenderStatusAndBreed) {
  cow(1, "B1", "BULL", 2);
  cow(2, "H1", "HEIFER");
  cow(3, "C1", "CULLED", 1, 13);
  cow(4, "X1", "CROSS");
  cow(5, "X2", "HALF");
  cow(6, "S6", "JERSEY SIRE", 2);
  pedigree(5, 6, 0);
  for (auto n : {4u, 5u}) change(n, [&](ADATA01A::Record& r) { r.BRDCODE = "DXB"; });
  change(6, [&](ADATA01A::Record& r) { r.BRDCODE = "JSE"; });
  auto share = [&](std::uint32_t n, const char* code, std::int64_t raw) {
    put<ADATA01D>([&](ADATA01D::Record& r) {
      r.ANIMNUMB = n;
      r.BRDCODE = code;
      r.PERCENTAGE.set(Dec::fromRaw(raw, 4));
    });
  };
  share(4, "HST", 375000);
  share(4, "JSE", 625000);
  share(5, "HST", 500000);
  share(5, "JSE", 500000);
  for (std::uint32_t oes = 1; oes <= 2; ++oes)
    put<ADREP02A>([&](ADREP02A::Record& r) {
      r.OESNUMB = oes;
      r.ANIMNUMB = 2;
      r.OESDATE = day(2024, 4, static_cast<int>(oes));
      r.MATDATE = day(2024, 4, static_cast<int>(oes));
    });
  struct Case {
    std::uint32_t animal;
    std::vector<std::string> has, hasNot;
  };
  const Case cases[] = {
      {1, {" Fertility Status: Fertile\r\n", " Active Breeding Sire: Not in Use\r\n"}, {"Lactation", "*"}},
      {2, {" Lactation Status: Heifer\r\n", " Pregnancy Status: Open (2m)\r\n", " Fertility Status: Fertile\r\n"}, {}},
      {3, {" In-Herd Status: Culled\r\n"}, {"Lactation Status", "Pregnancy", "High Producer"}},
      {4, {" Herd: 1        Brd.: JSE (62.5%)\r\n"}, {}},
      {5, {" Herd: 1        Brd.: JSE (50%)\r\n"}, {}},
  };
  for (const auto& c : cases) {
    const std::string card = pedigreeCard(*ctx, c.animal, now);
    for (const auto& s : c.has)
      EXPECT_NE(card.find(s), std::string::npos) << c.animal << " lacks " << s << "\n" << card;
    for (const auto& s : c.hasNot) EXPECT_EQ(card.find(s), std::string::npos) << c.animal << " has " << s;
  }
  // A male card has nine lines at most.
  const std::string bull = pedigreeCard(*ctx, 1, now);
  EXPECT_LE(std::count(bull.begin(), bull.end(), '\n'), 9);
}

TEST_F(MasterTest, ThePedigreeViewShowsTheCardsOfTheAncestorsItWasStartedFor) {
  cow(1, "ZA100", "BELLA");
  cow(2, "ZA200", "SIRE ONE", 2);
  pedigree(1, 2, 0);
  ViewAnimalPedigree v(*ctx, 1);
  ASSERT_TRUE(v.open());
  EXPECT_EQ(v.windowTitle(), "View Pedigree for: ZA100 - BELLA");
  EXPECT_TRUE(v.card(0)->toPlainText().startsWith(" Farm Identity: ZA100"));
  EXPECT_TRUE(v.card(1)->toPlainText().startsWith(" Farm Identity: ZA200"));
  EXPECT_TRUE(v.card(2)->toPlainText().isEmpty());
  // The report is not part of the program: nothing to print.
  EXPECT_FALSE(v.printButton()->isEnabled());
  v.finish(ui::RequestCompleted);

  // An animal number of 0 opens nothing, silently; a missing animal is told.
  ViewAnimalPedigree none(*ctx, 0);
  EXPECT_FALSE(none.open());
  EXPECT_TRUE(shown().empty());
  ViewAnimalPedigree missing(*ctx, 99);
  EXPECT_FALSE(missing.open());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning");
  EXPECT_EQ(shown()[0].text.rfind("Unable to read Animal record:", 0), 0u);
}

// ---- the views ---------------------------------------------------------------------------------

TEST_F(MasterTest, TheMasterRecordViewLooksUpItsCodesParentsAndIdentityParts) {
  put<GUSER01A>([](GUSER01A::Record& r) {
    r.UCNUMBER = 5;
    r.CATEGORY = "WIA";
    r.USERCODE = "PAD";
    r.UCDESCRIP = "Paddock";
  });
  herdBreed(1, 1, "HST", [](HDATA01B::Record& r) {
    r.IDNOHDM = 1;
    r.LGTHHDM = 2;
    r.IDNOYEAR = 2;
    r.LGTHYEAR = 4;
    r.IDNOSEQNO = 3;
    r.LGTHSEQNO = 4;
  });
  cow(2, "ZA200", "SIRE ONE", 2);
  animal(1, [](ADATA01A::Record& r) {
    r.IDENNUMB = "AB-2019-0007";
    r.BRDCODE = "HST";
    r.GENDER = 1;
    r.INHRDSTATUS = 10;
    r.WISA = 5;
    r.STRUCTIDNO = "S";
    r.HDM = "AB";
    r.YEAR = "2019";
    r.SEQNUMB = "7";
  });
  pedigree(1, 2, 77);  // the dam has no master record
  ViewMasterRecords v(*ctx, 1);
  ASSERT_TRUE(v.open());
  const auto& t = v.texts();
  EXPECT_EQ(v.windowTitle(), "View Detail for: AB-2019-0007");
  EXPECT_EQ(t.breedName, "Breed HST");
  EXPECT_EQ(t.codes[0], "001");
  EXPECT_EQ(t.descriptions[0], "Female");
  EXPECT_EQ(t.codes[10], "000");
  EXPECT_EQ(t.codes[1], "");  // a code of 0
  EXPECT_EQ(t.wisaCode, "PAD");
  EXPECT_EQ(t.wisaDescription, "Paddock");
  EXPECT_EQ(t.parentIdentity[0], "ZA200");
  EXPECT_EQ(t.parentName[0], "SIRE ONE");
  EXPECT_EQ(t.parentIdentity[1], "");
  const std::array<std::string, 3> parts = {"AB", "2019", "0007"};
  EXPECT_EQ(t.idParts, parts);
  v.finish(ui::RequestCompleted);
}

TEST_F(MasterTest, TheBreedCompositionFollowsTheBiologicalLineInBreedCodeOrder) {
  cow(1, "A1", "CALF");
  cow(2, "S2", "SIRE", 2);
  cow(3, "D3", "SURROGATE");
  pedigree(1, 2, 0, 3);
  pedigree(2, 8, 9);
  put<ADATA01D>([](ADATA01D::Record& r) {
    r.ANIMNUMB = 1;
    r.BRDCODE = "JSE";
    r.PERCENTAGE.set(Dec::fromRaw(250000, 4));
  });
  put<ADATA01D>([](ADATA01D::Record& r) {
    r.ANIMNUMB = 1;
    r.BRDCODE = "HST";
    r.PERCENTAGE.set(Dec::fromRaw(750000, 4));
  });
  std::array<BreedCompositionSlot, 15> positions;
  ASSERT_TRUE(breedComposition(*ctx, 1, positions));
  EXPECT_EQ(positions[1].identity, "S2");
  EXPECT_EQ(positions[2].animal, 0u);  // the surrogate dam is never shown
  EXPECT_EQ(positions[3].animal, 8u);
  EXPECT_EQ(positions[3].identity, "");
  ASSERT_EQ(positions[0].shares.size(), 2u);
  EXPECT_EQ(positions[0].shares[0].breedCode, "HST");
  EXPECT_EQ(positions[0].shares[0].percentage, "75.0000");
  EXPECT_EQ(positions[0].shares[1].breedName, "Breed JSE");

  // A share of a breed the breed table does not hold is told; the program
  // goes on.
  put<ADATA01D>([](ADATA01D::Record& r) {
    r.ANIMNUMB = 2;
    r.BRDCODE = "ZZZ";
  });
  ViewBreedComposition v(*ctx, 1);
  EXPECT_FALSE(v.open());
  EXPECT_TRUE(halts.empty());
  const auto messages = shown();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const ShownMessage& m) {
    return m.text.find("Unable to Read Breed Code record (ZZZ)") != std::string::npos;
  }));
}

// ---- the master browse -----------------------------------------------------------------------

TEST_F(MasterTest, TheMasterBrowseOffersSixteenOrdersUnderTheStoredFilter) {
  cow(1, "A1", "ONE");
  cow(2, "A2", "TWO");
  cow(3, "A3", "THREE");
  change(2, [&](ADATA01A::Record& r) { r.BRDCODE = "JSE"; });
  // The login's stored filter: item 14 (breed), whose value is the fourth
  // breed of the row.
  put<SDATA01A>([](SDATA01A::Record& r) {
    r.FILUSER = "TESTER";
    r.FILTYPE = "G";
    r.SELECTED[13] = 1;
    r.BREEDS[0] = "HST";
    r.BREEDS[3] = "JSE";
  });
  BrwMasterRecords b(*ctx, 0);
  b.setOperatorLevel(3);
  ASSERT_TRUE(b.open());
  const std::vector<std::pair<QString, int>> tabs = {{"Identity Number", ADATA01A::IDENNUMBK},
                                                     {"Animals Name", ADATA01A::NAMENAMEEXTK},
                                                     {"Prod Grp", ADATA01A::PRODNUMBK},
                                                     {"Feed Grp", ADATA01A::FEEDNUMBK},
                                                     {"WisA", ADATA01A::WISAK},
                                                     {"Registration No", ADATA01A::REGNUMBK},
                                                     {"OMR No", ADATA01A::PTSNUMBK},
                                                     {"Tattoo No", ADATA01A::TATNUMBK},
                                                     {"Brand No", ADATA01A::BNDNUMBK},
                                                     {"Int Reg No", ADATA01A::INTNUMBK},
                                                     {"NAAB No", ADATA01A::NAABNUMBK},
                                                     {"Electronic No", ADATA01A::ELTNUMBK},
                                                     {"Cow Family", ADATA01A::FAMILYK},
                                                     {"DNA/Blood No", ADATA01A::BLDNUMBK},
                                                     {"Category", ADATA01A::CATEGORYK},
                                                     {"Classifcation Rating", ADATA01A::CLSRATINGK}};
  ASSERT_EQ(b.tabCount(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(b.tab(i).label, tabs[i].first);
    EXPECT_EQ(b.tab(i).key, tabs[i].second) << i;
  }
  EXPECT_TRUE(b.filterOn());
  EXPECT_EQ(b.filterButton()->text(), "Filtered");
  // Every tab shows the same filtered set.
  for (int tab : {0, 2, 15}) {
    b.selectTab(tab);
    QApplication::processEvents();
    ASSERT_EQ(b.model().rows(), 1) << tab;
    b.setCurrentRow(0);
    ASSERT_TRUE(b.loadCurrent());
    EXPECT_EQ(ctx->access<ADATA01A>().rec.ANIMNUMB, 2u);
  }
  b.finish(ui::RequestCompleted);
}

TEST_F(MasterTest, AnAcceptedFilterIsStoredAndReachesEveryTab) {
  cow(1, "A1", "ONE");
  cow(2, "A2", "TWO");
  change(2, [](ADATA01A::Record& r) { r.BRDCODE = "JSE"; });
  put<SDATA01A>([](SDATA01A::Record& r) {
    r.FILUSER = "TESTER";
    r.FILTYPE = "G";
    r.SELECTED[13] = 1;
    r.SELECTED[26] = 1;
    r.BREEDS[3] = "JSE";
  });
  BrwMasterRecords b(*ctx, 0);
  ASSERT_TRUE(show(b));
  b.selectTab(2);
  QApplication::processEvents();
  EXPECT_EQ(b.model().rows(), 1);  // breed JSE, eye pigment 0
  // The filter window emptied and accepted: every animal on every tab, and
  // the stored row has no item left.
  whenOpen<common::SelAnimalFiltersWindow>([](common::SelAnimalFiltersWindow& w) {
    w.eraseButton()->click();
    w.filterButton()->click();
  });
  b.setAnimalFilter();
  EXPECT_FALSE(b.filterOn());
  EXPECT_EQ(b.filterButton()->text(), "Set Filter");
  for (int tab : {2, 0, 15}) {
    b.selectTab(tab);
    QApplication::processEvents();
    EXPECT_EQ(b.model().rows(), 2) << tab;
  }
  auto& s = ctx->access<SDATA01A>();
  ASSERT_EQ(s.open(), Level::Benign);
  s.rec.FILUSER = "TESTER";
  s.rec.FILTYPE = "G";
  ASSERT_EQ(s.fetch(SDATA01A::FILUSERTYPEK), Level::Benign);
  EXPECT_EQ(s.rec.SELECTED[13], 0);
  EXPECT_EQ(s.rec.SELECTED[26], 0);
  s.close();
  b.finish(ui::RequestCompleted);
}

TEST_F(MasterTest, ThePopupStartsRegisteredTopicsForTheHighlightedAnimal) {
  cow(1, "A1", "ONE");
  cow(2, "A2", "TWO");
  fakeProcedure("BrwCalvingStats");
  fakeProcedure("ViewMasterRecords");
  fakeProcedure("BrwTestDayResults");
  BrwMasterRecords b(*ctx, 0);
  b.setOperatorLevel(1);
  ASSERT_TRUE(b.open());
  b.setCurrentRow(1);
  QApplication::processEvents();
  // What the menu shows before it opens.
  struct Case {
    const char* item;
    bool enabled;
  };
  const Case cases[] = {{"Calvings", true},
                        {"ViewAnimalRecord", true},
                        {"TestDayResults", true},
                        {"Reproduction", false},
                        {"ProgenyInformation", false},
                        {"ViewAnimalPedigree", false},
                        {"Insert", false},
                        {"Edit", false},
                        {"Delete", false}};
  // The menu's state is set when it opens (from the highlighted row).
  const QPoint at = b.list().visualRect(b.model().index(1, 0)).center();
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, b.list().viewport()->mapToGlobal(at));
  QApplication::sendEvent(b.list().viewport(), &menuEvent);
  QApplication::processEvents();
  for (const auto& c : cases) {
    QAction* a = b.menuItem(c.item);
    ASSERT_NE(a, nullptr) << c.item;
    EXPECT_EQ(a->isEnabled(), c.enabled) << c.item;
  }
  EXPECT_EQ(b.animal(), 2u);
  b.popupMenu()->close();
  b.menuItem("Calvings")->trigger();
  b.menuItem("TestDayResults")->trigger();
  const std::vector<std::pair<std::string, std::uint32_t>> want = {{"BrwCalvingStats", 2}, {"BrwTestDayResults", 2}};
  EXPECT_EQ(started_, want);
  // The form is not part of the program yet: Insert finds nothing and the
  // list stays as it was.
  b.insertButton()->click();
  EXPECT_EQ(b.model().rows(), 2);
  // Once it is, Edit and Delete start it with the request and the
  // highlighted animal in the call.
  fakeProcedure("UpdMasterRecords");
  started_.clear();
  requests_.clear();
  b.setCurrentRow(0);
  b.changeButton()->click();
  b.setCurrentRow(1);
  b.deleteButton()->click();
  b.insertButton()->click();
  const std::vector<std::pair<std::string, std::uint32_t>> form = {
      {"UpdMasterRecords", 1}, {"UpdMasterRecords", 2}, {"UpdMasterRecords", 0}};
  EXPECT_EQ(started_, form);
  EXPECT_EQ(requests_, (std::vector<int>{ui::ChangeRecord, ui::DeleteRecord, ui::InsertRecord}));
  b.finish(ui::RequestCompleted);
}

// ---- the progeny browse ----------------------------------------------------------------------

class ProgenyTest : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    cow(1, "DAM", "MOTHER");
    cow(2, "SIRE", "FATHER", 2);
    cow(10, "P10", "OLDEST");
    cow(11, "P11", "TWIN B", 2);
    cow(12, "P12", "TWIN A");
    cow(13, "P13", "CARRIED", 1, 13);
    for (auto [n, birth, ext] : {std::tuple{10u, day(2020, 1, 1), ""},
                                 {11u, day(2022, 6, 1), "et"},
                                 {12u, day(2022, 6, 1), ""},
                                 {13u, day(2023, 1, 1), ""}})
      change(n, [&](ADATA01A::Record& r) {
        r.BRTDATE = birth;
        r.NAMEEXT = ext;
      });
    pedigree(10, 2, 1);
    pedigree(11, 0, 1);
    pedigree(12, 2, 1);
    pedigree(13, 2, 0, 1);  // only carried by the dam
    put<ADREP01A>([](ADREP01A::Record& r) {
      r.BNOTNUMB = 1;
      r.ANIMNUMB = 1;
      r.PROGNUMB = 10;
      r.IMPREGNATION = 30;
      r.STRUCTIDNO = "F";
      r.PROGTRPTYPE = 0;
      r.DAMTRPTYPE = 0;
      r.BNOTTYPE = "N";
      r.BNOTFLAG = "U";
    });
  }
};

TEST_F(ProgenyTest, ADamListsTheProgenySheBoreNewestFirst) {
  ProgenyTotals t;
  const auto rows = progenyOf(*ctx, 1, true, &t);
  ASSERT_EQ(rows.size(), 3u);
  const char* ids[] = {"P11", "P12", "P10"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].identity, ids[i]);
  EXPECT_EQ(rows[0].service, "Embryo");  // no calving, "ET" in the name extension
  EXPECT_EQ(rows[1].service, "");
  EXPECT_EQ(rows[2].service, "AI");
  EXPECT_EQ(rows[2].otherParent, "SIRE");
  EXPECT_EQ(rows[0].otherParent, "");
  EXPECT_EQ(rows[0].gender, "Male");
  EXPECT_EQ(t.total, 3);
  EXPECT_EQ(t.male, 1);
  EXPECT_EQ(t.female, 2);
  EXPECT_EQ(t.inHerd, 3);

  const auto bySire = progenyOf(*ctx, 2, false, &t);
  ASSERT_EQ(bySire.size(), 3u);
  EXPECT_EQ(bySire[0].identity, "P13");
  EXPECT_EQ(bySire[0].inHerd, "Culled");
  EXPECT_EQ(bySire[0].otherParent, "");
  EXPECT_EQ(t.inHerd, 2);
}

// A panel item's text and colours.
struct Look {
  std::string text;
  int background, foreground;
};

TEST_F(ProgenyTest, ThePanelTellsEachParentsStatusesInTheirColours) {
  struct Case {
    const char* what;
    std::uint16_t gender, inHerd;
    int preg, lact, fert, hp, act, lactNumb;
    std::map<std::string, Look> want;
  };
  const Case cases[] = {
      {"heifer",
       1,
       10,
       0,
       0,
       1,
       0,
       0,
       0,
       {{"InHerd", {"In-Herd", kGreen, kBlack}},
        {"Pregnancy", {"Open", kYellow, kBlack}},
        {"Lactation", {"Heifer", kYellow, kBlack}},
        {"Fertility", {"", -1, -1}},
        {"HighProducer", {"", -1, -1}}}},
      {"dry high producer",
       1,
       11,
       0,
       0,
       0,
       1,
       0,
       2,
       {{"Lactation", {"Dry", kYellow, kBlack}},
        {"Fertility", {"Barren", kRed, kWhite}},
        {"HighProducer", {"High Prod", kMagenta, kWhite}}}},
      {"pregnant without a diagnosis", 1, 10, 1, 0, 1, 0, 0, 1, {{"Pregnancy", {"Pregnant", kGreen, kBlack}}}},
      {"culled", 1, 13, 0, 0, 1, 0, 0, 1, {{"InHerd", {"Culled", kRed, kWhite}}}},
      {"active sire",
       2,
       10,
       0,
       0,
       1,
       0,
       1,
       0,
       {{"HighProducer", {"Active", kGreen, kBlack}}, {"Fertility", {"", -1, -1}}, {"Lactation", {"", -1, -1}}}},
      {"sterile sire not in use",
       2,
       10,
       0,
       0,
       0,
       0,
       0,
       0,
       {{"HighProducer", {"Not in Use", kYellow, kBlack}}, {"Fertility", {"Sterile", kRed, kWhite}}}},
  };
  for (const auto& c : cases) {
    ADATA01A::Record a{};
    a.ANIMNUMB = 50;
    a.IDENNUMB = "ZA9";
    a.GENDER = c.gender;
    a.INHRDSTATUS = c.inHerd;
    a.PREGSTATUS = static_cast<std::uint8_t>(c.preg);
    a.LACTSTATUS = static_cast<std::uint8_t>(c.lact);
    a.FERTSTATUS = static_cast<std::uint8_t>(c.fert);
    a.HPSTATUS = static_cast<std::uint8_t>(c.hp);
    a.ACTSTATUS = static_cast<std::uint8_t>(c.act);
    a.LACTNUMB = static_cast<std::uint16_t>(c.lactNumb);
    a.RFQSTATUS = "D";
    const auto p = progenyPanel(*ctx, a, isFemale(*ctx, c.gender), now);
    for (const auto& [key, item] : c.want) {
      EXPECT_EQ(p[key].text, item.text) << c.what << " " << key;
      EXPECT_EQ(p[key].background, item.background) << c.what << " " << key;
      EXPECT_EQ(p[key].foreground, item.foreground) << c.what << " " << key;
    }
    EXPECT_EQ(p["RFQ"].background, kRed) << c.what;
    EXPECT_EQ(p.windowTitle, "Browse Progeny Information for: ZA9");
    EXPECT_EQ(p["UdderScore"].hidden, true) << c.what;
  }
}

TEST_F(ProgenyTest, TheNewestMastitisResultMarksItsQuartersButNotADeadOne) {
  systemCode(0, "NONE", "000", "", "No code");
  systemCode(40, "AHAC", "000", "MAS", "Mastitis");
  systemCode(41, "AHAC", "000", "VAC", "Vaccination");
  auto activity = [&](std::uint32_t number, std::uint16_t category) {
    put<GUSER02A>([&](GUSER02A::Record& r) {
      r.AHNUMBER = number;
      r.AHACODE = category;
      r.ACTCODE = "A" + std::to_string(number);
      r.SPECIES = 0;
      r.REPUNITS = "N";
      r.REPCATEG = "N";
      r.AGEUNIT = "N";
    });
  };
  activity(1, 40);
  activity(2, 41);
  auto event = [&](std::uint32_t number, std::uint32_t activity, Date date) {
    put<ADMED01A>([&](ADMED01A::Record& r) {
      r.AILNUMB = number;
      r.ANIMNUMB = 1;
      r.AILDATE = date;
      r.AHNUMBER = activity;
      r.FUPTYPE = "N";
    });
  };
  event(1, 1, day(2024, 4, 1));  // mastitis
  event(2, 2, day(2024, 5, 1));  // a newer vaccination
  auto result = [&](Date date, const char* rf, const char* lf) {
    put<ADMED01C>([&](ADMED01C::Record& r) {
      r.AILNUMB = 1;
      r.MASTDATE = date;
      r.RFQSTATUS = rf;
      r.RHQSTATUS = "H";
      r.LFQSTATUS = lf;
      r.LHQSTATUS = "H";
      r.RFQCMCT = "N";
      r.RHQCMCT = "N";
      r.LFQCMCT = "N";
      r.LHQCMCT = "N";
    });
  };
  result(day(2024, 4, 1), "H", "H");
  result(day(2024, 4, 8), "M", "M");
  change(1, [](ADATA01A::Record& r) { r.RFQSTATUS = "D"; });
  ADATA01A::Record dam{};
  {
    auto& a = ctx->access<ADATA01A>();
    a.open();
    a.rec.ANIMNUMB = 1;
    ASSERT_EQ(a.fetch(ADATA01A::ANIMNUMBK), Level::Benign);
    dam = a.rec;
    a.close();
  }
  const auto p = progenyPanel(*ctx, dam, true, now);
  const std::vector<std::tuple<std::string, std::string, int>> want = {
      {"RFQ", "D", kRed}, {"LFQ", "M", kBlue}, {"RHQ", "A", kGreen}, {"LHQ", "A", kGreen}};
  for (const auto& [key, text, background] : want) {
    EXPECT_EQ(p[key].text, text) << key;
    EXPECT_EQ(p[key].background, background) << key;
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(ProgenyTest, TheBrowseShowsThePanelAndListOfTheParentItWasStartedFor) {
  for (auto [date, mass] : {std::pair{day(2024, 3, 1), 470}, {day(2024, 5, 1), 500}, {day(2024, 4, 1), 480}})
    put<ADGRW01A>([&](ADGRW01A::Record& r) {
      r.ANIMNUMB = 1;
      r.MEASDATE = date;
      r.WEIGHT = static_cast<std::uint16_t>(mass);
    });
  BrwProgenyRecords w(*ctx, 1, 1);
  ASSERT_TRUE(w.open());
  EXPECT_EQ(w.windowTitle(), "Browse Progeny Information for: DAM - MOTHER");
  EXPECT_EQ(w.identityEntry()->text(), "DAM");
  ASSERT_EQ(w.list()->rowCount(), 3);
  EXPECT_EQ(w.list()->item(2, 6)->text(), "AI");
  EXPECT_EQ(w.panelField("InHerd")->text(), "In-Herd");
  EXPECT_EQ(w.panelField("InHerd")->palette().color(QPalette::Base), QColor(0, 255, 0));
  EXPECT_EQ(w.panelField("LatestMass")->text(), "500");
  EXPECT_EQ(w.panelField("PrevMass")->text(), "480");
  // Another parent typed in the entry.
  w.identityEntry()->setText("SIRE");
  w.loadTyped();
  EXPECT_EQ(w.parent(), 2u);
  EXPECT_EQ(w.totals().total, 3);
  EXPECT_EQ(w.panelField("HighProducer")->text(), "Not in Use");
  // The animals before and after in identity-number order; at the end
  // nothing changes.
  w.step(false);
  EXPECT_EQ(w.identityEntry()->text(), "P13");
  EXPECT_EQ(w.list()->rowCount(), 0);
  w.step(true);
  EXPECT_EQ(w.identityEntry()->text(), "SIRE");
  w.step(true);
  EXPECT_EQ(w.identityEntry()->text(), "SIRE");
  EXPECT_EQ(w.parent(), 2u);
  w.finish(ui::RequestCompleted);
}

TEST_F(ProgenyTest, TheExportWritesTheListedProgenyAndRefusesANameOutsideItsFolder) {
  const auto folder = root / "export";
  put<SDATA02A>([&](SDATA02A::Record& r) { r.GENDIREXP = folder.string(); });
  BrwProgenyRecords w(*ctx, 1, 1);
  ASSERT_TRUE(w.open());
  const auto cwd = std::filesystem::current_path();
  recorder->queueAnswer(1);  // create the folder
  ASSERT_TRUE(w.exportTo("PROGENY"));
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  std::ifstream in(folder / "PROGENY.CSV", std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), expected("progeny_export.csv"));
  EXPECT_EQ(shown().back().text, "3 Records was Exported to the File:\r" + (folder / "PROGENY.CSV").string());

  // An existing file is overwritten only after Yes.
  recorder->queueAnswer(2);
  EXPECT_FALSE(w.exportTo("PROGENY"));

  for (const char* unsafe : {"../PROGENY", "a/b", "..", "", "x\\y", "sub/../../z"}) {
    recorder->clear();
    EXPECT_FALSE(w.exportTo(unsafe)) << unsafe;
    ASSERT_EQ(shown().size(), 1u) << unsafe;
    EXPECT_NE(shown()[0].text.find("not a plain file name"), std::string::npos) << unsafe;
  }
  EXPECT_FALSE(std::filesystem::exists(root / "PROGENY.CSV"));
  w.finish(ui::RequestCompleted);
}

}  // namespace
}  // namespace kvr::animals
