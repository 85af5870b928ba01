#include "UpdAnimalHealthStatisticsAdvanced.h"

#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "animals/veterinary/examfields.h"
#include "animals/veterinary/health.h"
#include "animals/veterinary/mastitisfields.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/identity.h"
#include "common/procedure.h"
#include "common/select/choicewindows.h"
#include "common/select/multipleselect.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "core/picture.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "tables/GDATA02A.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"
#include "ui/qtext.h"

namespace kvr::animals::vet {

namespace {

constexpr int kMastitisTab = 1, kOvaryTab = 2, kPostPartumTab = 3;

std::string clipped(std::string_view s) {
  return std::string(kvr::rtrimView(s));
}

QString decText(const Dec& d, int decimals) {
  return QString::fromStdString(d.toString(decimals));
}

}  // namespace

HealthActivityForm::HealthActivityForm(Context& ctx, std::uint32_t animal, std::optional<Date> date,
                                       std::optional<std::string> category, QWidget* parent)
    : ui::Form(ctx, std::string(kAdvancedForm), db::ADMED01A::def(), parent),
      animalNumber_(animal),
      date_(date),
      defaultCategory_(std::move(category)) {
  setTitles(QString(), QString(), QString(), QStringLiteral("View Record"));
  buildHeader();
  buildMastitis();
  buildOvary(false);
  buildOvary(true);
  buildTreatments();
}

HealthActivityForm::~HealthActivityForm() = default;

ui::Field* HealthActivityForm::fieldNamed(const QString& name) const {
  for (const auto& f : fields())
    if (f->control() && f->control()->objectName() == name) return f.get();
  return nullptr;
}

void HealthActivityForm::buildHeader() {
  addTab(QStringLiteral("Animal Health Activity"));
  beginGroup(QStringLiteral("Animal Health Activity Header Record"));
  auto& ail = addEntry(QStringLiteral("Ailment Date .:"), bind(db::ADMED01A::F_AILDATE), "@d06B");
  ail.control()->setObjectName("ailDate");
  ail.onAccept([this] { return ailDateAccepted(); });
  addDisplay(QStringLiteral("Lactation No .:"), bind(db::ADMED01A::F_LACTNUMB), "@n2")
      .control()
      ->setObjectName("lactation");
  auto& cat = addLookup(QStringLiteral("Health Category .:"), ui::Binding::var(category_),
                        systemCodeLookup(ui::Binding::var(categoryNumber_), "AHAC"), "@s3");
  cat.control()->setObjectName("category");
  cat.setAlwaysAccept(true);
  cat.onAccept([this] { return endsOperation([this] { return categoryAccepted(); }); });
  auto& act = addEntry(QStringLiteral("Activity Code .:"), ui::Binding::var(activityCode_), "@s6");
  act.control()->setObjectName("activity");
  act.setAlwaysAccept(true);
  act.onAccept([this] { return endsOperation([this] { return activityAccepted(); }); });
  onKey(act.control(), QKeySequence(Qt::Key_F4), [this] {
    if (category_.empty() || kvr::rtrimView(category_).empty()) {
      select(*fieldNamed("category"));
      return;
    }
    if (openActivityList()) activityAccepted();
  });
  addDisplay(QString(), ui::Binding::var(activityDesc_), "@s68").control()->setObjectName("activityDesc");
  auto& type = addOption(QStringLiteral("Follow-up Type"), bind(db::ADMED01A::F_FUPTYPE),
                         {{" None", "N"}, {" Examination", "E"}, {" Repeat", "R"}});
  type.control()->setObjectName("fupType");
  auto& fup = addEntry(QStringLiteral("Follow-up Date .:"), bind(db::ADMED01A::F_FUPDATE), "@d06B");
  fup.control()->setObjectName("fupDate");
  fup.onAccept([this] {
    const auto& h = file();
    const Date fd = static_cast<Date>(std::stol(h.fieldText(db::ADMED01A::F_FUPDATE)));
    const Date ad = static_cast<Date>(std::stol(h.fieldText(db::ADMED01A::F_AILDATE)));
    if (fd != 0 && fd <= ad) {
      warnBox(kFollowUpNotAfter);
      return false;
    }
    return true;
  });
  addText(QStringLiteral("Remarks .:"), bindMemo(0)).control()->setObjectName("remarks");
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(db::ADMED01A::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(db::ADMED01A::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(db::ADMED01A::F_USERTIME), "@t01B");
  endGroup();
}

void HealthActivityForm::buildMastitis() {
  addTab(QStringLiteral("Mastitis"));
  auto& m = context().access<db::ADMED01C>();
  mastitis_ = std::make_unique<MastitisFields>(
      *this, [this](const QString& title) { beginGroup(title); }, [this] { endGroup(); },
      [this, &m] {
        addDisplay(QStringLiteral("Mastitis Incident Date"), ui::Binding::field(m, db::ADMED01C::F_MASTDATE), "@d06B");
      });
  addText(QStringLiteral("Mastitis Incident Remarks"), ui::Binding::var(activity_.mastitisRemarks));
}

void HealthActivityForm::buildOvary(bool pp) {
  addTab(pp ? QStringLiteral("Post Partum") : QStringLiteral("Ovary"));
  beginGroup(pp ? QStringLiteral("Post Partum Examination Results")
                : QStringLiteral("PD Examination Uterus/Ovary Status"));
  auto noDays = [this] { return checksPassed_; };
  if (pp) {
    auto& f = context().access<db::ADMED01F>();
    postPartum_ = std::make_unique<ExamFields<db::ADMED01F>>(*this, noDays, [this, &f] {
      addDisplay(QStringLiteral("Post Partum Examination Date"), ui::Binding::field(f, db::ADMED01F::F_EXAMDATE),
                 "@d06B");
    });
  } else {
    auto& f = context().access<db::ADMED01D>();
    ovary_ = std::make_unique<ExamFields<db::ADMED01D>>(*this, noDays, [this, &f] {
      addDisplay(QStringLiteral("PD Examination Date"), ui::Binding::field(f, db::ADMED01D::F_EXAMDATE), "@d06B");
    });
  }
  addText(pp ? QStringLiteral("Post Partum Examination Remarks") : QStringLiteral("PD Examination Remarks"),
          ui::Binding::var(pp ? activity_.postPartumRemarks : activity_.ovaryRemarks));
  endGroup();
}

void HealthActivityForm::buildTreatments() {
  addTab(QStringLiteral("Treatments"));
  addDisplay(QStringLiteral("Treatment Date .:"), ui::Binding::var(activity_.treatDate), "@d06B")
      .control()
      ->setObjectName("treatDate");
  addEntry(QStringLiteral("Treatment Time .:"), ui::Binding::var(activity_.treatTime), "@t01B")
      .control()
      ->setObjectName("treatTime");
  auto& op = addLookup(QStringLiteral("Herd Operator Iden .:"), ui::Binding::var(tOperator_),
                       operatorLookup(ui::Binding::var(activity_.treatOperator)), "@s6");
  op.control()->setObjectName("tOperator");
  op.setAlwaysAccept(true);
  op.onAccept(
      [this] { return operatorHolds(context(), activity_.treatOperator, {"007"}, kNoTreatmentResponsibility); });
  list_ = new QTableWidget(0, 18);
  list_->setObjectName("lines");
  list_->setToolTip(QStringLiteral("Browsing Selected Treatment Records"));
  list_->setHorizontalHeaderLabels({"Code", "Description", "Inter", "U", "No R", "Date", "Time", "Milk", "C", "R",
                                    "Meat", "Dosage", "Cost", "Qtr", "Remarks", "", "", ""});
  for (int c = 15; c < 18; ++c) list_->setColumnHidden(c, true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(list_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (filling_) return;
    const std::string text = list_->item(row, column)->text().trimmed().toStdString();
    if (column == 11) {
      if (auto d = Dec::parse(text.empty() ? std::string("0") : text)) editDosage(row, *d);
    } else if (column == 13) {
      editQuarter(row, text);
    } else if (column == 14) {
      lines_[static_cast<std::size_t>(row)].remarks = text;
    }
    showLines();
  });
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* insert = new QPushButton(QStringLiteral("Insert Multiple Dispensary Item records"));
  insert->setToolTip(QStringLiteral("Select Dispensary Items used"));
  auto* edit = new QPushButton(QStringLiteral("Edit"));
  auto* remove = new QPushButton(QStringLiteral("Delete Listed Dispensary Item(s)"));
  layout->addWidget(insert);
  layout->addWidget(edit);
  layout->addWidget(remove);
  connect(insert, &QPushButton::clicked, this, [this] { insertLines(); });
  connect(edit, &QPushButton::clicked, this, [this] {
    const int r = list_->currentRow() < 0 ? 0 : list_->currentRow();
    if (r < list_->rowCount()) list_->editItem(list_->item(r, 11));
  });
  connect(remove, &QPushButton::clicked, this, [this] { deleteLines(); });
  addWidget(QString(), list_);
  addWidget(QString(), row);
}

bool HealthActivityForm::examinationTab(std::string_view category) const {
  const int tab = category == "MAS" ? kMastitisTab : category == "OVA" ? kOvaryTab : kPostPartumTab;
  return tabs()->isTabVisible(tab) && tabs()->isTabEnabled(tab);
}

bool HealthActivityForm::opening() {
  Context& ctx = context();
  const int mode = request();
  if (mode == ui::ChangeRecord || mode == ui::DeleteRecord) {
    kvr::messageBox("Update Form",
                    mode == ui::ChangeRecord ? "This form cannot be used to update a record"
                                             : "This form cannot be used to delete a record",
                    kvr::Icon::Exclamation);
    return false;
  }
  if (animalNumber_ == 0) return false;
  const auto subject = readSubject(ctx, {.procedure = kAdvancedForm, .animal = animalNumber_, .herdBreedNumber = 2});
  if (!subject) return false;
  animal_ = subject->animal;
  gender_ = subject->gender;
  herdBreed_ = subject->herdBreed;
  keepCallerBuffers();
  if (!Form::opening()) {
    restoreCallerBuffers();
    return false;
  }
  ovary_->setHerdBreed(animal_.HRDNUMB, animal_.BRDCODE.str());
  postPartum_->setHerdBreed(animal_.HRDNUMB, animal_.BRDCODE.str());
  setWindowTitle(QString::fromStdString(mode == ui::ViewRecord
                                            ? std::string("View Record")
                                            : captionFor("Add a Health Record for: ", ctx, animalNumber_)));
  if (mode == ui::InsertRecord) {
    auto& h = file();
    h.setFieldText(db::ADMED01A::F_FUPTYPE, "N");
    h.setFieldText(db::ADMED01A::F_LACTNUMB, isFemaleCode(gender_) ? std::to_string(animal_.LACTNUMB) : "0");
    if (date_) {
      h.setFieldText(db::ADMED01A::F_AILDATE, std::to_string(*date_));
      activity_.treatDate = *date_;
    }
    if (defaultCategory_) {
      common::Use<db::GDATA02A> codes(ctx);
      codes.rec().CATEGORY = "AHAC";
      codes.rec().BRDCODE = "000";
      codes.rec().SYSCODE = *defaultCategory_;
      if (codes->tryFetch(db::GDATA02A::CATEGORYBREEDSYSCODEK) == Level::Benign) {
        category_ = *defaultCategory_;
      }
    }
  }
  auto* lact = fieldNamed("lactation");
  lact->row()->setVisible(isFemaleCode(gender_));
  if (lact->promptLabel()) lact->promptLabel()->setVisible(isFemaleCode(gender_));
  for (int t : {kMastitisTab, kOvaryTab, kPostPartumTab}) {
    tabs()->setTabVisible(t, false);
    tabs()->setTabEnabled(t, false);
    tabs()->widget(t)->setEnabled(false);
  }
  displayAll(true);
  if (defaultCategory_ && !category_.empty()) {
    // The category's description beside the primed code.
    if (auto* f = fieldNamed("category"); f && f->description()) {
      std::string desc;
      common::GetIntSystemCodeData(ctx, "AHAC", "000", category_, &desc);
      f->description()->setText(ui::toQ(desc));
    }
  }
  return true;
}

bool HealthActivityForm::ailDateAccepted() {
  const Date d = static_cast<Date>(std::stol(file().fieldText(db::ADMED01A::F_AILDATE)));
  const std::string refusal = ailDateRefusal(d, animal_, request() == ui::InsertRecord);
  if (!refusal.empty()) {
    warnBox(refusal);
    return false;
  }
  if (d != 0) activity_.treatDate = d;
  displayAll();
  return true;
}

bool HealthActivityForm::categoryAccepted() {
  const std::string refusal = categoryRefusal(defaultCategory_, gender_, category_);
  if (!refusal.empty()) {
    warnBox(refusal);
    return false;
  }
  if (!clipped(category_).empty() && !checksPassed_) configureTabs();
  return true;
}

void HealthActivityForm::configureTabs() {
  const std::string cat = clipped(category_);
  const int shown = cat == "MAS" ? kMastitisTab : cat == "OVA" ? kOvaryTab : cat == "PPE" ? kPostPartumTab : -1;
  for (int t : {kMastitisTab, kOvaryTab, kPostPartumTab}) {
    tabs()->setTabVisible(t, t == shown);
    tabs()->setTabEnabled(t, t == shown);
    tabs()->widget(t)->setEnabled(t == shown);
  }
  if (shown != kMastitisTab) clearMastitis();
  if (shown != kOvaryTab) clearOvary();
  if (shown != kPostPartumTab) clearPostPartum();
  const Date ail = static_cast<Date>(std::stol(file().fieldText(db::ADMED01A::F_AILDATE)));
  if (shown == kMastitisTab) {
    initMastitis();
  } else if (shown == kOvaryTab) {
    auto& o = context().access<db::ADMED01D>().rec;
    o.EXAMDATE = ail;
    o.EXAMTYPE = herdBreed_.UTERUSEXAM;
  } else if (shown == kPostPartumTab) {
    auto& p = context().access<db::ADMED01F>().rec;
    p.EXAMDATE = ail;
    p.EXAMTYPE = herdBreed_.PPEXAMTYPE;
  }
  displayAll(true);
}

void HealthActivityForm::clearMastitis() {
  context().access<db::ADMED01C>().clearBuffer();
  activity_.mastitisRemarks.clear();
  mastitis_->clear();
}

void HealthActivityForm::clearOvary() {
  ovary_->clear();
  activity_.ovaryRemarks.clear();
}

void HealthActivityForm::clearPostPartum() {
  postPartum_->clear();
  activity_.postPartumRemarks.clear();
}

void HealthActivityForm::initMastitis() {
  auto& m = context().access<db::ADMED01C>().rec;
  m.MASTDATE = static_cast<Date>(std::stol(file().fieldText(db::ADMED01A::F_AILDATE)));
  proposed_ = proposeMastitisQuarters(context(), kAdvancedForm, animal_);
  String<1>* statuses[] = {&m.RFQSTATUS, &m.RHQSTATUS, &m.LFQSTATUS, &m.LHQSTATUS};
  for (int q = 0; q < 4; ++q) {
    const char s = proposed_[static_cast<std::size_t>(q)];
    *statuses[q] = std::string(1, s);
    mastitis_->lock(q, s == 'D', s == 'D');
  }
  m.RFQCMCT = m.RHQCMCT = m.LFQCMCT = m.LHQCMCT = "N";
  clearOvary();
  clearPostPartum();
}

bool HealthActivityForm::openActivityList() {
  common::SelHealthActivityWindow list(context(), clipped(category_));
  context().globalRequest = ui::SelectRecord;
  if (list.run() != ui::RequestCompleted) return false;
  const auto& a = context().access<db::GUSER02A>().rec;
  activityCode_ = clipped(a.ACTCODE.str());
  return true;
}

bool HealthActivityForm::activityAccepted() {
  Context& ctx = context();
  auto& h = file();
  if (clipped(category_).empty()) {
    select(*fieldNamed("category"));
    return false;
  }
  auto clear = [&] {
    h.setFieldText(db::ADMED01A::F_AHNUMBER, "0");
    activityDesc_.clear();
    treatGroup_ = 0;
  };
  if (clipped(activityCode_).empty()) {
    clear();
    displayAll(true);
    return true;
  }
  auto& acts = ctx.access<db::GUSER02A>();
  acts.open();
  acts.clearBuffer();
  acts.rec.AHACODE = categoryNumber_;
  acts.rec.ACTCODE = activityCode_;
  const bool found = acts.tryFetch(db::GUSER02A::AHACODEACTCODEK) == Level::Benign ||
                     (request() != ui::ViewRecord && openActivityList());
  if (!found) {
    clear();
    acts.close();
    displayAll(true);
    return false;
  }
  const db::GUSER02A::Record act = acts.rec;
  acts.close();
  h.setFieldText(db::ADMED01A::F_AHNUMBER, std::to_string(act.AHNUMBER));
  activityDesc_ = clipped(act.ACTDESC.str());
  treatGroup_ = act.TREATGROUP;
  displayAll(true);
  if (act.AHNUMBER == 0 || checksPassed_) return true;
  const std::string group = clipped(common::GetExtSystemCodeData(ctx, treatGroup_).str());
  std::string reason;
  if (common::CheckTreatmentGroup(ctx, animalNumber_, group, reason) < 0) {
    if (!askBox("The Treatment Group for the Animal Health Activity\nis not Compatible with the Status of the "
                "Animal...\n\n******  (" +
                group + ") - " + clipped(reason) + " ******")) {
      clear();
      activityCode_.clear();
      displayAll(true);
      return false;
    }
  }
  if (request() == ui::InsertRecord && std::stol(h.fieldText(db::ADMED01A::F_FUPDATE)) == 0) {
    const Date ail = static_cast<Date>(std::stol(h.fieldText(db::ADMED01A::F_AILDATE)));
    const FollowUp f = proposeFollowUp(ctx, animalNumber_, act, ail, 0);
    h.setFieldText(db::ADMED01A::F_FUPTYPE, std::string(1, f.type));
    h.setFieldText(db::ADMED01A::F_FUPDATE, std::to_string(f.date));
    displayAll(true);
    if (f.outcome == FollowUp::Outcome::LastApplication) warnBox(kLastApplication);
    if (f.outcome == FollowUp::Outcome::AllApplied &&
        kvr::messageBox("Warning", kAllApplied, kvr::Icon::Exclamation,
                        {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 2) != 1) {
      finish(ui::RequestCancelled);
      return false;
    }
  }
  return true;
}

void HealthActivityForm::insertLines() {
  if (activity_.treatDate == 0) {
    select(*fieldNamed("ailDate"));
    return;
  }
  auto* time = fieldNamed("treatTime");
  QString problem;
  time->take(&problem);
  if (activity_.treatTime == 0) {
    select(*time);
    return;
  }
  const auto chosen = common::SelMultipleDispensaryItem(context(), "|N|H|D|W|M|Y|");
  if (chosen.completed() && !chosen.keys.empty())
    endsOperation([&] {
      chooseItems(chosen.keys);
      return true;
    });
}

void HealthActivityForm::chooseItems(const std::vector<std::uint32_t>& items) {
  Context& ctx = context();
  lines_.clear();
  common::Use<db::GUSER02B> stock(ctx);
  for (std::uint32_t n : items) {
    stock.rec().DPENNUMB = n;
    common::mustFetch(*stock, db::GUSER02B::DPENNUMBK, kAdvancedForm, 9,
                      "Unable to Read Dispensary Item (" + std::to_string(n) + ")");
    lines_.push_back(buildLine(ctx, stock.rec(), {gender_, animal_.LACTNUMB, animal_.PREGSTATUS}, clipped(category_),
                               tabQuarters(), activity_.treatDate, activity_.treatTime));
  }
  std::sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  fieldNamed("treatTime")->setRequired(!lines_.empty());
  showLines();
}

void HealthActivityForm::deleteLines() {
  if (lines_.empty()) return;
  if (!askBox("Are you sure you want to delete all the listed dispensary item record(s)?", "Confirm Delete...")) return;
  lines_.clear();
  fieldNamed("treatTime")->setRequired(false);
  showLines();
}

bool HealthActivityForm::editDosage(int row, const Dec& dosage) {
  auto& l = lines_.at(static_cast<std::size_t>(row));
  if (l.item == 0) return true;
  l.dosage = dosage.round(1);
  l.cost = treatmentCost(context(), l.item, l.dosage, activity_.treatDate);
  return true;
}

bool HealthActivityForm::editQuarter(int row, const std::string& typed) {
  auto& l = lines_.at(static_cast<std::size_t>(row));
  TreatmentLine edited = l;
  edited.quarterCode.clear();
  edited.quarterNumber = 0;
  if (!typed.empty()) {
    std::string code = typed;
    if (code.find_first_not_of("0123456789") == std::string::npos && code.size() < 3)
      code = std::string(3 - code.size(), '0') + code;
    std::uint16_t n = quarterCodeNumber(context(), code);
    if (n == 0) {
      if (auto chosen = common::SelSystemCode(context(), "UQTC", "000")) {
        code = clipped(chosen->SYSCODE.str());
        n = chosen->SCNUMBER;
      } else {
        return false;
      }
    }
    edited.quarterCode = code;
    edited.quarterNumber = n;
  }
  const std::string problem = quarterEditCheck(clipped(category_), edited);
  if (!problem.empty()) {
    warnBox(problem);
    return false;
  }
  l = edited;
  return true;
}

void HealthActivityForm::showLines() {
  filling_ = true;
  list_->setRowCount(static_cast<int>(lines_.size()));
  for (int r = 0; r < list_->rowCount(); ++r) {
    const auto& l = lines_[static_cast<std::size_t>(r)];
    const QStringList cells = {ui::toQ(l.code),
                               ui::toQ(l.description),
                               QString::number(l.interval),
                               QString(QChar(l.repeatUnit)),
                               QString::number(l.repeats),
                               ui::toQ(kvr::Picture("@d06B").format(std::to_string(l.followUp.date))),
                               ui::toQ(kvr::Picture("@t01B").format(std::to_string(l.followUp.time))),
                               QString::number(l.milkWithdrawal),
                               QString(QChar(l.milkUnit)),
                               QString(QChar(l.milkRegion)),
                               QString::number(l.meatWithdrawal),
                               decText(l.dosage, 1),
                               decText(l.cost, 2),
                               ui::toQ(l.quarterCode),
                               ui::toQ(l.remarks.substr(0, 255)),
                               QString::number(l.item),
                               QString::number(l.quarterNumber),
                               QString()};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c != 11 && c != 13 && c != 14) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      list_->setItem(r, c, item);
    }
  }
  filling_ = false;
}

Quarters HealthActivityForm::tabQuarters() const {
  return mastitis_->statuses();
}

bool HealthActivityForm::acceptChecks() {
  auto& h = file();
  if (h.fieldText(db::ADMED01A::F_FUPTYPE) == "N") {
    h.setFieldText(db::ADMED01A::F_FUPDATE, "0");
    displayAll(true);
  } else if (std::stol(h.fieldText(db::ADMED01A::F_FUPDATE)) == 0) {
    select(*fieldNamed("fupDate"));
    return false;
  }
  const std::string cat = clipped(category_);
  for (const auto& l : lines_) {
    const std::string problem = lineCheck(cat, l);
    if (!problem.empty()) {
      warnBox(problem);
      select(list_);
      return false;
    }
  }
  if (cat == "MAS" && context().access<db::ADMED01C>().rec.HOPRNUMB == 0) {
    if (tabQuarters() != proposed_) {
      select(*fieldNamed("mOperator"));
      return false;
    }
  }
  checksPassed_ = true;
  // Every entry is accepted once more, in window order.
  if (!acceptEveryEntry(*this)) return false;
  return ui::Form::acceptChecks();
}

void HealthActivityForm::keepCallerBuffers() {
  Context& ctx = context();
  callerBuffers_ = {ctx.access<db::ADMED01C>().save(), ctx.access<db::ADMED01D>().save(),
                    ctx.access<db::ADMED01F>().save()};
  ctx.access<db::ADMED01C>().clearBuffer();
  ctx.access<db::ADMED01D>().clearBuffer();
  ctx.access<db::ADMED01F>().clearBuffer();
}

void HealthActivityForm::restoreCallerBuffers() {
  Context& ctx = context();
  ctx.access<db::ADMED01C>().restore(callerBuffers_[0]);
  ctx.access<db::ADMED01D>().restore(callerBuffers_[1]);
  ctx.access<db::ADMED01F>().restore(callerBuffers_[2]);
}

bool HealthActivityForm::closing(int response) {
  restoreCallerBuffers();
  return Form::closing(response);
}

bool HealthActivityForm::store(int request) {
  if (request != ui::InsertRecord) return false;
  auto& h = file();
  activity_.header = static_cast<kvr::Access<db::ADMED01A>&>(h).rec;
  activity_.header.ANIMNUMB = animalNumber_;
  activity_.remarks = h.memo(0);
  activity_.category = clipped(category_);
  activity_.lines = lines_;
  activity_.mastitis = context().access<db::ADMED01C>().rec;
  activity_.ovary = context().access<db::ADMED01D>().rec;
  activity_.postPartum = context().access<db::ADMED01F>().rec;
  endsOperation([this] {
    result_ = storeNewActivity(context(), activity_);
    return true;
  });
  if (result_ == 0) return false;
  h.setFieldText(db::ADMED01A::F_AILNUMB, std::to_string(result_));
  ui::tableChanged(db::ADMED01B::def());
  return true;
}

std::uint32_t UpdAnimalHealthStatisticsAdvanced(Context& ctx, std::uint32_t animal, std::optional<Date> date,
                                                std::optional<std::string> category, QWidget* parent) {
  HealthActivityForm form(ctx, animal, date, std::move(category), parent);
  const int response = form.run();
  return response == ui::RequestCompleted ? form.result() : 0;
}

namespace {
const LibraryProcedure registration[] = {
    common::modalProcedure(lib::kvr41(), std::string(kAdvancedForm), [](Context& ctx, const ProcedureCall& call) {
      const std::uint32_t animal = call.animal.value_or(0);
      std::optional<Date> date;
      std::optional<std::string> category;
      if (!call.arg(0).empty()) date = static_cast<Date>(call.number(0));
      if (!call.arg(1).empty()) category = call.arg(1);
      UpdAnimalHealthStatisticsAdvanced(ctx, animal, date, category);
    })};
}  // namespace

}  // namespace kvr::animals::vet
