#include "UpdHistoricalStats.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "animals/history/cancellation.h"
#include "animals/history/reasonforms.h"
#include "animals/veterinary/vetlookups.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADHIS01A.h"
#include "tables/ADHIS01B.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSCDE01.h"
#include "tables/HDATA01B.h"
#include "ui/detaillist.h"

namespace kvr::animals::history {

namespace {

using H = db::ADHIS01A;
using R = db::ADHIS01B;

std::string codeOf(Context& ctx, std::uint16_t number, std::string* description = nullptr) {
  if (number == 0) return {};
  common::Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = number;
  if (codes->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign) return {};
  if (description) *description = common::trimText(codes.rec().SCDESCRIP.view());
  return common::trimText(codes.rec().SYSCODE.view());
}

// The herd/breed parameters of the animal (blank when it has none).
db::HDATA01B::Record readHerdBreed(Context& ctx, const db::ADATA01A::Record& animal) {
  common::Use<db::HDATA01B> params(ctx);
  params.rec().HRDNUMB = animal.HRDNUMB;
  params.rec().BRDCODE = animal.BRDCODE;
  if (params->tryFetch(db::HDATA01B::HRDNUMBBRDCODEK) == Level::Benign) return params.rec();
  return db::HDATA01B::Record{};
}

}  // namespace

CancellationForm::CancellationForm(Context& ctx, std::uint32_t animal, QWidget* parent)
    : ui::Form(ctx, std::string(kCancellationForm), H::def(), parent), animalNumber_(animal) {
  setTitles(QStringLiteral("Update Historical Transaction"), QStringLiteral("Update Historical Transaction"), QString(),
            QStringLiteral("View Record"));
  setAccessItems({"CulInsBtn", "CulEdtBtn", "CulDelBtn", "RejAccBtn"});
  addTab(QStringLiteral("Header"));
  addDisplay(QStringLiteral("Current In Herd Status .:"), ui::Binding::var(inHerd_));
  code_ = &addLookup(QStringLiteral("Cancellation Code .:"), ui::Binding::var(codeText_),
                     vet::systemCodeLookup(bind(H::F_CANCODE), "CANC"), "@n03");
  code_->setAlwaysAccept(true).onAccept([this] { return codeAccepted(); });
  date_ = &addEntry(QStringLiteral("Transaction Date .:"), bind(H::F_TRNDATE), "@d06B");
  date_->onAccept([this] { return dateAccepted(); });
  days_ = &addDisplay(QStringLiteral("Lactation Length .:"), ui::Binding::var(lactationDays_), "@n3");
  days_->setTip(QStringLiteral("Lactation Length {Days}"));
  termField_ = &addLookup(QStringLiteral("Termination Reason .:"), ui::Binding::var(terminationText_),
                          vet::systemCodeLookup(ui::Binding::var(termination_), "LTRC"), "@n03");
  termField_->onAccept([this] {
    const std::string ltr = codeOf(context(), termination_);
    if (const std::string refusal = terminationRefusal(code(), ltr); termination_ != 0 && !refusal.empty()) {
      common::warn(refusal);
      return false;
    }
    return true;
  });
  addText(QStringLiteral("Remarks .:"), bindMemo(0));
  addOption(QStringLiteral("Cancellation Notification Type "), bind(H::F_CNOTTYPE),
            {{QStringLiteral(" &Printed Document"), "P"},
             {QStringLiteral(" &Electronic Medium"), "E"},
             {QStringLiteral(" &None"), "N"}})
      .onAccept([this] {
        auto& r = context().access<H>().rec;
        if (r.CNOTTYPE.view() == "N") r.CNOTFLAG = "U";
        showFlags();
        return true;
      });
  flag_ = &addOption(QStringLiteral("Cancellation Notification Status"), bind(H::F_CNOTFLAG),
                     {{QStringLiteral("Unresolved"), "U"},
                      {QStringLiteral("Printed/Transmitted"), "T"},
                      {QStringLiteral("Accepted"), "A"},
                      {QStringLiteral("Rejected"), "R"}});
  addEntry(QStringLiteral("Notification Date .:"), bind(H::F_CNOTDATE), "@d06B");
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(H::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(H::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(H::F_USERTIME), "@t01B");

  QWidget* tab = addTab(QStringLiteral("Culling"));
  reasons_ = new ui::DetailList(ctx, R::def(), tab);
  reasons_->setToolTip(QStringLiteral("Browsing Culling Reason Records"));
  reasons_->join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
                 {{{&R::def(), R::F_CULLREASON, 0}, db::GDSCDE01::F_SCNUMBER}});
  reasons_->join(db::GUSCDE01::def(), db::GUSCDE01::UCNUMBERK,
                 {{{&R::def(), R::F_MORTREASON, 0}, db::GUSCDE01::F_UCNUMBER}});
  reasons_->group(QStringLiteral("Mortality or Culling Reason"));
  reasons_->addColumn(QStringLiteral("Code"), ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  reasons_->addColumn(QStringLiteral("Description"), ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SCDESCRIP, 0},
                      "@s68");
  reasons_->group(QStringLiteral("User Mortality Reason"));
  reasons_->addColumn(QStringLiteral("Code"), ui::FieldRef{&db::GUSCDE01::def(), db::GUSCDE01::F_USERCODE, 0}, "@s3");
  reasons_->addColumn(QStringLiteral("Description"), ui::FieldRef{&db::GUSCDE01::def(), db::GUSCDE01::F_UCDESCRIP, 0},
                      "@s68");
  reasons_->setOrder(R::HISNUMBK, 1,
                     [this](FileManager& f) { f.setFieldText(R::F_HISNUMB, std::to_string(transaction_)); });
  auto* holder = new QWidget(tab);
  auto* box = new QVBoxLayout(holder);
  box->addWidget(reasons_);
  auto* row = new QHBoxLayout;
  const char* texts[] = {"Insert", "Edit", "Delete"};
  const char* tips[] = {"Add a new Culling Reason", "Edit the Highlighted Culling Reason",
                        "Delete the Highlighted Culling Reason"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(QString::fromLatin1(texts[i]), tab);
    b->setToolTip(QString::fromLatin1(tips[i]));
    b->setObjectName(QStringLiteral("reason") + QString::fromLatin1(texts[i]));
    guard(b, 2 + i, [this, i] { reasonButton(i + 1); });
    row->addWidget(b);
  }
  box->addLayout(row);
  tab->layout()->addWidget(holder);
  rejAcc_ = addButton(QStringLiteral("Mark Rejected Notification as Accepted"), QString(),
                      [this] { markRejectedAsAccepted(); });
  guard(rejAcc_, 5, [this] { markRejectedAsAccepted(); });
}

std::string CancellationForm::code() const {
  return codeOf(context(), context().access<H>().rec.CANCODE);
}

bool CancellationForm::opening() {
  Context& c = context();
  insert_ = request() == ui::InsertRecord;
  if (animalNumber_ == 0) return false;
  {
    common::Use<db::ADATA01A> animals(c);
    animals.rec().ANIMNUMB = animalNumber_;
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      c.errors().messageBox("Warning", "Unable to read Animal record:\r" + animals->errorText(), Icon::Exclamation);
      return false;
    }
    animal_ = animals.rec();
    animalRemarks_ = animals->memo(0);
  }
  std::string description;
  inHerd_ = codeOf(c, animal_.INHRDSTATUS, &description);
  inHerd_ += " " + description;
  gender_ = codeOf(c, animal_.GENDER);
  if (insert_) {
    // The record is added now, numbered inside its own transaction, so that
    // reasons can be attached to it before the form completes.
    transaction_ = addTransaction(c, animalNumber_);
    if (transaction_ == 0) return false;
  } else {
    transaction_ = c.access<H>().rec.HISNUMB;
  }
  if (!ui::Form::opening()) {
    if (insert_) removeTransaction(c, transaction_);
    return false;
  }
  const QString name = QString::fromStdString(common::trimText(animal_.NAME.view()));
  setWindowTitle(
      (insert_ ? QStringLiteral("Add a Historical Record for: ") : QStringLiteral("Edit Historical Record for: ")) +
      QString::fromStdString(common::trimText(animal_.IDENNUMB.view())) +
      (name.isEmpty() ? QString() : QStringLiteral(" - ") + name));
  if (!insert_) {
    code_->setReadOnly(true);
    date_->setReadOnly(true);
  }
  days_->row()->setVisible(false);
  termField_->row()->setVisible(false);
  reasons_->open();
  showCode();
  showFlags();
  return true;
}

void CancellationForm::primeRecord() {
  auto& r = context().access<H>().rec;
  r.HISNUMB = transaction_;
  r.ANIMNUMB = animalNumber_;
  const db::HDATA01B::Record herdBreed = readHerdBreed(context(), animal_);
  r.CNOTTYPE = herdBreed.BNOTTYPE.view().empty() ? std::string_view("N") : herdBreed.BNOTTYPE.view();
  r.CNOTFLAG = "U";
}

void CancellationForm::loaded() {
  rejAcc_->setVisible(context().access<H>().rec.CNOTFLAG.view() == "R" && allowed(5));
}

void CancellationForm::showCode() {
  const std::string c = code();
  const bool reasons = c == "011" || c == "013";
  tabs()->setTabVisible(1, reasons);
  if (reasons) tabs()->setTabText(1, c == "011" ? QStringLiteral("Mortality") : QStringLiteral("Culling"));
  reasons_->reload();
}

void CancellationForm::showFlags() {
  const std::string_view flag = context().access<H>().rec.CNOTFLAG.view();
  const std::vector<std::string_view> enabled = flag == "U"   ? std::vector<std::string_view>{"U"}
                                                : flag == "T" ? std::vector<std::string_view>{"T", "A", "R"}
                                                : flag == "A" ? std::vector<std::string_view>{"A"}
                                                              : std::vector<std::string_view>{"R"};
  const char* values[] = {"U", "T", "A", "R"};
  const auto radios = flag_->radios();
  for (std::size_t i = 0; i < radios.size() && i < 4; ++i)
    radios[i]->setEnabled(std::find(enabled.begin(), enabled.end(), values[i]) != enabled.end());
  displayAll(true);
}

bool CancellationForm::codeAccepted() {
  Context& c = context();
  const std::string cc = code();
  if (cc.empty()) return true;
  const std::string refusal =
      cancelCodeRefusal(cc, insert_, gender_, animal_.OMRSTATUS != 0, common::trimText(inHerd_.substr(0, 3)));
  if (!refusal.empty()) {
    common::warn(refusal);
    if (cc == "015") c.access<H>().rec.CANCODE = 0;
    displayAll(true);
    return false;
  }
  if (insert_ && asksReinstatement(cc, inHerd_.substr(0, 3)) &&
      !vet::askBox("The animal was Cancelled !\rMust it be Re-Instated..."))
    return false;
  const bool lact = insert_ && endsLactation(cc, animal_) && !isCancelledStatus(inHerd_.substr(0, 3));
  days_->row()->setVisible(lact);
  termField_->row()->setVisible(lact);
  termField_->setRequired(lact);
  if (cc == "013" && insert_ && !barrenTaken_) {
    const std::string text = barrenReasons(animalRemarks_);
    if (!text.empty() && vet::askBox(std::string(kBarrenQuestion) + text + "\r", "Question"))
      barrenTaken_ = replaceWithCullingReasons(c, transaction_, barrenCodes(text));
  }
  if (cc != "013") barrenTaken_ = false;
  showCode();
  return true;
}

bool CancellationForm::dateAccepted() {
  Context& c = context();
  auto& r = c.access<H>().rec;
  if (r.CANCODE == 0) {
    select(*code_);
    return false;
  }
  const DateCheck d = checkTransactionDate(c, animal_, code(), r.TRNDATE, insert_);
  if (!d.refusal.empty()) {
    vet::warnBox(d.refusal);
    return false;
  }
  lactationDays_ = d.lactationDays;
  if (d.endsLactation && (termination_ == 0 || codeOf(c, termination_) == "000")) {
    const db::HDATA01B::Record herdBreed = readHerdBreed(c, animal_);
    const Termination t = defaultTermination(c, code(), d.lactationDays, herdBreed.TERMCODE);
    if (t.number != 0) termination_ = t.number;
  }
  if (termField_) termField_->showStored();
  displayAll(true);
  return true;
}

bool CancellationForm::acceptChecks() {
  Context& c = context();
  auto& r = c.access<H>().rec;
  if (r.CANCODE == 0) {
    select(*code_);
    return false;
  }
  const std::string cc = code();
  if (const std::string refusal = cancelCodeRefusal(cc, false, gender_, false, ""); !refusal.empty()) {
    common::warn(refusal);
    select(*code_);
    return false;
  }
  if (insert_) {
    const DateCheck d = checkTransactionDate(c, animal_, cc, r.TRNDATE, true);
    if (!d.refusal.empty()) {
      vet::warnBox(d.refusal);
      select(*date_);
      return false;
    }
    lactationDays_ = d.lactationDays;
  }
  if (termination_ != 0 && termField_->row()->isVisible())
    if (const std::string refusal = terminationRefusal(cc, codeOf(c, termination_)); !refusal.empty()) {
      common::warn(refusal);
      select(*termField_);
      return false;
    }
  std::vector<std::string> told;
  const std::string missing = checkReasons(c, transaction_, cc, &told);
  for (const auto& t : told) vet::warnBox(t);
  reasons_->reload();
  if (!missing.empty()) {
    vet::warnBox(missing);
    return false;
  }
  if (insert_ && cc == "020") vet::warnBox("Remeber to Add the Seller's particilars if it is important");
  if (insert_ && cc == "012")
    vet::warnBox(
        "Remeber to Add the Buyer's particilars if it is important\ror if the Society/Studbook must be notified, in "
        "which case it is compulsory !");
  return ui::Form::acceptChecks();
}

bool CancellationForm::store(int request) {
  if (request == ui::DeleteRecord) return ui::Form::store(request);
  Context& c = context();
  auto& f = c.access<H>();
  Completion done;
  done.record = f.rec;
  done.record.HISNUMB = transaction_;
  done.remarks = f.memo(0);
  done.insert = insert_;
  done.terminationReason = termField_->row()->isVisible() ? termination_ : 0;
  done.lactationDays = lactationDays_;
  if (!history::complete(c, done)) return false;
  f.rec = done.record;
  completed_ = true;
  return true;
}

bool CancellationForm::closing(int response) {
  reasons_->close();
  if (insert_ && !completed_ && transaction_ != 0) removeTransaction(context(), transaction_);
  return ui::Form::closing(response);
}

void CancellationForm::reasonButton(int request) {
  Context& c = context();
  FileManager& fm = c.file(R::def());
  fm.open();
  if (request == ui::InsertRecord || reasons_->loadCurrent()) {
    c.globalRequest = request;
    if (code() == "011")
      UpdMortalityReasons(c, transaction_, this);
    else
      UpdCullingReasons(c, transaction_, this);
    c.globalRequest = 0;
    c.globalResponse = 0;
  }
  fm.close();
  reasons_->reload();
}

void CancellationForm::markRejectedAsAccepted() {
  auto& r = context().access<H>().rec;
  if (r.CNOTFLAG.view() != "R" || insert_) return;
  if (!vet::askBox("Are you sure that you want to Mark the\r   Rejected Transaction as Accepted?")) return;
  r.CNOTFLAG = "A";
  ok();
}

int UpdHistoricalStats(Context& ctx, std::uint32_t animal, QWidget* parent) {
  CancellationForm form(ctx, animal, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration = common::modalProcedure(
    lib::kvr41(), std::string(kCancellationForm),
    [](Context& ctx, const ProcedureCall& call) { UpdHistoricalStats(ctx, call.animal.value_or(0)); },
    "Access|CulInsBtn|CulEdtBtn|CulDelBtn|RejAccBtn");
}  // namespace

}  // namespace kvr::animals::history
