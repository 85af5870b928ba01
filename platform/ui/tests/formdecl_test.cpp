// The update form as a declaration: entries bound to the fields of its
// table, a look-up entry, the OK sequence, the one transaction that writes,
// entries read-only by request, and a browse that opens its declared form.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/declare.h"
#include "ui/formdecl.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

const SelectListDecl kGenders{
    .procedure = "SelGender",
    .table = &UCODE::def(),
    .title = "Select a Gender",
    .tabs = {{"Code", UCODE::CATEGORYSYSCODEK, Locator::Incremental, UCODE::F_SYSCODE}},
    .columns = {{"Code", UCODE::F_SYSCODE, "@s3"}, {"Description", UCODE::F_SCDESCRIP, "@s40"}},
    .rangeParts = 1,
    .range = [](FileManager& f, const Scope&) { f.setFieldText(UCODE::F_CATEGORY, "GENC"); },
};

// What the tests let the form's hooks do.
struct Hooks {
  bool writeFails = false;
  std::vector<std::string> steps;
} hooks;

const FormDecl kAnimalForm{
    .procedure = "UpdAnimalDecl",
    .table = &UANIMAL::def(),
    .titles = {"Add a new Animal", "Edit the Animal", "Delete the Animal", "View the Animal"},
    .tabs = {"&General", "&Status"},
    .entries = {entry("Identity Number .:", UANIMAL::F_IDENNUMB, "@s14")
                    .need()
                    .named("iden")
                    .readOnlyWhen(readOnlyIn({ChangeRecord})),
                entry("Name .:", UANIMAL::F_NAME, "@s20").named("name"),
                lookup("Gender Code .:",
                       {.table = &UCODE::def(),
                        .key = UCODE::CATEGORYSYSCODEK,
                        .codeField = UCODE::F_SYSCODE,
                        .scope = [](FileManager& f) { f.setFieldText(UCODE::F_CATEGORY, "GENC"); },
                        .numberField = UANIMAL::F_GENDER,
                        .codeNumberField = UCODE::F_SCNUMBER,
                        .numberKey = UCODE::SCNUMBERK,
                        .descriptionField = UCODE::F_SCDESCRIP,
                        .list = &kGenders},
                       "@s3")
                    .named("gender"),
                option("Identity Format .:", UANIMAL::F_STRUCTIDNO, {{"Structured", "S"}, {"Free Format", "F"}}),
                entry("Lactation No .:", UANIMAL::F_LACTNUMB, "@n6").onTab(1).named("lact"),
                check("Active", UANIMAL::F_ACTSTATUS, "Active Breeding Sire .:").onTab(1).named("active")},
    .prime = [](DeclaredForm& f) { f.file().setFieldText(UANIMAL::F_STRUCTIDNO, "F"); },
    .ok = {[](DeclaredForm& f) {
             hooks.steps.push_back("gender");
             if (f.entry("gender")->isBlank())
               return f.reject(f.entry("gender")->control(), "The Gender is Compulsory");
             return true;
           },
           [](DeclaredForm& f) {
             hooks.steps.push_back("name");
             return !f.entry("name")->isBlank() || f.ask("Leave the name blank?", f.entry("name")->control());
           }},
    .writeRelated = [](DeclaredForm&, int) { return !hooks.writeFails; },
};

// The stored record of that identity; the buffer of an open form in the same
// context keeps what it holds.
std::optional<UANIMAL::Record> stored(Context& c, const char* iden) {
  auto& a = c.access<UANIMAL>();
  a.open();
  const FileManager::Saved held = a.save();
  a.clearBuffer();
  a.rec.IDENNUMB = iden;
  const bool found = a.tryFetch(UANIMAL::IDENNUMBK) == Level::Benign;
  std::optional<UANIMAL::Record> r;
  if (found) r = a.rec;
  a.restore(held);
  a.close();
  return r;
}

}  // namespace

class FormDeclTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    hooks = {};
    c = context();
    female = addCode(*c, "GENC", "001", "Female");
    male = addCode(*c, "GENC", "002", "Male");
  }
  static void type(DeclaredForm& f, const char* name, const char* text) {
    Field* e = f.entry(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
    ASSERT_TRUE(f.acceptField(*e)) << name;
  }
  std::unique_ptr<Context> c;
  int female = 0, male = 0;
};

TEST_F(FormDeclTest, EntriesAreBoundAndALookUpGivesTheNumberAndDescription) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  EXPECT_EQ(f.windowTitle(), "Add a new Animal");
  ASSERT_EQ(f.tabs()->count(), 2);
  EXPECT_EQ(f.tabs()->tabText(1), "&Status");
  type(f, "iden", "ZA000001");
  type(f, "name", "Bella");
  type(f, "gender", "002");
  EXPECT_EQ(f.entry("gender")->description()->text(), "Male");
  type(f, "lact", "3");
  ASSERT_TRUE(f.ok());
  auto r = stored(*c, "ZA000001");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->NAME.str(), "Bella");
  EXPECT_EQ(r->GENDER, male);
  EXPECT_EQ(r->LACTNUMB, 3);
  EXPECT_EQ(r->STRUCTIDNO.str(), "F");  // the declared first value
}

TEST_F(FormDeclTest, AnUnknownCodeOpensTheDeclaredSelectionList) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  QString title;
  whenOpen<SelectList>([&](SelectList& l) {
    title = l.windowTitle();
    l.setCurrentRow(0);
    l.select();
  });
  f.entry("gender")->setText("XYZ");
  f.acceptField(*f.entry("gender"));
  EXPECT_EQ(title, "Select a Gender");
  EXPECT_EQ(f.entry("gender")->text().trimmed(), "001");
  EXPECT_EQ(f.entry("gender")->description()->text(), "Female");
  f.cancel();
}

TEST_F(FormDeclTest, TheOkSequenceRunsInOrderAndEachCheckOrQuestionMayRefuse) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  type(f, "iden", "ZA000002");
  // The first check refuses: the second does not run, nothing is written.
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(hooks.steps, (std::vector<std::string>{"gender"}));
  EXPECT_EQ(lastText(), "The Gender is Compulsory");
  EXPECT_FALSE(stored(*c, "ZA000002"));
  f.cancel();
  // The second asks; its No refuses.
  c->globalRequest = InsertRecord;
  DeclaredForm h(*c, kAnimalForm);
  ASSERT_TRUE(openActive(h));
  type(h, "iden", "ZA000002");
  type(h, "gender", "001");
  recorder->queueAnswer(2);
  hooks.steps.clear();
  EXPECT_FALSE(h.ok()) << shown();
  EXPECT_EQ(hooks.steps, (std::vector<std::string>{"gender", "name"}));
  EXPECT_FALSE(stored(*c, "ZA000002"));
}

// A refused OK leaves the form as it was: a look-up filled in afterwards
// (typed, or chosen from its list) lets a later OK of the same form pass
// every field rule, the option group's too, and write the record. (The
// stored record is read in between: stored() keeps the form's buffer.)
TEST_F(FormDeclTest, AFormRefusedByACheckAcceptsTheLookUpAndOkAgain) {
  struct Case {
    const char* iden;
    const char* gender;  // an unknown code opens the list (its second row)
    bool refuseQuestion;
  };
  for (const Case& k : {Case{"ZA000004", "002", false}, Case{"ZA000005", "XYZ", true}}) {
    SCOPED_TRACE(k.iden);
    c->globalRequest = InsertRecord;
    DeclaredForm f(*c, kAnimalForm);
    ASSERT_TRUE(openActive(f));
    type(f, "iden", k.iden);
    f.okButton()->click();
    EXPECT_EQ(lastText(), "The Gender is Compulsory");
    EXPECT_FALSE(stored(*c, k.iden));
    if (k.refuseQuestion)
      whenOpen<SelectList>([&](SelectList& l) {
        l.setCurrentRow(1);
        l.select();
      });
    f.entry("gender")->setText(k.gender);
    ASSERT_TRUE(f.acceptField(*f.entry("gender")));
    if (k.refuseQuestion) {
      recorder->queueAnswer(2);  // No: the name is to be typed
      EXPECT_FALSE(f.ok());
    }
    recorder->queueAnswer(1);  // Yes: the name stays blank
    EXPECT_TRUE(f.ok()) << shown();
    EXPECT_EQ(lastText(), "Leave the name blank?");
    auto r = stored(*c, k.iden);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GENDER, male);
    EXPECT_EQ(r->STRUCTIDNO.str(), "F");
  }
}

TEST_F(FormDeclTest, OkWritesInOneTransactionThatARefusalRollsBack) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  type(f, "iden", "ZA000003");
  type(f, "name", "Clara");
  type(f, "gender", "001");
  hooks.writeFails = true;
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(f.isOpen());
  EXPECT_FALSE(stored(*c, "ZA000003"));
  hooks.writeFails = false;
  EXPECT_TRUE(f.ok());
  EXPECT_TRUE(stored(*c, "ZA000003"));
}

TEST_F(FormDeclTest, ViewIsReadOnlyAndChangeKeepsTheEntriesDeclaredReadOnly) {
  addAnimal(*c, "ZA000004", "Daisy");
  for (int request : {ViewRecord, ChangeRecord, InsertRecord}) {
    SCOPED_TRACE(request);
    auto& a = c->access<UANIMAL>();
    a.open();
    a.clearBuffer();
    if (request != InsertRecord) {
      a.rec.IDENNUMB = "ZA000004";
      ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);
    }
    c->globalRequest = request;
    DeclaredForm f(*c, kAnimalForm);
    ASSERT_TRUE(openActive(f));
    EXPECT_EQ(f.entry("iden")->readOnly(), request != InsertRecord);
    EXPECT_EQ(f.entry("name")->readOnly(), request == ViewRecord);
    EXPECT_EQ(f.entry("lact")->readOnly(), request == ViewRecord);
    if (request != InsertRecord) EXPECT_EQ(f.entry("name")->text().trimmed(), "Daisy");
    f.cancel();
    a.close();
  }
}

TEST_F(FormDeclTest, ABrowseOpensItsDeclaredFormForInsertAndChange) {
  static const BrowseDecl kAnimals{
      .procedure = "BrwAnimalDecl",
      .table = &UANIMAL::def(),
      .title = "Browse the Animals",
      .tabs = {{"Identity", UANIMAL::IDENNUMBK, Locator::Incremental, UANIMAL::F_IDENNUMB}},
      .columns = {{"Identity", UANIMAL::F_IDENNUMB, "@s14"}, {"Name", UANIMAL::F_NAME, "@s20"}},
      .form = &kAnimalForm,
  };
  addAnimal(*c, "ZA000005", "Erna", 1, female);
  Browse b(*c, kAnimals.procedure, *kAnimals.table);
  declare(b, kAnimals);
  ASSERT_TRUE(openActive(b));
  QWidget* parent = nullptr;
  QString title;
  whenOpen<DeclaredForm>([&](DeclaredForm& f) {
    parent = f.parentWidget();
    title = f.windowTitle();
    f.entry("name")->setText("Erna Two");
    f.ok();
  });
  b.changeButton()->click();
  EXPECT_EQ(parent, &b);
  EXPECT_EQ(title, "Edit the Animal");
  EXPECT_EQ(stored(*c, "ZA000005")->NAME.str(), "Erna Two");
  b.finish(RequestCancelled);
}

namespace {

// A module that keeps the animals itself: its store writes the record in a
// transaction of its own and may refuse after writing (the transaction
// rolled back, its buffer read over by then).
struct Module {
  std::vector<int> requests;
  bool transactionOpen = false;  // one was open around the call
  int herd = -1;                 // of the record it was handed
  bool refuse = false;
  int completed = 0;
} module;

bool moduleStore(DeclaredForm& f, int request) {
  Context& c = f.context();
  module.requests.push_back(request);
  module.transactionOpen = module.transactionOpen || c.inTransaction();
  auto& a = c.access<UANIMAL>();
  module.herd = a.rec.HRDNUMB;
  if (c.beginTransaction() != errc::None) return false;
  const int r = request == DeleteRecord ? a.deleteRecord() : request == InsertRecord ? a.insert() : a.update();
  if (r != Level::Benign || module.refuse) {
    c.rollback();
    a.clearBuffer();
    return f.reject(f.entry("name")->control(), "The module keeps no such animal.");
  }
  return c.commit() == errc::None;
}

FormDecl moduleForm(bool returnIsOk) {
  return FormDecl{
      .procedure = "UpdAnimalModule",
      .table = &UANIMAL::def(),
      .entries = {entry("Identity Number .:", UANIMAL::F_IDENNUMB, "@s14").need().named("iden"),
                  entry("Name .:", UANIMAL::F_NAME, "@s20").named("name")},
      .prime =
          [](DeclaredForm& f) {
            f.file().setFieldText(UANIMAL::F_HRDNUMB, "7");
            f.file().setFieldText(UANIMAL::F_STRUCTIDNO, "F");
          },
      .store = moduleStore,
      .completed = [](DeclaredForm&, int) { ++module.completed; },
      .returnIsOk = returnIsOk,
  };
}

}  // namespace

// The module's store replaces the form's write: it is called with no
// transaction of the form's open (it begins its own), and a refusal keeps
// the form open with its buffer as it was, so that the next OK hands the
// module the same record.
TEST_F(FormDeclTest, AModuleStoresTheRecordAndItsRefusalKeepsTheFormOpen) {
  module = {};
  const FormDecl decl = moduleForm(false);
  int notified = 0;
  QObject listener;
  QObject::connect(&TableNotifier::instance(), &TableNotifier::changed, &listener, [&] { ++notified; });
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, decl);
  ASSERT_TRUE(openActive(f));
  type(f, "iden", "ZA000020");
  type(f, "name", "Greta");
  module.refuse = true;
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(lastText(), "The module keeps no such animal.");
  EXPECT_FALSE(stored(*c, "ZA000020"));  // rolled back
  EXPECT_EQ(module.completed, 0);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(f.entry("name")->text().trimmed(), "Greta");
  module.refuse = false;
  EXPECT_TRUE(f.ok()) << shown();
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  EXPECT_EQ(module.requests, (std::vector<int>{InsertRecord, InsertRecord}));
  EXPECT_FALSE(module.transactionOpen);
  EXPECT_EQ(module.herd, 7);  // the primed value survived the refusal
  EXPECT_EQ(module.completed, 1);
  EXPECT_EQ(notified, 1);
  auto r = stored(*c, "ZA000020");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->NAME.str(), "Greta");
  EXPECT_EQ(r->HRDNUMB, 7);

  // Change and delete go through the module too.
  for (int request : {ChangeRecord, DeleteRecord}) {
    SCOPED_TRACE(request);
    module.requests.clear();
    auto& a = c->access<UANIMAL>();
    a.open();
    a.clearBuffer();
    a.rec.IDENNUMB = "ZA000020";
    ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);
    c->globalRequest = request;
    if (request == DeleteRecord) recorder->queueAnswer(1);  // Yes, delete it
    DeclaredForm g(*c, decl);
    if (request == ChangeRecord) {
      ASSERT_TRUE(openActive(g));
      type(g, "name", "Greta Two");
      EXPECT_TRUE(g.ok()) << shown();
    } else {
      EXPECT_FALSE(g.open());  // deleted without showing the form
      EXPECT_EQ(c->globalResponse, RequestCompleted) << shown();
    }
    EXPECT_EQ(module.requests, (std::vector<int>{request}));
    a.close();
  }
  EXPECT_FALSE(stored(*c, "ZA000020"));
  EXPECT_EQ(module.completed, 3);
  EXPECT_FALSE(module.transactionOpen);
}

// Return in an entry accepts it and presses OK only on a form that takes
// Return as OK; otherwise it goes on to the next entry. A refused OK keeps
// the form open either way.
TEST_F(FormDeclTest, ReturnPressesOkOnlyWhenTheFormTakesReturnAsOk) {
  for (bool returnIsOk : {false, true}) {
    SCOPED_TRACE(returnIsOk);
    module = {};
    const FormDecl decl = moduleForm(returnIsOk);
    c->globalRequest = InsertRecord;
    DeclaredForm f(*c, decl);
    ASSERT_TRUE(openActive(f));
    // The identity is required: Return in the name refuses the OK.
    QTest::keyClicks(f.entry("name")->control(), "Hanna");
    QTest::keyClick(f.entry("name")->control(), Qt::Key_Return);
    EXPECT_TRUE(f.isOpen());
    EXPECT_TRUE(module.requests.empty());
    const std::string iden = returnIsOk ? "ZA000031" : "ZA000030";
    QWidget* idenBox = f.entry("iden")->control();
    idenBox->setFocus();
    QTest::keyClicks(idenBox, QString::fromStdString(iden));
    QTest::keyClick(idenBox, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.isOpen(), !returnIsOk);
    EXPECT_EQ(bool(stored(*c, iden.c_str())), returnIsOk);
    if (!returnIsOk) {
      EXPECT_EQ(QApplication::focusWidget(), f.entry("name")->control());
      EXPECT_EQ(f.entry("iden")->text().trimmed().toStdString(), iden);  // accepted as typed
      f.cancel();
    } else {
      EXPECT_EQ(c->globalResponse, RequestCompleted);
      EXPECT_EQ(stored(*c, iden.c_str())->NAME.str(), "Hanna");
    }
  }
}
