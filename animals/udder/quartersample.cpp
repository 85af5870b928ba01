#include "animals/udder/quartersample.h"

#include "animals/frame/animalview.h"
#include "animals/udder/udderframe.h"
#include "animals/veterinary/vetlookups.h"
#include "common/procedure.h"
#include "core/library.h"
#include "table/range.h"
#include "tables/ADMED01G.h"
#include "tables/ADMED01GZ.h"

namespace kvr::animals::udder {

namespace {

using Q = db::ADMED01G;
constexpr std::string_view kForm = "UpdQuarterSampleStats";
constexpr std::string_view kBrowse = "BrwQuarterSampleStats";
constexpr std::string_view kView = "ViewQuarterSampleResults";

// The code fields of the record, their categories and prompts, in record
// order: the udder's two, then four per quarter.
struct CodeField {
  int field;
  const char* category;
};
constexpr CodeField kCodeFields[18] = {
    {Q::F_UDDMAT, "MATC"}, {Q::F_UDDMOC, "MSOC"}, {Q::F_RFQMAT, "MATC"}, {Q::F_RFQMOC, "MSOC"}, {Q::F_RFQCOP, "MCEC"},
    {Q::F_RFQCEP, "MCEC"}, {Q::F_RHQMAT, "MATC"}, {Q::F_RHQMOC, "MSOC"}, {Q::F_RHQCOP, "MCEC"}, {Q::F_RHQCEP, "MCEC"},
    {Q::F_LFQMAT, "MATC"}, {Q::F_LFQMOC, "MSOC"}, {Q::F_LFQCOP, "MCEC"}, {Q::F_LFQCEP, "MCEC"}, {Q::F_LHQMAT, "MATC"},
    {Q::F_LHQMOC, "MSOC"}, {Q::F_LHQCOP, "MCEC"}, {Q::F_LHQCEP, "MCEC"}};
// Per quarter: the cell count and the growth.
constexpr int kQuarterValues[4][2] = {{Q::F_RFQSCC, Q::F_RFQGRWTH},
                                      {Q::F_RHQSCC, Q::F_RHQGRWTH},
                                      {Q::F_LFQSCC, Q::F_LFQGRWTH},
                                      {Q::F_LHQSCC, Q::F_LHQGRWTH}};
const char* const kQuarterTabs[4] = {"RFQ", "RHQ", "LFQ", "LHQ"};
const char* const kQuarterNames[4] = {"Right Front Quarter", "Right Hind Quarter", "Left Front Quarter",
                                      "Left Hind Quarter"};

QString q(const char* text) {
  return QString::fromLatin1(text);
}

// The list of the browse and of the view: they differ in the pictures of
// the lactation, days in milk and the cell counts.
ui::ListDecl sampleList(bool view) {
  std::vector<int> fields;
  for (const CodeField& c : kCodeFields) fields.push_back(c.field);
  ui::ListDecl l{.table = &Q::def(), .tabs = {{"Tab 1", Q::ANIMNUMBCALFMEASDATEDK}}};
  l.joins = codeJoins(fields);
  const std::string scc = view ? "@n6" : "@n6B";
  l.columns = {{"Date", Q::F_MEASDATE, "@d06B"},
               {"No", Q::F_LACTNUMB, view ? "@n2" : "@n3"},
               {"Calf Date", Q::F_CALFDATE, "@d06B"},
               {"DiM", Q::F_DAYSINMILK, view ? "@n6" : "@n5"},
               {"Udd", Q::F_UDDSCC, scc}};
  for (const auto& v : kQuarterValues) l.columns.push_back({q(kQuarterTabs[&v - kQuarterValues]).left(2), v[0], scc});
  // Appearance and organisms: the udder's code, then each quarter's.
  for (int kind = 0; kind < 2; ++kind) {
    l.columns.push_back({"Udd", codeOf(1 + kind), "@s3"});
    for (int qu = 0; qu < 4; ++qu) l.columns.push_back({q(kQuarterTabs[qu]).left(2), codeOf(3 + 4 * qu + kind), "@s3"});
  }
  l.columns.push_back({"Udd", Q::F_UDDGRWTH, "@s4"});
  for (int qu = 0; qu < 4; ++qu) l.columns.push_back({q(kQuarterTabs[qu]).left(2), kQuarterValues[qu][1], "@s4"});
  for (int evaluation = 0; evaluation < 2; ++evaluation)
    for (int qu = 0; qu < 4; ++qu)
      l.columns.push_back({q(kQuarterTabs[qu]).left(2), codeOf(5 + 4 * qu + evaluation), "@s3"});
  l.groups = {{"Measuring", 0, 1},
              {"Lactation", 1, 3},
              {view ? "Somatic Cell Count" : "Somatic Cell Counts {K}", 4, 5},
              {"Macroscopic Appearance", 9, 5},
              {"Microscopic Organisms", 14, 5},
              {"Bacterial Growth", 19, 5},
              {"Clinical Evaluation (1)", 24, 4},
              {"Clinical Evaluation (2)", 28, 4}};
  l.remarks = QStringLiteral("Any remarks with regard to the Quarter Sample");
  return l;
}

}  // namespace

QuarterSampleForm::QuarterSampleForm(Context& ctx, std::uint32_t animal, QWidget* parent)
    : ui::Form(ctx, std::string(kForm), Q::def(), parent), animal_(animal) {
  const QString caption = QStringLiteral("Update Quarter Sample Statistics");
  setTitles(caption, caption, caption, caption);
  addDisplay(QStringLiteral("Calf Date .:"), bind(Q::F_CALFDATE), "@d06B")
      .control()
      ->setToolTip(QStringLiteral("Animal's calf date"));
  addDisplay(QStringLiteral("Lactation Number .:"), bind(Q::F_LACTNUMB), "@n6")
      .control()
      ->setToolTip(QStringLiteral("Animal's lactation number"));
  date_ = &addEntry(QStringLiteral("Sample Date .:"), bind(Q::F_MEASDATE), "@d06B");
  date_->control()->setToolTip(QStringLiteral("Date on which the quarters were sampled"));
  date_->setAlwaysAccept(true);
  date_->onAccept([this] { return dateAllowed(); });
  addDisplay(QStringLiteral("Days in Milk .:"), bind(Q::F_DAYSINMILK), "@n6")
      .control()
      ->setToolTip(QStringLiteral("Days in Milk on Sample Day"));
  auto code = [this](int index, const QString& prompt, const QString& tip) {
    const CodeField& c = kCodeFields[index];
    auto& f = addLookup(prompt, ui::Binding::var(codeTexts_[static_cast<std::size_t>(index)]),
                        vet::systemCodeLookup(bind(c.field), c.category), "@s3");
    f.setAlwaysAccept(true);
    f.control()->setToolTip(tip);
    codes_[static_cast<std::size_t>(index)] = &f;
  };
  addTab(QStringLiteral("Udder"));
  addEntry(QStringLiteral("Somatic Cell Count {K} .:"), bind(Q::F_UDDSCC), "@n6B")
      .control()
      ->setToolTip(QStringLiteral("Udder Somatic Cell Count {K}"));
  code(0, QStringLiteral("Macroscopic Appearance .:"), QStringLiteral("Udder Macroscopic Appearance"));
  code(1, QStringLiteral("Microscopic Organisms .:"), QStringLiteral("Udder Microscopic Organisms"));
  addEntry(QStringLiteral("Bacterial Growth .:"), bind(Q::F_UDDGRWTH), "@s4")
      .control()
      ->setToolTip(QStringLiteral("Udder Bacterial Growth"));
  addText(QStringLiteral("Remarks .:"), bindMemo(0))
      .control()
      ->setToolTip(QStringLiteral("Any remarks with regard to the quarter samples"));
  for (int qu = 0; qu < 4; ++qu) {
    addTab(q(kQuarterTabs[qu]));
    const QString name = q(kQuarterNames[qu]) + QLatin1Char(' ');
    addEntry(QStringLiteral("Somatic Cell Count {K} .:"), bind(kQuarterValues[qu][0]), "@n6B")
        .control()
        ->setToolTip(name + QStringLiteral("Somatic Cell Count {K}"));
    code(2 + 4 * qu, QStringLiteral("Macroscopic Appearance .:"), name + QStringLiteral("Macroscopic Appearance"));
    code(3 + 4 * qu, QStringLiteral("Microscopic Organisms .:"), name + QStringLiteral("Microscopic Organisms"));
    addEntry(QStringLiteral("Bacterial Growth .:"), bind(kQuarterValues[qu][1]), "@s4")
        .control()
        ->setToolTip(name + QStringLiteral("Bacterial Growth"));
    code(4 + 4 * qu, QStringLiteral("Clinical Evaluation (1) .:"), name + QStringLiteral("Clinical Evaluation (1)"));
    code(5 + 4 * qu, QStringLiteral("Clinical Evaluation (2) .:"), name + QStringLiteral("Clinical Evaluation (2)"));
  }
  addTab(QStringLiteral("Last Modified"));
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(Q::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(Q::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(Q::F_USERTIME), "@t01B");
  addOkStep([this] {
    file().setFieldText(Q::F_ANIMNUMB, std::to_string(animal_));
    stampChange(file(), Q::F_USERNAME, Q::F_USERDATE, Q::F_USERTIME);
    return true;
  });
}

bool QuarterSampleForm::opening() {
  if (request() != ui::DeleteRecord) {
    if (animal_ == 0) return false;
    const auto subject = readFormAnimal(context(), animal_);
    if (!subject) return false;
    birth_ = subject->animal.BRTDATE;
    lastCalving_ = subject->animal.LASTCALFDATE;
    lactation_ = subject->animal.LACTNUMB;
    setTitles(titleFor(QStringLiteral("Add a Quarter Sample Record for: "), subject->animal),
              titleFor(QStringLiteral("Edit Quarter Sample Record for: "), subject->animal),
              QStringLiteral("Update Quarter Sample Statistics"), QStringLiteral("Update Quarter Sample Statistics"));
  }
  return Form::opening();
}

void QuarterSampleForm::primeRecord() {
  auto& r = context().access<Q>().rec;
  r.ANIMNUMB = animal_;
  r.CALFDATE = lastCalving_;
  r.LACTNUMB = lactation_;
}

void QuarterSampleForm::loaded() {
  for (ui::Field* f : codes_) f->showStored();
  date_->setReadOnly(true);
}

bool QuarterSampleForm::dateAllowed() {
  auto& r = context().access<Q>().rec;
  if (request() != ui::InsertRecord || r.MEASDATE == 0) return true;
  if (r.MEASDATE > today())
    return reject(date_->control(), QStringLiteral("The Quarter Sample Measuring Date cannot be a Date in the Future"));
  if (r.MEASDATE < birth_)
    return reject(date_->control(),
                  QStringLiteral("The Quarter Sample Measuring Date cannot be before the Animal is Born"));
  if (lastCalving_ != 0 && r.MEASDATE < lastCalving_)
    return reject(date_->control(), QStringLiteral("The Measuring Date cannot be before the Last Calf Date"));
  r.DAYSINMILK = lastCalving_ != 0 ? static_cast<std::uint16_t>(r.MEASDATE - lastCalving_) : 0;
  return true;
}

bool QuarterSampleForm::laterSampleAbsent() {
  if (request() != ui::InsertRecord) return true;
  const Date date = context().access<Q>().rec.MEASDATE;
  Date latest = 0;
  bool any = false;
  {
    auto& samples = context().access<db::ADMED01GZ>();
    samples.open();
    samples.clearBuffer();
    for (auto& s : range(samples, db::ADMED01GZ::ANIMNUMBCALFMEASDATEK, animal_)) {
      latest = std::max(latest, s.MEASDATE);
      any = true;
    }
    samples.close();
  }
  if (any && latest >= date)
    return reject(date_->control(), QStringLiteral("This Animal already has a Quarter Sample record on or after\n"
                                                   "the new Sample Date"));
  return true;
}

bool QuarterSampleForm::acceptChecks() {
  if (!laterSampleAbsent()) return false;
  if (!vet::acceptEveryEntry(*this)) return false;
  return Form::acceptChecks();
}

int UpdQuarterSampleStats(Context& ctx, std::uint32_t animal, QWidget* parent) {
  QuarterSampleForm form(ctx, animal, parent);
  return form.run();
}

namespace {

TopicSettings browseSettings() {
  TopicSettings s;
  s.procedure = std::string(kBrowse);
  s.titlePrefix = "Update Quarter Sample Statistics for: ";
  s.acceptedGenders = {"001"};
  s.genderMessage = "Only Female animals can have Quarter Sample Statistics";
  s.stepOnlyAccepted = true;
  s.inHerdGuard = false;
  s.lookupListType = "F";
  s.errors = {.genderOnOpening = 1, .animalOnChange = 2, .genderOnChange = 3};
  s.accessItems = {"Insert Button", "Edit Button", "Delete Button"};
  s.ownView = std::string(kView);
  return s;
}

}  // namespace

BrwQuarterSampleStats::BrwQuarterSampleStats(Context& ctx, const ProcedureCall& call, QWidget* parent)
    : TopicBrowse(ctx, call, browseSettings(), Q::def(), parent) {
  ui::declare(*this, sampleList(false));
  list().setToolTip(QStringLiteral("Browsing Quarter Sample Records"));
  setWindowTitle(QStringLiteral("Update Quarter Sample Information for: "));
  setRequestItems(2, 3, 4);
  setForm([this](Context& c) { return UpdQuarterSampleStats(c, animal(), this); });
}

namespace {

const AnimalViewDecl kSampleView{
    .procedure = std::string(kView), .titlePrefix = "View Quarter Sample Results for: ", .list = sampleList(true)};

const LibraryProcedure registration[] = {
    LibraryProcedure(lib::kvr41(), std::string(kBrowse), "Access|Insert Button|Edit Button|Delete Button",
                     openTopic<BrwQuarterSampleStats>),
    viewProcedure(kSampleView)};

}  // namespace

}  // namespace kvr::animals::udder
