#include "uitest.h"

#include <QTest>

#include "table/environment.h"
#include "testing/installation.h"
#include "testing/qtapp.h"
#include "ui/focushighlight.h"
#include "ui/settings.h"

namespace kvr::uitest {

using namespace kvr::ui;

void UiTest::SetUp() {
  kvr::testing::ensureQtApp();
  root = kvr::testing::freshInstallation("kvr-ui");
  recorder = std::make_shared<kvr::RecordingPresenter>();
  kvr::globalErrors().setPresenter(recorder);
  rights = std::make_shared<TestRights>();
  setAccessRights(rights);
  ini = kvr::IniFile();
  ini.setPath(root / "ZNB_KVR_001.INI");
  setSettingsFile(&ini);
  FocusHighlightClass::resetProcessState();
}

void UiTest::TearDown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* win = dynamic_cast<Window*>(w); win && win->isOpen()) win->finish(RequestCancelled);
  QApplication::processEvents();
  setSettingsFile(nullptr);
  setAccessRights(nullptr);
  kvr::globalErrors().setPresenter(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

std::unique_ptr<kvr::Context> UiTest::context(const std::string& procedure) {
  auto c = std::make_unique<kvr::Context>(kvr::uitest::dictionary());
  c->procedure = procedure;
  return c;
}

void UiTest::addAnimal(kvr::Context& c, const std::string& iden, const std::string& name, int herd, int gender,
                       int active) {
  auto& a = c.access<UANIMAL>();
  ASSERT_EQ(a.open(), kvr::Level::Benign);
  a.primeRecord();
  a.rec.HRDNUMB = static_cast<std::uint16_t>(herd);
  a.rec.IDENNUMB = iden;
  a.rec.NAME = name;
  a.rec.STRUCTIDNO = "F";
  a.rec.GENDER = static_cast<std::uint16_t>(gender);
  a.rec.ACTSTATUS = static_cast<std::uint8_t>(active);
  ASSERT_EQ(a.insert(), kvr::Level::Benign) << a.errorText();
  a.close();
}

int UiTest::addCode(kvr::Context& c, const std::string& category, const std::string& code, const std::string& desc) {
  auto& k = c.access<UCODE>();
  EXPECT_EQ(k.open(), kvr::Level::Benign);
  k.primeRecord();
  k.rec.CATEGORY = category;
  k.rec.SYSCODE = code;
  k.rec.SCDESCRIP = desc;
  EXPECT_EQ(k.insert(), kvr::Level::Benign) << k.errorText();
  const int n = k.rec.SCNUMBER;
  k.close();
  return n;
}

bool UiTest::openActive(Window& w) {
  if (!w.open()) return false;
  QApplication::processEvents();
  if (!QTest::qWaitForWindowActive(&w, 2000)) ADD_FAILURE() << "the window did not become active";
  QApplication::processEvents();
  return true;
}

std::string UiTest::shown() const {
  std::string t;
  for (const auto& m : recorder->messages()) t += "[" + m.title + "] " + m.text + "\n";
  return t;
}

std::vector<std::string> UiTest::messages() const {
  std::vector<std::string> t;
  for (const auto& m : recorder->messages()) t.push_back(m.text);
  return t;
}

// ---- windows -------------------------------------------------------------------

SelCode::SelCode(kvr::Context& c, std::string cat) : SelectList(c, "SelCode", UCODE::def()), category(std::move(cat)) {
  setWindowTitle("Select a System Code record");
  setRange(1, [this](kvr::FileManager& f) { f.setFieldText(UCODE::F_CATEGORY, category); });
  addTab("Code", UCODE::CATEGORYSYSCODEK, Locator::Incremental, UCODE::F_SYSCODE);
  addTab("Description", UCODE::CATEGORYDESCK, Locator::Incremental, UCODE::F_SCDESCRIP);
  group("System Defined Code");
  addColumn("Code", UCODE::F_SYSCODE, "@s3");
  addColumn("Description", UCODE::F_SCDESCRIP, "@s40");
}

UpdAnimal::UpdAnimal(kvr::Context& c) : Form(c, "UpdAnimal", UANIMAL::def()) {
  setTitles("Add a new Animal record", "Edit the Animal record", "Delete the Animal record", "View Record");
  setAccessItems({"InHrdSts"});
  addTab("&General");
  idenField = &addEntry("Identity Number .:", bind(UANIMAL::F_IDENNUMB), "@s14").setRequired(true);
  nameField = &addEntry("Name .:", bind(UANIMAL::F_NAME), "@s20");
  addEntry("Herd Number .:", bind(UANIMAL::F_HRDNUMB), "@n6");
  addOption("Identity Format .:", bind(UANIMAL::F_STRUCTIDNO), {{"Structured", "S"}, {"Free Format", "F"}});
  LookupSpec g;
  g.table = &UCODE::def();
  g.key = UCODE::CATEGORYSYSCODEK;
  g.codeField = UCODE::F_SYSCODE;
  g.scope = [](kvr::FileManager& f) { f.setFieldText(UCODE::F_CATEGORY, "GENC"); };
  g.number = bind(UANIMAL::F_GENDER);
  g.numberField = UCODE::F_SCNUMBER;
  g.numberKey = UCODE::SCNUMBERK;
  g.descriptionField = UCODE::F_SCDESCRIP;
  g.list = [](kvr::Context& ctx) { return SelCode(ctx, "GENC").run(); };
  genderField = &addLookup("Gender Code .:", Binding::var(gender), g, "@s3");
  genderField->setAlwaysAccept(true);
  birthField = &addEntry("Birth Date .:", bind(UANIMAL::F_BRTDATE), "@d06B");
  addTab("&Status");
  lactField = &addEntry("Lactation No .:", bind(UANIMAL::F_LACTNUMB), "@n6");
  addCheck(QString(), bind(UANIMAL::F_ACTSTATUS), "1", "0", "Active Breeding Sire .:");
  addEntry("Rand Value .:", bind(UANIMAL::F_VALUE), "@n10.2B");
  addText("Remarks .:", bindMemo(0), 3);
  addOkStep([this] {
    if (gender.blank()) return reject(genderField->control(), "The Animal's Gender Code is Compulsory");
    return true;
  });
}

BrwAnimals::BrwAnimals(kvr::Context& c) : Browse(c, "BrwAnimals", UANIMAL::def()) {
  setWindowTitle("Browse Master Animal Records");
  setAccessItems({"InsertBtn", "EditBtn", "DeleteBtn"});
  setRequestItems(2, 3, 4);
  addTab("Identity Number", UANIMAL::IDENNUMBK, Locator::Incremental, UANIMAL::F_IDENNUMB);
  addTab("Animals Name", UANIMAL::NAMEK, Locator::Entry, UANIMAL::F_NAME, "Find by Animal's Name .:");
  addTab("Herd", UANIMAL::HRDIDENK, Locator::Step, UANIMAL::F_HRDNUMB);
  join(UCODE::def(), UCODE::SCNUMBERK, {{FieldRef{nullptr, UANIMAL::F_GENDER, 0}, UCODE::F_SCNUMBER}});
  addColumn("Identity Number", UANIMAL::F_IDENNUMB, "@s14");
  addColumn("Animals Name", UANIMAL::F_NAME, "@s20");
  addColumn("Hrd No", UANIMAL::F_HRDNUMB, "@n6");
  addColumn("Gen", FieldRef{&UCODE::def(), UCODE::F_SYSCODE, 0}, "@s3");
  addColumn("Birth Date", UANIMAL::F_BRTDATE, "@d06B");
  group("A");
  const int bs = addColumn("BS", UANIMAL::F_ACTSTATUS, "@n3");
  group("");
  setColumnIcon(
      bs, [](const RowView& v) { return v.rec<UANIMAL>().ACTSTATUS == 1 ? "~Ok2.Ico" : ""; }, true);
  setForm([this](kvr::Context& ctx) {
    ++formCalls;
    UpdAnimal f(ctx);
    return f.run();
  });
}

SelTicks::SelTicks(kvr::Context& c, bool priorities, std::string cat)
    : MultiSelect(
          c, priorities ? "SelMultipleSystemCodes" : "SelMultipleUserComments",
          Spec{&UTICK::def(), UTICK::F_SELECTED, UTICK::SELECTEDK, UTICK::F_ACTCODE,
               priorities ? UTICK::F_SELPRIORITY : -1, priorities ? UTICK::SELPRIORITYK : -1, UTICK::F_INTNUMB}),
      category(std::move(cat)) {
  setWindowTitle("System Attention Codes");
  addTab("Code", UTICK::ACTCODEK, Locator::Incremental, UTICK::F_ACTCODE);
  addTab("Description", UTICK::ACTDESCK, Locator::Incremental, UTICK::F_ACTDESC);
  group("System");
  addColumn("Code", UTICK::F_ACTCODE, "@s6");
  addColumn("Description", UTICK::F_ACTDESC, "@s40");
  if (priorities) {
    group("Sel");
    addColumn("Priority", UTICK::F_SELPRIORITY, "@n5B");
  }
  group("");
}

bool SelTicks::buildRows() {
  auto& codes = context().access<UCODE>();
  if (codes.open() != kvr::Level::Benign) return false;
  auto& w = context().access<UTICK>();
  codes.clearBuffer();
  codes.rec.CATEGORY = category;
  codes.setRange(UCODE::CATEGORYSYSCODEK, 1);
  bool ok = true;
  while (ok && codes.next() == kvr::Level::Benign) {
    w.primeRecord();
    w.rec.INTNUMB = codes.rec.SCNUMBER;
    w.rec.ACTCODE = codes.rec.SYSCODE;
    w.rec.ACTDESC = codes.rec.SCDESCRIP;
    ok = w.insert() == kvr::Level::Benign;
  }
  codes.close();
  return ok;
}

void SelTicks::acceptRow(kvr::FileManager& row) {
  accepted.push_back(static_cast<kvr::Access<UTICK>&>(row).rec.INTNUMB);
}

}  // namespace kvr::uitest
