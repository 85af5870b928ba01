#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QHBoxLayout>

#include <algorithm>

#include "animals/master/masterwindows.h"
#include "animals/master/topics.h"
#include "common/select/animalselect.h"
#include "core/library.h"
#include "login/login.h"
#include "login/procedures.h"
#include "tables/ADATA01A.h"
#include "tables/ADATA01C.h"
#include "tables/ADCFAM99.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE02.h"
#include "tables/GDSCDE03.h"
#include "tables/GDSCDE04.h"
#include "tables/GDSCDE05.h"
#include "tables/GDSCDE06.h"
#include "tables/GDSCDE07.h"
#include "tables/GDSCDE08.h"
#include "tables/GDSCDE09.h"
#include "tables/GDSCDE10.h"
#include "tables/GDSCDE11.h"
#include "tables/GUSCDE01.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"
#include "tables/SDATA01A.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::animals {

using db::ADATA01A;
using ui::Locator;
using ui::RowView;

const std::vector<TopicItem> kMasterTopics = {
    {"View &Animal Record", "ViewAnimalRecord", "ViewMasterRecords"},
    {"View Animal &Pedigree", "ViewAnimalPedigree", "ViewAnimalPedigree"},
    {"View &Breed Composition", "ViewBreedComposition", "ViewBreedComposition"},
    {nullptr, "Sep_1", nullptr},
    {"&Reproduction", "Reproduction", "BrwReproductionStats"},
    {"&Calvings", "Calvings", "BrwCalvingStats"},
    {"&Production...", "Production", nullptr, 1},
    {"&Current Production and Un-Official Completed Lactations", "CurrentProductionandUnOfficialCompletedLactations",
     "BrwDailyMilkYields", 2},
    {"&Official Completed Lactations", "OfficialCompletedLactations", "BrwOffCompletedLactations", 2},
    {"&Test-Day Results", "TestDayResults", "BrwTestDayResults", 2},
    {"&Veterinary Information", "VeterinaryInformation", "BrwMedicalStats"},
    {"C&onformation...", "Conformation", nullptr, 1},
    {"&Growth", "Growth", "BrwGrowthStats", 2},
    {"&Ruminant", "Ruminant", "BrwRuminantStats", 2},
    {"&Teat Canal", "TeatCanal", "BrwTeatCanalStats", 2},
    {"&Linear Classifications", "LinearClassifications", "BrwLinearClassifications"},
    {"Sire Recomme&ndations", "SireRecommendations", "BrwSireRecommendations"},
    {"&Historical Information", "HistoricalInformation", "BrwHistoricalStats"},
    {"Progeny Infor&mation", "ProgenyInformation", "BrwProgenyRecords"},
    {"&Financial Statistics", "FinancialStatistics", "BrwFinancialStatistics"},
    {nullptr, "Sep_2", nullptr},
};

namespace {

struct ToolTopic {
  const char* label;
  const char* tip;
  const char* procedure;
};
const ToolTopic kToolTopics[] = {
    {"Reproduction", "Process Reproduction Statistics", "BrwReproductionStats"},
    {"Calvings", "Process Calving Statistics", "BrwCalvingStats"},
    {"Current Prod", "Process Current Production Statistics", "BrwDailyMilkYields"},
    {"Official Prod", "Process Official Production Statistics", "BrwOffCompletedLactations"},
    {"Test-Day", "Process Test-Day Results", "BrwTestDayResults"},
    {"Veterinary", "Process Veterinary Statistics", "BrwMedicalStats"},
    {"Quarter", "Browse Quarter Sample Results", "BrwQuarterSampleStats"},
    {"Hoof", "Browse Hoof Trimming Statistics", "BrwHoofCareStats"},
    {"Growth", "Process Growth Statistics", "BrwGrowthStats"},
    {"Ruminant", "Process Ruminant Statistics", "BrwRuminantStats"},
    {"Teat Canal", "Process Teat Canal Statistics", "BrwTeatCanalStats"},
    {"Linear", "Process Linear Classification Statistics", "BrwLinearClassifications"},
    {"Sire Recomm", "Process Sire Recommendation Statistics", "BrwSireRecommendations"},
    {"Historical", "Process Historical Statistics", "BrwHistoricalStats"},
    {"Progeny", "Browse Progeny Information for the Highlighted Animal", "BrwProgenyRecords"},
    {"Financial", "Browse Financial Statistics for the Highlighted Animal", "BrwFinancialStatistics"},
};

// A column over a code joined through one of the system-code aliases.
template <class T>
void codeColumn(ui::Browse& b, const QString& heading, int field) {
  b.join(T::def(), T::SCNUMBERK, ui::byField(field, T::F_SCNUMBER));
  b.addColumn(heading, ui::FieldRef{&T::def(), T::F_SYSCODE, 0}, "@s3");
}

}  // namespace

BrwMasterRecords::BrwMasterRecords(Context& ctx, long app)
    : Browse(ctx, "BrwMasterRecords", ADATA01A::def()),
      filterBtn_(new QPushButton("Set Filter", this)),
      filter_(*this, *filterBtn_, 27),
      app_(app) {
  setWindowTitle("Browse Master Animal Records");
  using A = ADATA01A;
  addTab("Identity Number", A::IDENNUMBK, Locator::Entry, A::F_IDENNUMB, "Find by Identity Number .:");
  addTab("Animals Name", A::NAMENAMEEXTK, Locator::Entry, A::F_NAME, "Find by Animal's Name .:");
  addTab("Prod Grp", A::PRODNUMBK, Locator::Step, A::F_PRODNUMB, "Find by Production Group Code.:");
  addTab("Feed Grp", A::FEEDNUMBK, Locator::Step, A::F_FEEDNUMB, "Find by Feeding Group Code.:");
  addTab("WisA", A::WISAK, Locator::Step, A::F_WISA, "Find by Where-is-Animal Code.:");
  addTab("Registration No", A::REGNUMBK, Locator::Entry, A::F_REGNUMB, "Find by Registration Number .:");
  addTab("OMR No", A::PTSNUMBK, Locator::Entry, A::F_PTSNUMB, "Find by Performance Test Scheme Number .:");
  addTab("Tattoo No", A::TATNUMBK, Locator::Entry, A::F_TATNUMB, "Find by Tattoo Number .:");
  addTab("Brand No", A::BNDNUMBK, Locator::Entry, A::F_BNDNUMB, "Find by Brand Number .:");
  addTab("Int Reg No", A::INTNUMBK, Locator::Entry, A::F_INTNUMB, "Find by International Registration Number .:");
  addTab("NAAB No", A::NAABNUMBK, Locator::Entry, A::F_NAABNUMB, "Find by NAAB No. .:");
  addTab("Electronic No", A::ELTNUMBK, Locator::Entry, A::F_ELTNUMB, "Find by Electronic Number .:");
  addTab("Cow Family", A::FAMILYK);
  addTab("DNA/Blood No", A::BLDNUMBK, Locator::Entry, A::F_BLDNUMB, "Find by DNA/Blood Number .:");
  addTab("Category", A::CATEGORYK, Locator::Entry, A::F_CATEGORY, "Find by Category .:");
  addTab("Classifcation Rating", A::CLSRATINGK, Locator::Entry, A::F_CLSRATING, "Find by Classification Rating .:");

  join(db::HDATA06A::def(), db::HDATA06A::GROUPNUMBK, ui::byField(A::F_PRODNUMB, db::HDATA06A::F_GROUPNUMB));
  join(db::HDATA07A::def(), db::HDATA07A::GROUPNUMBK, ui::byField(A::F_FEEDNUMB, db::HDATA07A::F_GROUPNUMB));
  join(db::GUSCDE01::def(), db::GUSCDE01::UCNUMBERK, ui::byField(A::F_WISA, db::GUSCDE01::F_UCNUMBER));
  join(db::ADATA01C::def(), db::ADATA01C::CFAMNUMBK, ui::byField(A::F_FAMILY, db::ADATA01C::F_CFAMNUMB));

  addColumn("Identity Number", A::F_IDENNUMB, "@s14");
  addColumn("Animals Name", A::F_NAME, "@s65");
  addColumn("Hrd No", A::F_HRDNUMB, "@n6");
  addColumn("Breed", A::F_BRDCODE, "@s3");
  codeColumn<db::GDSCDE07>(*this, "InHrd", A::F_INHRDSTATUS);
  addColumn("Prod Grp", ui::FieldRef{&db::HDATA06A::def(), db::HDATA06A::F_GROUPCODE, 0}, "@s8");
  addColumn("Feed Grp", ui::FieldRef{&db::HDATA07A::def(), db::HDATA07A::F_GROUPCODE, 0}, "@s8");
  addColumn("WISA", ui::FieldRef{&db::GUSCDE01::def(), db::GUSCDE01::F_USERCODE, 0}, "@s3");
  codeColumn<db::GDSCDE01>(*this, "Gen", A::F_GENDER);
  codeColumn<db::GDSCDE02>(*this, "Sts", A::F_REGSTATUS);
  codeColumn<db::GDSCDE03>(*this, "IdM", A::F_IDNMETHOD);
  codeColumn<db::GDSCDE04>(*this, "HBS", A::F_HBSECTION);
  codeColumn<db::GDSCDE05>(*this, "Col", A::F_COLOUR);
  codeColumn<db::GDSCDE10>(*this, "Horn", A::F_HORNPOLL);
  codeColumn<db::GDSCDE11>(*this, "Eye", A::F_EYEPIGMENT);
  codeColumn<db::GDSCDE06>(*this, "Cnty", A::F_COUNTRY);
  codeColumn<db::GDSCDE08>(*this, "EOM", A::F_EASEMILK);
  codeColumn<db::GDSCDE09>(*this, "Temp", A::F_TEMPERAMENT);
  addColumn("Registration No", A::F_REGNUMB, "@s15");
  addColumn("OMR No", A::F_PTSNUMB, "@s15");
  addColumn("Tattoo No", A::F_TATNUMB, "@s12");
  addColumn("Brand No", A::F_BNDNUMB, "@s10");
  group("International");
  addColumn("Registration No", A::F_INTNUMB, "@s15");
  group("");
  addColumn("NAAB No", A::F_NAABNUMB, "@s10");
  addColumn("Electronic No", A::F_ELTNUMB, "@s24");
  addColumn("DNA/Bld No", A::F_BLDNUMB, "@s15");
  group("A");
  const int bs = addColumn("BS", A::F_ACTSTATUS, "@n3");
  group("");
  setColumnIcon(bs, [](const RowView& v) { return v.rec<ADATA01A>().ACTSTATUS == 1 ? "~Ok2.Ico" : ""; });
  addColumn("Cat", A::F_CATEGORY, "@s4");
  addColumn("Cls Rat", A::F_CLSRATING, "@s6");
  addColumn("Family", ui::FieldRef{&db::ADATA01C::def(), db::ADATA01C::F_FAMILY, 0}, "@s25");
  addColumn("Birth Date", A::F_BRTDATE, "@d06B");
  list().setToolTip("Browsing Master Animal Records");
  useTable(db::ADCFAM99::def());
  useTable(db::SDATA01A::def());

  setAccessItems({"InsertBtn", "EditBtn", "DeleteBtn"});
  setRequestItems(2, 3, 4);
  insertButton()->setText("&Insert");
  insertButton()->setToolTip("Add a new Master Animal Record");
  changeButton()->setText("&Edit");
  changeButton()->setToolTip("Edit the Highlighted Master Animal Record");
  deleteButton()->setText("Delete");
  deleteButton()->setToolTip("Delete the Highlighted Master Animal Record");
  closeButton()->setText("Cl&ose");
  closeButton()->setToolTip("Close the Browse Window");
  filterBtn_->setToolTip("Filter the Master Animal records");
  filterBtn_->setIcon(ui::icon("Filter.Ico"));
  filterBtn_->setAutoDefault(false);
  buttonRow()->insertWidget(buttonRow()->indexOf(closeButton()), filterBtn_);
  connect(filterBtn_, &QPushButton::clicked, this, [this] { setAnimalFilter(); });

  for (const auto& t : kToolTopics) {
    const std::string procedure = t.procedure;
    QAction* a = addToolButton(t.label, t.tip, [this, procedure] { startTopic(procedure); });
    a->setEnabled(procedureAvailable(procedure));
    topicActions_.emplace_back(a, procedure);
  }

  QMenu* submenu = nullptr;
  for (const auto& t : kMasterTopics) {
    if (!t.text) {
      addMenuSeparator(t.name);
      continue;
    }
    if (t.submenu == 1) {
      submenu = addSubMenu(t.text);
      submenu->menuAction()->setObjectName(t.name);
      continue;
    }
    const std::string procedure = t.procedure;
    QAction* a = nullptr;
    if (t.submenu == 2 && submenu) {
      a = submenu->addAction(t.text, this, [this, procedure] { startTopic(procedure); });
      a->setObjectName(t.name);
    } else {
      a = addMenuItem(t.text, t.name, [this, procedure] { startTopic(procedure); });
    }
    topicActions_.emplace_back(a, procedure);
  }
  const std::pair<const char*, QPushButton*> requests[] = {{"&Insert Animal Record", insertButton()},
                                                           {"&Edit Animal Record", changeButton()},
                                                           {"&Delete Animal Record", deleteButton()}};
  const char* names[] = {"Insert", "Edit", "Delete"};
  for (int i = 0; i < 3; ++i) {
    QPushButton* button = requests[i].second;
    QAction* a = addMenuItem(requests[i].first, names[i], [button] { button->click(); });
    requestActions_.emplace_back(a, button);
  }
  list().installEventFilter(this);
  list().viewport()->installEventFilter(this);
}

QAction* BrwMasterRecords::menuItem(const QString& name) const {
  return popupMenu()->findChild<QAction*>(name);
}

bool BrwMasterRecords::supervisor() const {
  const int level = level_ >= 0 ? level_ : kvr::login::currentLevel(app_);
  return level == kvr::login::kSupervisorLevel;
}

void BrwMasterRecords::takeHighlighted() {
  animal_ = 0;
  herd_ = 0;
  if (!loadCurrent()) return;
  const auto& a = context().access<ADATA01A>().rec;
  animal_ = a.ANIMNUMB;
  herd_ = a.HRDNUMB;
}

void BrwMasterRecords::startTopic(const std::string& procedure) {
  takeHighlighted();
  startForAnimal(procedure, animal_, herd_);
}

void BrwMasterRecords::menuOpening() {
  takeHighlighted();
  // Items whose procedure is not part of the program are disabled.
  for (auto& [action, procedure] : topicActions_) action->setEnabled(procedureAvailable(procedure));
  for (auto& [action, button] : requestActions_)
    action->setEnabled(supervisor() && button->isEnabled() &&
                       (!button->isHidden() || button->property("kvrHiddenByRights").toBool()));
}

int BrwMasterRecords::callForm() {
  Context& ctx = context();
  const int request = ctx.globalRequest;
  std::uint32_t animal = 0;
  std::uint16_t herd = 0;
  if (request != ui::InsertRecord) {
    const auto& a = ctx.access<ADATA01A>().rec;
    animal = a.ANIMNUMB;
    herd = a.HRDNUMB;
  }
  // The form is another procedure of this library; until it is part of the
  // program the request is cancelled.
  return runForAnimal(ctx, "UpdMasterRecords", request, animal, herd);
}

void BrwMasterRecords::rowActivated(int row) {
  if (!supervisor()) return;
  Browse::rowActivated(row);
}

bool BrwMasterRecords::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Insert || k->key() == Qt::Key_Delete) && !supervisor()) return true;
  }
  return Browse::eventFilter(watched, event);
}

// ---- the stored filter ----------------------------------------------------------------------

bool BrwMasterRecords::opening() {
  if (!Browse::opening()) return false;
  filter_.values = common::AnimalFilter();
  common::loadStoredAnimalFilter(context(), common::filterLogin(), "G", filter_.values, 27);
  filter_.build();
  return true;
}

void BrwMasterRecords::tabChanged(int tab) {
  filter_.tabChanged(tab);
}

void BrwMasterRecords::setAnimalFilter() {
  common::AnimalFilter edited = filter_.values;
  if (common::SelAnimalFilters(context(), edited) != 0) {
    filter_.values = edited;
    if (!common::storeAnimalFilter(context(), procedure(), common::filterLogin(), "G", filter_.values, 27)) return;
    filter_.build();
  }
  refresh();
  list().setFocus();
}

namespace {
QWidget* start(Context& ctx, const ProcedureCall& call) {
  return openWindow<BrwMasterRecords>(ctx, call.appNumber);
}
const LibraryProcedure procedure(lib::kvr41(), "BrwMasterRecords", "Access|InsertBtn|EditBtn|DeleteBtn", start);
}  // namespace

}  // namespace kvr::animals
