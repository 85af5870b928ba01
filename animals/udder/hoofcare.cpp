#include "animals/udder/hoofcare.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "animals/frame/animalview.h"
#include "animals/udder/trimming.h"
#include "animals/udder/udderframe.h"
#include "animals/veterinary/vetlookups.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/library.h"
#include "table/range.h"
#include "tables/ADMED11A.h"
#include "tables/ADMED11AZ.h"
#include "tables/ADMED11B.h"
#include "tables/ADMED11BZ.h"
#include "tables/GUSER06A.h"
#include "ui/qtext.h"

namespace kvr::animals::udder {

namespace {

using H = db::ADMED11A;
using D = db::ADMED11B;
constexpr std::string_view kBrowse = "BrwHoofCareStats";
constexpr std::string_view kView = "ViewHoofCareStats";
constexpr std::string_view kDetail = "UpdHoofCareDetail";
const std::vector<std::pair<QString, std::string>> kSeverities = {{QStringLiteral("N"), "N"},
                                                                  {QStringLiteral("1"), "1"},
                                                                  {QStringLiteral("2"), "2"},
                                                                  {QStringLiteral("3"), "3"},
                                                                  {QStringLiteral("O"), "O"}};
constexpr int kDiagnosisFields[3] = {D::F_DIAGNOSIS1, D::F_DIAGNOSIS2, D::F_DIAGNOSIS3};
constexpr int kSeverityFields[3] = {D::F_SEVERITY1, D::F_SEVERITY2, D::F_SEVERITY3};
// The panels in the window's order: per foot its two claw boxes as they sit
// (outer claws at the outer edges).
const char* const kPanelOrder[8][2] = {{"LF", "O"}, {"LF", "I"}, {"RF", "I"}, {"RF", "O"},
                                       {"LR", "O"}, {"LR", "I"}, {"RR", "I"}, {"RR", "O"}};
const char* const kFeet[4][2] = {
    {"LF", "Left Front"}, {"RF", "Right Front"}, {"LR", "Left Rear"}, {"RR", "Right Rear"}};

// The caption of a claw zone's element (the 13th is the zone "0").
QString zoneCaption(int element) {
  return QString::number(element == 12 ? 0 : element + 1);
}
// The elements in the order their boxes are shown: "0", then "1" to "12".
int zoneElement(int shown) {
  return shown == 0 ? 12 : shown - 1;
}

ui::FieldRef trimmingOperator() {
  return {&db::GUSER06A::def(), db::GUSER06A::F_HOPRIDEN, 0};
}

std::vector<ui::JoinDef::Link> operatorLink() {
  return ui::byField(H::F_HOPRNUMB, db::GUSER06A::F_HOPRNUMB);
}

}  // namespace

// ---- the claw list -------------------------------------------------------------

ClawList::ClawList(Context& ctx, QWidget* parent) : ui::DetailList(ctx, D::def(), parent) {
  setObjectName(QStringLiteral("claws"));
  for (const ui::JoinDecl& j : codeJoins({D::F_DIAGNOSIS1, D::F_DIAGNOSIS2, D::F_DIAGNOSIS3}))
    join(*j.table, j.key, j.links);
  group(QStringLiteral("Foot Identity"));
  addColumn(QStringLiteral("Foot"), D::F_FOODID, "@s2");
  addColumn(QStringLiteral("Claw"), D::F_CLAWID, "@s1");
  group(QStringLiteral("Diagnosis (1-3)"));
  for (int n = 0; n < 3; ++n) {
    addColumn(QStringLiteral("Cde-%1").arg(n + 1), codeOf(n + 1), "@s3");
    addColumn(QStringLiteral("S"), kSeverityFields[n], "@s1");
  }
  group(QStringLiteral("Claw Zones"));
  // A marked zone shows a tick; any other value nothing.
  for (int shown = 0; shown < 13; ++shown)
    addColumn(zoneCaption(zoneElement(shown)), ui::FieldRef{nullptr, D::F_CLAWZONE, zoneElement(shown)}, "@n1B");
  setOrder(D::HHNUMBFOODCLAWIDK, 1, [this](FileManager& f) { f.setFieldText(D::F_HHNUMB, std::to_string(trimming_)); });
}

void ClawList::showTrimming(std::uint32_t trimming) {
  trimming_ = trimming;
  reload();
}

// ---- the trimming form -----------------------------------------------------------

HoofCareForm::HoofCareForm(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent)
    : ui::Form(ctx, "UpdHoofCareStats", H::def(), parent), animal_(animal), trimming_(trimming) {
  const QString caption = QStringLiteral("Update Hoof Care Records...");
  setTitles(caption, caption, caption, caption);
  addTab(QStringLiteral("Trimming"));
  date_ = &addEntry(QStringLiteral("Trim Date .:"), bind(H::F_TRIMDATE), "@d06B");
  date_->control()->setToolTip(QStringLiteral("Hoof Trimming Date"));
  date_->setAlwaysAccept(true);
  date_->onAccept([this] { return dateAllowed(); });
  technician_ = &addLookup(QStringLiteral("Hoof Trim Technician .:"), ui::Binding::var(technicianIden_),
                           vet::operatorLookup(bind(H::F_HOPRNUMB)), "@s6");
  technician_->setAlwaysAccept(true);
  technician_->onAccept([this] { return responsibilityHeld(); });
  addText(QStringLiteral("Remarks .:"), bindMemo(0))
      .control()
      ->setToolTip(QStringLiteral("Any remarks with regard to the hoofs of the animal"));
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(H::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(H::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(H::F_USERTIME), "@t01B");
  for (int p = 0; p < 8; ++p) {
    ClawPanel& c = panels_[static_cast<std::size_t>(p)];
    c.foot = kPanelOrder[p][0];
    c.claw = kPanelOrder[p][1];
    if (p % 2 == 0)
      for (const auto& f : kFeet)
        if (c.foot == f[0]) addTab(QString::fromLatin1(f[1]));
    beginGroup(c.claw == "I" ? QStringLiteral("Inner Claw") : QStringLiteral("Outer Claw"));
    c.box = &addCheck(c.claw == "I" ? QStringLiteral("Inner Claw .:") : QStringLiteral("Outer Claw.:"),
                      ui::Binding::var(c.present));
    c.box->control()->setObjectName(QString::fromStdString(c.foot + c.claw));
    c.box->onAccept([this, &c] {
      tick(c, c.present == "1");
      return true;
    });
    for (int n = 0; n < 3; ++n) {
      auto& code = addLookup(
          QStringLiteral("Diagnosis (%1) .:").arg(n + 1), ui::Binding::var(c.codes[static_cast<std::size_t>(n)]),
          vet::systemCodeLookup(ui::Binding::var(c.diagnoses[static_cast<std::size_t>(n)]), "HCDC"), "@s3");
      code.setAlwaysAccept(true);
      code.onAccept([this, &c, n] {
        if (rtrimView(c.codes[static_cast<std::size_t>(n)]).empty()) {
          c.severities[static_cast<std::size_t>(n)] = "N";
          c.severityFields[static_cast<std::size_t>(n)]->display();
        }
        return true;
      });
      c.codeFields[static_cast<std::size_t>(n)] = &code;
      c.severityFields[static_cast<std::size_t>(n)] =
          &addOption(QStringLiteral("Sev (%1) .:").arg(n + 1),
                     ui::Binding::var(c.severities[static_cast<std::size_t>(n)]), kSeverities);
    }
    for (int shown = 0; shown < 13; ++shown) {
      const int e = zoneElement(shown);
      c.zoneFields[static_cast<std::size_t>(e)] =
          &addCheck(zoneCaption(e), ui::Binding::var(c.zones[static_cast<std::size_t>(e)]), "1", "0",
                    shown == 0 ? QStringLiteral("Claw Zones") : QString());
    }
    endGroup();
  }
}

ClawPanel& HoofCareForm::panel(std::string_view foot, std::string_view claw) {
  for (ClawPanel& c : panels_)
    if (c.foot == foot && c.claw == claw) return c;
  return panels_[0];
}

void HoofCareForm::lock(ClawPanel& c, bool locked) {
  for (ui::Field* f : c.codeFields) f->setReadOnly(locked);
  for (ui::Field* f : c.severityFields) f->setEnabled(!locked);
  for (ui::Field* f : c.zoneFields) f->setEnabled(!locked);
}

void HoofCareForm::empty(ClawPanel& c) {
  c.codes = {};
  c.diagnoses = {};
  c.severities = {"N", "N", "N"};
  c.zones = {};
}

void HoofCareForm::tick(ClawPanel& c, bool on) {
  c.present = on ? "1" : "0";
  if (!on) empty(c);
  lock(c, !on);
  // Only the panel is shown anew: what is typed elsewhere stays.
  c.box->display();
  for (ui::Field* f : c.codeFields) f->display();
  for (ui::Field* f : c.severityFields) f->display();
  for (ui::Field* f : c.zoneFields) f->display();
}

bool HoofCareForm::opening() {
  if (request() != ui::InsertRecord && trimming_ == 0) return false;
  if (request() != ui::DeleteRecord) {
    if (animal_ == 0) return false;
    const auto subject = readFormAnimal(context(), animal_);
    if (!subject) return false;
    birth_ = subject->animal.BRTDATE;
    const bool named = !rtrimView(subject->animal.NAME.view()).empty();
    setTitles(titleFor(named ? QStringLiteral("Add Hoof Trim Record(s) for: ")
                             : QStringLiteral("Add  Hoof Trim Record(s) for: "),
                       subject->animal),
              titleFor(QStringLiteral("Edit Hoof Trim Record(s) for: "), subject->animal),
              QStringLiteral("Update Hoof Care Records..."), QStringLiteral("Update Hoof Care Records..."));
    context().access<db::ADMED11AZ>();
    context().access<db::ADMED11BZ>();
  }
  for (ClawPanel& c : panels_) tick(c, false);
  return Form::opening();
}

void HoofCareForm::primeRecord() {
  context().access<H>().rec.ANIMNUMB = animal_;
}

void HoofCareForm::loaded() {
  technician_->showStored();
  auto& rows = context().access<db::ADMED11BZ>();
  rows.open();
  rows.clearBuffer();
  for (auto& r : range(rows, db::ADMED11BZ::HHNUMBK, trimming_)) {
    ClawPanel* found = nullptr;
    for (ClawPanel& c : panels_)
      if (rtrimView(r.FOODID.view()) == c.foot && rtrimView(r.CLAWID.view()) == c.claw) found = &c;
    if (!found) continue;
    tick(*found, true);
    const std::uint16_t diagnoses[3] = {r.DIAGNOSIS1, r.DIAGNOSIS2, r.DIAGNOSIS3};
    const std::string severities[3] = {r.SEVERITY1.str(), r.SEVERITY2.str(), r.SEVERITY3.str()};
    for (std::size_t n = 0; n < 3; ++n) {
      found->diagnoses[n] = diagnoses[n];
      found->severities[n] = diagnoses[n] != 0 ? severities[n] : "N";
      found->codeFields[n]->showStored();
    }
    for (std::size_t e = 0; e < 13; ++e) found->zones[e] = r.CLAWZONE[e];
  }
  rows.close();
  displayAll(true);
}

bool HoofCareForm::dateAllowed() {
  const Date d = context().access<H>().rec.TRIMDATE;
  if (request() != ui::InsertRecord || d == 0) return true;
  if (d > today())
    return reject(date_->control(), QStringLiteral("The Hoof Trimming Date Cannot be a Date in the Future"),
                  QStringLiteral("Warning..."));
  bool taken = false;
  {
    auto& heads = context().access<db::ADMED11AZ>();
    heads.open();
    heads.clearBuffer();
    heads.rec.ANIMNUMB = animal_;
    heads.rec.TRIMDATE = d;
    taken = heads.tryFetch(db::ADMED11AZ::ANIMNUMBTRIMDATEK) == Level::Benign;
    heads.close();
  }
  if (taken)
    return reject(date_->control(),
                  QStringLiteral("There is Already a Hoof Trimming Record\nfor this Animal on the Supplied Trim Date"),
                  QStringLiteral("Warning..."));
  if (birth_ != 0 && d <= birth_)
    return reject(date_->control(), QStringLiteral("The Hoof Trimming Date Cannot be Before the Animal was Born"),
                  QStringLiteral("Warning..."));
  return true;
}

bool HoofCareForm::responsibilityHeld() {
  if (vet::operatorHolds(context(), context().access<H>().rec.HOPRNUMB, {"020"},
                         "This Operator does not have the Hoof Trim Responsibility"))
    return true;
  select(*technician_);
  return false;
}

bool HoofCareForm::acceptChecks() {
  if (!vet::acceptEveryEntry(*this)) return false;
  return Form::acceptChecks();
}

bool HoofCareForm::store(int request) {
  if (request == ui::DeleteRecord) return Form::store(request);
  auto& heads = context().access<H>();
  db::ADMED11A::Record header = heads.rec;
  header.ANIMNUMB = animal_;
  if (request == ui::ChangeRecord) header.HHNUMB = trimming_;
  const std::string remarks = heads.memo(0);
  std::vector<db::ADMED11B::Record> claws;
  for (const ClawPanel& c : panels_) {
    if (c.present != "1") continue;
    db::ADMED11B::Record r{};
    r.FOODID = c.foot;
    r.CLAWID = c.claw;
    r.DIAGNOSIS1 = c.diagnoses[0];
    r.DIAGNOSIS2 = c.diagnoses[1];
    r.DIAGNOSIS3 = c.diagnoses[2];
    r.SEVERITY1 = c.severities[0];
    r.SEVERITY2 = c.severities[1];
    r.SEVERITY3 = c.severities[2];
    for (std::size_t e = 0; e < 13; ++e) r.CLAWZONE[e] = c.zones[e];
    claws.push_back(r);
  }
  stampChange(heads, H::F_USERNAME, H::F_USERDATE, H::F_USERTIME);
  header.USERNAME = heads.rec.USERNAME;
  header.USERDATE = heads.rec.USERDATE;
  header.USERTIME = heads.rec.USERTIME;
  const auto before = heads.save();
  std::uint32_t number = 0;
  vet::endsOperation([&] {
    number = saveTrimming(context(), header, remarks, claws, request == ui::InsertRecord);
    return number != 0;
  });
  if (number == 0) {
    heads.restore(before);
    return false;
  }
  ui::tableChanged(D::def());
  return true;
}

int UpdHoofCareStats(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent) {
  HoofCareForm form(ctx, animal, trimming, parent);
  return form.run();
}

// ---- the claw form ------------------------------------------------------------

HoofDetailForm::HoofDetailForm(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent)
    : ui::Form(ctx, std::string(kDetail), D::def(), parent), animal_(animal), trimming_(trimming) {
  const QString caption = QStringLiteral("Update Hoof Care Detail Records...");
  setTitles(caption, caption, caption, caption);
  setInsertLoop(true);
  addDisplay(QStringLiteral("Trim Date .:"), ui::Binding::var(trimDate_), "@d06B")
      .control()
      ->setToolTip(QStringLiteral("Hoof Trimming Date"));
  foot_ = &addOption(QStringLiteral("Foot Identity .:"), bind(D::F_FOODID),
                     {{QStringLiteral(" Left Front"), "LF"},
                      {QStringLiteral(" Left Rear"), "LR"},
                      {QStringLiteral(" Right Front"), "RF"},
                      {QStringLiteral(" Right Rear"), "RR"}});
  claw_ = &addOption(QStringLiteral("Claw Indentity .:"), bind(D::F_CLAWID),
                     {{QStringLiteral(" Inner Claw"), "I"}, {QStringLiteral(" Outer Claw"), "O"}});
  for (ui::Field* f : {foot_, claw_}) {
    f->setAlwaysAccept(true);
    f->onAccept([this] { return placeFree(); });
  }
  for (int n = 0; n < 3; ++n) {
    auto& code =
        addLookup(n == 0 ? QStringLiteral("Diagnosis (1) .:") : QStringLiteral("Diagnosis  (%1) .:").arg(n + 1),
                  ui::Binding::var(codeTexts_[static_cast<std::size_t>(n)]),
                  vet::systemCodeLookup(bind(kDiagnosisFields[n]), "HCDC"), "@s3");
    code.control()->setToolTip(QStringLiteral("Hoof Care Diagnosis Code (%1)").arg(n + 1));
    code.setAlwaysAccept(true);
    auto& severity = addOption(QStringLiteral("Severity .:"), bind(kSeverityFields[n]), kSeverities);
    code.onAccept([this, n, &severity] {
      const bool blank = rtrimView(codeTexts_[static_cast<std::size_t>(n)]).empty();
      if (blank) context().access<D>().setFieldText(kSeverityFields[n], "N");
      severity.setEnabled(!blank);
      severity.display();
      return true;
    });
    codes_[static_cast<std::size_t>(n)] = &code;
    severities_[static_cast<std::size_t>(n)] = &severity;
  }
  for (int shown = 0; shown < 13; ++shown)
    addCheck(zoneCaption(zoneElement(shown)), bind(D::F_CLAWZONE, zoneElement(shown)), "1", "0",
             shown == 0 ? QStringLiteral("Claw Zones .:") : QString());
}

bool HoofDetailForm::opening() {
  if (trimming_ == 0) return false;
  if (request() != ui::DeleteRecord) {
    if (animal_ == 0) return false;
    const auto subject = readFormAnimal(context(), animal_);
    if (!subject) return false;
    setTitles(titleFor(QStringLiteral("Add a Hoof Trim Record for: "), subject->animal),
              titleFor(QStringLiteral("Edit Hoof Trim Record for: "), subject->animal),
              QStringLiteral("Update Hoof Care Detail Records..."),
              QStringLiteral("Update Hoof Care Detail Records..."));
    bool read = false;
    vet::endsOperation([&] {
      common::Use<db::ADMED11AZ> heads(context());
      heads.rec().HHNUMB = trimming_;
      common::mustFetch(*heads, db::ADMED11AZ::HHNUMBK, kDetail, 1, "Unable to Read Hoof Care Header Record");
      trimDate_ = heads.rec().TRIMDATE;
      read = true;
      return true;
    });
    if (!read) return false;
    context().access<db::ADMED11BZ>();
  }
  return Form::opening();
}

void HoofDetailForm::primeRecord() {
  auto& r = context().access<D>().rec;
  r.HHNUMB = trimming_;
  r.FOODID = "";
  r.CLAWID = "";
  r.SEVERITY1 = r.SEVERITY2 = r.SEVERITY3 = "N";
  codeTexts_ = {};
  for (ui::Field* s : severities_) s->setEnabled(false);
  foot_->setEnabled(true);
  claw_->setEnabled(true);
}

void HoofDetailForm::loaded() {
  for (int n = 0; n < 3; ++n) {
    codes_[static_cast<std::size_t>(n)]->showStored();
    severities_[static_cast<std::size_t>(n)]->setEnabled(context().access<D>().fieldText(kDiagnosisFields[n]) != "0");
  }
  foot_->setEnabled(false);
  claw_->setEnabled(false);
}

bool HoofDetailForm::placeFree() {
  if (request() != ui::InsertRecord) return true;
  auto& r = context().access<D>().rec;
  if (rtrimView(r.FOODID.view()).empty() || rtrimView(r.CLAWID.view()).empty()) return true;
  bool taken = false;
  {
    auto& rows = context().access<db::ADMED11BZ>();
    rows.open();
    rows.clearBuffer();
    rows.rec.HHNUMB = trimming_;
    rows.rec.FOODID = r.FOODID.str();
    rows.rec.CLAWID = r.CLAWID.str();
    taken = rows.tryFetch(db::ADMED11BZ::HHNUMBFOODCLAWIDK) == Level::Benign;
    rows.close();
  }
  if (!taken) return true;
  r.FOODID = "";
  r.CLAWID = "";
  displayAll(true);
  return reject(foot_->control(), QStringLiteral("There is Already a Record for the Foot & Claw"),
                QStringLiteral("Warning..."));
}

bool HoofDetailForm::acceptChecks() {
  auto& r = context().access<D>().rec;
  if (rtrimView(r.FOODID.view()).empty()) {
    select(*foot_);
    return false;
  }
  if (rtrimView(r.CLAWID.view()).empty()) {
    select(*claw_);
    return false;
  }
  if (!vet::acceptEveryEntry(*this)) return false;
  if (!placeFree()) return false;
  r.HHNUMB = trimming_;
  return Form::acceptChecks();
}

bool HoofDetailForm::writeRelated(int request) {
  if (request == ui::DeleteRecord) return true;
  // The trimming's stamp goes with its claw row, in the same transaction.
  common::Use<db::ADMED11AZ> use(context());
  auto& heads = *use;
  heads.rec.HHNUMB = trimming_;
  if (heads.tryFetch(db::ADMED11AZ::HHNUMBK) != Level::Benign)
    common::fatalTableError(context(), kDetail, 2, heads, "Unable to Update Hoof Care Header Record");
  stampChange(heads, db::ADMED11AZ::F_USERNAME, db::ADMED11AZ::F_USERDATE, db::ADMED11AZ::F_USERTIME);
  if (heads.tryUpdate() != Level::Benign)
    common::fatalTableError(context(), kDetail, 2, heads, "Unable to Update Hoof Care Header Record");
  return true;
}

int UpdHoofCareDetail(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent) {
  HoofDetailForm form(ctx, animal, trimming, parent);
  return form.run();
}

// ---- the browse -------------------------------------------------------------------

namespace {

TopicSettings browseSettings() {
  TopicSettings s;
  s.procedure = std::string(kBrowse);
  s.titlePrefix = "Update Hoof Care Information for: ";
  s.stepping = Stepping::General;
  s.inHerdGuard = false;
  s.errors = {.genderOnOpening = 1, .animalOnChange = 2, .genderOnChange = 3, .status = {4, 5, 6, 7}};
  s.accessItems = {"Insert Header", "Edit Header", "Delete Header", "Insert Detail", "Edit Detail", "Delete Detail"};
  s.ownView = std::string(kView);
  return s;
}

}  // namespace

BrwHoofCareStats::BrwHoofCareStats(Context& ctx, const ProcedureCall& call, QWidget* parent)
    : TopicBrowse(ctx, call, browseSettings(), H::def(), parent) {
  addTab(QStringLiteral("Tab 1"), H::ANIMNUMBTRIMDATEDK, ui::Locator::Step, H::F_TRIMDATE);
  join(db::GUSER06A::def(), db::GUSER06A::HOPRNUMBK, operatorLink());
  group(QStringLiteral("Hoof Trim"));
  addColumn(QStringLiteral("Date"), H::F_TRIMDATE, "@d06B");
  addColumn(QStringLiteral("Opr"), trimmingOperator(), "@s6");
  group(QString());
  setWindowTitle(QStringLiteral("Update Hoof Care Information for: "));
  setRequestItems(2, 3, 4);
  setForm([this](Context& c) { return UpdHoofCareStats(c, animal(), trimming(), this); });
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  claws_ = new ClawList(ctx, box);
  v->addWidget(claws_);
  auto* row = new QHBoxLayout;
  const char* texts[] = {"Insert", "Edit", "Delete"};
  for (int r = 0; r < 3; ++r) {
    auto* b = new QPushButton(QString::fromLatin1(texts[r]), box);
    b->setObjectName(QString::fromLatin1(texts[r]) + QStringLiteral("Detail"));
    row->addWidget(b);
    clawButtons_[static_cast<std::size_t>(r)] = b;
    guard(b, 5 + r, [this, r] { claw(r + 1); });  // claw() asks the right again
  }
  v->addLayout(row);
  footer()->addWidget(box);
  claws_->open();
}

void BrwHoofCareStats::showHighlighted() {
  std::uint32_t number = 0;
  auto& heads = context().access<H>();
  const auto saved = heads.save();
  if (animal() != 0 && currentRow() >= 0 && loadCurrent()) number = heads.rec.HHNUMB;
  heads.restore(saved);
  claws_->showTrimming(number);
  const bool rows = claws_->rows() > 0;
  clawButtons_[1]->setEnabled(rows && allowed(6));
  clawButtons_[2]->setEnabled(rows && allowed(7));
}

void BrwHoofCareStats::rowChanged(int) {
  showHighlighted();
}

void BrwHoofCareStats::animalChanged() {
  showHighlighted();
}

int BrwHoofCareStats::callForm() {
  const int answer = TopicBrowse::callForm();
  showHighlighted();
  return answer;
}

void BrwHoofCareStats::claw(int request) {
  // The right of the request is asked again at every request.
  if (!allowed(4 + request, true)) {
    applyRights();
    return;
  }
  Context& c = context();
  // The highlighted trimming and claw row go into the buffers.
  if (currentRow() >= 0) loadCurrent();
  if (request != ui::InsertRecord && (claws_->rows() == 0 || !claws_->loadCurrent())) return;
  c.globalRequest = request;
  UpdHoofCareDetail(c, animal(), trimming(), this);
  c.globalRequest = 0;
  refresh();
  showHighlighted();
}

// ---- the view ---------------------------------------------------------------------

namespace {

class HoofCareView : public AnimalView {
 public:
  HoofCareView(Context& ctx, const AnimalViewDecl& decl, std::uint32_t animal) : AnimalView(ctx, decl, animal) {
    claws_ = new ClawList(ctx, this);
    footer()->addWidget(claws_);
    claws_->open();
  }
  ~HoofCareView() override { claws_->close(); }

 protected:
  void rowChanged(int) override {
    auto& heads = context().access<H>();
    const auto saved = heads.save();
    std::uint32_t number = 0;
    if (currentRow() >= 0 && loadCurrent()) number = heads.rec.HHNUMB;
    heads.restore(saved);
    claws_->showTrimming(number);
  }

 private:
  ClawList* claws_ = nullptr;
};

ui::ListDecl trimmingList() {
  ui::ListDecl l{.table = &H::def(), .tabs = {{"Tab 1", H::ANIMNUMBTRIMDATEDK, ui::Locator::Step, H::F_TRIMDATE}}};
  l.joins = {{&db::GUSER06A::def(), db::GUSER06A::HOPRNUMBK, operatorLink()}};
  l.columns = {{"Date", H::F_TRIMDATE, "@d06B"}, {"Technician", trimmingOperator(), "@s6"}};
  l.groups = {{"Trim", 0, 2}};
  l.remarks = QStringLiteral("Any remarks with regard to the hoofs of the animal");
  return l;
}

const AnimalViewDecl kHoofView{
    .procedure = std::string(kView), .titlePrefix = "View Hoof Care Statistics for: ", .list = trimmingList()};

const LibraryProcedure registration[] = {
    LibraryProcedure(lib::kvr41(), std::string(kBrowse),
                     "Access|Insert Header|Edit Header|Delete Header|Insert Detail|Edit Detail|Delete Detail",
                     openTopic<BrwHoofCareStats>),
    common::modalProcedure(lib::kvr41(), std::string(kView), [](Context& ctx, const ProcedureCall& call) {
      if (call.animal.value_or(0) == 0) return;
      HoofCareView view(ctx, kHoofView, *call.animal);
      view.run();
    })};

}  // namespace

}  // namespace kvr::animals::udder
