#include "UpdLinearClassifications.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "animals/genetics/UpdAnimalDeviation.h"
#include "animals/veterinary/vetlookups.h"
#include "common/procedure.h"
#include "common/select/multipleselect.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADGEN01A.h"
#include "tables/ADGEN01B.h"
#include "tables/ADGEN01C.h"
#include "tables/GDSCDE01.h"
#include "ui/detaillist.h"

namespace kvr::animals::genetics {

namespace {

using H = db::ADGEN01A;
using V = db::ADGEN01C;

void warning(std::string_view text) {
  messageBox("Warning", text, Icon::Exclamation);
}

}  // namespace

ClassificationForm::ClassificationForm(Context& ctx, std::uint32_t animal, QWidget* parent)
    : ui::Form(ctx, std::string(kClassificationForm), H::def(), parent), animalNumber_(animal) {
  setTitles(QStringLiteral("Update Linear Classification Records..."),
            QStringLiteral("Update Linear Classification Records..."), QString(), QStringLiteral("View Record"));
  addTab(QStringLiteral("Classification"));
  date_ = &addEntry(QStringLiteral("Classification Date .:"), bind(H::F_CLSDATE), "@d06B");
  date_->onAccept([this] { return dateAccepted(); });
  addDisplay(QStringLiteral("Classification Number .:"), bind(H::F_CLSNUMB), "@n3");
  addEntry(QStringLiteral("Classifier .:"), bind(H::F_CLASSIFIER), "@s40");
  for (std::size_t i = 0; i < kMaxTraits; ++i) {
    scores_[i] = &addEntry(QStringLiteral("Trait %1 .:").arg(i + 1), ui::Binding::var(values_[i]), "@n3");
    scores_[i]->setTip(QStringLiteral("Classification score for the trait"));
    scores_[i]->setObjectName(QStringLiteral("score%1").arg(i + 1));
    scores_[i]->onAccept([this, i] { return scoreAccepted(i); });
    scores_[i]->row()->setVisible(false);
    scores_[i]->row()->setEnabled(false);
  }

  QWidget* tab = addTab(QStringLiteral("Deviations"));
  deviations_ = new ui::DetailList(ctx, V::def(), tab);
  deviations_->setToolTip(QStringLiteral("Animal Deviation(s)"));
  deviations_->join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
                    {{{&V::def(), V::F_DEVIATION, 0}, db::GDSCDE01::F_SCNUMBER}});
  deviations_->group(QStringLiteral("Animal Deviation(s)"));
  deviations_->addColumn(QStringLiteral("Code"), ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  deviations_->addColumn(QStringLiteral("Description"),
                         ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SCDESCRIP, 0}, "@s68");
  deviations_->setOrder(V::CLASSNUMBK, 1,
                        [this](FileManager& f) { f.setFieldText(V::F_CLASSNUMB, std::to_string(classification_)); });
  deviations_->sortByColumn(0);
  auto* holder = new QWidget(tab);
  auto* box = new QVBoxLayout(holder);
  box->addWidget(deviations_);
  auto* row = new QHBoxLayout;
  const char* texts[] = {"Insert", "Edit", "Delete"};
  const char* tips[] = {"Add a new Deviation Record", "Edit the Highlighted Deviation Record",
                        "Delete the Highlighted Deviation Record"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(QString::fromLatin1(texts[i]), tab);
    b->setToolTip(QString::fromLatin1(tips[i]));
    b->setObjectName(QStringLiteral("deviation") + QString::fromLatin1(texts[i]));
    connect(b, &QPushButton::clicked, this, [this, i] { deviationButton(i + 1); });
    row->addWidget(b);
  }
  auto* multiple = new QPushButton(QStringLiteral("Add Multiple Animal Deviation records"), tab);
  multiple->setObjectName(QStringLiteral("deviationMultiple"));
  connect(multiple, &QPushButton::clicked, this, [this] { addMultipleDeviations(); });
  row->addWidget(multiple);
  box->addLayout(row);
  tab->layout()->addWidget(holder);

  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(H::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(H::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(H::F_USERTIME), "@t01B");
}

bool ClassificationForm::opening() {
  Context& c = context();
  insert_ = request() == ui::InsertRecord;
  if (animalNumber_ == 0) return false;
  {
    common::Use<db::ADATA01A> animals(c);
    animals.rec().ANIMNUMB = animalNumber_;
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      warning("Unable to read Animal record:\r" + animals->errorText());
      return false;
    }
    animal_ = animals.rec();
  }
  breed_ = common::trimText(animal_.BRDCODE.view());
  if (animal_.LACTNUMB == 0) {
    warning(kMustFirstCalf);
    return false;
  }
  facts_ = readDateFacts(c, animal_);
  const Date stored = insert_ ? 0 : c.access<H>().rec.CLSDATE;
  OfferedTraits offered = offeredTraits(c, breed_, newTraitEra(insert_, stored));
  if (!offered.refusal.empty()) {
    warning(offered.refusal);
    return false;
  }
  traits_ = std::move(offered.traits);
  if (insert_) {
    // The header is added now, numbered inside its own transaction, so that
    // deviations can be attached to it before the form completes.
    classification_ = addClassification(c, animalNumber_);
    if (classification_ == 0) return false;
    common::Use<H> headers(c);
    headers.rec().CLASSNUMB = classification_;
    if (headers->tryFetch(H::CLASSNUMBK) == Level::Benign) running_ = headers.rec().CLSNUMB;
  } else {
    classification_ = c.access<H>().rec.CLASSNUMB;
  }
  if (!ui::Form::opening()) {
    if (insert_) removeClassification(c, classification_);
    return false;
  }
  setWindowTitle(QString::fromStdString(vet::captionFor(
      insert_ ? "Add a Classification Record for: " : "Edit Classification Record for: ", c, animalNumber_)));
  if (!insert_) date_->setReadOnly(true);
  showTraits(insert_);
  deviations_->open();
  return true;
}

void ClassificationForm::showTraits(bool insert) {
  std::vector<std::pair<std::string, std::uint16_t>> stored;
  if (!insert) {
    common::Use<db::ADGEN01B> rows(context());
    rows->clearBuffer();
    for (auto& r : range(*rows, db::ADGEN01B::CLASSTRAITNUMBK, classification_))
      stored.emplace_back(common::trimText(r.TRAITNUMB.view()), r.CLSVALUE);
  }
  for (std::size_t i = 0; i < traits_.size(); ++i) {
    const Trait& t = traits_[i];
    ui::Field* f = scores_[i];
    f->promptLabel()->setText(QString::fromStdString(t.prompt));
    f->setTip(QString::fromStdString(t.help));
    if (!t.picture.empty()) f->setPicture(t.picture);
    values_[i] = 0;
    for (const auto& [trait, value] : stored)
      if (trait == t.number) values_[i] = value;
    f->row()->setVisible(true);
    f->row()->setEnabled(true);
    f->display();
  }
}

void ClassificationForm::primeRecord() {
  auto& r = context().access<H>().rec;
  r.CLASSNUMB = classification_;
  r.ANIMNUMB = animalNumber_;
  r.CLSNUMB = running_;
  r.CLSTYPE = "U";
}

bool ClassificationForm::dateAccepted() {
  if (!insert_) return true;
  const std::string refusal = dateRefusal(facts_, context().access<H>().rec.CLSDATE, today());
  if (refusal.empty()) return true;
  warning(refusal);
  select(*date_);
  return false;
}

bool ClassificationForm::scoreAccepted(std::size_t i) {
  if (i >= traits_.size()) return true;
  const std::string refusal = scoreRefusal(traits_[i], values_[i]);
  if (refusal.empty()) return true;
  warning(refusal);
  select(*scores_[i]);
  return false;
}

bool ClassificationForm::acceptChecks() {
  if (!vet::acceptEveryEntry(*this)) return false;
  return ui::Form::acceptChecks();
}

bool ClassificationForm::store(int request) {
  if (request == ui::DeleteRecord) return ui::Form::store(request);
  std::vector<Score> scores;
  for (std::size_t i = 0; i < traits_.size(); ++i) scores.push_back(Score{traits_[i].number, values_[i]});
  auto& header = context().access<H>();
  header.rec.CLASSNUMB = classification_;
  if (!saveClassification(context(), header.rec, scores)) return false;
  header.clearBuffer();
  header.rec.CLASSNUMB = classification_;
  header.tryFetch(H::CLASSNUMBK);
  completed_ = true;
  return true;
}

bool ClassificationForm::closing(int response) {
  deviations_->close();
  if (insert_ && !completed_ && classification_ != 0) removeClassification(context(), classification_);
  return ui::Form::closing(response);
}

void ClassificationForm::deviationButton(int request) {
  Context& c = context();
  FileManager& fm = c.file(V::def());
  fm.open();
  if (request == ui::InsertRecord || deviations_->loadCurrent()) {
    c.globalRequest = request;
    UpdAnimalDeviation(c, classification_, breed_, animalNumber_, this);
    c.globalRequest = 0;
    c.globalResponse = 0;
  }
  fm.close();
  deviations_->reload();
}

void ClassificationForm::addMultipleDeviations() {
  const common::MultipleSelection chosen = common::SelMultipleSystemCodes(context(), "DEVC", breed_);
  if (chosen.completed()) {
    std::vector<std::uint16_t> codes;
    for (std::uint32_t k : chosen.keys) codes.push_back(static_cast<std::uint16_t>(k));
    replaceDeviations(context(), classification_, codes);
  }
  deviations_->reload();
}

int UpdLinearClassifications(Context& ctx, std::uint32_t animal, QWidget* parent) {
  if (ctx.globalRequest == ui::DeleteRecord) {
    const std::uint32_t classification = ctx.access<H>().rec.CLASSNUMB;
    ctx.globalRequest = 0;
    ctx.globalResponse = DeleteClassification(ctx, classification) == 0 ? ui::RequestCompleted : ui::RequestCancelled;
    return ctx.globalResponse;
  }
  ClassificationForm form(ctx, animal, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration = common::modalProcedure(
    lib::kvr41(), std::string(kClassificationForm),
    [](Context& ctx, const ProcedureCall& call) { UpdLinearClassifications(ctx, call.animal.value_or(0)); });
}  // namespace

}  // namespace kvr::animals::genetics
