// The program starts every library in its order, stops them once each after
// the libraries that import them, and a library that cannot start ends the
// start cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/library.h"
#include "fixture.h"
#include "login/login.h"
#include "login/procedures.h"
#include "main/frame.h"
#include "main/menu.h"

#include <QAction>

namespace kvrtest {
namespace {

class LibrariesTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    kvr::Library::setObserver(
        [this](const kvr::Library& l, std::string_view e) { (e == "init" ? started : stopped).push_back(&l); });
  }
  void TearDown() override {
    kvr::Library::setObserver({});
    MainTest::TearDown();
  }
  static std::vector<std::string> names(const std::vector<const kvr::Library*>& ls) {
    std::vector<std::string> n;
    for (const auto* l : ls) n.push_back(l->name());
    return n;
  }
  std::vector<const kvr::Library*> started, stopped;
};

TEST_F(LibrariesTest, StartedInTheProgramsOrderAndStoppedOnceAfterTheirImporters) {
  EXPECT_EQ(kvr::app::libraryOrder(),
            (std::vector<std::string>{"KVR53", "KVR52", "KVR51", "KVR42", "KVR41", "KVR32", "KVR31", "KVR21", "KVR16",
                                      "KVR12", "KVR02", "KVR01", "KVR43", "KVR44", "KVR18"}));
  auto p = startProgram(false);
  // Each library starts once, after the libraries it imports: KVR53 brings
  // KVR02 and KVR01, KVR52 the libraries under it, and so on; the libraries
  // the program does not call itself (KVR03, KVR11) start through theirs.
  EXPECT_EQ(names(started),
            (std::vector<std::string>{"KVR01", "KVR02", "KVR53", "KVR11", "KVR12", "KVR18", "KVR03", "KVR16", "KVR41",
                                      "KVR42", "KVR51", "KVR52", "KVR32", "KVR31", "KVR21", "KVR43", "KVR44"}));
  for (const auto* l : started) {
    EXPECT_TRUE(l->running()) << l->name();
    EXPECT_EQ(l->errors(), &kvr::globalErrors()) << l->name();
  }
  EXPECT_TRUE(stopped.empty());

  p->stop();
  // Each stops once, and only after every library that imports it.
  ASSERT_EQ(stopped.size(), started.size());
  std::map<const kvr::Library*, std::size_t> at;
  for (std::size_t i = 0; i < stopped.size(); ++i) at[stopped[i]] = i;
  ASSERT_EQ(at.size(), started.size());
  for (const auto* l : started) {
    EXPECT_FALSE(l->running()) << l->name();
    for (const auto* import : l->imports())
      EXPECT_LT(at[l], at[import]) << import->name() << " stopped before " << l->name();
  }
  EXPECT_EQ(stopped.back()->name(), "KVR01");

  // The next start of the process starts them all again.
  started.clear();
  auto again = startProgram(false);
  EXPECT_EQ(started.size(), 17u);
  again->stop();
}

TEST_F(LibrariesTest, ALibraryThatCannotStartIsToldAndStopsTheStartCleanly) {
  const int id = kvr::lib::kvr41().addRoutines([](kvr::ErrorManager*, kvr::IniFile*, std::string* why) {
    *why = "The animal procedures could not be registered.";
    return false;
  });
  auto p = newProgram();
  std::string error;
  EXPECT_FALSE(p->start(&error));
  kvr::lib::kvr41().removeRoutines(id);
  EXPECT_EQ(error, "Unable to Start the Library KVR41:\nThe animal procedures could not be registered.");
  // What had started (KVR41's start up to its failing routine) stopped again,
  // in reverse, and nothing after KVR41 started.
  EXPECT_FALSE(started.empty());
  auto reversed = stopped;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(names(reversed), names(started));
  for (const auto* l : started) EXPECT_FALSE(l->running()) << l->name();
  EXPECT_EQ(std::count(started.begin(), started.end(), &kvr::lib::kvr42()), 0);
  // The login's tables are closed again; stopping the program does nothing more.
  EXPECT_FALSE(kvr::login::isOpen());
  p->stop();
  EXPECT_EQ(stopped.size(), started.size());
}

// The directory as name -> library.
std::map<std::string, std::string> registered() {
  std::map<std::string, std::string> r;
  for (const auto& e : kvr::procedures().entries()) r[e.name] = e.library;
  return r;
}

// Every built procedure, by the library that registers it: the common
// library its selection lists, tick lists, filter, choice and financial-group
// windows, the animal list and the stock compilation; the program only its
// own (the data-set browse and form, the backup and restore launchers, the
// operator browse); the animal records library the master browse, the views
// of one animal and the progeny browse.
const std::map<std::string, std::set<std::string>> kBuiltProcedures = {
    {"KVR02",
     {"SelBreedCode",
      "SelICARBreedCode",
      "SelSystemCode",
      "SelUserCode",
      "SelBodyPart",
      "SelProductionGroup",
      "SelFeedingGroup",
      "SelSemenSupplierAgent",
      "SelHealthActivity",
      "SelDispensaryItem",
      "SelBuyer",
      "SelSeller",
      "SelAccessaryEquipment",
      "SelFeedingRation",
      "SelFeedingMaterialSupplier",
      "SelFeedingMaterial",
      "SelFeedingMaterialBuyer",
      "SelHerd",
      "SelHerdOperator",
      "SelHerdBreed",
      "SelCowFamily",
      "SelSemenSupplier",
      "SelFlaskCanister",
      "SelMating",
      "SelCalving",
      "SelMultipleProductionGroups",
      "SelMultipleFeedingGroups",
      "SelMultipleWhereIsAnimal",
      "SelMultipleHealthActivity",
      "SelMultipleUserComments",
      "SelMultipleSystemCodes",
      "SelMultipleDispensaryItem",
      "SelMultipleHerdNumbers",
      "SelMultipleVetVisitCodes",
      "SelMultipleCancellationReasons",
      "SelAnimals",
      "SelAnimalFilters",
      "SelAttentionListFilters",
      "SelSireRecommendationAgent",
      "SelElectronicMilkMachine",
      "SelPPERecheckDays",
      "SelMortalityReason",
      "ViewSelectedFinancialGroups",
      "CmpDispensaryStockHistory"}},
    {"KVR", {"SelectHerdDataset", "EditDataSets", "CreateVELDRABackup", "RestoreVELDRATables", "OperatorBrowse"}},
    {"KVR41",
     {
         // animals/master
         "BrwMasterRecords", "ViewMasterRecords", "ViewBreedComposition", "ViewAnimalPedigree", "BrwProgenyRecords",
         "UpdMasterRecords",
         // animals/calving
         "ReqCalfDateOption", "BrwCalvingStats", "ViewCalvingStatistics", "UpdCalvingStats",
         // animals/reproduction
         "UpdOestrusRecord",
         // animals/production
         // animals/veterinary
         "BrwMedicalStats", "UpdAnimalHealthStatisticsAdvanced", "UpdAnimalHealthStatisticsStandard",
         "UpdMastitisStatistics", "UpdOvaryStatistics", "UpdPostPartumStatistics", "UpdSubstanceStatistics",
         "UpdTreatmentStatistics", "ViewMastitisStatistics", "ViewVeterinaryStatistics",
         // animals/udder
         "BrwQuarterSampleStats", "ViewQuarterSampleResults", "BrwHoofCareStats", "ViewHoofCareStats",
         "BrwTeatCanalStats", "ViewTeatCanalStatistics",
         // animals/growth
         "BrwGrowthStats", "BrwRuminantStats", "ViewGrowthStatistics", "ViewRuminantStatistics", "ViewMassGrowthGraph",
         "ViewHeightGrowthGraph", "ViewLactationMassGraph", "ViewLactationBCSGraph", "UpdWeightStatistics",
         "UpdHeightStatistics", "UpdConditionStatistics", "UpdRumenFillStats", "UpdFaecalConsistencyStats",
         "UpdFaecalDigestibilityStats",
         // animals/genetics
         "BrwLinearClassifications", "UpdLinearClassifications", "UpdAnimalDeviation",
         // animals/history
         "BrwHistoricalStats", "UpdHistoricalStats", "UpdCullingReasons", "UpdMortalityReasons",
         // animals/lists
     }},
};

// The directory as library -> its procedures.
std::map<std::string, std::set<std::string>> byLibrary() {
  std::map<std::string, std::set<std::string>> r;
  for (const auto& e : kvr::procedures().entries()) r[e.library].insert(e.name);
  return r;
}

TEST_F(LibrariesTest, EveryBuiltProcedureIsRegisteredByItsOwnAreaWhileItRuns) {
  EXPECT_TRUE(registered().empty());
  auto p = startProgram(false);
  EXPECT_EQ(byLibrary(), kBuiltProcedures);
  for (const auto& e : kvr::procedures().entries()) {
    EXPECT_TRUE(e.start) << e.name;
    EXPECT_FALSE(e.accessItems.empty()) << e.name;
  }
  p->stop();
  EXPECT_TRUE(registered().empty());
}

TEST_F(LibrariesTest, ALibrarysProceduresGoWhenItStops) {
  // The common library alone, started by a test: its procedures and nothing
  // of the program's.
  ASSERT_TRUE(kvr::lib::kvr02().init(nullptr, nullptr));
  EXPECT_EQ(byLibrary(), (std::map<std::string, std::set<std::string>>{{"KVR02", kBuiltProcedures.at("KVR02")}}));
  kvr::lib::kvr02().kill();
  EXPECT_TRUE(registered().empty());
}

TEST_F(LibrariesTest, TheFramesOwnItemsAreEnabledExactlyWhileTheProgramHasRegisteredTheirProcedures) {
  firstStart();
  const std::vector<std::pair<int, const char*>> items = {{kvr::app::control::SelectDataSet, "SelectHerdDataset"},
                                                          {kvr::app::control::BrowseOperators, "OperatorBrowse"},
                                                          {kvr::app::control::BackupTables, "CreateVELDRABackup"},
                                                          {kvr::app::control::RestoreTables, "RestoreVELDRATables"},
                                                          {kvr::app::control::ToolBackup, "CreateVELDRABackup"}};
  for (const auto& [control, procedure] : items) EXPECT_STREQ(kvr::app::menuItem(control)->procedure, procedure);
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  for (const auto& [control, procedure] : items) {
    EXPECT_EQ(registered()[procedure], "KVR") << procedure;
    EXPECT_TRUE(p->frame()->action(control)->isEnabled()) << procedure;
  }
  p->stop();

  // Without them (a program started, its own procedures taken out before the
  // frame opens) the items are off, also for a supervisor after a new logon.
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto again = startProgram(false);
  kvr::procedures().removeLibrary("KVR");
  again->runFrame(false);
  for (const auto& [control, procedure] : items)
    EXPECT_FALSE(again->frame()->action(control)->isEnabled()) << procedure;
  again->frame()->enableFrameItems();
  again->frame()->refreshSessionDisplay();
  EXPECT_FALSE(again->frame()->action(kvr::app::control::BrowseOperators)->isEnabled());
  again->stop();
}

TEST_F(LibrariesTest, AMenuItemIsEnabledExactlyWhileItsLibraryHasRegisteredItsProcedure) {
  firstStart();
  // A stand-in for the herd operators of KVR31, registered by KVR31's start.
  const int id = kvr::lib::kvr31().addRoutines(
      [](kvr::ErrorManager*, kvr::IniFile*, std::string*) {
        kvr::procedures().add({"BrwHerdOperators", "KVR31", "Access",
                               [](kvr::Context&, const kvr::ProcedureCall&) { return new QWidget; }});
        return true;
      },
      [] { kvr::procedures().remove("BrwHerdOperators"); });
  const int item = -15;
  ASSERT_STREQ(kvr::app::menuItem(item)->procedure, "BrwHerdOperators");
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_EQ(registered().count("BrwHerdOperators"), 1u);
  EXPECT_EQ(registered()["BrwHerdOperators"], "KVR31");
  EXPECT_TRUE(p->frame()->action(item)->isEnabled());
  p->stop();
  EXPECT_EQ(registered().count("BrwHerdOperators"), 0u);

  // Without it the library's start registers nothing and the item is off.
  kvr::lib::kvr31().removeRoutines(id);
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto again = startProgram();
  EXPECT_EQ(registered().count("BrwHerdOperators"), 0u);
  EXPECT_FALSE(again->frame()->action(item)->isEnabled());
  again->stop();
}

}  // namespace
}  // namespace kvrtest
