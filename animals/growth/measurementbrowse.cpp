#include "animals/growth/measurementbrowse.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/procedure.h"
#include "core/library.h"
#include "login/procedures.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADGRW04A.h"
#include "tables/ADGRW05A.h"
#include "tables/ADGRW06A.h"
#include "tables/GUSER06A.h"
#include "ui/qtext.h"

namespace kvr::animals {

namespace {

using db::GUSER06A;

std::vector<ui::JoinDef::Link> operatorLink(const MeasurementKind& k) {
  return ui::byField(k.member->operatorField, GUSER06A::F_HOPRNUMB);
}

ui::FieldRef columnField(const MeasurementColumn& c) {
  if (c.field >= 0) return {nullptr, c.field, 0};
  return {&GUSER06A::def(), c.operatorName ? GUSER06A::F_HOPRNAME : GUSER06A::F_HOPRIDEN, 0};
}

// The join and the columns on a browse or a second list.
template <class L>
void declareColumns(L& list, const MeasurementKind& k) {
  list.join(GUSER06A::def(), GUSER06A::HOPRNUMBK, operatorLink(k));
  for (const MeasurementColumn& c : k.columns) {
    list.group(c.group);
    list.addColumn(c.heading, columnField(c), c.picture);
  }
  list.group(QString());
}

constexpr int kNewestFirst = 1;  // the member tables' key by animal, newest first

}  // namespace

// ---- a list of one kind ------------------------------------------------------

MeasurementList::MeasurementList(Context& ctx, const MeasurementKind& kind, std::function<std::uint32_t()> animal,
                                 QWidget* parent)
    : QWidget(parent), ctx_(ctx), kind_(kind), animal_(std::move(animal)) {
  auto* v = new QVBoxLayout(this);
  list_ = new ui::DetailList(ctx, *kind.member->table, this);
  list_->setObjectName(QString::fromStdString(kind.member->procedure));
  list_->setToolTip(kind.tip);
  declareColumns(*list_, kind);
  list_->setOrder(kNewestFirst, 1, [this](FileManager& f) { f.setFieldText(0, std::to_string(animal_())); });
  v->addWidget(list_);
  buttons_ = new QHBoxLayout;
  v->addLayout(buttons_);
  remarks_ = new QPlainTextEdit(this);
  remarks_->setReadOnly(true);
  remarks_->setMaximumHeight(60);
  remarks_->setToolTip(kind.remarksTip);
  v->addWidget(remarks_);
  list_->open();
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showRemarks(); });
}

MeasurementList::~MeasurementList() {
  list_->close();
}

void MeasurementList::reload() {
  list_->reload();
  if (list_->rows() > 0) list_->setCurrentRow(0);
  showRemarks();
}

void MeasurementList::showRemarks() {
  FileManager& f = ctx_.file(*kind_.member->table);
  const auto saved = f.save();
  QString text;
  if (list_->rows() > 0 && list_->currentRow() >= 0 && list_->loadCurrent()) text = ui::toQ(f.memo(0));
  f.restore(saved);
  remarks_->setPlainText(text);
}

// ---- the browse ----------------------------------------------------------------

MeasurementBrowse::MeasurementBrowse(Context& ctx, const ProcedureCall& call, const MeasurementBrowseDecl& decl,
                                     QWidget* parent)
    : TopicBrowse(ctx, call, decl.settings, *decl.kinds[0].member->table, parent), decl_(decl) {
  const MeasurementKind& first = decl.kinds[0];
  addTab(QStringLiteral("Tab 1"), kNewestFirst, ui::Locator::Step, first.member->dateField);
  declareColumns(*this, first);
  list().setToolTip(first.tip);
  ui::ListDecl remarks;
  remarks.remarks = first.remarksTip;
  ui::declare(*this, remarks);
  setWindowTitle(QString::fromStdString(decl.settings.titlePrefix));
  setRequestItems(2, 3, 4);
  setForm(
      [this](Context& c) { return openMeasurementForm(c, *decl_.kinds[0].member, c.globalRequest, animal(), this); });
  auto* row = new QHBoxLayout;
  const char* texts[] = {"Insert", "Edit", "Delete"};
  for (int k = 1; k <= 2; ++k) {
    auto* l = new MeasurementList(
        ctx, decl.kinds[static_cast<std::size_t>(k)], [this] { return animal(); }, this);
    lists_[static_cast<std::size_t>(k - 1)] = l;
    for (int r = 1; r <= 3; ++r) {
      auto* b = new QPushButton(QString::fromLatin1(texts[r - 1]), l);
      b->setObjectName(QString::fromLatin1(texts[r - 1]) + QString::fromStdString(l->kind().member->procedure));
      l->buttonRow()->addWidget(b);
      buttons_[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(r - 1)] = b;
      guard(b, 3 * k + r + 1, [this, k, r] { kindRequest(k, r); });
    }
    row->addWidget(l);
  }
  footer()->addLayout(row);
  for (const auto& [text, procedure] : decl.graphs)
    graphItems_.push_back(
        addMenuItem(text, QString::fromStdString(procedure), [this, p = procedure] { startForAnimal(p); }));
  if (!decl.graphs.empty()) addMenuSeparator(QStringLiteral("Sep_1"));
}

QPushButton* MeasurementBrowse::kindButton(int kind, int request) const {
  if (kind == 0) return request == 1 ? insertButton() : request == 2 ? changeButton() : deleteButton();
  return buttons_[static_cast<std::size_t>(kind - 1)][static_cast<std::size_t>(request - 1)];
}

bool MeasurementBrowse::opening() {
  if (!TopicBrowse::opening()) return false;
  reloadLists();
  return true;
}

void MeasurementBrowse::animalChanged() {
  reloadLists();
}

void MeasurementBrowse::reloadLists() {
  for (int k = 1; k <= 2; ++k) {
    MeasurementList& l = kindList(k);
    l.reload();
    const bool rows = l.list().rows() > 0;
    buttons_[static_cast<std::size_t>(k - 1)][1]->setEnabled(rows && allowed(3 * k + 3));
    buttons_[static_cast<std::size_t>(k - 1)][2]->setEnabled(rows && allowed(3 * k + 4));
  }
}

void MeasurementBrowse::menuOpening() {
  TopicBrowse::menuOpening();
  for (QAction* a : graphItems_) a->setEnabled(animal() != 0 && procedures().has(ui::fromQ(a->objectName())));
}

int MeasurementBrowse::callForm() {
  const int answer = TopicBrowse::callForm();
  reloadLists();
  return answer;
}

void MeasurementBrowse::kindRequest(int kind, int request) {
  // The right of the request is asked again at every request.
  if (!allowed(3 * kind + request + 1, true)) {
    applyRights();
    return;
  }
  MeasurementList& l = kindList(kind);
  FileManager& f = context().file(*l.kind().member->table);
  f.open();
  bool go = true;
  if (request == ui::InsertRecord)
    go = insertAllowed();
  else
    go = l.list().rows() > 0 && l.list().loadCurrent();
  if (go) openMeasurementForm(context(), *l.kind().member, request, animal(), this);
  context().globalRequest = 0;
  f.close();
  reloadLists();
  l.list().setFocus();
}

// ---- the view ---------------------------------------------------------------------

MeasurementView::MeasurementView(Context& ctx, const AnimalViewDecl& decl, const std::array<MeasurementKind, 3>& kinds,
                                 std::uint32_t animal, QWidget* parent)
    : AnimalView(ctx, decl, animal, parent), animalNumber_(animal) {
  auto* row = new QHBoxLayout;
  for (int k = 1; k <= 2; ++k) {
    auto* l = new MeasurementList(
        ctx, kinds[static_cast<std::size_t>(k)], [animal] { return animal; }, this);
    lists_[static_cast<std::size_t>(k - 1)] = l;
    row->addWidget(l);
  }
  footer()->addLayout(row);
}

bool MeasurementView::opening() {
  if (!AnimalView::opening()) return false;
  for (auto* l : lists_) l->reload();
  return true;
}

// ---- the declarations ---------------------------------------------------------------

namespace {

const MeasurementColumn kOperatorName{QString(), QStringLiteral("Herd Operator Name"), -1, "@s30", true};

MeasurementKind kind(const MeasurementMember& m, std::vector<MeasurementColumn> columns, const char* tip,
                     const char* remarks) {
  return {&m, std::move(columns), QString::fromLatin1(tip), QString::fromLatin1(remarks)};
}

std::array<MeasurementKind, 3> growthKinds(bool view) {
  using M = db::ADGRW01A;
  using H = db::ADGRW02A;
  using C = db::ADGRW03A;
  const QString gains = view ? QStringLiteral("Grams/Day") : QStringLiteral("Gram/Day");
  const std::string gain = view ? "@n-7" : "@n-7B";
  const MeasurementColumn iden{QString(), view ? QStringLiteral("Herd Operator") : QStringLiteral("Herd Operator Name"),
                               -1, view ? "@s6" : "@s30", !view};
  MeasurementColumn heightOperator = iden;
  if (view) heightOperator.heading = QStringLiteral("Herd Operators Name");
  MeasurementColumn conditionOperator = kOperatorName;
  if (view) conditionOperator.heading = QStringLiteral("Herd Operators Name");
  return {kind(kMassMember,
               {{QStringLiteral("Measuring"), QStringLiteral("Date"), M::F_MEASDATE, "@d06B"},
                {QString(), QStringLiteral("Mass"), M::F_WEIGHT, view ? "@n6" : "@n5"},
                {gains, QStringLiteral("ADG"), M::F_ADG, gain},
                {gains, QStringLiteral("ADA"), M::F_ADA, gain},
                iden},
               "Browsing Mass Statistic Records", "Any remarks with regard to the mass of the animal"),
          kind(kHeightMember,
               {{QStringLiteral("Measuring"), QStringLiteral("Date"), H::F_MEASDATE, "@d06B"},
                {QString(), QStringLiteral("Height"), H::F_HEIGHT, view ? "@n6" : "@n5"},
                heightOperator},
               "Browsing Height Statistic Records", "Any remarks with regard to the height of the animal"),
          kind(kConditionMember,
               {{QStringLiteral("Evaluation"), view ? QStringLiteral("Eval Date") : QStringLiteral("Date"),
                 C::F_EVALDATE, "@d06B"},
                {QStringLiteral("Cond"), QStringLiteral("Score"), C::F_CONDSCORE, "@n3.1"},
                conditionOperator},
               "Browsing Condition Score Records", "Any remarks with regard to the condition of the animal")};
}

std::array<MeasurementKind, 3> ruminantKinds(bool view) {
  using R = db::ADGRW04A;
  using F = db::ADGRW05A;
  using D = db::ADGRW06A;
  return {kind(kRumenFillMember,
               {{QStringLiteral("Evaluation"), QStringLiteral("Date"), R::F_EVALDATE, "@d06B"},
                {QStringLiteral("Rumen"), QStringLiteral("Fill"), R::F_RUMENFILL, "@n1"},
                kOperatorName},
               "Browsing Rumen Fill Records", "Any remarks with regard to the rumen fill of the animal"),
          kind(kFaecalConsistencyMember,
               {{QStringLiteral("Evaluation"), QStringLiteral("Date"), F::F_EVALDATE, "@d06B"},
                {QStringLiteral("Faecal"), QStringLiteral("Consis"), F::F_FAECALCONSIS, "@n1"},
                kOperatorName},
               "Browsing Faecal Consistency Records",
               view ? "Any remarks with regard to the Faeces Consistency of the animal"
                    : "Any remarks with regard to the Faecal Consistency of the animal"),
          kind(kFaecalDigestibilityMember,
               {{QStringLiteral("Evaluation"), QStringLiteral("Date"), D::F_EVALDATE, "@d06B"},
                {QStringLiteral("Faecal"), QStringLiteral("Digest"), D::F_FAECALDIGEST, "@n1"},
                kOperatorName},
               "Browsing Faecal Digestibility Records",
               view ? "Any remarks with regard to the Faeces Digestibility of the animal"
                    : "Any remarks with regard to the Faecal Digestibility of the animal")};
}

TopicSettings settings(const char* procedure, const char* title, std::vector<std::string> items, const char* view) {
  TopicSettings s;
  s.procedure = procedure;
  s.titlePrefix = title;
  s.stepping = Stepping::General;
  s.inHerdMessage = "Only Animal's in the herd can be measured";
  s.errors = {
      .genderOnOpening = 1, .animalOnChange = 5, .genderOnChange = 6, .inHerdGuard = 2, .status = {7, 8, 9, 10}};
  s.accessItems = std::move(items);
  s.ownView = view;
  return s;
}

const std::vector<std::string> kGrowthItems = {"WghInsBtn", "WghEdtBtn", "WghDelBtn", "HghInsBtn", "HghEdtBtn",
                                               "HghDelBtn", "CDSInsBtn", "CDSEdtBtn", "CDSDelBtn"};
const std::vector<std::string> kRuminantItems = {"RFInsBtn", "RFEdtBtn", "RFDelBtn", "FCInsBtn", "FCEdtBtn",
                                                 "FCDelBtn", "FDInsBtn", "FDEdtBtn", "FDDelBtn"};

}  // namespace

const MeasurementBrowseDecl& growthBrowse() {
  static const MeasurementBrowseDecl decl{
      .settings = settings("BrwGrowthStats", "Update Growth Statistics for: ", kGrowthItems, "ViewGrowthStatistics"),
      .kinds = growthKinds(false),
      .graphs = {{QStringLiteral("View Mass Growth Graph"), "ViewMassGrowthGraph"},
                 {QStringLiteral("View Lactation Based Mass Graph"), "ViewLactationMassGraph"},
                 {QStringLiteral("View Height Growth &Graph"), "ViewHeightGrowthGraph"},
                 {QStringLiteral("View Lactation Based BCS Graph"), "ViewLactationBCSGraph"}}};
  return decl;
}

const MeasurementBrowseDecl& ruminantBrowse() {
  static const MeasurementBrowseDecl decl{
      .settings =
          settings("BrwRuminantStats", "Update Ruminant Statistics for: ", kRuminantItems, "ViewRuminantStatistics"),
      .kinds = ruminantKinds(false)};
  return decl;
}

namespace {

struct ViewOfKinds {
  std::array<MeasurementKind, 3> kinds;
  AnimalViewDecl decl;
};

ViewOfKinds viewOf(const char* procedure, const char* title, std::array<MeasurementKind, 3> kinds) {
  const MeasurementKind& first = kinds[0];
  ui::ListDecl l{.table = first.member->table,
                 .tabs = {{"Tab 1", kNewestFirst, ui::Locator::Step, first.member->dateField}}};
  l.joins = {{&GUSER06A::def(), GUSER06A::HOPRNUMBK, operatorLink(first)}};
  int at = 0;
  for (const MeasurementColumn& c : first.columns) {
    l.columns.push_back({c.heading, columnField(c), c.picture});
    if (!c.group.isEmpty()) {
      if (!l.groups.empty() && l.groups.back().heading == c.group)
        ++l.groups.back().count;
      else
        l.groups.push_back({c.group, at, 1});
    }
    ++at;
  }
  l.remarks = first.remarksTip;
  l.tip = first.tip;
  return {std::move(kinds), AnimalViewDecl{.procedure = procedure, .titlePrefix = title, .list = std::move(l)}};
}

// Made at their first use: the members they read are other files' constants.
const ViewOfKinds& growthView() {
  static const ViewOfKinds v = viewOf("ViewGrowthStatistics", "View Growth Statistics for: ", growthKinds(true));
  return v;
}
const ViewOfKinds& ruminantView() {
  static const ViewOfKinds v = viewOf("ViewRuminantStatistics", "View Ruminant Statistics for: ", ruminantKinds(true));
  return v;
}

LibraryProcedure browseProcedure(const char* name, const char* items, const MeasurementBrowseDecl& (*decl)()) {
  return LibraryProcedure(lib::kvr41(), name, items, [decl](Context& ctx, const ProcedureCall& call) -> QWidget* {
    auto* w = new MeasurementBrowse(ctx, call, decl());
    if (!w->open()) {
      delete w;
      return nullptr;
    }
    return w;
  });
}

LibraryProcedure viewProcedureOf(const char* name, const ViewOfKinds& (*of)()) {
  return common::modalProcedure(lib::kvr41(), name, [of](Context& ctx, const ProcedureCall& call) {
    if (call.animal.value_or(0) == 0) return;
    const ViewOfKinds& v = of();
    MeasurementView view(ctx, v.decl, v.kinds, *call.animal);
    view.run();
  });
}

const LibraryProcedure registration[] = {
    browseProcedure("BrwGrowthStats",
                    "Access|WghInsBtn|WghEdtBtn|WghDelBtn|HghInsBtn|HghEdtBtn|HghDelBtn|CDSInsBtn|CDSEdtBtn|CDSDelBtn",
                    growthBrowse),
    browseProcedure("BrwRuminantStats",
                    "Access|RFInsBtn|RFEdtBtn|RFDelBtn|FCInsBtn|FCEdtBtn|FCDelBtn|FDInsBtn|FDEdtBtn|FDDelBtn",
                    ruminantBrowse),
    viewProcedureOf("ViewGrowthStatistics", growthView), viewProcedureOf("ViewRuminantStatistics", ruminantView)};

}  // namespace

}  // namespace kvr::animals
