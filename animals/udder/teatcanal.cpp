#include "animals/udder/teatcanal.h"

#include <limits>

#include "animals/frame/animalview.h"
#include "animals/udder/udderframe.h"
#include "animals/veterinary/vetlookups.h"
#include "core/library.h"
#include "table/range.h"
#include "tables/ADGRW07A.h"
#include "tables/ADTCSS99.h"
#include "tables/GUSER06A.h"

namespace kvr::animals::udder {

namespace {

using T = db::ADGRW07A;
constexpr std::string_view kBrowse = "BrwTeatCanalStats";
constexpr std::string_view kView = "ViewTeatCanalStatistics";
constexpr int kQuarterFields[4] = {T::F_RFQTCS, T::F_RHQTCS, T::F_LFQTCS, T::F_LHQTCS};

// The list of the browse and of the view (the view's heading of the right
// front quarter is spelt as it always was).
ui::ListDecl evaluationList(bool view) {
  ui::ListDecl l{.table = &T::def(), .tabs = {{"Tab 1", T::ANIMNUMBEVALDATEDK, ui::Locator::Step, T::F_EVALDATE}}};
  l.joins = {{&db::GUSER06A::def(), db::GUSER06A::HOPRNUMBK, ui::byField(T::F_HOPRNUMB, db::GUSER06A::F_HOPRNUMB)}};
  for (const auto& j : codeJoins({T::F_RFQTCS, T::F_RHQTCS, T::F_LFQTCS, T::F_LHQTCS})) l.joins.push_back(j);
  l.columns = {{"Date", T::F_EVALDATE, "@d06B"},
               {view ? "Operator" : "Oprator", ui::FieldRef{&db::GUSER06A::def(), db::GUSER06A::F_HOPRIDEN, 0}, "@s6"}};
  for (int q = 1; q <= 4; ++q) {
    l.columns.push_back({"Code", codeOf(q), "@s3"});
    l.columns.push_back({"Teat Canal Description", codeOf(q, true), "@s68"});
  }
  l.groups = {{"Evaluation", 0, 1},
              {"Herd", 1, 1},
              {view ? "Right Front Quater" : "Right Front Quarter", 2, 2},
              {"Right Hind Quarter", 4, 2},
              {"Left Front Quarter", 6, 2},
              {"Left Hind Quarter", 8, 2}};
  l.remarks = QStringLiteral("Any remarks with regard to the orifice ratings of the animal");
  l.tip = QStringLiteral("Browsing Teat Canal Records");
  return l;
}

// A blank status code is the code "000".
ui::Binding blankIsZero(std::string& code) {
  return ui::Binding::custom([&code] { return rtrimView(code).empty() ? std::string("000") : code; },
                             [&code](std::string_view raw, std::string*) {
                               code = std::string(raw);
                               return true;
                             },
                             false, 3);
}

}  // namespace

TeatCanalForm::TeatCanalForm(Context& ctx, std::uint32_t animal, QWidget* parent)
    : ui::Form(ctx, "UpdTeatCanalStats", T::def(), parent), animal_(animal) {
  const QString caption = QStringLiteral("Update Teat Canal Statistics");
  setTitles(caption, caption, caption, caption);
  addTab(QStringLiteral("Tab 1"));
  date_ = &addEntry(QStringLiteral("Evaluation Date .:"), bind(T::F_EVALDATE), "@d06B");
  date_->control()->setToolTip(QStringLiteral("Date on which the animal was evaluated"));
  date_->setAlwaysAccept(true);
  date_->onAccept([this] { return dateAllowed(); });
  const char* prompts[] = {"RFQ Teat Canal .:", "RHQ Teat Canal .:", "LFQ Teat Canal .:", "LHQ Teat Canal .:"};
  const char* tips[] = {"Right Front Teat Canal Status Code", "Right Hind Teat Canal Status Code",
                        "Left Front Teat Canal Status Code", "Left Hind Teat Canal Status Code"};
  for (int q = 0; q < 4; ++q) {
    auto& f = addLookup(QString::fromLatin1(prompts[q]), blankIsZero(codeTexts_[static_cast<std::size_t>(q)]),
                        vet::systemCodeLookup(bind(kQuarterFields[q]), "TCSC"), "@s3");
    f.setAlwaysAccept(true);
    f.control()->setToolTip(QString::fromLatin1(tips[q]));
    codes_[static_cast<std::size_t>(q)] = &f;
  }
  operator_ = &addLookup(QStringLiteral("Herd Operator Iden .:"), ui::Binding::var(operatorIden_),
                         vet::operatorLookup(bind(T::F_HOPRNUMB)), "@s6");
  operator_->control()->setToolTip(QStringLiteral("Herd operator identification code"));
  operator_->setAlwaysAccept(true);
  operator_->onAccept([this] { return responsibilityHeld(); });
  addText(QStringLiteral("Remarks .:"), bindMemo(0))
      .control()
      ->setToolTip(QStringLiteral("Any remarks with regard to the orifice ratings of the animal"));
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(T::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(T::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(T::F_USERTIME), "@t01B");
  addOkStep([this] { return laterEvaluationAbsent(); });
  addOkStep([this] { return deadQuartersRated(); });
  addOkStep([this] {
    file().setFieldText(T::F_ANIMNUMB, std::to_string(animal_));
    stampChange(file(), T::F_USERNAME, T::F_USERDATE, T::F_USERTIME);
    return true;
  });
}

bool TeatCanalForm::opening() {
  if (request() != ui::DeleteRecord) {
    if (animal_ == 0) return false;
    const auto subject = readFormAnimal(context(), animal_);
    if (!subject) return false;
    const auto& a = subject->animal;
    birth_ = a.BRTDATE;
    lastCalving_ = a.LASTCALFDATE;
    if (subject->herdBreed) defaultOperator_ = subject->herdBreed->TCHOPRNUMB;
    quarters_ = {a.RFQSTATUS.data[0], a.RHQSTATUS.data[0], a.LFQSTATUS.data[0], a.LHQSTATUS.data[0]};
    setTitles(titleFor(QStringLiteral("Add a Teat Canal Record for: "), a),
              titleFor(QStringLiteral("Edit Teat Canal Record for: "), a),
              QStringLiteral("Update Teat Canal Statistics"), QStringLiteral("Update Teat Canal Statistics"));
  }
  return Form::opening();
}

void TeatCanalForm::primeRecord() {
  auto& r = context().access<T>().rec;
  r.ANIMNUMB = animal_;
  r.HOPRNUMB = defaultOperator_;
  operator_->showStored();
}

void TeatCanalForm::loaded() {
  for (ui::Field* f : codes_) f->showStored();
  operator_->showStored();
  date_->setReadOnly(true);
}

bool TeatCanalForm::dateAllowed() {
  const Date d = context().access<T>().rec.EVALDATE;
  if (request() != ui::InsertRecord || d == 0) return true;
  if (d > today())
    return reject(date_->control(), QStringLiteral("The Teat Canal Evaluation Date cannot be a Date in the Future"));
  if (d < birth_)
    return reject(date_->control(),
                  QStringLiteral("The Teat Canal Evaluation Date cannot be before the Animal is Born"));
  if (lastCalving_ != 0 && d < lastCalving_)
    return reject(date_->control(), QStringLiteral("The Evaluation Date cannot be before the Last Calf Date"));
  return true;
}

bool TeatCanalForm::responsibilityHeld() {
  const std::uint16_t op = context().access<T>().rec.HOPRNUMB;
  if (vet::operatorHolds(context(), op, {"015"},
                         "This Operator does not have the Teat Canal Evaluation Responsibility"))
    return true;
  select(*operator_);
  return false;
}

bool TeatCanalForm::laterEvaluationAbsent() {
  if (request() != ui::InsertRecord) return true;
  const Date d = context().access<T>().rec.EVALDATE;
  bool later = false;
  {
    auto& alias = context().access<db::ADTCSS99>();
    alias.open();
    alias.clearBuffer();
    alias.rec.EVALDATE = std::numeric_limits<Date>::max();
    if (const auto* latest = range(alias, db::ADTCSS99::ANIMNUMBEVALDATEDK, animal_).first())
      later = latest->EVALDATE >= d;
    alias.close();
  }
  if (later)
    return reject(date_->control(), QStringLiteral("This Animal already has a Teat Canal record on or after\n"
                                                   "the new Evaluation Date"));
  return true;
}

bool TeatCanalForm::deadQuartersRated() {
  if (request() != ui::InsertRecord) return true;
  auto code = [this](int q) { return std::string(rtrimView(codes_[static_cast<std::size_t>(q)]->binding().get())); };
  for (int q = 0; q < 4; ++q)
    if (quarters_[static_cast<std::size_t>(q)] == 'D' && code(q) != "999")
      return reject(codes_[static_cast<std::size_t>(q)]->control(),
                    QStringLiteral("The Rating of a Dead Quarter must be '999'"));
  for (int q = 0; q < 4; ++q)
    if (quarters_[static_cast<std::size_t>(q)] != 'D' && code(q) == "999")
      return reject(codes_[static_cast<std::size_t>(q)]->control(),
                    QStringLiteral("The Rating of '999' is only applicable to a Dead Quarter"));
  return true;
}

bool TeatCanalForm::acceptChecks() {
  if (!vet::acceptEveryEntry(*this)) return false;
  return Form::acceptChecks();
}

int UpdTeatCanalStats(Context& ctx, std::uint32_t animal, QWidget* parent) {
  TeatCanalForm form(ctx, animal, parent);
  return form.run();
}

namespace {

TopicSettings browseSettings() {
  TopicSettings s;
  s.procedure = std::string(kBrowse);
  s.titlePrefix = "Update Teat Canal Statistics for: ";
  s.acceptedGenders = {"001"};
  s.genderMessage = "Only Female animals can have Teat Canal Statistics";
  s.stepping = Stepping::FemaleOnly;
  s.stepOnlyAccepted = true;
  s.lookupListType = "F";
  s.inHerdMessage = "Only Animal's in the herd can have Teat Canal Statistics";
  s.errors = {.genderOnOpening = 1, .animalOnChange = 3, .genderOnChange = 4, .inHerdGuard = 2};
  s.accessItems = {"InsertBtn", "EditBtn", "DeleteBtn"};
  s.ownView = std::string(kView);
  return s;
}

}  // namespace

BrwTeatCanalStats::BrwTeatCanalStats(Context& ctx, const ProcedureCall& call, QWidget* parent)
    : TopicBrowse(ctx, call, browseSettings(), T::def(), parent) {
  ui::declare(*this, evaluationList(false));
  setWindowTitle(QStringLiteral("Update Teat Canal Information for: "));
  setRequestItems(2, 3, 4);
  setForm([this](Context& c) { return UpdTeatCanalStats(c, animal(), this); });
}

namespace {

const AnimalViewDecl kEvaluationView{
    .procedure = std::string(kView), .titlePrefix = "View Teat Canal Statistics for: ", .list = evaluationList(true)};

const LibraryProcedure registration[] = {
    LibraryProcedure(lib::kvr41(), std::string(kBrowse), "Access|InsertBtn|EditBtn|DeleteBtn",
                     openTopic<BrwTeatCanalStats>),
    viewProcedure(kEvaluationView)};

}  // namespace

}  // namespace kvr::animals::udder
